// The last sort of a worksheet and its autofilter: SORT with its key texts and the
// sort settings gathered from it, AUTOFILTER records with their two DOPER
// conditions, and the sheet's autofilter table. FILTERMODE and AUTOFILTERINFO are
// generated records.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/oc/OcText.h"

class XlSort : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0090;
    XlSort() : XlRecord(kRecordNumber, 6, 9) {}
    explicit XlSort(const XlHeader& header) : XlRecord(header) {}
    ~XlSort() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint8_t byColumns = 0;
    uint8_t key1Descending = 0;
    uint8_t key2Descending = 0;
    uint8_t key3Descending = 0;
    uint8_t caseSensitive = 0;
    uint8_t customOrder = 0;  // five bits
    uint8_t alternateMethod = 0;
    uint8_t key1Length = 0;
    uint8_t key2Length = 0;
    uint8_t key3Length = 0;

    void SetKey1(XlString* key) { Replace(m_keys[0], key); }
    void SetKey2(XlString* key) { Replace(m_keys[1], key); }
    void SetKey3(XlString* key) { Replace(m_keys[2], key); }
    XlString* Key1() const { return m_keys[0]; }
    XlString* Key2() const { return m_keys[1]; }
    XlString* Key3() const { return m_keys[2]; }
    // The payload length to write: each key's count takes one byte here, not two.
    uint16_t GetRecordSize() const;

private:
    static void Replace(XlString*& slot, XlString* key) {
        if (key != slot) delete slot;
        slot = key;
    }
    XlString* m_keys[3] = {};
};

// One filter condition (DOPER).
class XlDoper : public ChAutoPointable {
public:
    XlDoper() = default;
    XlDoper(const XlDoper&) = delete;
    XlDoper& operator=(const XlDoper&) = delete;
    ~XlDoper() override { delete m_string; }

    int32_t type = 0;        // 0 none, 2 RK, 4 double, 6 string, 8 boolean or error, 12 blanks, 14 non-blanks
    int32_t comparison = 2;  // 1 <, 2 =, 3 <=, 4 >, 5 <>, 6 >=
    double number = 0.0;
    uint8_t stringLength = 0;
    uint8_t secondValue = 0;
    uint8_t firstValue = 0;  // 0 or 1

    void SetString(XlString* s) {
        if (s != m_string) delete m_string;
        m_string = s;
    }
    XlString* String() const { return m_string; }

private:
    XlString* m_string = nullptr;
};

// A column's filter settings and conditions; also part of a table's list column.
class XlAutoFilterData {
public:
    XlAutoFilterData() = default;
    XlAutoFilterData(const XlAutoFilterData&) = delete;
    XlAutoFilterData& operator=(const XlAutoFilterData&) = delete;
    virtual ~XlAutoFilterData();

    uint16_t column = 0;
    uint8_t joinedByOr = 0;
    uint8_t firstSimple = 0;
    uint8_t secondSimple = 0;
    uint8_t topN = 0;
    uint8_t top = 0;
    uint8_t percent = 0;
    uint16_t n = 0;  // nine bits

    void SetFirstCondition(XlDoper* d);
    void SetSecondCondition(XlDoper* d);
    XlDoper* FirstCondition() const { return m_first; }
    XlDoper* SecondCondition() const { return m_second; }

private:
    XlDoper* m_first = nullptr;
    XlDoper* m_second = nullptr;
};

class XlAutoFilter : public XlRecord, public XlAutoFilterData {
public:
    static constexpr uint16_t kRecordNumber = 0x009E;
    explicit XlAutoFilter(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    // 24 plus the stored size of each condition's string beyond its count word.
    uint16_t GetRecordSize() const;
};

class XlSortInfo : public XlObject {
public:
    XlSortInfo() { Reset(); }
    XlSortInfo(const XlSortInfo& other) : XlObject() { Assign(other); }
    XlSortInfo& operator=(const XlSortInfo& other) {
        Assign(other);
        return *this;
    }

    uint8_t byColumns, key1Descending, key2Descending, key3Descending, caseSensitive, alternateMethod, customOrder;
    OcText key1, key2, key3;

    void Reset();
    void Assign(const XlSortInfo& other);
    // Default: no SORT record is written.
    bool IsDefault() const;
};

class XlAutoFilterTable : public XlObject {
public:
    XlAutoFilterTable() = default;
    XlAutoFilterTable(const XlAutoFilterTable&) = delete;
    XlAutoFilterTable& operator=(const XlAutoFilterTable&) = delete;
    ~XlAutoFilterTable() override { Clear(); }

    int16_t arrowCount = 0;
    uint8_t filterMode = 0;

    // Null throws CsException 1003; an index out of range 1006.
    void AddAutoFilter(XlAutoFilter* f);
    XlAutoFilter* GetAutoFilter(uint32_t i) const { return m_filters.At(i); }
    uint32_t AutoFilterCount() const { return m_filters.GetCount(); }
    void Clear();

private:
    ChVector<XlAutoFilter*> m_filters{10};
};
