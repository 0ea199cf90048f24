// Building selections and their bounding rectangle.
#include "sheet/engine/CellRangeCollection.h"

namespace VRN::TL_Engine {

TCellRangeEx SingleCellRange(const TCellRefEx& cell) {
    return TCellRangeEx(TCellRange(cell.Cell(), cell.Cell()), cell.m_pWorksheet, cell.m_pWorksheet);
}

CellRangeCollection::CellRangeCollection(const ChVector<TCellRangeEx>& ranges) : ChVector<TCellRangeEx>(10) {
    for (uint32_t i = 0; i < ranges.GetCount(); ++i) Append(ranges.At(i));
}

CellRangeCollection::CellRangeCollection(const TCellRefEx& cell) : ChVector<TCellRangeEx>(10) { AddCell(cell); }

uint32_t CellRangeCollection::Add(const TCellRangeEx& range) {
    Append(range);
    return GetCount();
}

void CellRangeCollection::AddCell(const TCellRefEx& cell) { Append(SingleCellRange(cell)); }

TCellRange CellRangeCollection::GetBounds() const {
    TCellRange bounds;
    for (uint32_t i = 0; i < GetCount(); ++i) bounds.Unite(At(i).m_range);
    return bounds;
}

}  // namespace VRN::TL_Engine
