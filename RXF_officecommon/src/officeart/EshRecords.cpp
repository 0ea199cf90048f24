// Double dispatch of the record classes that keep their payload as fields or bytes.
#include "RXF_officecommon/src/officeart/EshRecords.h"

#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"

bool EshRawAtom::Accept(EshVisitor& v) { return visitObject<EshRawAtom>(*this, v); }
bool EshQuickTimeData::Accept(EshVisitor& v) { return visitObject<EshQuickTimeData>(*this, v); }
bool EshDgg::Accept(EshVisitor& v) { return visitObject<EshDgg>(*this, v); }
bool EshDg::Accept(EshVisitor& v) { return visitObject<EshDg>(*this, v); }
bool EshSp::Accept(EshVisitor& v) { return visitObject<EshSp>(*this, v); }
bool EshRectAtom::Accept(EshVisitor& v) { return visitObject<EshRectAtom>(*this, v); }
bool EshConnectorRule::Accept(EshVisitor& v) { return visitObject<EshConnectorRule>(*this, v); }
bool EshAlignRule::Accept(EshVisitor& v) { return visitObject<EshAlignRule>(*this, v); }
bool EshArcRule::Accept(EshVisitor& v) { return visitObject<EshArcRule>(*this, v); }
bool EshCalloutRule::Accept(EshVisitor& v) { return visitObject<EshCalloutRule>(*this, v); }
bool EshRegroupItems::Accept(EshVisitor& v) { return visitObject<EshRegroupItems>(*this, v); }
bool EshSelection::Accept(EshVisitor& v) { return visitObject<EshSelection>(*this, v); }
bool EshColorMRU::Accept(EshVisitor& v) { return visitObject<EshColorMRU>(*this, v); }
bool EshSplitMenuColors::Accept(EshVisitor& v) { return visitObject<EshSplitMenuColors>(*this, v); }
bool EshDeletedPspl::Accept(EshVisitor& v) { return visitObject<EshDeletedPspl>(*this, v); }
bool EshBitmapBlip::Accept(EshVisitor& v) { return visitObject<EshBitmapBlip>(*this, v); }
bool EshDibBlip::Accept(EshVisitor& v) { return visitObject<EshDibBlip>(*this, v); }
bool EshMetafileBlip::Accept(EshVisitor& v) { return visitObject<EshMetafileBlip>(*this, v); }
bool EshBSE::Accept(EshVisitor& v) { return visitObject<EshBSE>(*this, v); }
