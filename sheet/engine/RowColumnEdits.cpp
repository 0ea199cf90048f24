// Inserting and deleting rows and columns. Rows and columns run through the same
// code with the axis as a flag: merged regions are shifted, grown, cut or
// removed, the run lists shifted, the cells moved one by one with their
// formulas, and formulas elsewhere that refer to the moved cells rewritten.
#include "sheet/engine/RowColumnEdits.h"

#include <algorithm>
#include <vector>

#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/MergedRegionEdits.h"
#include "sheet/engine/WholeCellFormat.h"
#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

namespace {

// Marks of a merged region made over whole columns (bottom) or whole rows (right).
constexpr int32_t kRegionLastRow = 1048575;
constexpr int32_t kRegionLastColumn = 16383;

// One axis of the grid: the row side or the column side of a sheet.
struct Axis {
    bool rows;
    ISpreadSheet* sheet;

    int Limit() const { return rows ? sheet->GetRowLimit() : sheet->GetColumnLimit(); }
    int Used() const { return rows ? sheet->GetUsedRowCount() : sheet->GetUsedColumnCount(); }
    int CrossUsed() const { return rows ? sheet->GetUsedColumnCount() : sheet->GetUsedRowCount(); }
    RowOrColumnRangeInfoList& Runs() const { return rows ? sheet->GetRowRuns() : sheet->GetColumnRuns(); }
    int DefaultSize() const { return rows ? sheet->GetDefaultRowHeight() : sheet->GetDefaultColumnWidth(); }
    int LastRun() const {
        const RowOrColumnRangeInfoList& runs = Runs();
        return runs.GetCount() ? runs.At(runs.GetCount() - 1).m_nLast : 0;
    }
    // Start and end of a region along this axis, and whether it reaches the sheet's end.
    int32_t& Start(TCellRange& r) const { return rows ? r.m_tl.m_nRow : r.m_tl.m_nCol; }
    int32_t& End(TCellRange& r) const { return rows ? r.m_br.m_nRow : r.m_br.m_nCol; }
    bool ReachesEnd(const TCellRange& r) const {
        return rows ? r.m_br.m_nRow == kRegionLastRow : r.m_br.m_nCol == kRegionLastColumn;
    }
    TCellRange RegionArea(int first) const {
        return rows ? TCellRange(first, 0, kRegionLastRow, kRegionLastColumn)
                    : TCellRange(0, first, kRegionLastRow, kRegionLastColumn);
    }
    // The cell at position `along` on this axis and `across` on the other.
    TCellRef Cell(int along, int across) const { return rows ? TCellRef(along, across) : TCellRef(across, along); }
};

bool Intersects(const TCellRange& a, const TCellRange& b) {
    return a.m_tl.m_nRow <= b.m_br.m_nRow && b.m_tl.m_nRow <= a.m_br.m_nRow && a.m_tl.m_nCol <= b.m_br.m_nCol &&
           b.m_tl.m_nCol <= a.m_br.m_nCol;
}

void MoveOne(CWorkbook& wb, TL_CompoundCommand& cc, int sheetIndex, const TCellRef& from, const TCellRef& to,
             FormulaMovementStrategy& strategy, bool& formulasChanged) {
    MoveCellArgs args{sheetIndex, from.m_nRow, from.m_nCol, to.m_nRow, to.m_nCol, &strategy, false};
    MoveCell(args, wb, cc);
    if (args.m_bFormulaChanged) formulasChanged = true;
}

// The regions an insertion at first shifts or grows, with their new extent;
// false when one would be pushed past the sheet's end.
bool RegionsForInsert(const Axis& axis, int first, int count, std::vector<std::pair<TCellRange, TCellRange>>& out) {
    std::vector<TCellRange> found = axis.sheet->GetMergedRegions().Query(axis.RegionArea(first));
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (axis.ReachesEnd(*it)) continue;
        TCellRange moved = *it;
        if (axis.Start(moved) >= first) axis.Start(moved) += count;
        axis.End(moved) += count;
        if (axis.End(moved) >= axis.Limit()) return false;
        out.emplace_back(*it, moved);
    }
    return true;
}

void AdjustRegionsForDelete(CWorkbook& wb, TL_CompoundCommand& cc, const Axis& axis, int sheetIndex, int first,
                            int count) {
    MergedRegionList& regions = axis.sheet->GetMergedRegions();
    TCellRange area = axis.RegionArea(first);
    TCellRange deleted = area;
    axis.Start(deleted) = first;
    axis.End(deleted) = first + count - 1;
    std::vector<TCellRange> found = regions.Query(area);
    for (const TCellRange& r : found) {
        TCellRange region = r;
        if (MergedRegionList::IsInside(region, deleted)) {
            regions.Remove(region);
            cc.Add(new TL_Command_RemoveMergedRegion(sheetIndex, region));
            continue;
        }
        TCellRange changed = region;
        if (Intersects(region, deleted)) {
            if (axis.ReachesEnd(region)) continue;
            int32_t overlap = std::min(axis.End(region), axis.End(deleted)) - std::max(axis.Start(region), axis.Start(deleted)) + 1;
            axis.End(changed) -= overlap;
            if (axis.Start(deleted) < axis.Start(region)) {
                int32_t before = axis.Start(region) - axis.Start(deleted);
                axis.Start(changed) = axis.Start(deleted);
                axis.End(changed) -= before;
            }
            if (changed.IsSingleCell()) {
                regions.Remove(region);
                cc.Add(new TL_Command_RemoveMergedRegion(sheetIndex, region));
                continue;
            }
        } else {
            axis.Start(changed) -= count;
            axis.End(changed) -= count;
        }
        regions.Replace(region, changed);
        cc.Add(new TL_Command_ModifyMergedRegion(sheetIndex, region, changed));
    }
}

template <ReferenceShift Kind>
bool InsertLines(TL_Operation_InsertDeleteBase& op, bool (TL_Operation_InsertDeleteBase::*update)(CWorkbook&, const TCellRangeEx&, FormulaMovementStrategy&, TL_CompoundCommand&),
                 CWorkbook& wb, TL_CompoundCommand& cc, const Axis& axis, int first, int count, int templ) {
    ISpreadSheet* sheet = axis.sheet;
    const int sheetIndex = sheet ? wb.GetSheetIndex(sheet) : -1;
    if (sheetIndex < 0 || count <= 0 || first < 0 || first >= axis.Limit()) return false;
    TCellRangeEx area = axis.rows ? AffectedRowArea(first, sheet) : AffectedColumnArea(first, sheet);
    if (!area.m_range.IsValid()) return false;
    if (!(axis.rows ? sheet->CanInsertRow() : sheet->CanInsertColumn())) return false;
    // Cell keys hold 16 bits of row and 8 of column: nothing may be pushed past
    // the last row or column, so such an insertion is refused before any change.
    const int used = axis.Used();
    if (used - 1 >= first && static_cast<int64_t>(used) - 1 + count >= axis.Limit()) return false;
    std::vector<std::pair<TCellRange, TCellRange>> regionMoves;
    if (!RegionsForInsert(axis, first, count, regionMoves)) return false;

    for (const auto& [from, to] : regionMoves) {
        sheet->GetMergedRegions().Replace(from, to);
        cc.Add(new TL_Command_ModifyMergedRegion(sheetIndex, from, to));
    }

    const int lastLine = std::max(used - 1, axis.LastRun());
    RunInfo info(axis.DefaultSize(), 0, 0, false);
    int32_t templateRun = axis.Runs().FindRange(templ);
    if (templateRun >= 0) {
        info = axis.Runs().At(static_cast<uint32_t>(templateRun)).m_info;
    } else if (lastLine < first) {
        return false;
    }
    for (int n = 0; n < count; ++n) {
        int lastRun = axis.LastRun();
        if (axis.Limit() <= lastRun + 1)
            ExecuteCommand(wb, cc, new TL_Command_DelRowOrColumn(sheetIndex, lastRun, axis.rows));
        ExecuteCommand(wb, cc, new TL_Command_InsRowOrColumn(sheetIndex, first, info, axis.rows));
    }

    ShiftingFormulaStrategy<Kind> strategy(first, count, sheet);
    TCellFormat defaultFormat;
    wb.GetCellFormats().GetFormat(0, defaultFormat);
    bool formulasChanged = false;
    const int crossEnd = axis.rows ? area.m_range.m_br.m_nCol : area.m_range.m_br.m_nRow;
    for (int across = 0; across <= crossEnd; ++across) {
        for (int along = used - 1; along >= first; --along)
            MoveOne(wb, cc, sheetIndex, axis.Cell(along, across), axis.Cell(along + count, across), strategy, formulasChanged);
        if (first > 0) {
            TCellRange inserted(axis.Cell(first, across), axis.Cell(first + count - 1, across));
            FormatInsertedCells(sheetIndex, axis.Cell(first - 1, across), axis.Cell(first + count, across),
                                TCellRangeEx(inserted, sheet, sheet), defaultFormat, wb, cc);
        }
    }
    if ((op.*update)(wb, area, strategy, cc)) formulasChanged = true;
    return formulasChanged;
}

template <ReferenceShift Kind>
bool DeleteLines(TL_Operation_InsertDeleteBase& op, bool (TL_Operation_InsertDeleteBase::*update)(CWorkbook&, const TCellRangeEx&, FormulaMovementStrategy&, TL_CompoundCommand&),
                 CWorkbook& wb, TL_CompoundCommand& cc, const Axis& axis, int first, int count) {
    ISpreadSheet* sheet = axis.sheet;
    const int sheetIndex = sheet ? wb.GetSheetIndex(sheet) : -1;
    if (sheetIndex < 0 || count <= 0 || first < 0 || first >= axis.Limit()) return false;
    count = std::min(count, axis.Limit() - first);
    TCellRangeEx area = axis.rows ? AffectedRowArea(first, sheet) : AffectedColumnArea(first, sheet);
    if (!area.m_range.IsValid()) return false;
    AdjustRegionsForDelete(wb, cc, axis, sheetIndex, first, count);

    const int used = axis.Used();
    const int lastLine = std::max(used, axis.LastRun());
    if (first > lastLine) return false;
    for (int n = 0; n < count; ++n)
        ExecuteCommand(wb, cc, new TL_Command_DelRowOrColumn(sheetIndex, first, axis.rows));

    ShiftingFormulaStrategy<Kind> strategy(first, count, sheet);
    bool formulasChanged = false;
    const int end = std::max(first + 2 * count, lastLine);
    const int crossEnd = axis.rows ? area.m_range.m_br.m_nCol : area.m_range.m_br.m_nRow;
    for (int across = 0; across <= crossEnd; ++across) {
        // Past the used cells nothing is left to move or to clear.
        for (int along = first + count; along <= end && along - count < used; ++along)
            MoveOne(wb, cc, sheetIndex, axis.Cell(along, across), axis.Cell(along - count, across), strategy, formulasChanged);
    }
    if ((op.*update)(wb, area, strategy, cc)) formulasChanged = true;
    return formulasChanged;
}

}  // namespace

void TL_Command_ModifyMergedRegion::Undo(CWorkbook& wb) { wb.GetSheet(m_nSheet)->GetMergedRegions().Replace(m_new, m_old); }
void TL_Command_ModifyMergedRegion::Redo(CWorkbook& wb) { wb.GetSheet(m_nSheet)->GetMergedRegions().Replace(m_old, m_new); }

TCellRangeEx AffectedRowArea(int first, ISpreadSheet* sheet) {
    TCellRange r(first, 0, std::max(sheet->GetUsedRowCount(), first), sheet->GetUsedColumnCount());
    return TCellRangeEx(r, sheet, sheet);
}

TCellRangeEx AffectedColumnArea(int first, ISpreadSheet* sheet) {
    TCellRange r(0, first, sheet->GetUsedRowCount(), std::max(sheet->GetUsedColumnCount(), first));
    return TCellRangeEx(r, sheet, sheet);
}

void TL_Operation_InsertDeleteBase::Apply(CWorkbook& workbook, TL_CompoundCommand& commands) {
    auto* edit = new TL_CompoundCommand();
    bool formulasChanged;
    try {
        formulasChanged = ApplyStructuralChange(workbook, *edit);
    } catch (...) {
        // What was done is undone by the transaction: hand the commands over first.
        if (edit->IsEmpty()) delete edit;
        else commands.Add(edit);
        throw;
    }
    AppendStructuralEdit(workbook, commands, edit, formulasChanged, m_pEngine);
}

bool TL_Operation_InsertDeleteBase::UpdateDependents(CWorkbook& wb, const TCellRangeEx& area,
                                                     FormulaMovementStrategy& strategy, TL_CompoundCommand& cc) {
    if (!m_pEngine) return false;
    DependentFormulaUpdater updater(&area, wb, &strategy, &cc);
    CellRangeCollectionPtr ranges(new CellRangeCollection);
    ranges->Add(area);
    m_pEngine->ForEachDependent(*ranges, updater);
    return updater.Changed();
}

bool TL_Operation_InsertRow::ApplyStructuralChange(CWorkbook& wb, TL_CompoundCommand& cc) {
    return InsertLines<ReferenceShift::kRowsInserted>(*this, &TL_Operation_InsertRow::UpdateDependents, wb, cc,
                                                      Axis{true, m_pSheet}, m_nFirst, m_nCount, m_nTemplate);
}

bool TL_Operation_InsertColumn::ApplyStructuralChange(CWorkbook& wb, TL_CompoundCommand& cc) {
    return InsertLines<ReferenceShift::kColumnsInserted>(*this, &TL_Operation_InsertColumn::UpdateDependents, wb, cc,
                                                         Axis{false, m_pSheet}, m_nFirst, m_nCount, m_nTemplate);
}

bool TL_Operation_DeleteRow::ApplyStructuralChange(CWorkbook& wb, TL_CompoundCommand& cc) {
    return DeleteLines<ReferenceShift::kRowsDeleted>(*this, &TL_Operation_DeleteRow::UpdateDependents, wb, cc,
                                                     Axis{true, m_pSheet}, m_nFirst, m_nCount);
}

bool TL_Operation_DeleteColumn::ApplyStructuralChange(CWorkbook& wb, TL_CompoundCommand& cc) {
    return DeleteLines<ReferenceShift::kColumnsDeleted>(*this, &TL_Operation_DeleteColumn::UpdateDependents, wb, cc,
                                                        Axis{false, m_pSheet}, m_nFirst, m_nCount);
}

DependentFormulaUpdater::DependentFormulaUpdater(const TCellRangeEx* area, CWorkbook& workbook,
                                                 FormulaMovementStrategy* strategy, TL_CompoundCommand* commands)
    : m_pArea(area), m_workbook(workbook), m_pStrategy(strategy), m_pCommands(commands) {
    int a = workbook.GetSheetIndex(area->m_pFirstSheet);
    int b = workbook.GetSheetIndex(area->m_pLastSheet);
    m_nFirstSheet = std::min(a, b);
    m_nLastSheet = std::max(a, b);
}

void DependentFormulaUpdater::operator()(const TCellRefEx& cell) {
    int sheetIndex = m_workbook.GetSheetIndex(cell.m_pWorksheet);
    if (sheetIndex < 0) return;
    if (sheetIndex >= m_nFirstSheet && sheetIndex <= m_nLastSheet && m_pArea->m_range.Contains(cell.Cell())) return;
    if (!m_visited.insert(cell).second) return;
    TCellData record(cell.m_nRow, cell.m_nCol);
    if (!cell.m_pWorksheet->GetCell(record) || record.m_nFormula < 0) return;
    if (m_pStrategy->UpdateFormula(record, m_workbook, *m_pCommands, cell.m_pWorksheet)) {
        m_bChanged = true;
        ExecuteCommand(m_workbook, *m_pCommands, new TL_Command_SetCell(sheetIndex, record));
    }
}

}  // namespace VRN::TL_Engine
