// Typed text, written formulas, clearing and find and replace. Typed text goes
// through the formula engine's cell input; replace re-enters each rewritten cell
// as if typed.
#include "sheet/engine/CellEdits.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/core/CsException.h"
#include "sheet/engine/CellTextReader.h"
#include "sheet/engine/FormatActions.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/WholeCellFormat.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/CellInput.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/formula/FormulaStream.h"
#include "sheet/formula/FormulaUtilities.h"

namespace VRN::TL_Engine {

namespace {

constexpr int32_t kFunctionDate = 65;
constexpr int32_t kFunctionToday = 221;
constexpr int32_t kShortDateFormat = 14;

bool EqualsLiteral(const CsString& text, IWorkbookStrings* strings, unsigned index, bool caseSensitive) {
    if (!strings) return false;
    std::unique_ptr<CsString> literal(strings->GetLiteral(index));
    if (!literal || literal->GetLength() != text.GetLength()) return false;
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        char16_t a = text.At(i), b = literal->At(i);
        if (caseSensitive ? a != b : ToUpperUnit(a) != ToUpperUnit(b)) return false;
    }
    return true;
}

bool CallsFunction(const TCellFormula& formula, int32_t index, const BuiltInFunctionRegistry* registry) {
    FunctionFinder finder(index);
    FormulaEvaluation::ReadFormulaTokens(formula, finder, registry);
    return finder.Found();
}

bool IsValidPosition(const TCellRefEx& pos) { return pos.m_pWorksheet && pos.m_nRow >= 0 && pos.m_nCol >= 0; }

std::unique_ptr<CsString> EditText(ISpreadSheet& sheet, const TCellRef& cell) {
    return std::unique_ptr<CsString>(CellTextReader(&sheet, cell).GetEditText());
}

// Cell records of a whole workbook: bounds the steps of a wrapping replace.
size_t CellCount(CWorkbook& wb) {
    size_t n = 0;
    for (int i = 0; i < wb.GetSheetCount(); ++i) n += wb.GetSheet(i)->GetCellCount();
    return n;
}

}  // namespace

bool IsTrueLiteral(const CsString& text, IWorkbookStrings* strings, bool caseSensitive) {
    return EqualsLiteral(text, strings, kLiteralTrue, caseSensitive);
}

bool IsFalseLiteral(const CsString& text, IWorkbookStrings* strings, bool caseSensitive) {
    return EqualsLiteral(text, strings, kLiteralFalse, caseSensitive);
}

void TL_Operation_SetCellValue::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    if (!IsInGrid(m_cell.m_nRow, m_cell.m_nCol)) return;
    if (m_text.GetLength() > kMaxCellTextLength) throw CsException(CsError::OutOfRange);
    ISpreadSheet& sheet = *wb.GetSheet(m_nSheet);
    CsString implied = ExecuteSetCellText(SetCellTextRequest(m_nSheet, {m_cell.m_nRow, m_cell.m_nCol}, m_text), wb, cc);

    TCellData cell(m_cell.m_nRow, m_cell.m_nCol);
    if (sheet.GetCell(cell) && cell.m_nFormula >= 0) {
        const TCellFormula* formula = wb.GetFormulas().At(cell.m_nFormula);
        if (formula && (CallsFunction(*formula, kFunctionDate, wb.GetFunctionRegistry()) ||
                        CallsFunction(*formula, kFunctionToday, wb.GetFunctionRegistry()))) {
            TCellFormat format;
            wb.GetCellFormats().GetFormat(GetEffectiveFormatIndex(sheet, m_cell.m_nRow, m_cell.m_nCol), format);
            const auto& numbers = wb.GetContentFormats();
            const ExcelContentFormat* number = format.m_nNumberFormat >= 0 && format.m_nNumberFormat < numbers.GetCount()
                                                   ? numbers.At(format.m_nNumberFormat)
                                                   : nullptr;
            if (!number || !IsDateFormat(*number)) {
                format.m_nNumberFormat = kShortDateFormat;
                SimpleCellFormatAction action(m_nSheet, m_cell, format);
                RunCellAction(action, wb, cc);
            }
        }
    }
    if (!implied.IsEmpty()) {
        TL_Action_NumberFormat action(m_nSheet, m_cell, implied);
        RunCellAction(action, wb, cc);
    }
}

void TL_Operation_SetCellFormula::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    if (!m_pBytes) return;
    if (!IsInGrid(m_target.m_nRow, m_target.m_nCol)) return;
    if (m_nTokenLength < 0 || m_nTotalLength < m_nTokenLength) throw CsException(SheetError::BadIndex);
    ISpreadSheet& sheet = *wb.GetSheet(m_nSheet);
    TCellData cell(m_target.m_nRow, m_target.m_nCol);
    if (!sheet.GetCell(cell)) cell = TCellData(m_target.m_nRow, m_target.m_nCol);
    TCellFormula loaded;
    loaded.Assign(reinterpret_cast<const uint8_t*>(m_pBytes), static_cast<uint32_t>(m_nTokenLength),
                  static_cast<uint32_t>(m_nTotalLength));
    std::unique_ptr<TCellFormula> moved(loaded.Moved(m_source, m_target, wb.GetFunctionRegistry()));
    auto* add = new TL_Command_AddFormula(moved.release());
    ExecuteCommand(wb, cc, add);
    cell.m_nFormula = add->GetIndex();
    ExecuteCommand(wb, cc, new TL_Command_SetCell(m_nSheet, cell));
}

void TL_Operation_Clear::ClearRunFormats(CWorkbook& wb, TL_CompoundCommand& cc) {
    bool wholeSheet = false;
    for (uint32_t i = 0; i < m_ranges->GetCount(); ++i) {
        const TCellRange& r = m_ranges->At(i).m_range;
        if (r.m_br.m_nRow - r.m_tl.m_nRow + 1 == kSheetRows && r.m_br.m_nCol - r.m_tl.m_nCol + 1 == kSheetColumns)
            wholeSheet = true;
    }
    const int32_t newFormat = wholeSheet ? -1 : 0;
    ISpreadSheet& sheet = *wb.GetSheet(m_nSheet);
    auto setRuns = [&](bool rows, int32_t first, int32_t last) {
        // Existing runs keep all but their format; gaps get a format-only run.
        const RowOrColumnRangeInfoList& runs = rows ? sheet.GetRowRuns() : sheet.GetColumnRuns();
        std::vector<RowOrColumnRangeInfo> pieces;
        int32_t at = first;
        for (uint32_t k = 0; k < runs.GetCount() && at <= last; ++k) {
            const RowOrColumnRangeInfo& run = runs.At(k);
            if (run.m_nLast < at) continue;
            if (run.m_nFirst > last) break;
            if (run.m_nFirst > at) pieces.emplace_back(at, run.m_nFirst - 1, RunInfo(-1, newFormat, 0, false));
            RunInfo info = run.m_info;
            info.m_nFormat = newFormat;
            pieces.emplace_back(std::max(at, run.m_nFirst), std::min(last, run.m_nLast), info);
            at = std::min(last, run.m_nLast) + 1;
        }
        if (at <= last) pieces.emplace_back(at, last, RunInfo(-1, newFormat, 0, false));
        for (const RowOrColumnRangeInfo& p : pieces)
            ExecuteCommand(wb, cc, new TL_Command_SetRowOrColumnRangeInfo(m_nSheet, p.m_nFirst, p.m_nLast, p.m_info, rows));
    };
    for (uint32_t i = 0; i < m_ranges->GetCount(); ++i) {
        const TCellRange r = m_ranges->At(i).m_range;
        if (!r.IsValid()) continue;
        if (r.m_br.m_nRow - r.m_tl.m_nRow + 1 == kSheetRows)
            setRuns(false, r.m_tl.m_nCol, std::min(r.m_br.m_nCol, kSheetColumns - 1));
        if (r.m_br.m_nCol - r.m_tl.m_nCol + 1 == kSheetColumns)
            setRuns(true, r.m_tl.m_nRow, std::min(r.m_br.m_nRow, kSheetRows - 1));
    }
}

void TL_Operation_Clear::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    if (!m_ranges) return;
    if (m_bFormats) ClearRunFormats(wb, cc);
    if (m_ranges->GetCount() == 0) return;
    ISpreadSheet& sheet = *wb.GetSheet(m_nSheet);
    for (uint32_t i = 0; i < m_ranges->GetCount(); ++i) {
        TCellRange r = m_ranges->At(i).m_range;
        r.m_br.m_nRow = std::min(sheet.GetUsedRowCount() - 1, r.m_br.m_nRow);
        r.m_br.m_nCol = std::min(sheet.GetUsedColumnCount() - 1, r.m_br.m_nCol);
        if (!r.IsValid() || r.m_tl.m_nRow > r.m_br.m_nRow || r.m_tl.m_nCol > r.m_br.m_nCol) continue;
        for (int32_t row = r.m_tl.m_nRow; row <= r.m_br.m_nRow; ++row)
            for (int32_t col = r.m_tl.m_nCol; col <= r.m_br.m_nCol; ++col)
                ClearCell({m_nSheet, row, col, m_bFormats, m_bContents}, wb, cc);
    }
}

bool Matches(const ReplaceState& state, ISpreadSheet& sheet, const TCellRef& cell) {
    TCellData record(cell.m_nRow, cell.m_nCol);
    if (!sheet.GetCell(record)) return false;
    const TL_FindReplaceInfo& req = *state.m_pRequest;
    bool formula = record.m_nFormula >= 0;
    if (req.m_target == 1 && !formula) return false;
    if (req.m_target != 1 && formula && (req.m_operation == 1 || req.m_operation == 2)) return false;
    std::unique_ptr<CsString> text = EditText(sheet, cell);
    return text && FindTextLocalized(*text, req.m_pfind).has_value();
}

namespace {

// The first matching cell of sheet within rows and columns, row by row, that
// comes after `after` (null: from the start) and not after `upTo` (null: to the end).
TCellRefEx ScanSheet(const ReplaceState& state, ISpreadSheet* sheet, int32_t firstRow, int32_t lastRow,
                     int32_t firstCol, int32_t lastCol, const TCellRef* after, const TCellRef* upTo) {
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            TCellRef c(row, col);
            if (after && !(*after < c)) continue;
            if (upTo && *upTo < c) return TCellRefEx();
            if (Matches(state, *sheet, c)) return TCellRefEx(row, col, sheet);
        }
    return TCellRefEx();
}

TCellRefEx ScanUsed(const ReplaceState& state, ISpreadSheet* sheet, const TCellRef* after, const TCellRef* upTo) {
    return ScanSheet(state, sheet, 0, sheet->GetUsedRowCount() - 1, 0, sheet->GetUsedColumnCount() - 1, after, upTo);
}

}  // namespace

TCellRefEx FindNext(ReplaceState& state) {
    ISpreadSheet* sheet = state.m_current.m_pWorksheet;
    if (!sheet) return TCellRefEx();
    const TCellRef here = state.m_current.Cell();
    TCellRefEx found;
    switch (state.m_pRequest->m_domain) {
        case 0:
            found = ScanSheet(state, sheet, here.m_nRow, here.m_nRow, 0, sheet->GetUsedColumnCount() - 1, &here, nullptr);
            break;
        case 1:
            found = ScanSheet(state, sheet, 0, sheet->GetUsedRowCount() - 1, here.m_nCol, here.m_nCol, &here, nullptr);
            break;
        case 2:
            found = ScanUsed(state, sheet, &here, nullptr);
            break;
        default: {
            CWorkbook& wb = *state.m_pWorkbook;
            found = ScanUsed(state, sheet, &here, nullptr);
            int at = wb.GetSheetIndex(sheet);
            for (int k = 1; !IsValidPosition(found) && k < wb.GetSheetCount(); ++k)
                found = ScanUsed(state, wb.GetSheet((at + k) % wb.GetSheetCount()), nullptr, nullptr);
            if (!IsValidPosition(found)) found = ScanUsed(state, sheet, nullptr, &here);
        }
    }
    if (IsValidPosition(found)) state.m_current = found;
    return found;
}

void TL_Operation_Replace::ReplaceInCell(ReplaceState& state, const TCellRefEx& pos, TL_CompoundCommand& cc) {
    ISpreadSheet& sheet = *pos.m_pWorksheet;
    // The current match of a single replace is tested like every other match.
    if (!Matches(state, sheet, pos.Cell())) return;
    std::unique_ptr<CsString> text = EditText(sheet, pos.Cell());
    const CsString& find = m_pRequest->m_pfind;
    if (!text || find.IsEmpty()) return;
    CsString result;
    int occurrences = 0;
    uint32_t from = 0;
    while (from <= text->GetLength()) {
        CsString rest(text->GetBuffer() + from, text->GetLength() - from);
        auto match = FindTextLocalized(rest, find);
        if (!match || match->end <= match->start) break;
        result.Append(rest.GetBuffer(), match->start);
        result.Append(m_pRequest->m_preplace);
        from += match->end;
        ++occurrences;
    }
    if (occurrences == 0) return;
    if (from < text->GetLength()) result.Append(text->GetBuffer() + from, text->GetLength() - from);
    if (result.GetLength() > kMaxCellTextLength) throw CsException(CsError::OutOfRange);
    CWorkbook& wb = *state.m_pWorkbook;
    ExecuteSetCellText(SetCellTextRequest(wb.GetSheetIndex(&sheet), {pos.m_nRow, pos.m_nCol}, result), wb, cc);
    if (m_pContext) m_pContext->AddChangedCell(pos);
    state.m_nReplacements += occurrences;
    state.m_nCellsChanged += 1;
}

void TL_Operation_Replace::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    if (!m_pRequest) return;
    ReplaceState state{m_pRequest, &wb, m_start};
    m_found = TCellRefEx();
    const int op = m_pRequest->m_operation;
    const bool replacing = op >= 1 && op <= 4;
    const bool all = op >= 2 && op <= 4;
    TCellRefEx first;
    bool hasFirst = false;
    bool valid = false;
    // Every step lands on a distinct matching cell or stops: more steps than
    // cells means the replacements keep feeding the search.
    size_t steps = CellCount(wb) + 2;
    do {
        TCellRefEx pos = (op == 0 || op == 1) ? state.m_current : FindNext(state);
        valid = IsValidPosition(pos);
        bool repeated = hasFirst && pos == first;
        if (valid) {
            if (!hasFirst) {
                first = pos;
                hasFirst = true;
                if (m_pContext) m_pContext->SetFirstChangedCell(pos);
            }
            if (!repeated) {
                if (replacing) ReplaceInCell(state, pos, cc);
                m_found = pos;
                state.m_current = pos;
            }
        }
        if (!valid || repeated || !all) break;
    } while (--steps > 0);
    if (!valid && IsValidPosition(state.m_current) &&
        Matches(state, *state.m_current.m_pWorksheet, state.m_current.Cell())) {
        m_found = state.m_current;
        if (replacing) ReplaceInCell(state, state.m_current, cc);
    }
    if (m_pContext) m_pContext->SetLastCellReached(m_found);
    m_nReplacements = state.m_nReplacements;
    m_nCellsChanged = state.m_nCellsChanged;
}

}  // namespace VRN::TL_Engine
