// Range annotations of a worksheet: data validation (DVAL and DV records and their
// table), hyperlinks (HLINK with its optional HLINKTOOLTIP, and their table) and
// label ranges (LABELRANGES).
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

namespace xlowned {
template <class T>
inline void Replace(T*& slot, T* value) {
    if (value != slot) delete slot;
    slot = value;
}
}  // namespace xlowned

class XlDV : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01BE;
    explicit XlDV(const XlHeader& header) : XlRecord(header) {}
    ~XlDV() override;
    void Accept(XlDataModelVisitor& visitor) override;

    int32_t dataType = 0;
    int32_t errorStyle = 0;
    uint8_t explicitList = 0;
    uint8_t allowBlank = 0;
    uint8_t noDropDown = 0;
    uint8_t imeMode = 0;
    uint8_t showPrompt = 0;
    uint8_t showError = 0;
    // The file's operator plus 1 (1 between ... 8 less than or equal); the writer
    // subtracts the 1 again.
    int32_t comparison = 0;

    void SetPromptTitle(XlString* s) { xlowned::Replace(m_texts[0], s); }
    void SetErrorTitle(XlString* s) { xlowned::Replace(m_texts[1], s); }
    void SetPromptText(XlString* s) { xlowned::Replace(m_texts[2], s); }
    void SetErrorText(XlString* s) { xlowned::Replace(m_texts[3], s); }
    XlString* PromptTitle() const { return m_texts[0]; }
    XlString* ErrorTitle() const { return m_texts[1]; }
    XlString* PromptText() const { return m_texts[2]; }
    XlString* ErrorText() const { return m_texts[3]; }
    void SetFormula1(XlSxFmla* f) { xlowned::Replace(m_formulas[0], f); }
    void SetFormula2(XlSxFmla* f) { xlowned::Replace(m_formulas[1], f); }
    XlSxFmla* Formula1() const { return m_formulas[0]; }
    XlSxFmla* Formula2() const { return m_formulas[1]; }
    // A formula holder as the parser makes it for this record's version.
    XlSxFmla* NewFormula() const { return new XlSxFmla(XlSxFmla::kRecordNumber, 0, Version()); }

    // Null throws CsException 1003; an index out of range 1006.
    void AddRef(XlRef* r);
    XlRef* GetRef(uint32_t i) const { return m_ranges.At(i); }
    uint32_t RefCount() const { return m_ranges.GetCount(); }
    void ClearRefs();

private:
    XlString* m_texts[4] = {};
    XlSxFmla* m_formulas[2] = {};
    ChVector<XlRef*> m_ranges{10};
};

class XlDVal : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01B2;
    explicit XlDVal(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    uint8_t windowClosed = 0;
    uint8_t windowPinned = 0;
    uint8_t cached = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t dropDownId = 0;
    int32_t dvCount = 0;
};

// Link kinds of HLINK.
namespace XlHLinkKind {
constexpr int32_t Url = 0;
constexpr int32_t File = 1;
constexpr int32_t StringMoniker = 2;
constexpr int32_t None = 3;  // only a location in the workbook
}  // namespace XlHLinkKind

class XlHLink : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01B8;
    explicit XlHLink(const XlHeader& header) : XlRecord(header) {}
    ~XlHLink() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint8_t absolute = 0;
    uint8_t savedAsString = 0;
    uint16_t upLevels = 0;
    // Option bits from bit 9 up, which announce nothing the record holds: carried
    // as read.
    uint32_t otherOptions = 0;

    void SetRef(XlRef* r) { xlowned::Replace(m_ref, r); }
    void SetLocation(XlString* s) { xlowned::Replace(m_location, s); }
    void SetDisplayName(XlString* s) { xlowned::Replace(m_displayName, s); }
    void SetFrameName(XlString* s) { xlowned::Replace(m_frameName, s); }
    void SetTarget(XlString* s) { xlowned::Replace(m_target, s); }
    void SetShortPath(XlString* s) { xlowned::Replace(m_shortPath, s); }
    XlRef* Ref() const { return m_ref; }
    XlString* Location() const { return m_location; }
    XlString* DisplayName() const { return m_displayName; }
    XlString* FrameName() const { return m_frameName; }
    XlString* Target() const { return m_target; }
    XlString* ShortPath() const { return m_shortPath; }
    int32_t Kind() const { return m_kind; }
    // The target fields always belong to the current kind: a new kind drops them.
    void SetKind(int32_t kind) {
        m_kind = kind;
        ClearTarget();
    }
    void ClearTarget();

private:
    int32_t m_kind = XlHLinkKind::None;
    XlRef* m_ref = nullptr;
    XlString* m_location = nullptr;
    XlString* m_displayName = nullptr;
    XlString* m_frameName = nullptr;
    XlString* m_target = nullptr;
    XlString* m_shortPath = nullptr;
};

class XlHLinkToolTip : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0800;
    explicit XlHLinkToolTip(const XlHeader& header) : XlRecord(header) {}
    ~XlHLinkToolTip() override {
        delete m_ref;
        delete m_text;
    }
    void Accept(XlDataModelVisitor& visitor) override;
    void SetRef(XlRef* r) { xlowned::Replace(m_ref, r); }
    void SetText(XlString* s) { xlowned::Replace(m_text, s); }
    XlRef* Ref() const { return m_ref; }
    XlString* Text() const { return m_text; }

private:
    XlRef* m_ref = nullptr;
    XlString* m_text = nullptr;
};

class XlLabelRanges : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x015F;
    explicit XlLabelRanges(const XlHeader& header) : XlRecord(header) {}
    ~XlLabelRanges() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint8_t ownsRowRanges = 1;
    uint8_t ownsColumnRanges = 1;

    // Null throws CsException 1003; an index out of range 1006.
    void AddRowRange(XlRef* r);
    void AddColumnRange(XlRef* r);
    XlRef* GetRowRange(uint32_t i) const { return m_rows.At(i); }
    XlRef* GetColumnRange(uint32_t i) const { return m_columns.At(i); }
    uint32_t RowRangeCount() const { return m_rows.GetCount(); }
    uint32_t ColumnRangeCount() const { return m_columns.GetCount(); }
    void ClearRowRanges();
    void ClearColumnRanges();

private:
    ChVector<XlRef*> m_rows{10};
    ChVector<XlRef*> m_columns{10};
};

// The sheet's DV records in file order and its DVAL.
class XlDataValidityTable : public XlCollection {
public:
    ~XlDataValidityTable() override { delete m_dval; }
    void SetDVal(XlDVal* d) { xlowned::Replace(m_dval, d); }
    XlDVal* DVal() const { return m_dval; }
    void ClearAll() {
        SetDVal(nullptr);
        Clear();
    }

private:
    XlDVal* m_dval = nullptr;
};

// HLINK records in file order, each followed by its HLINKTOOLTIP when it has one.
class XlHyperlinkTable : public XlCollection {};
