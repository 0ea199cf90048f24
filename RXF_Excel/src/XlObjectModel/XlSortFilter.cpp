// Sort and autofilter: payload sizes from the key and condition strings, and the
// owned conditions and records.
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlSort::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlAutoFilter::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlSort::~XlSort() {
    for (XlString*& k : m_keys) Replace(k, nullptr);
}

uint16_t XlSort::GetRecordSize() const {
    if (!m_keys[0]) return 6;
    uint32_t size = m_keys[0]->ComputeLength() + 4;
    for (int i = 1; i < 3; ++i)
        if (m_keys[i]) size += m_keys[i]->ComputeLength() - 2;
    return uint16_t(size);
}

XlAutoFilterData::~XlAutoFilterData() {
    delete m_first;
    delete m_second;
}

void XlAutoFilterData::SetFirstCondition(XlDoper* d) {
    if (d != m_first) delete m_first;
    m_first = d;
}

void XlAutoFilterData::SetSecondCondition(XlDoper* d) {
    if (d != m_second) delete m_second;
    m_second = d;
}

uint16_t XlAutoFilter::GetRecordSize() const {
    uint32_t size = 24;
    for (const XlDoper* d : {FirstCondition(), SecondCondition()})
        if (d && d->stringLength != 0 && d->String()) size += d->String()->ComputeLength() - 2;
    return uint16_t(size);
}

void XlSortInfo::Reset() {
    byColumns = key1Descending = key2Descending = key3Descending = caseSensitive = alternateMethod = customOrder = 0;
    key1.Clear();
    key2.Clear();
    key3.Clear();
}

void XlSortInfo::Assign(const XlSortInfo& o) {
    if (this == &o) return;
    byColumns = o.byColumns;
    key1Descending = o.key1Descending;
    key2Descending = o.key2Descending;
    key3Descending = o.key3Descending;
    caseSensitive = o.caseSensitive;
    alternateMethod = o.alternateMethod;
    customOrder = o.customOrder;
    key1 = o.key1;
    key2 = o.key2;
    key3 = o.key3;
}

bool XlSortInfo::IsDefault() const {
    return !byColumns && !key1Descending && !key2Descending && !key3Descending && !caseSensitive &&
           !alternateMethod && !customOrder && key1.length == 0 && key2.length == 0 && key3.length == 0;
}

void XlAutoFilterTable::AddAutoFilter(XlAutoFilter* f) {
    if (!f) throw CsException(CsError::MissingObject);
    m_filters.Append(f);
}

void XlAutoFilterTable::Clear() {
    for (XlAutoFilter* f : m_filters) delete f;
    m_filters.RemoveAll();
}
