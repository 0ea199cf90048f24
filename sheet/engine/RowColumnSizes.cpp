// Resizing rows and columns through run-list commands and the sheet's defaults.
#include "sheet/engine/RowColumnSizes.h"

#include <algorithm>
#include <vector>

#include "sheet/engine/Workbook.h"

using VRN::TL_Engine::CWorkbook;
using VRN::TL_Engine::ISpreadSheet;

bool TL_Command_SetDefaultRowOrColSize::Do(CWorkbook& workbook) {
    ISpreadSheet* sheet = workbook.GetSheet(m_nSheet);
    m_nOld = m_bRow ? sheet->GetDefaultRowHeight() : sheet->GetDefaultColumnWidth();
    if (m_nOld == m_nNew) return false;
    if (m_bRow)
        sheet->SetDefaultRowHeight(m_nNew);
    else
        sheet->SetDefaultColumnWidth(m_nNew);
    return true;
}

void TL_Command_SetDefaultRowOrColSize::Undo(CWorkbook& workbook) {
    ISpreadSheet* sheet = workbook.GetSheet(m_nSheet);
    if (m_bRow)
        sheet->SetDefaultRowHeight(m_nOld);
    else
        sheet->SetDefaultColumnWidth(m_nOld);
}

namespace VRN::TL_Engine {

void SetRunSizes(CWorkbook& wb, TL_CompoundCommand& cc, int sheetIndex, int first, int last, bool isRow, int size) {
    ISpreadSheet* sheet = wb.GetSheet(sheetIndex);
    const RowOrColumnRangeInfoList runs = isRow ? sheet->GetRowRuns() : sheet->GetColumnRuns();
    std::vector<RowOrColumnRangeInfo> pieces;
    int cur = first;
    for (uint32_t i = 0; i < runs.GetCount(); ++i) {
        const RowOrColumnRangeInfo& run = runs.At(i);
        if (run.m_nLast < cur) continue;
        if (run.m_nFirst > last) break;
        if (cur < run.m_nFirst) {
            const int end = std::min(last, run.m_nFirst - 1);
            pieces.emplace_back(cur, end, RunInfo(size, -1, 0, false));
            cur = end + 1;
        }
        if (cur <= last) {
            const int end = std::min(last, run.m_nLast);
            RunInfo info = run.m_info;
            info.m_nSize = size;
            info.m_bHidden = false;
            pieces.emplace_back(cur, end, info);
            cur = end + 1;
        }
    }
    if (cur <= last) pieces.emplace_back(cur, last, RunInfo(size, -1, 0, false));
    for (const RowOrColumnRangeInfo& p : pieces)
        ExecuteCommand(wb, cc, new TL_Command_SetRowOrColumnRangeInfo(sheetIndex, p.m_nFirst, p.m_nLast, p.m_info, isRow));
}

void TL_Operation_ResizeRowsAndOrColumns::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    if (!m_ranges || m_ranges->GetCount() == 0) return;
    for (uint32_t i = 0; i < m_ranges->GetCount(); ++i) {
        const TCellRange r = m_ranges->At(i).m_range;
        const bool wholeRows = static_cast<int64_t>(r.m_br.m_nCol) - r.m_tl.m_nCol + 1 == kSheetColumns;
        const bool wholeColumns = static_cast<int64_t>(r.m_br.m_nRow) - r.m_tl.m_nRow + 1 == kSheetRows;
        if (wholeRows && m_bRows) ResizeRuns(wb, cc, r, true);
        if (wholeColumns && m_bColumns) ResizeRuns(wb, cc, r, false);
    }
}

void TL_Operation_ResizeRowsAndOrColumns::ResizeRuns(CWorkbook& wb, TL_CompoundCommand& cc, const TCellRange& r, bool isRow) {
    const int first = isRow ? r.m_tl.m_nRow : r.m_tl.m_nCol;
    const int last = isRow ? r.m_br.m_nRow : r.m_br.m_nCol;
    const bool everything = last - first == (isRow ? kSheetRows - 1 : kSheetColumns - 1);
    if (!everything) {
        SetRunSizes(wb, cc, m_nSheet, first, last, isRow, m_nSize);
        return;
    }
    SetRunSizes(wb, cc, m_nSheet, first, last, isRow, -1);
    if (m_nSize != -1) ExecuteCommand(wb, cc, new TL_Command_SetDefaultRowOrColSize(m_nSheet, isRow, m_nSize));
}

}  // namespace VRN::TL_Engine
