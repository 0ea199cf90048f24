// Loading one sheet's record groups into an engine sheet: column runs, the cells
// and rows of each row block with their values, formats and formulas, the view
// (panes, active cells, freeze, first visible cell) and the merged areas.
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaProcessor.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/core/CsException.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/TLhFilterLoading.h"

namespace VRN::XlsFilter {

using namespace VRN::TL_Engine;

namespace {

constexpr uint8_t kPtgExp = 0x01;
// A merge ending on the last BIFF8 row covers whole columns; the engine marks
// those with its larger row limit.
constexpr int32_t kWholeColumnLastRow = 0xFFFFF;
constexpr uint32_t kCellsPerProgressReport = 50;

int32_t MapOr(const IndexMap& map, int32_t key, int32_t otherwise) {
    int32_t value = otherwise;
    return map.Lookup(key, value) ? value : otherwise;
}

// Where the cell lies in an array formula's range, found before the base
// formula is resolved: the anchor carries the ARRAY record, and every other cell
// of the range names the anchor, whose record the base-formula table then holds.
TArrayFormulaPlace ArrayPlaceOf(const XlFormulaInfo& info, uint16_t row, uint16_t column,
                                const XlFormulaProcessor& formulas) {
    const XlFormulaBytes& bytes = info.Bytes();
    if (!bytes.Bytes() || bytes.Size() < 5 || bytes.Bytes()[0] != kPtgExp) return {};
    const uint16_t baseRow = uint16_t(bytes.Bytes()[1] | bytes.Bytes()[2] << 8);
    const uint16_t baseColumn = uint16_t(bytes.Bytes()[3] | bytes.Bytes()[4] << 8);
    const XlArray* array = info.Array();
    if (!array && formulas.Table()) array = dynamic_cast<const XlArray*>(formulas.Table()->Get(baseRow, baseColumn));
    if (!array) return {};
    const XlRef& range = array->range;
    if (range.firstRow != baseRow || range.firstColumn != baseColumn || range.lastRow < range.firstRow ||
        range.lastColumn < range.firstColumn || row < range.firstRow || row > range.lastRow ||
        column < range.firstColumn || column > range.lastColumn)
        return {};
    TArrayFormulaPlace place;
    place.rowOffset = uint32_t(row - range.firstRow);
    place.columnOffset = uint32_t(column - range.firstColumn);
    place.rows = uint32_t(range.lastRow - range.firstRow) + 1;
    place.columns = uint32_t(range.lastColumn - range.firstColumn) + 1;
    return place;
}

// The formula pool index of the cell's formula, -1 when it keeps only its value.
int32_t LoadFormula(XlFormulaInfo& info, uint16_t row, uint16_t column, CWorkbook& workbook,
                    XlFormulaProcessor* formulas) {
    TArrayFormulaPlace place;
    if (info.state == XlFormulaState::SharedOrArray) {
        if (!formulas) return -1;
        place = ArrayPlaceOf(info, row, column, *formulas);
        formulas->Resolve(&info, row, column);
    } else if (info.state != XlFormulaState::Plain) {
        return -1;
    }
    const XlFormulaBytes& bytes = info.Bytes();
    // Tokens that still name a base formula (none was found for the cell), or
    // lengths that do not fit the bytes, leave the cell its cached value.
    if (!bytes.Bytes() || bytes.Size() == 0 || bytes.TokenLength() > bytes.Size()) return -1;
    if (bytes.Bytes()[0] == kPtgExp) return -1;
    auto formula = std::make_unique<TCellFormula>();
    formula->Assign(bytes.Bytes(), bytes.TokenLength(), bytes.Size());
    formula->SetArrayPlace(place);
    return workbook.GetFormulas().Add(formula.release());
}

// The Selection of the given BIFF pane, null when the window has none there.
const XlSelection* SelectionOf(const XlSheetPresentation& view, int32_t pane) {
    const XlSelection* s = view.GetSelection(pane);
    return s && s->pane == pane ? s : nullptr;
}

}  // namespace

int32_t EngineErrorIndex(int32_t biffCode) {
    switch (biffCode) {
        case 0x00: return kCellErrNull;
        case 0x07: return kCellErrDivZero;
        case 0x0F: return kCellErrValue;
        case 0x17: return kCellErrRef;
        case 0x1D: return kCellErrName;
        case 0x24: return kCellErrNum;
        case 0x2A: return kCellErrNA;
        default: return kCellErrGeneric;
    }
}

void LoadColumns(const XlColumnTable& columns, ISpreadSheet& sheet, const LoadMaps& maps) {
    RowOrColumnRangeInfoList& runs = sheet.GetColumnRuns();
    for (uint32_t i = 0; i < columns.Count(); ++i) {
        const int32_t first = columns.GetFirstColumn(i);
        const int32_t last = columns.GetLastColumn(i);
        if (first < 0 || first > last) continue;
        const int32_t size = int32_t(columns.GetColumnWidth(i)) * 15 / 32;
        const int32_t format = MapOr(maps.cellFormats, uint16_t(columns.GetColumnFormat(i)), -1);
        runs.SetRange(first, last, RowOrColumnInfo(size, format, 0, columns.IsColumnHidden(i)));
    }
}

void LoadCell(const XlCell& cell, TCellData& out, CWorkbook& workbook, const LoadMaps& maps,
              XlFormulaProcessor* formulas) {
    switch (cell.Kind()) {
        case XlCellKind::Boolean: out.m_value = TCellValue::Boolean(cell.Boolean() != 0); break;
        case XlCellKind::Error: out.m_value = TCellValue::Error(EngineErrorIndex(cell.ErrorCode())); break;
        case XlCellKind::Number: out.m_value = TCellValue::Number(cell.Number()); break;
        case XlCellKind::String: {
            const XlString* s = cell.String();
            if (!s) throw CsException(3002);
            TL_StringTable& strings = workbook.GetStringTable();
            int32_t index = s->SstIndex();
            if (index >= 0) {
                // The shared strings were loaded in order, so the index names the
                // same entry; one beyond them names nothing, not even a text a
                // sheet added after them.
                const int32_t shared = maps.sharedStrings >= 0 ? maps.sharedStrings : strings.GetCount();
                if (index >= shared) throw CsException(CsError::IndexOutOfRange);
            } else {
                index = strings.AddString(new CsString(TextToString(s->Text())));
            }
            out.m_value = TCellValue::String(index);
            break;
        }
        default: out.m_value = TCellValue(); break;
    }
    if (XlFormulaInfo* info = cell.FormulaInfo())
        out.m_nFormula = LoadFormula(*info, cell.row, cell.column, workbook, formulas);
    out.m_nFormat = MapOr(maps.cellFormats, cell.xf, 0);
}

void LoadRowBlock(const XlRowBlock& block, ISpreadSheet& sheet, const LoadMaps& maps, XlFormulaProcessor* formulas,
                  LoadProgress* progress) {
    CWorkbook& workbook = *sheet.GetWorkbook();
    uint32_t cells = 0;
    for (uint32_t r = 0; r < block.RowCount(); ++r) {
        const XlCellRow& row = *block.Row(r);
        const XlRowProperties* properties = row.Properties();
        if (!properties) continue;
        for (uint32_t c = 0; c < row.CellCount(); ++c) {
            const XlCell& cell = *row.Cell(c);
            TCellData data(cell.row, cell.column);
            if (data.m_key == uint32_t(kNoCellKey)) continue;
            LoadCell(cell, data, workbook, maps, formulas);
            sheet.SetCell(data);
            if (++cells % kCellsPerProgressReport == 0 && progress) progress->CellsDone();
        }
        const int32_t size = properties->customHeight ? int32_t(properties->height) : -1;
        const int32_t format = properties->formatted ? MapOr(maps.cellFormats, properties->xf, -1) : -1;
        if (size >= 0 || format != -1 || properties->hidden)
            sheet.GetRowRuns().SetRange(properties->row, properties->row,
                                        RowOrColumnInfo(size, format, 0, properties->hidden != 0));
    }
}

void LoadSheetView(const XlSheetPresentationTable& views, ISpreadSheet& sheet) {
    if (views.PresentationCount() == 0) return;
    const XlSheetPresentation& view = *views.GetPresentation(0);
    static const int32_t kBiffPaneOfEnginePane[4] = {XlPaneId::TopLeft, XlPaneId::TopRight, XlPaneId::BottomLeft,
                                                     XlPaneId::BottomRight};
    for (int k = 0; k < 4; ++k) {
        if (const XlSelection* s = SelectionOf(view, kBiffPaneOfEnginePane[k]))
            sheet.SetPaneActiveCell(k, new TCellRef(s->activeRow, s->activeColumn));
    }
    const XlWindow2* window = view.Window2();
    const XlPane* pane = view.Pane();
    int32_t kind = 0;
    if (window && window->frozen && pane) {
        const int32_t x = pane->horizontalSplit;
        const int32_t y = pane->verticalSplit;
        if (x == 0xFFFF && y == 0xFFFF)
            kind = 0;
        else if (y == 0)
            kind = 1;
        else if (x != 0)
            kind = 3;
        else
            kind = 2;
        TPaneInfo info;
        info.m_nType = kind;
        info.m_nFrozenRows = y;
        info.m_nFrozenColumns = x;
        info.m_nFirstScrollRow = -1;
        info.m_nFirstScrollColumn = -1;
        sheet.SetPane(info);
    }
    int32_t scrollable = XlPaneId::TopLeft;
    if (kind == 1) scrollable = XlPaneId::TopRight;
    if (kind == 2) scrollable = XlPaneId::BottomLeft;
    if (kind == 3) scrollable = XlPaneId::BottomRight;
    if (const XlSelection* s = SelectionOf(view, scrollable)) sheet.SetActiveCell(TCellRef(s->activeRow, s->activeColumn));
    if (window) sheet.SetTopLeftCell(TCellRef(window->firstRow, window->firstColumn));
}

void LoadMerges(const XlMergeTable& merges, ISpreadSheet& sheet) {
    MergedRegionList& regions = sheet.GetMergedRegions();
    regions.Clear();
    for (uint32_t i = 0; i < merges.RefCount(); ++i) {
        const XlRef& r = *merges.GetRef(i);
        const int32_t lastRow = r.lastRow == 0xFFFF ? kWholeColumnLastRow : int32_t(r.lastRow);
        regions.Add(TCellRange(r.firstRow, r.firstColumn, lastRow, r.lastColumn));
    }
}

}  // namespace VRN::XlsFilter
