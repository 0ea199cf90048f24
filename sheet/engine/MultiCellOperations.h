// The multi-cell walk shared by formatting edits: every range of a selection is
// visited cell by cell (whole rows and columns only where cells exist) with a
// per-cell action, and row and column runs get a per-run action; merged regions
// that only partly overlap the selection keep their look.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/engine/CellRangeCollection.h"
#include "sheet/engine/FormatActions.h"
#include "sheet/engine/Transactions.h"

namespace VRN::TL_Engine {

// A position in a range, visiting row by row, left to right.
class TCellRangeIterator {
public:
    TCellRangeIterator() = default;
    TCellRangeIterator(const TCellRange* range, int64_t index) : m_pRange(range), m_nIndex(index) {}
    static TCellRangeIterator Begin(const TCellRange& r) { return TCellRangeIterator(&r, 0); }
    static TCellRangeIterator End(const TCellRange& r);

    // 22545 without a range or past the last cell.
    TCellRef operator*() const;
    TCellRangeIterator& operator++();
    // 22545 without a range; 22541 for iterators of different ranges.
    bool operator==(const TCellRangeIterator& o) const;
    bool operator!=(const TCellRangeIterator& o) const { return !(*this == o); }

private:
    int64_t CellCount() const;
    const TCellRange* m_pRange = nullptr;
    int64_t m_nIndex = 0;
};

class TL_Operation_MultiCellsBase : public TL_Operation {
public:
    TL_Operation_MultiCellsBase(int sheetIndex, CellRangeCollection* ranges) : m_nSheet(sheetIndex), m_ranges(ranges) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

protected:
    virtual void ApplyToCell(CWorkbook& workbook, TL_CompoundCommand& commands, const TCellRef& cell) = 0;
    virtual void ApplyToRowOrColumnRun(CWorkbook& workbook, TL_CompoundCommand& commands, bool isRow,
                                       const RunInfo& current, RunInfo& result) = 0;
    virtual bool CellHasOwnFormat(CWorkbook& workbook, const TCellRef& cell) = 0;

    int m_nSheet;
    CellRangeCollectionPtr m_ranges;

private:
    void ApplyToCrossingRuns(CWorkbook& wb, TL_CompoundCommand& cc, ISpreadSheet& sheet, const TCellRange& selection,
                             bool isRowSelection);
    void ApplyToRunRange(CWorkbook& wb, TL_CompoundCommand& cc, ISpreadSheet& sheet, int32_t first, int32_t last,
                         bool isRow);
    void ApplyToAllRowRuns(CWorkbook& wb, TL_CompoundCommand& cc, ISpreadSheet& sheet);
    void CollectAndSet(CWorkbook& wb, TL_CompoundCommand& cc, const std::vector<RowOrColumnRangeInfo>& runs, bool isRow);
};

// Whether the worksheet holds a record for the cell (which then keeps its own
// format against row and column changes).
class TL_Override_RowColumnSet_CellHasOwnFormat {
public:
    TL_Override_RowColumnSet_CellHasOwnFormat(int sheet, const TCellRef& cell) : m_nSheet(sheet), m_cell(cell) {}
    bool Answer(CWorkbook& workbook) const;

private:
    int m_nSheet;
    TCellRef m_cell;
};

class TL_Override_RowColumnSet_CellHasOwnFont : public TL_Override_RowColumnSet_CellHasOwnFormat {
    using TL_Override_RowColumnSet_CellHasOwnFormat::TL_Override_RowColumnSet_CellHasOwnFormat;
};

template <class Action, class RowOrColumnAction, class Override, class T>
class TL_Operation_MultiCells1 : public TL_Operation_MultiCellsBase {
public:
    TL_Operation_MultiCells1(int sheetIndex, CellRangeCollection* ranges, T value)
        : TL_Operation_MultiCellsBase(sheetIndex, ranges), m_value(value) {}

protected:
    void ApplyToCell(CWorkbook& wb, TL_CompoundCommand& cc, const TCellRef& cell) override {
        Action a(m_nSheet, cell, m_value);
        RunCellAction(a, wb, cc);
    }
    void ApplyToRowOrColumnRun(CWorkbook& wb, TL_CompoundCommand& cc, bool isRow, const RunInfo& current,
                               RunInfo& result) override {
        RowOrColumnAction a(m_nSheet, isRow, m_value);
        RunRowOrColumnAction(a, wb, cc, current, result);
    }
    bool CellHasOwnFormat(CWorkbook& wb, const TCellRef& cell) override { return Override(m_nSheet, cell).Answer(wb); }

    T m_value;
};

template <class Action, class RowOrColumnAction, class Override, class T1, class T2>
class TL_Operation_MultiCells2 : public TL_Operation_MultiCellsBase {
public:
    TL_Operation_MultiCells2(int sheetIndex, CellRangeCollection* ranges, T1 value1, T2 value2)
        : TL_Operation_MultiCellsBase(sheetIndex, ranges), m_value1(value1), m_value2(value2) {}

protected:
    void ApplyToCell(CWorkbook& wb, TL_CompoundCommand& cc, const TCellRef& cell) override {
        Action a(m_nSheet, cell, m_value1, m_value2);
        RunCellAction(a, wb, cc);
    }
    void ApplyToRowOrColumnRun(CWorkbook& wb, TL_CompoundCommand& cc, bool isRow, const RunInfo& current,
                               RunInfo& result) override {
        RowOrColumnAction a(m_nSheet, isRow, m_value1, m_value2);
        RunRowOrColumnAction(a, wb, cc, current, result);
    }
    bool CellHasOwnFormat(CWorkbook& wb, const TCellRef& cell) override { return Override(m_nSheet, cell).Answer(wb); }

private:
    T1 m_value1;
    T2 m_value2;
};

}  // namespace VRN::TL_Engine
