// Resolving and applying whole cell formats, and the neighbours' common format.
#include "sheet/engine/WholeCellFormat.h"

#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

int ResolveCellFormat(const TL_CellFormatProvider& provider, CWorkbook& wb, TL_CompoundCommand& cc) {
    const int32_t font = addCellFont(wb, cc, provider.GetFont());
    const int32_t number = addContentFormat(wb, cc, provider.GetNumberFormatCode());
    TCellFormat f = provider.GetFormat();
    f.m_nFont = font;
    f.m_nNumberFormat = number;
    return addCellFormat(wb, cc, f);
}

void TL_Operation_ApplyCellFormat::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    if (!m_pProvider) return;
    m_nFormat = ResolveCellFormat(*m_pProvider, wb, cc);
    TL_Operation_MultiCellsBase::Apply(wb, cc);
}

void TL_Operation_ApplyCellFormat::ApplyToCell(CWorkbook& wb, TL_CompoundCommand& cc, const TCellRef& cell) {
    ExecuteCommand(wb, cc, new TL_Command_SetCellFormat(m_nSheet, cell.m_nRow, cell.m_nCol, m_nFormat));
}

void TL_Operation_ApplyCellFormat::ApplyToRowOrColumnRun(CWorkbook&, TL_CompoundCommand&, bool, const RunInfo& current,
                                                         RunInfo& result) {
    result = current;
    result.m_nFormat = m_nFormat;
}

bool TL_Operation_ApplyCellFormat::CellHasOwnFormat(CWorkbook& wb, const TCellRef& cell) {
    return TL_Override_RowColumnSet_CellHasOwnFormat(m_nSheet, cell).Answer(wb);
}

TCellFormat CommonCellFormat(const TCellFormat& a, const TCellFormat& b, const TCellFormat& fb) {
    TCellFormat r;
#define LUMORA_COMMON(member) r.member = (a.member == b.member) ? a.member : fb.member
    LUMORA_COMMON(m_nFont);
    LUMORA_COMMON(m_nNumberFormat);
    LUMORA_COMMON(m_horAlign);
    LUMORA_COMMON(m_verAlign);
    LUMORA_COMMON(m_bWrap);
    LUMORA_COMMON(m_bBorderSet);
    LUMORA_COMMON(m_leftBorder);
    LUMORA_COMMON(m_rightBorder);
    LUMORA_COMMON(m_bottomBorder);
    LUMORA_COMMON(m_topBorder);
    LUMORA_COMMON(m_diagonalBorder);
    LUMORA_COMMON(m_nDiagonalLines);
    LUMORA_COMMON(m_leftBorderColour);
    LUMORA_COMMON(m_rightBorderColour);
    LUMORA_COMMON(m_bottomBorderColour);
    LUMORA_COMMON(m_topBorderColour);
    LUMORA_COMMON(m_diagonalBorderColour);
    LUMORA_COMMON(m_bAlignmentSet);
    LUMORA_COMMON(m_nRotation);
    LUMORA_COMMON(m_nParentStyle);
    LUMORA_COMMON(m_nIndent);
    LUMORA_COMMON(m_nReadingOrder);
    LUMORA_COMMON(m_bLocked);
    LUMORA_COMMON(m_bHidden);
    LUMORA_COMMON(m_bStyleFormat);
    LUMORA_COMMON(m_bQuotePrefix);
    LUMORA_COMMON(m_bJustifyLastLine);
    LUMORA_COMMON(m_bShrinkToFit);
    LUMORA_COMMON(m_bMergedCell);
    LUMORA_COMMON(m_bProtectionSet);
    LUMORA_COMMON(m_bPivotButton);
    LUMORA_COMMON(m_firstText);
#undef LUMORA_COMMON
    const bool fillShared =
        a.m_patternFore == b.m_patternFore && a.m_patternBack == b.m_patternBack && a.m_nFillPattern == b.m_nFillPattern;
    const TCellFormat& fill = fillShared ? a : fb;
    r.m_patternFore = fill.m_patternFore;
    r.m_patternBack = fill.m_patternBack;
    r.m_nFillPattern = fill.m_nFillPattern;
    return r;
}

void FormatInsertedCells(int sheetIndex, const TCellRef& before, const TCellRef& after, const TCellRangeEx& inserted,
                         const TCellFormat& fallback, CWorkbook& wb, TL_CompoundCommand& cc) {
    ISpreadSheet* sheet = wb.GetSheet(sheetIndex);
    TCellData first(before.m_nRow, before.m_nCol), second(after.m_nRow, after.m_nCol);
    if (!sheet->GetCell(first) || !sheet->GetCell(second)) return;
    TCellFormat a, b;
    wb.GetCellFormats().GetFormat(first.m_nFormat, a);
    wb.GetCellFormats().GetFormat(second.m_nFormat, b);
    const TCellFormat c = CommonCellFormat(a, b, fallback);
    TCellFont font;
    wb.GetFonts().GetFont(c.m_nFont, font);
    const ExcelContentFormat* number = wb.GetContentFormats().At(c.m_nNumberFormat);
    const TL_CellFormatProvider provider(font, number ? number->GetCode() : CsString(), c);
    CellRangeCollectionPtr ranges(new CellRangeCollection);
    ranges->Add(inserted);
    TL_Operation_ApplyCellFormat op(sheetIndex, ranges.get(), &provider);
    op.Apply(wb, cc);
}

}  // namespace VRN::TL_Engine
