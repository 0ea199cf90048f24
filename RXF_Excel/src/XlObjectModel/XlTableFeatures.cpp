// Table features: the data-type guards of a list field's properties and the
// column flags that guard the autofilter settings and XML map.
#include "RXF_Excel/src/XlObjectModel/XlTableFeatures.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlList::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlList::~XlList() {
    for (XlListColumn* c : m_columns) delete c;
    m_columns.RemoveAll();
}

void XlList::AddColumn(XlListColumn* c) {
    // The reader hands every column it reads to its table: none is a bad record.
    if (!c) throw CsException(CsError::OutOfRange);
    m_columns.Append(c);
}

XlAutoFilterData& XlListColumn::GetAutoFilter() {
    if (!hasAutoFilter) throw CsException(CsError::BadFieldValue);
    return m_autoFilter;
}

XlString& XlListColumn::GetXmlMap() {
    if (!hasXmlMap) throw CsException(CsError::BadFieldValue);
    return m_xmlMap;
}

void XlListFieldInfo::Require(bool allowed) const {
    if (!allowed) throw CsException(CsError::BadFieldValue);
}

bool XlListFieldInfo::Is(std::initializer_list<int32_t> types) const {
    for (int32_t t : types)
        if (t == dataType) return true;
    return false;
}

int32_t XlListFieldInfo::GetDecimalPlaces() const {
    Require(Is({2, 6}));
    return m_decimalPlaces;
}

void XlListFieldInfo::SetDecimalPlaces(int32_t places) {
    Require(Is({2, 6}));
    if (places > 30) throw CsException(CsError::OutOfRange);
    m_decimalPlaces = places;
}

bool XlListFieldInfo::GetNumberOnly() const {
    Require(Is({2}));
    return m_numberOnly;
}
void XlListFieldInfo::SetNumberOnly(bool v) {
    Require(Is({2}));
    m_numberOnly = v;
}
bool XlListFieldInfo::GetAnyTypeFlag() const {
    Require(dataType != 0);
    return m_anyType;
}
void XlListFieldInfo::SetAnyTypeFlag(bool v) {
    Require(dataType != 0);
    m_anyType = v;
}
bool XlListFieldInfo::GetNumberCurrencyFlag() const {
    Require(Is({2, 6}));
    return m_numberCurrency;
}
void XlListFieldInfo::SetNumberCurrencyFlag(bool v) {
    Require(Is({2, 6}));
    m_numberCurrency = v;
}
bool XlListFieldInfo::GetNotTextFlag() const {
    Require(dataType != 1);
    return m_notText;
}
void XlListFieldInfo::SetNotTextFlag(bool v) {
    Require(dataType != 1);
    m_notText = v;
}
bool XlListFieldInfo::GetHasDefault() const {
    Require(Is({1, 2, 3, 4, 6, 8, 11}));
    return m_hasDefault;
}
void XlListFieldInfo::SetHasDefault(bool v) {
    Require(Is({1, 2, 3, 4, 6, 8, 11}));
    m_hasDefault = v;
}
bool XlListFieldInfo::GetHasFormula() const {
    Require(Is({1, 2, 3, 4, 6}));
    return m_hasFormula;
}
void XlListFieldInfo::SetHasFormula(bool v) {
    Require(Is({1, 2, 3, 4, 6}));
    m_hasFormula = v;
}
XlString& XlListFieldInfo::Formula() {
    Require(Is({1, 2, 3, 4, 6}) && m_hasFormula);
    return m_formula;
}
XlString& XlListFieldInfo::DefaultText() {
    Require(Is({1, 8, 11}) && m_hasDefault);
    return m_defaultText;
}
double XlListFieldInfo::GetDefaultNumber() const {
    Require(Is({2, 4, 6}) && m_hasDefault);
    return m_defaultNumber;
}
void XlListFieldInfo::SetDefaultNumber(double v) {
    Require(Is({2, 4, 6}) && m_hasDefault);
    m_defaultNumber = v;
}
bool XlListFieldInfo::GetDefaultBoolean() const {
    Require(Is({3}) && m_hasDefault);
    return m_defaultBoolean;
}
void XlListFieldInfo::SetDefaultBoolean(bool v) {
    Require(Is({3}) && m_hasDefault);
    m_defaultBoolean = v;
}
