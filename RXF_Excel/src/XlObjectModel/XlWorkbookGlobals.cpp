// Ownership and defaults of the workbook-level records and settings.
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

XlTabId::~XlTabId() {
    if (owns) delete[] m_ids;
}

void XlTabId::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlTabId::SetIds(uint16_t* ids, uint16_t count) {
    if (owns && ids != m_ids) delete[] m_ids;
    m_ids = ids;
    m_count = ids ? count : 0;
    owns = true;
}

void XlCodeName::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlCodeName::SetName(XlString* name) {
    if (name != m_name) delete m_name;
    m_name = name;
}

void XlBoundSheet::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlBoundSheet::SetName(XlString* name) {
    if (name != m_name) delete m_name;
    m_name = name;
}

XlBoundSheet* XlSheetInfoTable::Sheet(uint32_t index) const {
    return static_cast<XlBoundSheet*>(Record(index));
}

const OcText& XlSheetInfoTable::GetSheetName(uint32_t index) const {
    XlBoundSheet* sheet = Sheet(index);
    if (!sheet->Name()) throw CsException(CsError::MissingObject);
    return sheet->Name()->Text();
}

void XlSheetInfoTable::GetSheetNames(ChVector<OcText*>& names) const {
    for (OcText* t : names) delete t;
    names.RemoveAll();
    for (uint32_t i = 0; i < Count(); ++i) {
        OcText* copy = new OcText(GetSheetName(i));
        try {
            names.Append(copy);
        } catch (...) {
            delete copy;
            throw;
        }
    }
}

void XlSheetInfoTable::SetDefault() {
    Clear();
    auto* sheet = new XlBoundSheet();
    Add(sheet);
    auto* name = new XlString();
    sheet->SetName(name);
    name->SetAnsiText("Sheet1");
}

XlDocumentPresentation& XlDocumentPresentation::operator=(const XlDocumentPresentation& other) {
    if (this == &other) return *this;
    activeSheet = other.activeSheet;
    selectedCount = other.selectedCount;
    tabsShown = other.tabsShown;
    firstVisibleTab = other.firstVisibleTab;
    tabRatio = other.tabRatio;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    hidden = other.hidden;
    minimized = other.minimized;
    horizontalScroll = other.horizontalScroll;
    verticalScroll = other.verticalScroll;
    return *this;
}

void XlDocumentPresentation::SetFromWindow(const XlWindow1& w) {
    activeSheet = w.GetActiveSheet();
    selectedCount = w.GetSelectedCount();
    tabsShown = w.GetTabsShown();
    firstVisibleTab = w.GetFirstVisibleTab();
    tabRatio = w.GetTabRatio();
    x = w.GetX();
    y = w.GetY();
    width = w.GetWidth();
    height = w.GetHeight();
    hidden = w.GetHidden();
    minimized = w.GetMinimized();
    horizontalScroll = w.GetHorizontalScroll();
    verticalScroll = w.GetVerticalScroll();
}

void XlDocumentPresentation::CopyToWindow(XlWindow1& w) const {
    w.SetActiveSheet(activeSheet);
    w.SetSelectedCount(selectedCount);
    w.SetTabsShown(tabsShown);
    w.SetFirstVisibleTab(firstVisibleTab);
    w.SetTabRatio(tabRatio);
    w.SetX(x);
    w.SetY(y);
    w.SetWidth(width);
    w.SetHeight(height);
    w.SetHidden(hidden);
    w.SetMinimized(minimized);
    w.SetHorizontalScroll(horizontalScroll);
    w.SetVerticalScroll(verticalScroll);
}

void XlDocumentPresentationTable::Clear() {
    while (m_list.GetCount() > 0) {
        delete m_list.Last();
        m_list.SetCount(m_list.GetCount() - 1);
    }
}

void XlDocumentPresentationTable::AddPresentation(XlDocumentPresentation* presentation) {
    if (!presentation) throw CsException(CsError::MissingObject);
    m_list.Append(presentation);
}

void XlDocumentPresentationTable::SetDefault() {
    Clear();
    ChAutoPtr<XlDocumentPresentation> p(new XlDocumentPresentation());
    AddPresentation(p.Get());
    p.Release();
}

void XlDocumentProperties::SetSheetIds(uint16_t* ids, uint16_t count) {
    if (ids != m_sheetIds) delete[] m_sheetIds;
    m_sheetIds = ids;
    m_sheetIdCount = ids ? count : 0;
}

XlDocumentProperties& XlDocumentProperties::operator=(const XlDocumentProperties& other) {
    if (this == &other) return *this;
    dateBase = other.dateBase;
    codePage = other.codePage;
    country = other.country;
    excel9 = other.excel9;
    usesElfs = other.usesElfs;
    fullPrecision = other.fullPrecision;
    refreshAll = other.refreshAll;
    noSaveExternalValues = other.noSaveExternalValues;
    hasEnvelope = other.hasEnvelope;
    envelopeVisible = other.envelopeVisible;
    envelopeInitDone = other.envelopeInitDone;
    updateLinks = other.updateLinks;
    hideBorderUnselectedLists = other.hideBorderUnselectedLists;
    hasVbaProject = other.hasVbaProject;
    engineId = other.engineId;
    uint16_t* ids = nullptr;
    if (other.m_sheetIdCount > 0 && other.m_sheetIds) {
        ids = new uint16_t[other.m_sheetIdCount];
        std::memcpy(ids, other.m_sheetIds, sizeof(uint16_t) * other.m_sheetIdCount);
    }
    SetSheetIds(ids, ids ? other.m_sheetIdCount : 0);
    codeName = other.codeName;
    displayMode = other.displayMode;
    return *this;
}

void XlDocumentProperties::Reset() {
    XlDocumentProperties defaults;
    *this = defaults;
    codeName.Clear();
    SetSheetIds(new uint16_t[1]{1}, 1);
}

XlCalculationProperties& XlCalculationProperties::operator=(const XlCalculationProperties& other) {
    if (this == &other) return *this;
    maxChange = other.maxChange;
    calcMode = other.calcMode;
    maxIterations = other.maxIterations;
    iterate = other.iterate;
    refMode = other.refMode;
    recalcBeforeSave = other.recalcBeforeSave;
    return *this;
}
