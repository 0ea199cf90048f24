// Sheet views: WINDOW2 layouts by version, the pane that stays unwritten at its
// defaults, and selections of one pane gathered into one record.
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlWindow2::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSelection::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlWindow2::ResolveLayout() {
    const int32_t length = m_header.length;
    switch (m_header.version) {
        case XlVersion::Biff2:
            if (length == 14) return;
            break;
        case XlVersion::Biff3:
        case XlVersion::Biff4:
        case XlVersion::Biff5:
            if (length == 10) return;
            break;
        case XlVersion::Biff8:
            if (length == 18) return;
            if (length == 14) {
                m_header.version = XlVersion::Biff2;
                return;
            }
            if (length == 10) {
                m_header.version = XlVersion::Biff5;
                return;
            }
            break;
        default:
            return;
    }
    throw CsException(XlError::UnsupportedVersion);
}

void XlPane::Accept(XlDataModelVisitor& visitor) {
    if (activePane == XlPaneId::TopLeft && horizontalSplit == 0xFFFF && verticalSplit == 0xFFFF &&
        topRow == 0xFFFF && leftColumn == 0xFFFF)
        return;
    visitor.Visit(*this);
}

int32_t XlPane::GetSplitKind() const {
    if (horizontalSplit == 0xFFFF && verticalSplit == 0xFFFF) return 0;
    if (verticalSplit == 0) return 1;
    if (horizontalSplit == 0) return 2;
    return 3;
}

XlSelection::~XlSelection() {
    if (ownsRanges) ClearRefs();
    m_ranges.RemoveAll();
}

void XlSelection::AddRef(XlRef* range) {
    if (!range) throw CsException(CsError::MissingObject);
    m_ranges.Append(range);
}

void XlSelection::ClearRefs() {
    for (XlRef* r : m_ranges) delete r;
    m_ranges.RemoveAll();
}

void XlSheetPresentation::SetWindow2(XlWindow2* w) {
    if (w != m_window2) delete m_window2;
    m_window2 = w;
}

void XlSheetPresentation::SetScl(XlScl* s) {
    if (s != m_scl) delete m_scl;
    m_scl = s;
}

void XlSheetPresentation::SetPane(XlPane* p) {
    if (p != m_pane) delete m_pane;
    m_pane = p;
}

void XlSheetPresentation::SetSelection(int32_t pane, XlSelection* s) {
    XlSelection*& slot = m_selections[Slot(pane)];
    if (s != slot) delete slot;
    slot = s;
}

void XlSheetPresentation::AddSelection(XlSelection* s) {
    if (!s) return;
    XlSelection*& slot = m_selections[Slot(s->pane)];
    if (!slot) {
        slot = s;
        return;
    }
    if (slot == s) return;
    for (uint32_t i = 0; i < s->RefCount(); ++i) slot->AddRef(s->GetRef(i));
    s->ownsRanges = 0;
    delete s;
}

void XlSheetPresentation::Clear() {
    SetWindow2(nullptr);
    SetScl(nullptr);
    SetPane(nullptr);
    for (int i = 0; i < 4; ++i) SetSelection(i, nullptr);
}

void XlSheetPresentation::Reset() {
    Clear();
    m_window2 = new XlWindow2();
}

void XlSheetPresentationTable::AddPresentation(XlSheetPresentation* p) {
    if (!p) throw CsException(CsError::MissingObject);
    m_presentations.Append(p);
}

void XlSheetPresentationTable::SetDrawingSelection(XlRecord* selection) {
    if (selection != m_drawingSelection) delete m_drawingSelection;
    m_drawingSelection = selection;
}

void XlSheetPresentationTable::Clear() {
    for (XlSheetPresentation* p : m_presentations) delete p;
    m_presentations.RemoveAll();
    SetDrawingSelection(nullptr);
}

void XlSheetPresentationTable::Reset() {
    Clear();
    auto* p = new XlSheetPresentation();
    p->Reset();
    m_presentations.Append(p);
}
