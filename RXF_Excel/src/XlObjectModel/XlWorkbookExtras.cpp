// Remaining workbook records: dispatch, owned texts, and the default interface block.
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"

void XlFnGroupName::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlObjProj::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlAddMenu::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlDelMenu::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlDocRoute::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlRecipName::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlPub::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSub::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlAddMenu::~XlAddMenu() {
    for (XlString* s : m_texts) delete s;
}

XlDocRoute::~XlDocRoute() {
    for (XlString* s : m_texts) delete s;
}

void XlInterfaceTable::SetDefault() {
    Clear();
    Add(new XlInterfaceHdr());
    Add(new XlMms());
    Add(new XlInterfaceEnd());
}
