// Tables (lists) of a worksheet: the FEATURE11 record with its columns, each of
// which may carry autofilter settings, an XML map and its description as a field
// of an external list. Tables are read into the model and not written back.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

// A column as a field of an external list. Every property belongs to some data
// types only; using it with another throws CsException 1011.
class XlListFieldInfo {
public:
    // 0 none, 1 text, 2 number, 3 boolean, 4 date and time, 5 note, 6 currency,
    // 7 lookup, 8 choice, 9 URL, 10 counter, 11 multiple choice.
    int32_t dataType = 0;

    int32_t GetDecimalPlaces() const;
    // More than 30: CsException 1005.
    void SetDecimalPlaces(int32_t places);
    bool GetNumberOnly() const;
    void SetNumberOnly(bool v);
    bool GetAnyTypeFlag() const;
    void SetAnyTypeFlag(bool v);
    bool GetNumberCurrencyFlag() const;
    void SetNumberCurrencyFlag(bool v);
    bool GetNotTextFlag() const;
    void SetNotTextFlag(bool v);
    bool GetHasDefault() const;
    void SetHasDefault(bool v);
    bool GetHasFormula() const;
    void SetHasFormula(bool v);
    // Only while the has-formula flag is set.
    XlString& Formula();
    // Only while the has-default flag is set.
    XlString& DefaultText();
    double GetDefaultNumber() const;
    void SetDefaultNumber(double v);
    bool GetDefaultBoolean() const;
    void SetDefaultBoolean(bool v);

private:
    void Require(bool allowed) const;
    bool Is(std::initializer_list<int32_t> types) const;

    int32_t m_decimalPlaces = 0;
    double m_defaultNumber = 0.0;
    uint8_t m_numberOnly = 0;
    uint8_t m_anyType = 0;
    uint8_t m_numberCurrency = 0;
    uint8_t m_notText = 0;
    uint8_t m_hasDefault = 0;
    uint8_t m_hasFormula = 0;
    XlString m_formula;
    XlString m_defaultText;
    uint8_t m_defaultBoolean = 0;
};

class XlListColumn : public ChAutoPointable {
public:
    int32_t totalsFunction = 0;
    XlString fieldName;
    XlString caption;  // read only when the table has a header row
    uint8_t hasAutoFilter = 0;
    uint8_t hasXmlMap = 0;
    XlListFieldInfo field;

    void SetTotalsFunction(int32_t f) { totalsFunction = f; }
    // Only while the matching flag is set; else CsException 1011.
    XlAutoFilterData& GetAutoFilter();
    XlString& GetXmlMap();

private:
    XlAutoFilterData m_autoFilter;
    XlString m_xmlMap;
};

class XlList : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0872;
    explicit XlList(const XlHeader& header) : XlRecord(header) {}
    ~XlList() override;
    void Accept(XlDataModelVisitor& visitor) override;

    XlRef range;
    uint8_t hasHeaderRow = 0;
    uint8_t hasTotalsRow = 0;
    XlString name;
    XlString secondName;

    // Takes ownership; null throws CsException 1005.
    void AddColumn(XlListColumn* c);
    XlListColumn* GetColumn(uint32_t i) const { return m_columns.At(i); }
    uint32_t ColumnCount() const { return m_columns.GetCount(); }

private:
    ChVector<XlListColumn*> m_columns{10};
};
