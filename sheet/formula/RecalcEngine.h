// The document's recalculation engine as the workbook layer drives it: build the
// dependency graph, re-evaluate what depends on changed cells, and report the
// dependents of a region.
#pragma once

#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

class CWorkbook;
class CellRangeCollection;

class TL_RecalcEngine {
public:
    class CellFunctor {
    public:
        virtual void operator()(const TCellRefEx& cell) = 0;
        virtual ~CellFunctor() = default;
    };

    virtual ~TL_RecalcEngine() = default;
    // Forgets the graph and builds it again from every formula cell, then levels it.
    virtual void Build(CWorkbook& workbook) = 0;
    virtual void RecalculateAll(CWorkbook& workbook) = 0;
    // Cells that call TODAY or NOW, then their dependents.
    virtual void RecalculateVolatile() = 0;
    virtual bool CellChanged(CWorkbook& workbook, const TCellRefEx& cell) = 0;
    virtual bool RangesChanged(CWorkbook& workbook, CellRangeCollection& ranges) = 0;
    // Registers the cell's new formula in place of its old one; evaluates nothing.
    virtual void FormulaCellChanged(const TCellRefEx& cell) = 0;
    virtual void CellsReplaced(CellRangeCollection& ranges) = 0;
    virtual void SheetRemoved(CWorkbook& workbook, int sheetPosition) = 0;
    virtual void ResolvePending(CWorkbook& workbook) = 0;
    // Calls functor for every formula cell depending on a cell or area touching ranges.
    virtual void ForEachDependent(CellRangeCollection& ranges, CellFunctor& functor) = 0;
};

}  // namespace VRN::TL_Engine
