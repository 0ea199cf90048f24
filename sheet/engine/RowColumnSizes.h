// Row heights and column widths: resizing selected whole rows or columns writes
// their runs; resizing every row (column) of the sheet changes the sheet's
// default size instead and resets the explicit sizes.
#pragma once

#include "sheet/engine/CellRangeCollection.h"
#include "sheet/engine/Transactions.h"

// Sets a sheet's default row height or column width.
class TL_Command_SetDefaultRowOrColSize : public VRN::TL_Engine::TL_Command {
public:
    TL_Command_SetDefaultRowOrColSize(int sheet, bool isRow, int size) : m_nSheet(sheet), m_bRow(isRow), m_nNew(size) {}
    bool Do(VRN::TL_Engine::CWorkbook& workbook) override;
    void Undo(VRN::TL_Engine::CWorkbook& workbook) override;
    void Redo(VRN::TL_Engine::CWorkbook& workbook) override { Do(workbook); }

private:
    int m_nSheet;
    bool m_bRow;
    int m_nNew;
    int m_nOld = 0;
};

namespace VRN::TL_Engine {

class TL_Operation_ResizeRowsAndOrColumns : public TL_Operation {
public:
    // size -1 is the default size.
    TL_Operation_ResizeRowsAndOrColumns(int sheetIndex, CellRangeCollection* ranges, bool resizeRows, bool resizeColumns,
                                        int size)
        : m_nSheet(sheetIndex), m_ranges(ranges), m_bRows(resizeRows), m_bColumns(resizeColumns), m_nSize(size) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    void ResizeRuns(CWorkbook& workbook, TL_CompoundCommand& commands, const TCellRange& range, bool isRow);

    int m_nSheet;
    CellRangeCollectionPtr m_ranges;
    bool m_bRows;
    bool m_bColumns;
    int m_nSize;
};

// Gives rows (columns) first..last the size, showing hidden ones and keeping
// their format and outline level; one run command per run or gap.
void SetRunSizes(CWorkbook& workbook, TL_CompoundCommand& commands, int sheetIndex, int first, int last, bool isRow,
                 int size);

}  // namespace VRN::TL_Engine
