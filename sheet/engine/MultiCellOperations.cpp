// The walk over a selection's cells and runs, and the cell iterator it uses.
#include "sheet/engine/MultiCellOperations.h"

#include <algorithm>

#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

int64_t TCellRangeIterator::CellCount() const {
    const int64_t rows = static_cast<int64_t>(m_pRange->m_br.m_nRow) - m_pRange->m_tl.m_nRow + 1;
    const int64_t cols = static_cast<int64_t>(m_pRange->m_br.m_nCol) - m_pRange->m_tl.m_nCol + 1;
    return rows > 0 && cols > 0 ? rows * cols : 0;
}

TCellRangeIterator TCellRangeIterator::End(const TCellRange& r) {
    TCellRangeIterator it(&r, 0);
    it.m_nIndex = it.CellCount();
    return it;
}

TCellRef TCellRangeIterator::operator*() const {
    if (!m_pRange || m_nIndex >= CellCount()) throw CsException(SheetError::BadIterator);
    const int64_t cols = static_cast<int64_t>(m_pRange->m_br.m_nCol) - m_pRange->m_tl.m_nCol + 1;
    return TCellRef(static_cast<int32_t>(m_pRange->m_tl.m_nRow + m_nIndex / cols),
                    static_cast<int32_t>(m_pRange->m_tl.m_nCol + m_nIndex % cols));
}

TCellRangeIterator& TCellRangeIterator::operator++() {
    if (!m_pRange || m_nIndex >= CellCount()) throw CsException(SheetError::BadIterator);
    ++m_nIndex;
    return *this;
}

bool TCellRangeIterator::operator==(const TCellRangeIterator& o) const {
    if (!m_pRange || !o.m_pRange) throw CsException(SheetError::BadIterator);
    if (m_pRange != o.m_pRange) throw CsException(SheetError::BadIndex);
    return m_nIndex == o.m_nIndex;
}

bool TL_Override_RowColumnSet_CellHasOwnFormat::Answer(CWorkbook& wb) const {
    TCellData cell(m_cell.m_nRow, m_cell.m_nCol);
    return wb.GetSheet(m_nSheet)->GetCell(cell);
}

namespace {

// A cell in a merged region that neither lies inside the selection nor holds it
// keeps its look.
bool SkippedByMerge(MergedRegionList& merged, const TCellRange& walk, const TCellRange& selection, const TCellRef& cell) {
    int16_t flags = 0;
    const TCellRange* region = merged.FindContaining(walk, cell, flags);
    if (!region) return false;
    return !MergedRegionList::IsInside(*region, selection) && !MergedRegionList::IsInside(selection, *region);
}

}  // namespace

void TL_Operation_MultiCellsBase::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    if (!m_ranges || m_ranges->GetCount() == 0) return;
    ISpreadSheet& sheet = *wb.GetSheet(m_nSheet);
    for (uint32_t i = 0; i < m_ranges->GetCount(); ++i) {
        const TCellRange range = m_ranges->At(i).m_range;
        const int64_t rowCount = static_cast<int64_t>(range.m_br.m_nRow) - range.m_tl.m_nRow + 1;
        const int64_t colCount = static_cast<int64_t>(range.m_br.m_nCol) - range.m_tl.m_nCol + 1;
        const bool wholeColumns = rowCount == kSheetRows;
        const bool wholeRows = colCount == kSheetColumns;
        if (wholeRows != wholeColumns) ApplyToCrossingRuns(wb, cc, sheet, range, wholeRows);

        TCellRange walk = range;
        if (wholeRows || wholeColumns) {
            TCellRange clipped(range.m_tl.m_nRow, range.m_tl.m_nCol, std::min(range.m_br.m_nRow, sheet.GetUsedRowCount() - 1),
                               std::min(range.m_br.m_nCol, sheet.GetUsedColumnCount() - 1));
            walk = range.IsValid() && range.Contains(clipped.m_br) ? clipped : TCellRange();
        }
        if (walk.IsValid()) {
            MergedRegionList& merged = sheet.GetMergedRegions();
            for (auto it = TCellRangeIterator::Begin(walk), end = TCellRangeIterator::End(walk); it != end; ++it) {
                const TCellRef cell = *it;
                if (cell.m_nRow > kSheetRows - 1 || cell.m_nCol > kSheetColumns - 1) break;
                if (SkippedByMerge(merged, walk, range, cell)) continue;
                if (!(wholeRows || wholeColumns) || CellHasOwnFormat(wb, cell)) ApplyToCell(wb, cc, cell);
            }
        }
        if (wholeColumns) ApplyToRunRange(wb, cc, sheet, range.m_tl.m_nCol, range.m_br.m_nCol, false);
        if (wholeColumns && wholeRows)
            ApplyToAllRowRuns(wb, cc, sheet);
        else if (wholeRows)
            ApplyToRunRange(wb, cc, sheet, range.m_tl.m_nRow, range.m_br.m_nRow, true);
    }
}

void TL_Operation_MultiCellsBase::ApplyToCrossingRuns(CWorkbook& wb, TL_CompoundCommand& cc, ISpreadSheet& sheet,
                                                      const TCellRange& selection, bool isRowSelection) {
    // A copy: cell actions never touch the runs, but the walk must not depend on it.
    const RowOrColumnRangeInfoList runs = isRowSelection ? sheet.GetColumnRuns() : sheet.GetRowRuns();
    for (uint32_t i = 0; i < runs.GetCount(); ++i) {
        const RowOrColumnRangeInfo& run = runs.At(i);
        TCellRange crossing = isRowSelection
                                  ? MakeOrderedRange(TCellRef(selection.m_tl.m_nRow, run.m_nFirst),
                                                     TCellRef(selection.m_br.m_nRow, run.m_nLast))
                                  : MakeOrderedRange(TCellRef(run.m_nFirst, selection.m_tl.m_nCol),
                                                     TCellRef(run.m_nLast, selection.m_br.m_nCol));
        MergedRegionList& merged = sheet.GetMergedRegions();
        for (auto it = TCellRangeIterator::Begin(crossing), end = TCellRangeIterator::End(crossing); it != end; ++it) {
            const TCellRef cell = *it;
            if (SkippedByMerge(merged, crossing, selection, cell)) continue;
            ApplyToCell(wb, cc, cell);
        }
    }
}

void TL_Operation_MultiCellsBase::CollectAndSet(CWorkbook& wb, TL_CompoundCommand& cc,
                                                const std::vector<RowOrColumnRangeInfo>& runs, bool isRow) {
    for (const RowOrColumnRangeInfo& r : runs)
        ExecuteCommand(wb, cc, new TL_Command_SetRowOrColumnRangeInfo(m_nSheet, r.m_nFirst, r.m_nLast, r.m_info, isRow));
}

void TL_Operation_MultiCellsBase::ApplyToRunRange(CWorkbook& wb, TL_CompoundCommand& cc, ISpreadSheet& sheet,
                                                  int32_t first, int32_t last, bool isRow) {
    const RowOrColumnRangeInfoList runs = isRow ? sheet.GetRowRuns() : sheet.GetColumnRuns();
    std::vector<RowOrColumnRangeInfo> collected;
    int32_t cur = first;
    auto gap = [&](int32_t end) {
        RunInfo result;
        ApplyToRowOrColumnRun(wb, cc, isRow, RunInfo(), result);
        collected.emplace_back(cur, end, result);
        cur = end + 1;
    };
    for (uint32_t i = 0; i < runs.GetCount(); ++i) {
        const RowOrColumnRangeInfo& run = runs.At(i);
        if (run.m_nLast < cur) continue;
        if (run.m_nFirst > last) break;
        if (cur < run.m_nFirst) gap(std::min(last, run.m_nFirst - 1));
        if (cur <= last) {
            const int32_t end = std::min(last, run.m_nLast);
            RunInfo result = run.m_info;
            ApplyToRowOrColumnRun(wb, cc, isRow, run.m_info, result);
            collected.emplace_back(cur, end, result);
            cur = end + 1;
        }
    }
    if (cur <= last) gap(last);
    CollectAndSet(wb, cc, collected, isRow);
}

void TL_Operation_MultiCellsBase::ApplyToAllRowRuns(CWorkbook& wb, TL_CompoundCommand& cc, ISpreadSheet& sheet) {
    const RowOrColumnRangeInfoList runs = sheet.GetRowRuns();
    std::vector<RowOrColumnRangeInfo> collected;
    for (uint32_t i = 0; i < runs.GetCount(); ++i) {
        const RowOrColumnRangeInfo& run = runs.At(i);
        RunInfo result = run.m_info;
        ApplyToRowOrColumnRun(wb, cc, true, run.m_info, result);
        collected.emplace_back(run.m_nFirst, run.m_nLast, result);
    }
    CollectAndSet(wb, cc, collected, true);
}

}  // namespace VRN::TL_Engine
