// Scenarios (SCENMAN, SCENARIO; SCENPROTECT is generated), data consolidation
// (DCON, DCONREF, DCONNAME, DCONBIN) and external queries (Qsi, PARAMQRY and the
// query definition with its string and parameter lists), with the sheet-level
// collections that hold them.
#pragma once

#include <cstdint>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"

// An owned, ordered list; null elements throw CsException 1003 and indexes out
// of range 1006.
template <class T>
class XlOwnedList {
public:
    XlOwnedList() = default;
    XlOwnedList(const XlOwnedList&) = delete;
    XlOwnedList& operator=(const XlOwnedList&) = delete;
    ~XlOwnedList() { Clear(); }
    void Append(T* item);
    T* Get(uint32_t i) const { return m_items.At(i); }
    uint32_t Count() const { return m_items.GetCount(); }
    void Clear() {
        for (T* item : m_items) delete item;
        m_items.RemoveAll();
    }

private:
    ChVector<T*> m_items{10};
};

void XlThrowMissingObject();

template <class T>
void XlOwnedList<T>::Append(T* item) {
    if (!item) XlThrowMissingObject();
    m_items.Append(item);
}

class XlScenMan : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00AE;
    explicit XlScenMan(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    uint16_t scenarioCount = 0, current = 0, shown = 0, resultCellCount = 0;
    void AppendResultCell(XlRef* r) { m_cells.Append(r); }
    XlRef* GetResultCell(uint32_t i) const { return m_cells.Get(i); }
    uint32_t ResultCellCount() const { return m_cells.Count(); }
    void DeleteResultCells() { m_cells.Clear(); }

private:
    XlOwnedList<XlRef> m_cells;
};

class XlScenario : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00AF;
    explicit XlScenario(const XlHeader& header) : XlRecord(header) {}
    ~XlScenario() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t cellCount = 0;
    bool locked = false;
    bool hidden = false;
    uint8_t nameLength = 0, commentLength = 0, userLength = 0;
    std::vector<uint16_t> cells;    // row, column of each changing cell
    std::vector<uint16_t> formats;  // one per changing cell

    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    void SetComment(XlString* s) { xlowned::Replace(m_comment, s); }
    void SetUser(XlString* s) { xlowned::Replace(m_user, s); }
    XlString* Name() const { return m_name; }
    XlString* Comment() const { return m_comment; }
    XlString* User() const { return m_user; }
    void AppendValue(XlString* v) { m_values.Append(v); }
    XlString* GetValue(uint32_t i) const { return m_values.Get(i); }
    uint32_t ValueCount() const { return m_values.Count(); }
    void DeleteValues() { m_values.Clear(); }

private:
    XlString* m_name = nullptr;
    XlString* m_comment = nullptr;
    XlString* m_user = nullptr;
    XlOwnedList<XlString> m_values;
};

class XlScenarioTable : public XlCollection {
public:
    ChVector<XlRecord*>& Borrowed() { return m_borrowed; }

private:
    ChVector<XlRecord*> m_borrowed{10};
};

// A record with a name or file name of the consolidation family.
class XlDConNamed : public XlRecord {
public:
    using XlRecord::XlRecord;
    ~XlDConNamed() override {
        delete m_name;
        delete m_file;
    }
    uint16_t nameLength = 0;
    uint16_t fileLength = 0;
    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    void SetFile(XlString* s) { xlowned::Replace(m_file, s); }
    XlString* Name() const { return m_name; }
    XlString* File() const { return m_file; }
    // Lengths take one byte, strings one byte a character, before BIFF8.
    bool ShortForm() const { return Version() < 9; }

private:
    XlString* m_name = nullptr;
    XlString* m_file = nullptr;
};

class XlDCon : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0050;
    explicit XlDCon(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    int32_t function = 0;
    bool leftLabels = false, topLabels = false, linkSources = false;
};

class XlDConRef : public XlDConNamed {
public:
    static constexpr uint16_t kRecordNumber = 0x0051;
    explicit XlDConRef(const XlHeader& header) : XlDConNamed(header) {}
    ~XlDConRef() override { delete m_range; }
    void Accept(XlDataModelVisitor& visitor) override;
    void SetRange(XlRef* r) { xlowned::Replace(m_range, r); }
    XlRef* Range() const { return m_range; }

private:
    XlRef* m_range = nullptr;
};

class XlDConName : public XlDConNamed {
public:
    static constexpr uint16_t kRecordNumber = 0x0052;
    explicit XlDConName(const XlHeader& header) : XlDConNamed(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlDConBin : public XlDConNamed {
public:
    static constexpr uint16_t kRecordNumber = 0x01B5;
    explicit XlDConBin(const XlHeader& header) : XlDConNamed(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    int32_t builtinName = 0;
};

class XlDataConsolidationInfo : public XlCollection {};

class XlQsi : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x01AD;
    explicit XlQsi(const XlHeader& header) : XlRecord(header) {}
    ~XlQsi() override { delete m_name; }
    void Accept(XlDataModelVisitor& visitor) override;
    bool titles = false, rowNumbers = false, disableRefresh = false, fill = false, autoFormat = false,
         disableEdit = false;
    uint16_t autoFormatIndex = 0;
    uint16_t attributes = 0;
    void SetName(XlString* s) { xlowned::Replace(m_name, s); }
    XlString* Name() const { return m_name; }

private:
    XlString* m_name = nullptr;
};

class XlParamQry : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00DB;
    // The number the parameter records of a query definition carry.
    static constexpr uint16_t kInQueryNumber = 0x00DC;
    explicit XlParamQry(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    uint16_t sqlType = 0;
    int32_t binding = 0;
    bool flag2 = false, flag3 = false;
    uint16_t value = 0;
    void SetData(uint8_t* bytes, uint16_t length) { m_data.Set(bytes, length); }
    const XlOwnedBytes& Data() const { return m_data; }

private:
    XlOwnedBytes m_data;
};

// The query definition (record 0x00DC) and the records that follow it.
class XlSxExt : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00DC;
    explicit XlSxExt(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    int32_t sourceType = 0;
    bool odbc = false, sql = false, sqlSaved = false, webQuery = false, savePassword = false, htmlTablesOnly = false;

    // The type field and the flags as read: a type above 4 becomes 1 with bits 3
    // and 4 both set, else 4 with bit 6 set, else 2.
    void SetFlags(uint16_t flags);

    XlOwnedList<XlSxString> queryStrings;
    XlOwnedList<XlSxString> odbcStrings;
    XlOwnedList<XlSxString> webPostStrings;
    XlOwnedList<XlSxString> sqlStrings;
    XlOwnedList<XlParamQry> parameters;
};
