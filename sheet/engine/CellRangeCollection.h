// A selection as every multi-cell operation takes it: a reference-counted list of
// ranges, each on a span of worksheets.
#pragma once

#include <cstdint>

#include "base/core/ChVector.h"
#include "base/core/SmartPtr.h"
#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

class CellRangeCollection : public ChVector<TCellRangeEx>, public VRN::RefCount {
public:
    CellRangeCollection() : ChVector<TCellRangeEx>(10) {}
    explicit CellRangeCollection(const ChVector<TCellRangeEx>& ranges);
    explicit CellRangeCollection(const TCellRefEx& cell);
    ~CellRangeCollection() override = default;

    // Appends a copy (no merging, duplicates stay); returns the new count.
    uint32_t Add(const TCellRangeEx& range);
    void AddCell(const TCellRefEx& cell);
    // The union of the rectangles (sheets ignored); ranges with a negative corner
    // are skipped; all -1 when none is left.
    TCellRange GetBounds() const;
};

using CellRangeCollectionPtr = Smart_ptr<CellRangeCollection>;

// The one-cell range of a cell, on the cell's sheet.
TCellRangeEx SingleCellRange(const TCellRefEx& cell);

}  // namespace VRN::TL_Engine
