// Pivot-table records: the view (SXVIEW and its fields, items, lines and
// options), the cache descriptions (SXDB and companions), SXFMLA, which data
// validation also uses, and SXSTRING, which external queries use too; the
// aggregates of a pivot table and of the pivot caches. Records of plain numbers
// are generated (XlPlainRecords.h).
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

namespace xlpivot {
template <class T>
inline void Replace(T*& slot, T* value) {
    if (value != slot) delete slot;
    slot = value;
}
}  // namespace xlpivot

// An owned array of 16-bit values with its count.
class XlWordArray {
public:
    XlWordArray() = default;
    XlWordArray(const XlWordArray&) = delete;
    XlWordArray& operator=(const XlWordArray&) = delete;
    ~XlWordArray() { delete[] m_values; }
    // Takes a new[] array; the one before is freed.
    void Set(uint16_t* values, uint32_t count) {
        if (values != m_values) delete[] m_values;
        m_values = values;
        m_count = values ? count : 0;
    }
    const uint16_t* Values() const { return m_values; }
    uint32_t Count() const { return m_count; }

private:
    uint16_t* m_values = nullptr;
    uint32_t m_count = 0;
};

class XlSxView : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00B0;
    explicit XlSxView(const XlHeader& header) : XlRecord(header) {}
    ~XlSxView() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t firstHeaderRow = 0, firstDataRow = 0, firstDataColumn = 0, cacheIndex = 0;
    uint16_t dataAxis = 0, dataPosition = 0;
    uint16_t fields = 0, rowFields = 0, columnFields = 0, pageFields = 0, dataFields = 0;
    uint16_t rowLines = 0, columnLines = 0;
    bool rowGrand = false, columnGrand = false, autoFormat = false, applyNumber = false, applyFont = false,
         applyAlignment = false, applyBorder = false, applyPattern = false, applyWidthHeight = false;
    uint16_t autoFormatIndex = 0;
    uint16_t nameLength = 0, dataNameLength = 0;
    void SetLocation(XlRef* r) { xlpivot::Replace(m_location, r); }
    void SetName(XlString* s) { xlpivot::Replace(m_name, s); }
    void SetDataName(XlString* s) { xlpivot::Replace(m_dataName, s); }
    XlRef* Location() const { return m_location; }
    XlString* Name() const { return m_name; }
    XlString* DataName() const { return m_dataName; }

private:
    XlRef* m_location = nullptr;
    XlString* m_name = nullptr;
    XlString* m_dataName = nullptr;
};

// A record with one owned name and its stored length.
class XlSxNamedRecord : public XlRecord {
public:
    using XlRecord::XlRecord;
    ~XlSxNamedRecord() override { delete m_name; }
    uint16_t nameLength = 0;
    void SetName(XlString* s) { xlpivot::Replace(m_name, s); }
    XlString* Name() const { return m_name; }

private:
    XlString* m_name = nullptr;
};

class XlSxVd : public XlSxNamedRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00B1;
    explicit XlSxVd(const XlHeader& header) : XlSxNamedRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    int32_t axis = 0;
    uint16_t subtotalCount = 0;
    bool subtotals[13] = {};
    uint16_t itemCount = 0;
};

class XlSxVi : public XlSxNamedRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00B2;
    explicit XlSxVi(const XlHeader& header) : XlSxNamedRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    int32_t itemType = 0;
    bool hidden = false, hideDetail = false, formula = false, missing = false;
    uint16_t cacheIndex = 0;
};

class XlSxDI : public XlSxNamedRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00C5;
    explicit XlSxDI(const XlHeader& header) : XlSxNamedRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    uint16_t field = 0;
    int32_t function = 0;
    int32_t displayFormat = 0;
    uint16_t baseField = 0, baseItem = 0, numberFormat = 0;
};

class XlSxDB : public XlSxNamedRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00C6;
    explicit XlSxDB(const XlHeader& header) : XlSxNamedRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    int32_t recordCount = 0;
    uint16_t streamId = 0;
    bool saveData = false, invalid = false, refreshOnLoad = false, optimizeCache = false, backgroundQuery = false,
         enableRefresh = false;
    uint16_t usedRecords = 0, baseFields = 0, totalFields = 0;
    int32_t sourceType = 1;
};

class XlSxIVd : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00B4;
    explicit XlSxIVd(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    void SetFields(uint16_t* fields, uint32_t count) { m_fields.Set(fields, count); }
    const XlWordArray& Fields() const { return m_fields; }
    // One field a 2 payload bytes.
    static uint32_t FieldCount(int32_t payloadLength) { return payloadLength > 0 ? uint32_t(payloadLength) / 2 : 0; }

private:
    XlWordArray m_fields;
};

class XlSxTbPg : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00D2;
    explicit XlSxTbPg(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
    void SetItems(uint16_t* items, uint32_t count) { m_items.Set(items, count); }
    // No array: CsException 1003; beyond the count 1006.
    uint16_t GetItem(uint32_t i) const;
    uint32_t ItemCount() const { return m_items.Count(); }

private:
    XlWordArray m_items;
};

// One line of SXLI; it has an Accept of its own.
class XlSXLineItem : public ChAutoPointable {
public:
    explicit XlSXLineItem(int16_t indexCount) : indexCount(indexCount) {}
    XlSXLineItem(const XlSXLineItem&) = delete;
    XlSXLineItem& operator=(const XlSXLineItem&) = delete;
    ~XlSXLineItem() override;
    virtual void Accept(XlDataModelVisitor& visitor);

    int32_t value1 = 0, value2 = 0;
    uint16_t words[4] = {};
    int16_t indexCount;
    void SetIndexes(uint16_t* indexes, uint32_t count) { m_indexes.Set(indexes, count); }
    const XlWordArray& Indexes() const { return m_indexes; }

private:
    XlWordArray m_indexes;
};

class XlSxLi : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00B5;
    explicit XlSxLi(const XlHeader& header) : XlRecord(header) {}
    ~XlSxLi() override { DeleteLineItems(); }
    void Accept(XlDataModelVisitor& visitor) override;

    // Set from the owning view before reading; negative: no items are built.
    int16_t indexCount = -1;
    void SetIndexCount(int16_t n) { indexCount = n; }
    // Null throws CsException 1003; an index out of range 1006.
    void AppendLineItem(XlSXLineItem* item);
    XlSXLineItem* GetLineItem(uint32_t i) const { return m_items.At(i); }
    uint32_t LineItemCount() const { return m_items.GetCount(); }
    void DeleteLineItems();

private:
    ChVector<XlSXLineItem*> m_items{10};
};

class XlSxEx : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00F1;
    static constexpr int kStrings = 6;
    explicit XlSxEx(const XlHeader& header) : XlRecord(header) {}
    ~XlSxEx() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t formatCount = 0, selectCount = 0, pageRows = 0, pageColumns = 0;
    bool acrossPage = false;
    uint8_t pageWrap = 0;
    bool unread1 = false, unread2 = false;
    bool options[8] = {};
    // The bits of the page layout word above the wrap count (5 to 15) and of the
    // option word above the eight options (8 to 15), as read: other programs set
    // some of them, and they go back as they came.
    uint16_t pageHighBits = 0;
    uint8_t optionHighBits = 0;
    // Error, null display, tag, page-field style, table style, vacate style:
    // -1 when absent.
    int16_t lengths[kStrings] = {-1, -1, -1, -1, -1, -1};
    void SetString(int i, XlString* s) {
        if (i >= 0 && i < kStrings) xlpivot::Replace(m_strings[i], s);
    }
    XlString* String(int i) const { return i >= 0 && i < kStrings ? m_strings[i] : nullptr; }
    // A payload of exactly 24 bytes holds no strings.
    static bool HasStrings(int32_t payloadLength) { return payloadLength != 24; }

private:
    XlString* m_strings[kStrings] = {};
};

class XlSxString : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00CD;
    explicit XlSxString(const XlHeader& header) : XlRecord(header) {}
    ~XlSxString() override { delete m_string; }
    void Accept(XlDataModelVisitor& visitor) override;
    void SetString(XlString* s) {
        if (s != m_string) delete m_string;
        m_string = s;
    }
    XlString* String() const { return m_string; }

private:
    XlString* m_string = nullptr;
};

class XlSxFmla : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00F9;
    XlSxFmla(uint16_t number, int32_t length, uint8_t version) : XlRecord(number, length, version) {}
    explicit XlSxFmla(const XlHeader& header) : XlRecord(header) {}
    ~XlSxFmla() override { delete[] m_formula; }
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t nameCount = 0;
    // Takes a new[] block; the one before is freed.
    void SetFormula(uint8_t* bytes, uint16_t length) {
        if (bytes != m_formula) delete[] m_formula;
        m_formula = bytes;
        m_length = bytes ? length : 0;
    }
    const uint8_t* Formula() const { return m_formula; }
    uint16_t FormulaLength() const { return m_length; }

private:
    uint8_t* m_formula = nullptr;
    uint16_t m_length = 0;
};

class XlPivotTable : public XlCollection {};
class XlPivotInfo : public XlCollection {};

class XlPivotInfoTable : public XlObject {
public:
    XlPivotInfoTable() = default;
    XlPivotInfoTable(const XlPivotInfoTable&) = delete;
    XlPivotInfoTable& operator=(const XlPivotInfoTable&) = delete;
    ~XlPivotInfoTable() override { DeletePivotInfos(); }
    // Null throws CsException 1003; an index out of range 1006.
    void AppendPivotInfo(XlPivotInfo* info);
    XlPivotInfo* GetPivotInfo(uint32_t i) const { return m_infos.At(i); }
    uint32_t PivotInfoCount() const { return m_infos.GetCount(); }
    void DeletePivotInfos();

private:
    ChVector<XlPivotInfo*> m_infos{10};
};
