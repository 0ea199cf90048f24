// Adding and removing merged regions with undo: two commands that change a
// worksheet's merged-region list and the two operations that issue them.
#pragma once

#include "sheet/engine/CellRef.h"
#include "sheet/engine/Transactions.h"

namespace VRN::TL_Engine {

class TL_Command_AddMergedRegion : public TL_Command {
public:
    TL_Command_AddMergedRegion(int sheetIndex, int top, int left, int bottom, int right);
    bool Do(CWorkbook& workbook) override {
        Redo(workbook);
        return true;
    }
    // Removes every region the ordered region's query returns.
    void Undo(CWorkbook& workbook) override;
    void Redo(CWorkbook& workbook) override;

private:
    int m_nSheet;
    TCellRange m_ordered;
    TCellRange m_given;
};

class TL_Command_RemoveMergedRegion : public TL_Command {
public:
    TL_Command_RemoveMergedRegion(int sheetIndex, const TCellRange& region) : m_nSheet(sheetIndex), m_region(region) {}
    bool Do(CWorkbook& workbook) override {
        Redo(workbook);
        return true;
    }
    void Undo(CWorkbook& workbook) override;
    void Redo(CWorkbook& workbook) override;

private:
    int m_nSheet;
    TCellRange m_region;
};

class TL_Operation_AddMergedRegion : public TL_Operation {
public:
    TL_Operation_AddMergedRegion(int sheetIndex, const TCellRange& region) : m_nSheet(sheetIndex), m_region(region) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nSheet;
    TCellRange m_region;
};

// Removes every merged region intersecting the range.
class TL_Operation_RemoveMergedRegions : public TL_Operation {
public:
    TL_Operation_RemoveMergedRegions(int sheetIndex, const TCellRange& range) : m_nSheet(sheetIndex), m_range(range) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nSheet;
    TCellRange m_range;
};

}  // namespace VRN::TL_Engine
