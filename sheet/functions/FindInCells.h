// Find in cells: the search engine behind the spreadsheet's find and replace.
// A cell matches when its display text (or its formula text) holds the search
// text, ignoring case; searches run forward from the last cell found, with
// wrap-around, over a row, a column, a sheet or the whole workbook, or backward
// over a sheet without it.
#pragma once

#include <cstdint>

#include "base/core/CsString.h"
#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

class CWorkbook;
class ISpreadSheet;

// The find settings of the find bar.
struct TL_FindReplaceInfo {
    CsString m_searchText;
    CsString m_replaceText;
    int32_t m_nOperation = 0;  // 0 find; 1 to 4 the replace operations
    int32_t m_nLookIn = 0;     // 0 values, 1 formulas, 2 both
    int32_t m_nScope = 2;      // 0 current row, 1 current column, 2 current sheet, 3 whole workbook
};

struct FindContext {
    FindContext(const TL_FindReplaceInfo& info, CWorkbook* workbook, const TCellRefEx& position)
        : m_info(info), m_pWorkbook(workbook), m_position(position) {}
    TL_FindReplaceInfo m_info;
    CWorkbook* m_pWorkbook;
    TCellRefEx m_position;
};

struct FindRequest {
    FindRequest(const TL_FindReplaceInfo& info, int32_t value, const TCellRefEx& position)
        : m_info(info), m_nValue(value), m_position(position) {}
    TL_FindReplaceInfo m_info;
    int32_t m_nValue;
    TCellRefEx m_position;
};

struct FindResult {
    int32_t m_nRow = -1;
    int32_t m_nCol = -1;
    ISpreadSheet* m_pSheet = nullptr;
    bool Found() const { return m_pSheet != nullptr; }
};

// Inclusive rows and columns.
struct FindArea {
    int32_t top, left, bottom, right;
};

enum FindFlags : uint32_t {
    kFindAfterCurrent = 1,    // from the cell after the current one to the end
    kFindUpToCurrent = 2,     // from the start up to and including the current cell
};

bool CellMatches(const FindContext& context, ISpreadSheet* sheet, const TCellRef& position);
FindResult FindInArea(const FindContext& context, ISpreadSheet* sheet, const TCellRef& current, const FindArea& area,
                      uint32_t flags);
// Over the sheet's used area.
FindResult FindInSheet(const FindContext& context, ISpreadSheet* sheet, const TCellRef& current, uint32_t flags);
// Forward on the context's sheet without wrap-around.
FindResult FindNext(const FindContext& context);
FindResult FindInRow(const FindContext& context, ISpreadSheet* sheet, const TCellRef& current);
FindResult FindInColumn(const FindContext& context, ISpreadSheet* sheet, const TCellRef& current);
// The rest of the current sheet, the following sheets, the sheets before it,
// then the current sheet up to the current cell.
FindResult FindInWorkbook(const FindContext& context, const TCellRefEx& position);
// Dispatches on the scope; a cell found becomes the context's position.
FindResult FindByScope(FindContext& context);
// Backward from the cell before the current one to the sheet's first cell.
FindResult FindPrevious(const FindContext& context);

}  // namespace VRN::TL_Engine
