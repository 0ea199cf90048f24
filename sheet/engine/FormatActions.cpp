// The attribute rules, the cell and run runners, and clearing and moving cells.
#include "sheet/engine/FormatActions.h"

#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

int32_t GetDefaultCellFormatIndex(ISpreadSheet& sheet, int32_t row, int32_t column) {
    int32_t f = sheet.GetRowRuns().FormatAt(row);
    if (f != -1) return f;
    f = sheet.GetColumnRuns().FormatAt(column);
    return f != -1 ? f : 0;
}

int32_t GetEffectiveFormatIndex(ISpreadSheet& sheet, int32_t row, int32_t column) {
    TCellData cell(row, column);
    if (sheet.GetCell(cell)) return cell.m_nFormat;
    return GetDefaultCellFormatIndex(sheet, row, column);
}

namespace FormatRule {

bool Border(TCellFormat& f, TCellFormat::TBorderStyles TCellFormat::*side, TCellFormat::TBorderStyles style, bool force) {
    if (!force && f.*side == style) return false;
    f.*side = style;
    f.m_bBorderSet = true;
    return true;
}

bool Fill(TCellFormat& f, const TL_Color& c) {
    if (f.CellColour() == c) return false;
    if (f.m_nFillPattern == 1) {
        if (c.IsAutomatic()) f.m_nFillPattern = 0;
        f.m_patternFore = c;
    } else if (f.m_nFillPattern == 0) {
        if (!c.IsAutomatic()) f.m_nFillPattern = 1;
        f.m_patternFore = c;
    } else {
        f.m_patternBack = c;
    }
    return true;
}

bool FontSize(TCellFont& font, int32_t height) {
    if (static_cast<int32_t>(font.m_nHeight) == height) return false;
    font.m_nHeight = static_cast<int16_t>(static_cast<uint16_t>(height));
    return true;
}

bool Italic(TCellFont& font, bool italic) {
    const bool on = (font.m_nFlags & kFontItalic) != 0;
    if (on == italic) return false;
    font.m_nFlags = italic ? (font.m_nFlags | kFontItalic) : (font.m_nFlags & ~static_cast<uint32_t>(kFontItalic));
    return true;
}

}  // namespace FormatRule

namespace {

void PointCellAt(CWorkbook& wb, TL_CompoundCommand& cc, int sheet, const TCellRef& cell, int32_t format) {
    ExecuteCommand(wb, cc, new TL_Command_SetCellFormat(sheet, cell.m_nRow, cell.m_nCol, format));
}

}  // namespace

void RunCellAction(TL_Action_CellFormat& action, CWorkbook& wb, TL_CompoundCommand& cc) {
    ISpreadSheet& sheet = *wb.GetSheet(action.m_nSheet);
    TCellFormat format;
    wb.GetCellFormats().GetFormat(GetEffectiveFormatIndex(sheet, action.m_cell.m_nRow, action.m_cell.m_nCol), format);
    if (!action.ModifyFormat(format)) return;
    PointCellAt(wb, cc, action.m_nSheet, action.m_cell, addCellFormat(wb, cc, format));
}

void RunCellAction(TL_Action_NumberFormat& action, CWorkbook& wb, TL_CompoundCommand& cc) {
    if (action.m_nIndex < 0) action.m_nIndex = addContentFormat(wb, cc, action.m_code);
    RunCellAction(static_cast<TL_Action_CellFormat&>(action), wb, cc);
}

void RunCellAction(TL_Action_Font& action, CWorkbook& wb, TL_CompoundCommand& cc) {
    ISpreadSheet& sheet = *wb.GetSheet(action.m_nSheet);
    TCellFormat format;
    wb.GetCellFormats().GetFormat(GetEffectiveFormatIndex(sheet, action.m_cell.m_nRow, action.m_cell.m_nCol), format);
    TCellFont font;
    wb.GetFonts().GetFont(format.m_nFont, font);
    if (!action.ModifyFont(font)) return;
    format.m_nFont = addCellFont(wb, cc, font);
    PointCellAt(wb, cc, action.m_nSheet, action.m_cell, addCellFormat(wb, cc, format));
}

void RunRowOrColumnAction(TL_Action_RowOrColumnSet_CellFormat& action, CWorkbook& wb, TL_CompoundCommand& cc,
                          const RunInfo& current, RunInfo& result) {
    TCellFormat format;
    wb.GetCellFormats().GetFormat(current.m_nFormat != -1 ? current.m_nFormat : 0, format);
    bool changed = action.ModifyFormat(format);
    if (changed || current.m_nFormat == -1) result.m_nFormat = addCellFormat(wb, cc, format);
}

void RunRowOrColumnAction(TL_Action_RowOrColumnSet_NumberFormat& action, CWorkbook& wb, TL_CompoundCommand& cc,
                          const RunInfo& current, RunInfo& result) {
    if (action.m_nIndex < 0) action.m_nIndex = addContentFormat(wb, cc, action.m_code);
    RunRowOrColumnAction(static_cast<TL_Action_RowOrColumnSet_CellFormat&>(action), wb, cc, current, result);
}

void RunRowOrColumnAction(TL_Action_RowColumnSet_Font& action, CWorkbook& wb, TL_CompoundCommand& cc,
                          const RunInfo& current, RunInfo& result) {
    TCellFormat format;
    if (current.m_nFormat != -1) wb.GetCellFormats().GetFormat(current.m_nFormat, format);
    TCellFont font;
    wb.GetFonts().GetFont(format.m_nFont, font);
    if (!action.ModifyFont(font)) return;
    format.m_nFont = addCellFont(wb, cc, font);
    result.m_nFormat = addCellFormat(wb, cc, format);
}

void ClearCell(const ClearCellArgs& args, CWorkbook& wb, TL_CompoundCommand& cc) {
    ISpreadSheet& sheet = *wb.GetSheet(args.m_nSheet);
    if (args.m_nRow > sheet.GetUsedRowCount() || args.m_nCol > sheet.GetUsedColumnCount()) return;
    TCellData cell(args.m_nRow, args.m_nCol);
    if (!sheet.GetCell(cell)) return;
    if (args.m_bClearFormat &&
        ExecuteCommand(wb, cc, new TL_Command_SetCellFormat(args.m_nSheet, args.m_nRow, args.m_nCol, 0)))
        cell.m_nFormat = 0;
    if (args.m_bClearContents) {
        cell.m_nFormula = -1;
        cell.m_value = TCellValue();
        ExecuteCommand(wb, cc, new TL_Command_SetCell(args.m_nSheet, cell));
    }
}

void MoveCell(MoveCellArgs& args, CWorkbook& wb, TL_CompoundCommand& cc) {
    ISpreadSheet& sheet = *wb.GetSheet(args.m_nSheet);
    if (!sheet.IsCellEmpty(args.m_nDestRow, args.m_nDestCol))
        ClearCell({args.m_nSheet, args.m_nDestRow, args.m_nDestCol, true, true}, wb, cc);
    TCellData cell(args.m_nSourceRow, args.m_nSourceCol);
    if (!sheet.GetCell(cell)) return;
    args.m_bFormulaChanged = false;
    if (cell.m_nFormula >= 0 && args.m_pStrategy) args.m_bFormulaChanged = args.m_pStrategy->UpdateFormula(cell, wb, cc, &sheet);
    cell.m_key = static_cast<uint32_t>(MakeCellKey(args.m_nDestRow, args.m_nDestCol));
    if (ExecuteCommand(wb, cc, new TL_Command_SetCell(args.m_nSheet, cell)))
        ClearCell({args.m_nSheet, args.m_nSourceRow, args.m_nSourceCol, true, true}, wb, cc);
}

}  // namespace VRN::TL_Engine
