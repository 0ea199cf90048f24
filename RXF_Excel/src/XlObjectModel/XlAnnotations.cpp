// Range annotations: owned texts, formulas and ranges, and the hyperlink target
// that a change of kind drops.
#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlDV::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlDVal::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlHLink::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlHLinkToolTip::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlLabelRanges::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

namespace {
void Append(ChVector<XlRef*>& list, XlRef* r) {
    if (!r) throw CsException(CsError::MissingObject);
    list.Append(r);
}

void Empty(ChVector<XlRef*>& list, bool owns) {
    if (owns)
        for (XlRef* r : list) delete r;
    list.RemoveAll();
}
}  // namespace

XlDV::~XlDV() {
    ClearRefs();
    for (XlString*& s : m_texts) xlowned::Replace(s, static_cast<XlString*>(nullptr));
    for (XlSxFmla*& f : m_formulas) xlowned::Replace(f, static_cast<XlSxFmla*>(nullptr));
}

void XlDV::AddRef(XlRef* r) { Append(m_ranges, r); }
void XlDV::ClearRefs() { Empty(m_ranges, true); }

XlHLink::~XlHLink() {
    ClearTarget();
    delete m_ref;
    delete m_location;
    delete m_displayName;
    delete m_frameName;
}

void XlHLink::ClearTarget() {
    SetTarget(nullptr);
    SetShortPath(nullptr);
    upLevels = 0;
}

XlLabelRanges::~XlLabelRanges() {
    ClearRowRanges();
    ClearColumnRanges();
}

void XlLabelRanges::AddRowRange(XlRef* r) { Append(m_rows, r); }
void XlLabelRanges::AddColumnRange(XlRef* r) { Append(m_columns, r); }
void XlLabelRanges::ClearRowRanges() { Empty(m_rows, ownsRowRanges != 0); }
void XlLabelRanges::ClearColumnRanges() { Empty(m_columns, ownsColumnRanges != 0); }
