// Default visits of the semantic visitor: each semantic object ends in VisitObject.
#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"

bool EshSemanticVisitor::VisitBackground(EshBackground& o) { return VisitObject(o); }
bool EshSemanticVisitor::VisitGroup(EshGroup& o) { return VisitObject(o); }
bool EshSemanticVisitor::VisitPatriarch(EshPatriarch& o) { return VisitObject(o); }
bool EshSemanticVisitor::VisitShape(EshShape& o) { return VisitObject(o); }
bool EshSemanticVisitor::VisitShapeDefaults(EshShapeDefaults& o) { return VisitObject(o); }
