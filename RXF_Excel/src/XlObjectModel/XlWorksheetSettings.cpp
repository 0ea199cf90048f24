// Worksheet settings: break lists copied and freed with their owner, the sheet
// protection defaults, and the protected-range record's owned parts.
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlRangeProtection::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlRangeProtection::~XlRangeProtection() {
    ClearRefs();
    delete[] m_data;
    delete m_title;
}

void XlRangeProtection::SetTitle(XlString* title) {
    if (title != m_title) delete m_title;
    m_title = title;
}

void XlRangeProtection::AddRef(XlRef* range) {
    if (!range) throw CsException(CsError::MissingObject);
    m_ranges.Append(range);
}

void XlRangeProtection::ClearRefs() {
    for (XlRef* r : m_ranges) delete r;
    m_ranges.RemoveAll();
}

void XlRangeProtection::SetData(uint8_t* bytes, uint16_t size, uint16_t newFlags) {
    if (bytes != m_data) delete[] m_data;
    m_data = bytes;
    m_dataSize = bytes ? size : 0;
    flags = newFlags;
}

XlWorksheetProperties::~XlWorksheetProperties() {
    ClearVerticalBreaks();
    ClearHorizontalBreaks();
}

void XlWorksheetProperties::AddHorizontalBreak(XlBrk* b) {
    if (!b) throw CsException(CsError::MissingObject);
    m_horizontal.Append(b);
}

void XlWorksheetProperties::AddVerticalBreak(XlBrk* b) {
    if (!b) throw CsException(CsError::MissingObject);
    m_vertical.Append(b);
}

void XlWorksheetProperties::ClearHorizontalBreaks() {
    for (XlBrk* b : m_horizontal) delete b;
    m_horizontal.RemoveAll();
}

void XlWorksheetProperties::ClearVerticalBreaks() {
    for (XlBrk* b : m_vertical) delete b;
    m_vertical.RemoveAll();
}

void XlWorksheetProperties::Reset() {
    defaultColumnWidth = 8;
    standardWidth = -1;
    defaultRowHeight = 255;
    gridSet = 1;
    rowGutter = columnGutter = rowLevels = columnLevels = 0;
    rowUnsynced = rowsHidden = extraSpaceAbove = extraSpaceBelow = 0;
    showPageBreaks = 1;
    dialogSheet = applyStyles = 0;
    rowSumsBelow = columnSumsRight = 1;
    fitToPage = 0;
    showOutlineSymbols = 1;
    altExprEval = altFormulaEntry = 0;
    printHeaders = printGridlines = 0;
    tabColor = -1;
    record0061Present = 0;
    ClearVerticalBreaks();
    ClearHorizontalBreaks();
    codeName.Clear();
}

void XlWorksheetProperties::Assign(const XlWorksheetProperties& o) {
    if (this == &o) return;
    defaultColumnWidth = o.defaultColumnWidth;
    standardWidth = o.standardWidth;
    defaultRowHeight = o.defaultRowHeight;
    gridSet = o.gridSet;
    rowGutter = o.rowGutter, columnGutter = o.columnGutter, rowLevels = o.rowLevels, columnLevels = o.columnLevels;
    rowUnsynced = o.rowUnsynced, rowsHidden = o.rowsHidden;
    extraSpaceAbove = o.extraSpaceAbove, extraSpaceBelow = o.extraSpaceBelow;
    showPageBreaks = o.showPageBreaks, dialogSheet = o.dialogSheet, applyStyles = o.applyStyles;
    rowSumsBelow = o.rowSumsBelow, columnSumsRight = o.columnSumsRight, fitToPage = o.fitToPage;
    showOutlineSymbols = o.showOutlineSymbols, altExprEval = o.altExprEval, altFormulaEntry = o.altFormulaEntry;
    printHeaders = o.printHeaders;
    printGridlines = o.printGridlines;
    tabColor = o.tabColor;
    record0061Present = o.record0061Present;
    ClearHorizontalBreaks();
    ClearVerticalBreaks();
    for (uint32_t i = 0; i < o.VerticalBreakCount(); ++i) {
        auto* b = new XlBrk();
        b->Assign(*o.GetVerticalBreak(i));
        m_vertical.Append(b);
    }
    for (uint32_t i = 0; i < o.HorizontalBreakCount(); ++i) {
        auto* b = new XlBrk();
        b->Assign(*o.GetHorizontalBreak(i));
        m_horizontal.Append(b);
    }
    codeName = o.codeName;
}

void XlWorksheetProtection::Reset() {
    sheetProtected = scenariosProtected = objectsProtected = 0;
    for (uint8_t& a : allow) a = 0;
    allow[XlAllow::SelectLocked] = 1;
    allow[XlAllow::SelectUnlocked] = 1;
    passwordHash = 0;
}

bool XlWorksheetProtection::IsDefault() const {
    if (passwordHash != 0 || sheetProtected || scenariosProtected || objectsProtected) return false;
    for (int i = 0; i < XlAllow::kFlags; ++i) {
        const bool expected = i == XlAllow::SelectLocked || i == XlAllow::SelectUnlocked;
        if ((allow[i] != 0) != expected) return false;
    }
    return true;
}
