// Drawing-carrying records: visitor dispatch.
#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"

void XlMsoDrawingGroup::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlMsoDrawing::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlMsoDrawingSelection::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlHdrFooterDrawing::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
