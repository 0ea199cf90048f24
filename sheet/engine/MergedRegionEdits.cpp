// Merged-region commands and operations.
#include "sheet/engine/MergedRegionEdits.h"

#include <vector>

#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

namespace {
MergedRegionList& Regions(CWorkbook& wb, int sheet) { return wb.GetSheet(sheet)->GetMergedRegions(); }
}  // namespace

TL_Command_AddMergedRegion::TL_Command_AddMergedRegion(int sheetIndex, int top, int left, int bottom, int right)
    : m_nSheet(sheetIndex), m_ordered(MakeOrderedRange(TCellRef(top, left), TCellRef(bottom, right))),
      m_given(top, left, bottom, right) {}

void TL_Command_AddMergedRegion::Undo(CWorkbook& wb) { Regions(wb, m_nSheet).RemoveIntersecting(m_ordered); }

void TL_Command_AddMergedRegion::Redo(CWorkbook& wb) { Regions(wb, m_nSheet).Add(m_given); }

void TL_Command_RemoveMergedRegion::Undo(CWorkbook& wb) { Regions(wb, m_nSheet).Add(m_region); }

void TL_Command_RemoveMergedRegion::Redo(CWorkbook& wb) { Regions(wb, m_nSheet).Remove(m_region); }

void TL_Operation_AddMergedRegion::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    ExecuteCommand(wb, cc,
                   new TL_Command_AddMergedRegion(m_nSheet, m_region.m_tl.m_nRow, m_region.m_tl.m_nCol, m_region.m_br.m_nRow,
                                                  m_region.m_br.m_nCol));
}

void TL_Operation_RemoveMergedRegions::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    MergedRegionList& list = Regions(wb, m_nSheet);
    const std::vector<TCellRange> hits = list.Query(m_range);  // a copy: the cache changes below
    for (const TCellRange& r : hits) {
        auto* command = new TL_Command_RemoveMergedRegion(m_nSheet, r);
        list.Remove(r);
        cc.Add(command);
    }
}

}  // namespace VRN::TL_Engine
