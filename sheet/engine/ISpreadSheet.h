// The worksheet interface that views, controllers, operations, commands, the
// formula engine and the file filters hold, and CSpreadSheet, its implementation:
// sparse cell records, row and column runs, merged regions and view state.
#pragma once

#include <cstdint>
#include <memory>

#include "base/core/ChTree.h"
#include "base/core/CsString.h"
#include "sheet/engine/CellRef.h"
#include "sheet/engine/MergedRegionList.h"
#include "sheet/engine/RowOrColumnRangeInfo.h"
#include "sheet/engine/SheetDrawingRoots.h"

namespace VRN::TL_Engine {

class CWorkbook;

// Frozen panes: type 1 columns, 2 rows, 3 both; anything else none.
struct TPaneInfo {
    int32_t m_nType;
    int32_t m_nFrozenRows;
    int32_t m_nFrozenColumns;
    int32_t m_nFirstScrollRow;
    int32_t m_nFirstScrollColumn;

    TPaneInfo() : m_nType(-1), m_nFrozenRows(-1), m_nFrozenColumns(-1), m_nFirstScrollRow(-1), m_nFirstScrollColumn(-1) {}
};

// A file filter's unparsed data kept with a sheet or workbook for the round trip.
class OpaqueFilterData {
public:
    explicit OpaqueFilterData(int32_t filterId) : m_nFilterId(filterId) {}
    virtual ~OpaqueFilterData() = default;
    int32_t GetFilterId() const { return m_nFilterId; }

private:
    int32_t m_nFilterId;
};

using TCellMap = ChMap<int32_t, TCellData>;

class ISpreadSheet {
public:
    using iterator = TCellMap::Iterator;
    using const_iterator = TCellMap::ConstIterator;

    virtual ~ISpreadSheet() = default;

    virtual int GetRowLimit() = 0;
    virtual int GetColumnLimit() = 0;
    virtual CWorkbook* GetWorkbook() = 0;
    virtual const CWorkbook* GetWorkbook() const = 0;
    virtual const CsString& GetName() = 0;
    virtual int GetDefaultColumnWidth() = 0;
    virtual int GetDefaultRowHeight() = 0;
    virtual RowOrColumnRangeInfoList& GetColumnRuns() = 0;
    virtual const RowOrColumnRangeInfoList& GetColumnRuns() const = 0;
    virtual RowOrColumnRangeInfoList& GetRowRuns() = 0;
    virtual const RowOrColumnRangeInfoList& GetRowRuns() const = 0;
    virtual bool GetRowsHiddenByDefault() = 0;
    virtual void SetRowsHiddenByDefault(bool hidden) = 0;
    virtual bool IsCellEmpty(int row, int column) = 0;
    virtual bool GetCell(TCellData& cell) = 0;
    virtual void Reset(int rowLimit, int columnLimit) = 0;
    virtual void SetName(const CsString& name) = 0;
    virtual void SetDefaultColumnWidth(int twips) = 0;
    virtual void SetDefaultRowHeight(int twips) = 0;
    virtual void SetCell(const TCellData& cell) = 0;
    virtual void RemoveCell(const TCellData& key) = 0;
    virtual int GetUsedRowCount() = 0;
    virtual int GetUsedColumnCount() = 0;
    virtual const TCellRef& GetTopLeftCell() = 0;
    virtual void SetTopLeftCell(const TCellRef& cell) = 0;
    virtual void SetActiveCell(const TCellRef& cell) = 0;
    virtual void ChangeActiveCell(const TCellRef& cell) = 0;
    virtual TCellRef GetActiveCell() = 0;
    virtual bool IsActiveCellChanged() = 0;
    virtual void SetAuxValue1(int v) = 0;
    virtual void SetAuxValue2(int v) = 0;
    virtual void SetAuxCell(const TCellRef& cell) = 0;
    virtual int GetAuxValue1() = 0;
    virtual int GetAuxValue2() = 0;
    virtual TCellRef GetAuxCell() = 0;
    virtual iterator CellsBegin() = 0;
    virtual iterator CellsEnd() = 0;
    virtual const_iterator CellsBegin() const = 0;
    virtual const_iterator CellsEnd() const = 0;
    virtual unsigned GetCellCount() = 0;
    virtual TCellRef GetFirstScrollableCell() = 0;
    virtual TPaneInfo& GetPane() = 0;
    virtual void SetPane(const TPaneInfo& pane) = 0;
    virtual TCellRef* GetPaneActiveCell(int pane) = 0;
    virtual void SetPaneActiveCell(int pane, TCellRef* cell) = 0;
    virtual int GetSheetKind() = 0;
    virtual void SetSheetKind(int kind) = 0;
    virtual TL_Charts* GetCharts() = 0;
    virtual const TL_GroupShape& GetDrawing() const = 0;
    virtual TL_GroupShape& GetDrawing() = 0;
    virtual OpaqueFilterData* GetOpaqueFilterData(int filterId) = 0;
    virtual const OpaqueFilterData* GetOpaqueFilterData(int filterId) const = 0;
    virtual void SetOpaqueFilterData(OpaqueFilterData* data) = 0;
    virtual bool CanInsertRow() = 0;
    virtual bool CanInsertColumn() = 0;
    virtual bool IsTabSelected() = 0;
    virtual void SetTabSelected(bool selected) = 0;
    virtual MergedRegionList& GetMergedRegions() = 0;
    virtual const MergedRegionList& GetMergedRegions() const = 0;
    virtual const CsString& GetAuxText() = 0;
    virtual void SetAuxText(const CsString& text) = 0;
};

class CSpreadSheet : public ISpreadSheet {
public:
    CSpreadSheet(CWorkbook* workbook, int sheetKind);
    ~CSpreadSheet() override;
    CSpreadSheet(const CSpreadSheet&) = delete;
    CSpreadSheet& operator=(const CSpreadSheet&) = delete;

    int GetRowLimit() override { return m_nRowLimit; }
    int GetColumnLimit() override { return m_nColumnLimit; }
    CWorkbook* GetWorkbook() override { return m_pWorkbook; }
    const CWorkbook* GetWorkbook() const override { return m_pWorkbook; }
    const CsString& GetName() override { return m_name; }
    int GetDefaultColumnWidth() override { return m_nDefaultColumnWidth; }
    int GetDefaultRowHeight() override { return m_nDefaultRowHeight; }
    RowOrColumnRangeInfoList& GetColumnRuns() override { return m_columnRuns; }
    const RowOrColumnRangeInfoList& GetColumnRuns() const override { return m_columnRuns; }
    RowOrColumnRangeInfoList& GetRowRuns() override { return m_rowRuns; }
    const RowOrColumnRangeInfoList& GetRowRuns() const override { return m_rowRuns; }
    bool GetRowsHiddenByDefault() override { return m_bRowsHiddenByDefault; }
    void SetRowsHiddenByDefault(bool hidden) override { m_bRowsHiddenByDefault = hidden; }
    bool IsCellEmpty(int row, int column) override;
    bool GetCell(TCellData& cell) override;
    void Reset(int rowLimit, int columnLimit) override;
    void SetName(const CsString& name) override { m_name = name; }
    void SetDefaultColumnWidth(int twips) override { m_nDefaultColumnWidth = twips; }
    void SetDefaultRowHeight(int twips) override { m_nDefaultRowHeight = twips; }
    void SetCell(const TCellData& cell) override;
    void RemoveCell(const TCellData& key) override;
    int GetUsedRowCount() override { return m_nLastUsedRow + 1; }
    int GetUsedColumnCount() override { return m_nLastUsedColumn + 1; }
    const TCellRef& GetTopLeftCell() override { return m_topLeft; }
    void SetTopLeftCell(const TCellRef& cell) override { m_topLeft = cell; }
    void SetActiveCell(const TCellRef& cell) override { m_active = cell; }
    void ChangeActiveCell(const TCellRef& cell) override;
    TCellRef GetActiveCell() override { return m_active; }
    bool IsActiveCellChanged() override { return m_bActiveChanged; }
    void SetAuxValue1(int v) override { m_nAux1 = v; }
    void SetAuxValue2(int v) override { m_nAux2 = v; }
    void SetAuxCell(const TCellRef& cell) override { m_auxCell = cell; }
    int GetAuxValue1() override { return m_nAux1; }
    int GetAuxValue2() override { return m_nAux2; }
    TCellRef GetAuxCell() override { return m_auxCell; }
    iterator CellsBegin() override { return m_cells.Begin(); }
    iterator CellsEnd() override { return m_cells.End(); }
    const_iterator CellsBegin() const override { return m_cells.Begin(); }
    const_iterator CellsEnd() const override { return m_cells.End(); }
    unsigned GetCellCount() override { return m_cells.GetCount(); }
    TCellRef GetFirstScrollableCell() override;
    TPaneInfo& GetPane() override { return m_pane; }
    void SetPane(const TPaneInfo& pane) override { m_pane = pane; }
    TCellRef* GetPaneActiveCell(int pane) override;
    void SetPaneActiveCell(int pane, TCellRef* cell) override;
    int GetSheetKind() override { return m_nSheetKind; }
    void SetSheetKind(int kind) override { m_nSheetKind = kind; }
    TL_Charts* GetCharts() override;
    const TL_GroupShape& GetDrawing() const override { return *m_drawing; }
    TL_GroupShape& GetDrawing() override { return *m_drawing; }
    // The drawing root itself, for holders that keep it past the sheet.
    std::shared_ptr<TL_GroupShape> GetSharedDrawing() const { return m_drawing; }
    OpaqueFilterData* GetOpaqueFilterData(int filterId) override;
    const OpaqueFilterData* GetOpaqueFilterData(int filterId) const override;
    void SetOpaqueFilterData(OpaqueFilterData* data) override;
    bool CanInsertRow() override { return GetUsedRowCount() < GetRowLimit(); }
    bool CanInsertColumn() override { return GetUsedColumnCount() < GetColumnLimit(); }
    bool IsTabSelected() override { return m_bTabSelected; }
    void SetTabSelected(bool selected) override { m_bTabSelected = selected; }
    MergedRegionList& GetMergedRegions() override { return m_merged; }
    const MergedRegionList& GetMergedRegions() const override { return m_merged; }
    const CsString& GetAuxText() override { return m_auxText; }
    void SetAuxText(const CsString& text) override { m_auxText = text; }

    // Limits, extent, top-left cell, pane cursors and cell records back to nothing.
    void Clear();

private:

    CWorkbook* m_pWorkbook;
    int32_t m_nSheetKind;
    int32_t m_nRowLimit = 0;
    int32_t m_nColumnLimit = 0;
    TCellRef m_topLeft;
    TCellRef m_active;
    bool m_bActiveChanged = false;
    CsString m_name;
    int32_t m_nDefaultColumnWidth = 720;
    int32_t m_nDefaultRowHeight = 240;
    TCellMap m_cells;
    RowOrColumnRangeInfoList m_columnRuns;
    RowOrColumnRangeInfoList m_rowRuns;
    int32_t m_nLastUsedRow = 0;
    int32_t m_nLastUsedColumn = 0;
    // Records per column, so a removal finds the new last used column at once.
    uint32_t m_columnCounts[kSheetColumns] = {};
    int32_t m_nAux1 = 0;
    int32_t m_nAux2 = 0;
    TCellRef m_auxCell{-1, -1};
    bool m_bRowsHiddenByDefault = false;
    TPaneInfo m_pane;
    TCellRef* m_paneActive[4] = {nullptr, nullptr, nullptr, nullptr};
    OpaqueFilterData* m_pOpaque = nullptr;
    bool m_bTabSelected = false;
    TL_Charts* m_pCharts = nullptr;
    std::shared_ptr<TL_GroupShape> m_drawing;
    MergedRegionList m_merged;
    CsString m_auxText;
};

// A new worksheet, reset to the given limits and named; the caller inserts it.
ISpreadSheet* CreateSheet(CWorkbook* workbook, const CsString& name, int sheetKind, int rowLimit, int columnLimit);
// As CreateSheet, named by the workbook's "Sheet" text followed by number.
ISpreadSheet* CreateNumberedSheet(CWorkbook* workbook, int number, int sheetKind, int rowLimit, int columnLimit);

}  // namespace VRN::TL_Engine
