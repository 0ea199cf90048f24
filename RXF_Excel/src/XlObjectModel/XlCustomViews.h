// Custom views: USERBVIEW records of the globals and their table, and each sheet's
// view blocks (USERSVIEWBEGIN, the sheet records of the view, USERSVIEWEND), one
// XlCustomView each, held in the sheet's view table.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

// A view's identifier: a 16-byte GUID.
struct XlViewId : public ChAutoPointable {
    uint8_t bytes[16] = {};
};

class XlUserBView : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01A9;
    explicit XlUserBView(const XlHeader& header) : XlRecord(header) {}
    ~XlUserBView() override {
        delete m_id;
        delete m_name;
    }
    void Accept(XlDataModelVisitor& visitor) override;

    uint32_t reserved1 = 0, reserved2 = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint16_t tabRatio = 0;
    uint8_t flags0to6[7] = {};
    uint8_t flag13 = 1;
    uint8_t flag14 = 0;
    uint8_t flag10 = 1;
    uint8_t flag11 = 1;
    uint8_t flag15 = 0;
    uint8_t bits7and8 = 0;
    uint16_t value1 = 0, value2 = 0;

    // The flags word of the file.
    void SetFlags(uint16_t flags);
    void SetIdentifier(XlViewId* id) { xlowned::Replace(m_id, id); }
    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    XlViewId* Identifier() const { return m_id; }
    XlString* Name() const { return m_name; }

private:
    XlViewId* m_id = nullptr;
    XlString* m_name = nullptr;
};

class XlCustomViewInfoTable : public XlCollection {};

class XlUsersViewBegin : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01AA;
    static constexpr int kFlagCount = 22;
    explicit XlUsersViewBegin(const XlHeader& header) : XlRecord(header) {}
    ~XlUsersViewBegin() override {
        delete m_id;
        delete m_topLeft;
    }
    void Accept(XlDataModelVisitor& visitor) override;

    int32_t tabId = 0, scale = 0, gridColor = 0, selectedPane = 0;
    // Bits 0 to 14, then 17 and 18, then bit 19 or 20, then 21, 24, 25 and 26.
    uint8_t flags[kFlagCount] = {};
    double horizontalSplit = 0.0;
    double verticalSplit = 0.0;
    uint16_t rightPaneColumn = 0;
    uint16_t bottomPaneRow = 0;

    void SetFlags(uint32_t word);
    void SetIdentifier(XlViewId* id) { xlowned::Replace(m_id, id); }
    void SetTopLeftCell(XlRef* r) { xlowned::Replace(m_topLeft, r); }
    XlViewId* Identifier() const { return m_id; }
    XlRef* TopLeftCell() const { return m_topLeft; }

private:
    XlViewId* m_id = nullptr;
    XlRef* m_topLeft = nullptr;
};

class XlUsersViewEnd : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01AB;
    explicit XlUsersViewEnd(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    uint8_t flag = 0;
};

// One view block of a sheet, begin to end inclusive.
class XlCustomView : public XlCollection {};

class XlCustomViewTable : public XlObject {
public:
    XlCustomViewTable() = default;
    XlCustomViewTable(const XlCustomViewTable&) = delete;
    XlCustomViewTable& operator=(const XlCustomViewTable&) = delete;
    ~XlCustomViewTable() override { Clear(); }
    // Null throws CsException 1003; an index out of range 1006.
    void AddView(XlCustomView* v);
    XlCustomView* GetView(uint32_t i) const { return m_views.At(i); }
    uint32_t ViewCount() const { return m_views.GetCount(); }
    void Clear();

private:
    ChVector<XlCustomView*> m_views{10};
};
