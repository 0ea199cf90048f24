// The worksheet: sparse cell records keyed row-major, an extent kept up to date
// on every store and removal, and the view state the filters and views keep.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

CSpreadSheet::CSpreadSheet(CWorkbook* workbook, int sheetKind)
    : m_pWorkbook(workbook), m_nSheetKind(sheetKind), m_drawing(std::make_shared<TL_GroupShape>()) {}

CSpreadSheet::~CSpreadSheet() {
    delete m_pOpaque;
    m_pOpaque = nullptr;
    Clear();
    delete m_pCharts;
}

void CSpreadSheet::Clear() {
    m_nRowLimit = 0;
    m_nColumnLimit = 0;
    m_nLastUsedRow = 0;
    m_nLastUsedColumn = 0;
    m_topLeft = TCellRef(0, 0);
    for (TCellRef*& p : m_paneActive) {
        delete p;
        p = nullptr;
    }
    m_cells.Clear();
    std::fill(std::begin(m_columnCounts), std::end(m_columnCounts), 0u);
}

void CSpreadSheet::Reset(int rowLimit, int columnLimit) {
    m_merged.Clear();
    Clear();
    m_nRowLimit = rowLimit;
    m_nColumnLimit = columnLimit;
}

bool CSpreadSheet::IsCellEmpty(int row, int column) {
    return !m_cells.Contains(MakeCellKey(row, column));
}

bool CSpreadSheet::GetCell(TCellData& cell) {
    return m_cells.Lookup(static_cast<int32_t>(cell.m_key), cell);
}

void CSpreadSheet::SetCell(const TCellData& cell) {
    if (!IsValidCellKey(cell.m_key)) return;  // a position outside the grid holds nothing
    if (cell.IsEmpty()) {
        RemoveCell(cell);
        return;
    }
    TCellData& slot = m_cells[static_cast<int32_t>(cell.m_key)];
    if (slot.IsEmpty()) ++m_columnCounts[CellKeyColumn(cell.m_key)];  // a new record
    slot = cell;
    int32_t row = CellKeyRow(cell.m_key);
    int32_t col = CellKeyColumn(cell.m_key);
    if (row > m_nLastUsedRow) m_nLastUsedRow = row;
    if (col > m_nLastUsedColumn) m_nLastUsedColumn = col;
}

void CSpreadSheet::RemoveCell(const TCellData& key) {
    if (!m_cells.Erase(static_cast<int32_t>(key.m_key))) return;
    int32_t row = CellKeyRow(key.m_key);
    int32_t col = CellKeyColumn(key.m_key);
    --m_columnCounts[col];
    // Keys are row-major: the last key holds the last used row.
    if (row == m_nLastUsedRow)
        m_nLastUsedRow = m_cells.GetCount() ? CellKeyRow(static_cast<uint32_t>((--m_cells.End())->first)) : 0;
    if (col == m_nLastUsedColumn && m_columnCounts[col] == 0) {
        int32_t c = col - 1;
        while (c >= 0 && m_columnCounts[c] == 0) --c;
        m_nLastUsedColumn = c >= 0 ? c : 0;
    }
}

void CSpreadSheet::ChangeActiveCell(const TCellRef& cell) {
    if (cell != m_active) {
        m_active = cell;
        m_bActiveChanged = true;
    }
}

TCellRef CSpreadSheet::GetFirstScrollableCell() {
    TCellRef r(m_pane.m_nFrozenRows, m_pane.m_nFrozenColumns);
    if (m_pane.m_nFrozenRows > 0) r.m_nRow += m_topLeft.m_nRow;
    if (m_pane.m_nFrozenColumns > 0) r.m_nCol += m_topLeft.m_nCol;
    return r;
}

TCellRef* CSpreadSheet::GetPaneActiveCell(int pane) {
    return pane >= 0 && pane < 4 ? m_paneActive[pane] : nullptr;
}

void CSpreadSheet::SetPaneActiveCell(int pane, TCellRef* cell) {
    if (pane < 0 || pane >= 4) return;
    if (m_paneActive[pane] != cell) delete m_paneActive[pane];
    m_paneActive[pane] = cell;
}

TL_Charts* CSpreadSheet::GetCharts() {
    if (!m_pCharts) m_pCharts = new TL_Charts();
    return m_pCharts;
}

OpaqueFilterData* CSpreadSheet::GetOpaqueFilterData(int filterId) {
    return m_pOpaque && m_pOpaque->GetFilterId() == filterId ? m_pOpaque : nullptr;
}

const OpaqueFilterData* CSpreadSheet::GetOpaqueFilterData(int filterId) const {
    return m_pOpaque && m_pOpaque->GetFilterId() == filterId ? m_pOpaque : nullptr;
}

void CSpreadSheet::SetOpaqueFilterData(OpaqueFilterData* data) {
    if (data != m_pOpaque) delete m_pOpaque;
    m_pOpaque = data;
}

ISpreadSheet* CreateSheet(CWorkbook* workbook, const CsString& name, int sheetKind, int rowLimit, int columnLimit) {
    std::unique_ptr<CSpreadSheet> sheet(new CSpreadSheet(workbook, sheetKind));
    sheet->Reset(rowLimit, columnLimit);
    sheet->SetName(name);
    return sheet.release();
}

ISpreadSheet* CreateNumberedSheet(CWorkbook* workbook, int number, int sheetKind, int rowLimit, int columnLimit) {
    CsString name;
    if (workbook && workbook->GetWorkbookStrings()) {
        std::unique_ptr<CsString> prefix(workbook->GetWorkbookStrings()->GetLiteral(kLiteralSheet));
        if (prefix) name = *prefix;
    }
    name.Append(std::to_string(number).c_str());
    return CreateSheet(workbook, name, sheetKind, rowLimit, columnLimit);
}

}  // namespace VRN::TL_Engine
