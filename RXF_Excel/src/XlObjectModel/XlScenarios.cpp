// Scenarios, consolidation and queries: dispatch, owned parts, and the query
// definition's data source type as read.
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlThrowMissingObject() { throw CsException(CsError::MissingObject); }

void XlScenMan::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlScenario::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlDCon::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlDConRef::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlDConName::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlDConBin::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlQsi::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlParamQry::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSxExt::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlScenario::~XlScenario() {
    delete m_name;
    delete m_comment;
    delete m_user;
}

void XlSxExt::SetFlags(uint16_t flags) {
    sourceType = flags & 7;
    odbc = (flags >> 3) & 1;
    sql = (flags >> 4) & 1;
    sqlSaved = (flags >> 5) & 1;
    webQuery = (flags >> 6) & 1;
    savePassword = (flags >> 7) & 1;
    htmlTablesOnly = (flags >> 8) & 1;
    if (sourceType > 4) sourceType = (odbc && sql) ? 1 : webQuery ? 4 : 2;
}
