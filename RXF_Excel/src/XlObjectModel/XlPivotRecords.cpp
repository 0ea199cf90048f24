// Pivot records: dispatch, owned names, arrays and line items, and the list of
// pivot caches.
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlSxView::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxVd::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxVi::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxDI::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxDB::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxIVd::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxTbPg::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSXLineItem::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxLi::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxEx::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxFmla::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxString::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlSxView::~XlSxView() {
    delete m_location;
    delete m_name;
    delete m_dataName;
}

uint16_t XlSxTbPg::GetItem(uint32_t i) const {
    if (!m_items.Values()) throw CsException(CsError::MissingObject);
    if (i >= m_items.Count()) throw CsException(CsError::IndexOutOfRange);
    return m_items.Values()[i];
}

XlSXLineItem::~XlSXLineItem() {
    m_indexes.Set(nullptr, 0);
    indexCount = -1;
}

void XlSxLi::AppendLineItem(XlSXLineItem* item) {
    if (!item) throw CsException(CsError::MissingObject);
    m_items.Append(item);
}

void XlSxLi::DeleteLineItems() {
    for (XlSXLineItem* item : m_items) delete item;
    m_items.RemoveAll();
}

XlSxEx::~XlSxEx() {
    for (XlString* s : m_strings) delete s;
}

void XlPivotInfoTable::AppendPivotInfo(XlPivotInfo* info) {
    if (!info) throw CsException(CsError::MissingObject);
    m_infos.Append(info);
}

void XlPivotInfoTable::DeletePivotInfos() {
    for (XlPivotInfo* info : m_infos) delete info;
    m_infos.RemoveAll();
}
