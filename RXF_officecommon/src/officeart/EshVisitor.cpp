// Default visits of the OfficeArt visitors: every record visit falls back to
// VisitAtom, VisitAtom and VisitContainer to VisitObject, and each dispatcher
// entry of a derived visitor family to the entry of its base family.
#include "RXF_officecommon/src/officeart/EshVisitor.h"

#include "RXF_officecommon/src/officeart/EshObject.h"
#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"

bool EshVisitorVisitor::VisitVisitor(EshDataModelVisitor& v) { return VisitVisitor(static_cast<EshVisitor&>(v)); }
bool EshVisitorVisitor::VisitVisitor(EshSemanticVisitor& v) {
    return VisitVisitor(static_cast<EshDataModelVisitor&>(v));
}
bool EshVisitorVisitor::VisitVisitor(EshClientDataModelVisitor& v) {
    return VisitVisitor(static_cast<EshDataModelVisitor&>(v));
}

bool EshVisitor::VisitAtom(EshAtom& atom) { return VisitObject(atom); }
bool EshVisitor::VisitContainer(EshContainer& container) { return VisitObject(container); }

bool EshDataModelVisitor::Visit(EshAlignRule& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshArcRule& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshBitmapBlip& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshDibBlip& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshMetafileBlip& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshBSE& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshCalloutRule& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshColorMRU& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshConnectorRule& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshDeletedPspl& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshDg& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshDgg& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshOpt& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshRectAtom& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshRegroupItems& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshSelection& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshSp& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshSplitMenuColors& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshRawAtom& r) { return VisitAtom(r); }
bool EshDataModelVisitor::Visit(EshQuickTimeData& r) { return VisitAtom(r); }
