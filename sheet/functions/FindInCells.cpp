// The cell match test and the searches of find and replace, in reading order
// (rows from the top, each from the left) forward and the reverse backward.
#include "sheet/functions/FindInCells.h"

#include <algorithm>
#include <memory>

#include "sheet/engine/CellTextReader.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaUtilities.h"

namespace VRN::TL_Engine {

namespace {

bool Contains(const CsString& text, const CsString& pattern) {
    return FindTextLocalized(text, pattern).has_value();
}

// The sheet's used rows and columns, none for a sheet without cells.
bool UsedArea(ISpreadSheet* sheet, FindArea& area) {
    const int32_t rows = std::min(sheet->GetUsedRowCount(), 65536);
    const int32_t cols = std::min(sheet->GetUsedColumnCount(), 256);
    if (rows <= 0 || cols <= 0) return false;
    area = {0, 0, rows - 1, cols - 1};
    return true;
}

FindResult At(ISpreadSheet* sheet, int32_t row, int32_t col) {
    FindResult r;
    r.m_nRow = row;
    r.m_nCol = col;
    r.m_pSheet = sheet;
    return r;
}

FindResult Scan(const FindContext& context, ISpreadSheet* sheet, const FindArea& a) {
    for (int32_t r = a.top; r <= a.bottom; ++r)
        for (int32_t c = a.left; c <= a.right; ++c)
            if (CellMatches(context, sheet, TCellRef(r, c))) return At(sheet, r, c);
    return FindResult();
}

}  // namespace

bool CellMatches(const FindContext& context, ISpreadSheet* sheet, const TCellRef& position) {
    const CsString& pattern = context.m_info.m_searchText;
    if (!sheet || pattern.GetLength() == 0) return false;
    CellTextReader reader(sheet, position);
    const bool hasFormula = reader.GetCell().m_nFormula >= 0;
    const bool replacing = context.m_info.m_nOperation == 1 || context.m_info.m_nOperation == 2;
    std::unique_ptr<CsString> text;
    switch (context.m_info.m_nLookIn) {
        case 0:
            if (hasFormula && replacing) return false;
            text.reset(reader.GetDisplayText(false));
            break;
        case 1:
            if (!hasFormula) return false;
            text.reset(reader.GetEditText());
            break;
        case 2:
            if (hasFormula && replacing) return false;
            text.reset(hasFormula ? reader.GetEditText() : reader.GetDisplayText(false));
            break;
        default: return false;
    }
    return text && Contains(*text, pattern);
}

FindResult FindInArea(const FindContext& context, ISpreadSheet* sheet, const TCellRef& current, const FindArea& a,
                      uint32_t flags) {
    const int32_t r = current.m_nRow, c = current.m_nCol;
    const bool inside = r >= a.top && r <= a.bottom && c >= a.left && c <= a.right;
    // From outside the area, or from its last cell when the search may wrap,
    // the whole area is searched; after the last cell alone there is nothing.
    if (!inside || (r == a.bottom && c == a.right && (flags & kFindUpToCurrent))) return Scan(context, sheet, a);
    if (flags & kFindAfterCurrent) {
        if (c < a.right) {
            FindResult f = Scan(context, sheet, {r, c + 1, r, a.right});
            if (f.Found()) return f;
        }
        if (r < a.bottom) {
            FindResult f = Scan(context, sheet, {r + 1, a.left, a.bottom, a.right});
            if (f.Found()) return f;
        }
    }
    if (flags & kFindUpToCurrent) {
        if (r > a.top) {
            FindResult f = Scan(context, sheet, {a.top, a.left, r - 1, a.right});
            if (f.Found()) return f;
        }
        return Scan(context, sheet, {r, a.left, r, c});
    }
    return FindResult();
}

FindResult FindInSheet(const FindContext& context, ISpreadSheet* sheet, const TCellRef& current, uint32_t flags) {
    FindArea area;
    if (!sheet || !UsedArea(sheet, area)) return FindResult();
    return FindInArea(context, sheet, current, area, flags);
}

FindResult FindNext(const FindContext& context) {
    return FindInSheet(context, context.m_position.m_pWorksheet, context.m_position.Cell(), kFindAfterCurrent);
}

FindResult FindInRow(const FindContext& context, ISpreadSheet* sheet, const TCellRef& current) {
    FindArea used;
    if (!sheet || !UsedArea(sheet, used)) return FindResult();
    return FindInArea(context, sheet, current, {current.m_nRow, 0, current.m_nRow, used.right},
                      kFindAfterCurrent | kFindUpToCurrent);
}

FindResult FindInColumn(const FindContext& context, ISpreadSheet* sheet, const TCellRef& current) {
    FindArea used;
    if (!sheet || !UsedArea(sheet, used)) return FindResult();
    return FindInArea(context, sheet, current, {0, current.m_nCol, used.bottom, current.m_nCol},
                      kFindAfterCurrent | kFindUpToCurrent);
}

FindResult FindInWorkbook(const FindContext& context, const TCellRefEx& position) {
    CWorkbook* book = context.m_pWorkbook;
    ISpreadSheet* current = position.m_pWorksheet;
    if (!book || !current) return FindResult();
    const int32_t p = book->GetSheetIndex(current);
    FindResult f = FindInSheet(context, current, position.Cell(), kFindAfterCurrent);
    if (f.Found()) return f;
    const TCellRef outside(-1, -1);  // searched whole
    for (int32_t i = p + 1; i < book->GetSheetCount(); ++i) {
        f = FindInSheet(context, book->GetSheet(i), outside, kFindAfterCurrent);
        if (f.Found()) return f;
    }
    for (int32_t i = 0; i < p; ++i) {
        f = FindInSheet(context, book->GetSheet(i), outside, kFindAfterCurrent);
        if (f.Found()) return f;
    }
    return FindInSheet(context, current, position.Cell(), kFindUpToCurrent);
}

FindResult FindByScope(FindContext& context) {
    ISpreadSheet* sheet = context.m_position.m_pWorksheet;
    const TCellRef cell = context.m_position.Cell();
    FindResult f;
    switch (context.m_info.m_nScope) {
        case 0: f = FindInRow(context, sheet, cell); break;
        case 1: f = FindInColumn(context, sheet, cell); break;
        case 2: f = FindInSheet(context, sheet, cell, kFindAfterCurrent | kFindUpToCurrent); break;
        case 3: f = FindInWorkbook(context, context.m_position); break;
        default: break;
    }
    if (f.Found()) context.m_position = TCellRefEx(f.m_nRow, f.m_nCol, f.m_pSheet);
    return f;
}

FindResult FindPrevious(const FindContext& context) {
    ISpreadSheet* sheet = context.m_position.m_pWorksheet;
    FindArea used;
    if (!sheet || !UsedArea(sheet, used)) return FindResult();
    const int32_t r = context.m_position.m_nRow, c = context.m_position.m_nCol;
    for (int32_t col = std::min(c - 1, used.right); col >= 0; --col)
        if (r <= used.bottom && CellMatches(context, sheet, TCellRef(r, col))) return At(sheet, r, col);
    for (int32_t row = std::min(r - 1, used.bottom); row >= 0; --row)
        for (int32_t col = used.right; col >= 0; --col)
            if (CellMatches(context, sheet, TCellRef(row, col))) return At(sheet, row, col);
    return FindResult();
}

}  // namespace VRN::TL_Engine
