// The engine's workbook turned into the record model's collections for writing:
// the inverse of what loading converts, index map by index map.
#include "sheet/xls/XlWorkbookRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "base/core/CsException.h"
#include "sheet/engine/Workbook.h"

namespace VRN::XlsFilter {

using namespace VRN::TL_Engine;

int MapOr(const XlObjectToTLObjectMap& map, int key, int fallback) {
    int value = fallback;
    return map.Lookup(key, value) ? value : fallback;
}

XlString* MakeXlString(const char16_t* units, uint32_t count) {
    if (!units) count = 0;
    bool narrow = true;
    for (uint32_t i = 0; i < count && narrow; ++i) narrow = units[i] <= 0xFF;
    auto string = std::make_unique<XlString>();
    const uint32_t size = narrow ? count : count * 2;
    auto* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!bytes) throw CsException(CsError::OutOfRange);
    if (narrow) {
        for (uint32_t i = 0; i < count; ++i) bytes[i] = uint8_t(units[i]);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            bytes[2 * i] = uint8_t(units[i]);
            bytes[2 * i + 1] = uint8_t(units[i] >> 8);
        }
    }
    string->SetText(bytes, size ? size : 1, count, narrow ? XlEncoding::Compressed : XlEncoding::Utf16);
    return string.release();
}

namespace {

XlString* MakeXlString(const CsString& text) { return XlsFilter::MakeXlString(text.GetBuffer(), text.GetLength()); }

uint32_t ColourDistance(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        sum += uint32_t(d * d);
    }
    return sum;
}

// The written colour closest to rgb: the first of the nearest live pool
// entries that the colour map names; fallback when there is none.
int NearestWrittenColour(uint32_t rgb, const CWorkbook& workbook, const XlSaveMaps& maps, int fallback) {
    const CWorkbook::ColourPool& pool = workbook.GetPalette();
    int best = fallback;
    uint32_t bestDistance = UINT32_MAX;
    for (int32_t i = 0; i < pool.GetCount(); ++i) {
        int mapped = -1;
        if (pool.GetRefCount(i) <= 0 || !maps.colourMap.Lookup(i, mapped)) continue;
        const uint32_t d = ColourDistance(rgb, pool.At(i));
        if (d < bestDistance) {
            bestDistance = d;
            best = mapped;
        }
    }
    return best;
}

// The palette index of an engine colour, fallback when the colour is automatic
// or nothing is written to name it.
int ColourIndex(const TL_Color& colour, const CWorkbook& workbook, const XlSaveMaps& maps, int fallback) {
    if (isDefault(colour, workbook)) return fallback;
    // No colour is written: nothing can name it, and the pool has none to search.
    if (maps.colourMap.GetCount() == 0) return fallback;
    const int index = getIndex(colour, workbook, -1);
    if (index < 0) return fallback;
    int mapped = -1;
    if (maps.colourMap.Lookup(index, mapped)) return mapped;
    // A colour the pool holds past the 56 entries a palette has (one an edit
    // added) is written as the nearest colour the file has, not lost.
    const CWorkbook::ColourPool& pool = workbook.GetPalette();
    if (index >= pool.GetCount() || pool.GetRefCount(index) <= 0) return fallback;
    return NearestWrittenColour(pool.At(index), workbook, maps, fallback);
}

XlFont* MakeFont(const TCellFont* font, const CWorkbook& workbook, const XlSaveMaps& maps) {
    auto record = std::make_unique<XlFont>();
    record->weight = 400;
    if (!font) return record.release();
    const CWorkbook::NamePool& names = workbook.GetFontNames();
    if (font->m_nName < uint32_t(names.GetCount())) record->SetName(MakeXlString(*names.At(int32_t(font->m_nName))));
    record->height = font->m_nHeight;
    if (font->m_nFlags & kFontSuperscript) record->escapement = 1;
    else if (font->m_nFlags & kFontSubscript) record->escapement = 2;
    if (font->m_nWeight >= 700) {
        record->oldBold = 1;
        record->weight = uint16_t(font->m_nWeight > 1000 ? 1000 : font->m_nWeight);
    }
    record->outline = (font->m_nFlags & kFontOutline) ? 1 : 0;
    record->shadow = (font->m_nFlags & kFontShadow) ? 1 : 0;
    record->italic = (font->m_nFlags & kFontItalic) ? 1 : 0;
    record->strikeOut = (font->m_nFlags & kFontStrike) ? 1 : 0;
    const uint32_t underline = font->m_nFlags & kUnderlineMask;
    record->oldUnderline = underline != 0 ? 1 : 0;
    switch (underline) {
        case kUnderlineSingle: record->underline = 0x01; break;
        case kUnderlineDouble: record->underline = 0x02; break;
        case kUnderlineSingleAccounting: record->underline = 0x21; break;
        case kUnderlineDoubleAccounting: record->underline = 0x22; break;
        default: record->underline = 0; break;
    }
    // A colour the workbook counts as automatic (an index outside its pool among
    // them) keeps the record's automatic colour.
    if (!isDefault(font->m_colour, workbook))
        record->colorIndex = uint16_t(ColourIndex(font->m_colour, workbook, maps, 0xFFFF));
    record->family = uint8_t(font->m_nFamily);
    record->charSet = uint8_t(font->m_nCharSet);
    return record.release();
}

int32_t HorizontalToFile(int32_t a) {
    switch (a) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 4: return 5;
        case 5: return 4;
        case 6: return 6;
        case 7: return 7;
        default: return 0;
    }
}

int32_t VerticalToFile(int32_t a) {
    switch (a) {
        case 1: return 1;
        case 2: return 0;
        case 3: return 3;
        case 4: return 4;
        default: return 2;
    }
}

int32_t BorderStyle(int32_t style) { return style >= 0 && style <= 13 ? style : 0; }

uint8_t BorderColour(const TL_Color& colour, const CWorkbook& workbook, const XlSaveMaps& maps) {
    return uint8_t(ColourIndex(colour, workbook, maps, 0xFF));
}

uint8_t ErrorToFile(int32_t error) {
    switch (error) {
        case kCellErrDivZero: return 0x07;
        case kCellErrNum: return 0x24;
        case kCellErrValue: return 0x0F;
        case kCellErrName: return 0x1D;
        case kCellErrRef: return 0x17;
        case kCellErrNA: return 0x2A;
        case kCellErrNull: return 0x00;
        default: return 0x2A;
    }
}

}  // namespace

void BuildColorTable(const CWorkbook& workbook, XlColorTable& table, XlSaveMaps& maps) {
    table.InitFixedColors();
    maps.colourMap.Clear();
    const CWorkbook::ColourPool& pool = workbook.GetPalette();
    const int count = pool.GetCount();
    if (count == 0) return;
    // A pool of fewer than the eight fixed colours has nothing for a palette: its
    // indices name the fixed colours and no PALETTE is written.
    const int mapped = std::min(count, 8 + kPaletteEntries);
    for (int i = 0; i < mapped; ++i) maps.colourMap[i] = i;
    if (count < 8) return;
    const int entries = mapped - 8;
    auto* colours = new uint32_t[entries ? entries : 1];
    for (int i = 0; i < entries; ++i) colours[i] = pool.GetRefCount(8 + i) > 0 ? pool.At(8 + i) : 0;
    table.SetPalette(colours, uint16_t(entries));
}

void BuildFontTable(const CWorkbook& workbook, XlFontTable& table, XlSaveMaps& maps) {
    table.Clear();
    maps.fontMap.Clear();
    const TCellFontList& fonts = workbook.GetFonts();
    TCellFont last;
    bool haveLast = false;
    for (int32_t i = 0; i < fonts.GetCount(); ++i) {
        if (i == 4) continue;
        fonts.GetFont(i, last);
        haveLast = true;
        table.Add(MakeFont(&last, workbook, maps));
        maps.fontMap[i] = i;
    }
    while (table.GetFontCount() < 4) table.Add(MakeFont(haveLast ? &last : nullptr, workbook, maps));
}

void BuildFormatTable(const CWorkbook& workbook, XlContentFormatTable& table, XlSaveMaps& maps) {
    table.Clear();
    maps.numberFormatMap.Clear();
    const CWorkbook::ContentFormatPool& pool = workbook.GetContentFormats();
    for (int32_t p = 0; p < pool.GetCount(); ++p) {
        const ExcelContentFormat* format = pool.At(p);
        const int32_t id = format->GetId();
        maps.numberFormatMap[p] = id;
        if (id < 23 || (id >= 37 && id <= 49)) continue;
        auto record = std::make_unique<XlFormat>();
        record->formatIndex = uint16_t(id);
        record->SetFormatString(MakeXlString(format->GetCode()));
        table.Add(record.release());
    }
}

namespace {

// The XF of one engine cell format; which attribute groups it states itself
// follows the engine's format alone.
std::unique_ptr<XlXf> MakeXf(const TCellFormat& f, const CWorkbook& workbook, const XlSaveMaps& maps) {
    auto xf = std::make_unique<XlXf>();
    xf->format = uint16_t(MapOr(maps.numberFormatMap, f.m_nNumberFormat, 0xFFFF));
    xf->numberUsed = f.m_nNumberFormat != 0 ? 1 : 0;
    xf->font = uint16_t(MapOr(maps.fontMap, f.m_nFont, 0xFFFF));
    xf->fontUsed = f.m_nFont != 0 ? 1 : 0;
    xf->horizontalAlignment = HorizontalToFile(f.m_horAlign);
    xf->verticalAlignment = VerticalToFile(f.m_verAlign);
    xf->alignmentUsed = 1;
    if (f.m_nFillPattern != 0) {
        xf->patternUsed = 1;
        xf->fillPattern = f.m_nFillPattern;
        if (!isDefault(f.m_patternFore, workbook))
            xf->foreColor = uint8_t(ColourIndex(f.m_patternFore, workbook, maps, 0xFF));
        if (f.m_nFillPattern != 1 && !isDefault(f.m_patternBack, workbook))
            xf->backColor = uint8_t(ColourIndex(f.m_patternBack, workbook, maps, 0xFF));
    } else {
        xf->patternUsed = 0;
    }
    xf->wrap = f.m_bWrap ? 1 : 0;
    if (f.m_bBorderSet) {
        xf->borderUsed = 1;
        xf->borderStyle[0] = BorderStyle(f.m_leftBorder);
        xf->borderStyle[1] = BorderStyle(f.m_rightBorder);
        xf->borderStyle[2] = BorderStyle(f.m_bottomBorder);
        xf->borderStyle[3] = BorderStyle(f.m_topBorder);
        xf->borderStyle[4] = BorderStyle(f.m_diagonalBorder);
        xf->diagonalFlags = f.m_nDiagonalLines;
        xf->borderColor[0] = BorderColour(f.m_leftBorderColour, workbook, maps);
        xf->borderColor[1] = BorderColour(f.m_rightBorderColour, workbook, maps);
        xf->borderColor[2] = BorderColour(f.m_bottomBorderColour, workbook, maps);
        xf->borderColor[3] = BorderColour(f.m_topBorderColour, workbook, maps);
        xf->borderColor[4] = BorderColour(f.m_diagonalBorderColour, workbook, maps);
    } else {
        xf->borderUsed = 0;
    }
    if (f.m_bAlignmentSet) {
        xf->rotation = f.m_nRotation;
        xf->parent = uint16_t(f.m_nParentStyle);
        xf->indent = f.m_nIndent;
        xf->readingOrder = f.m_nReadingOrder;
        xf->locked = f.m_bLocked ? 1 : 0;
        xf->hidden = f.m_bHidden ? 1 : 0;
        xf->style = f.m_bStyleFormat ? 1 : 0;
        xf->lotusPrefix = f.m_bQuotePrefix ? 1 : 0;
        xf->justifyLast = f.m_bJustifyLastLine ? 1 : 0;
        xf->shrinkToFit = f.m_bShrinkToFit ? 1 : 0;
        xf->mergeCell = f.m_bMergedCell ? 1 : 0;
        xf->protectionUsed = f.m_bProtectionSet ? 1 : 0;
        xf->pivotButton = f.m_bPivotButton ? 1 : 0;
    } else {
        xf->style = 0;
        xf->parent = 0;
        xf->protectionUsed = 0;
    }
    return xf;
}

// The cell XF of the default XF table that cells name when the workbook has no
// cell formats of its own.
constexpr int kDefaultCellXf = 15;

}  // namespace

void BuildCellFormatTable(const CWorkbook& workbook, XlCellFormatTable& table, XlSaveMaps& maps,
                          const XlCellFormatTable* source) {
    table.Clear();
    maps.cellFormatMap.Clear();
    const TCellFormatList& formats = workbook.GetCellFormats();
    if (formats.GetCount() == 0) {
        // A workbook without cell formats (one loaded from a file without XF
        // records) still needs the Normal style and a cell XF for its cells:
        // the default table, whose cell XF takes the default format's place.
        table.ResetToDefaults();
        maps.cellFormatMap[0] = kDefaultCellXf;
        return;
    }
    for (int32_t i = 0; i < formats.GetCount(); ++i) {
        std::unique_ptr<XlXf> xf = MakeXf(formats.At(i), workbook, maps);
        if (source && uint32_t(i) < source->Count()) {
            const XlXf* from = source->Get(uint32_t(i));
            xf->numberUsed = from->numberUsed;
            xf->fontUsed = from->fontUsed;
            xf->alignmentUsed = from->alignmentUsed;
            xf->borderUsed = from->borderUsed;
            xf->patternUsed = from->patternUsed;
            xf->protectionUsed = from->protectionUsed;
        }
        maps.cellFormatMap[i] = int(table.Count());
        table.Add(xf.release());
    }
    // Cells may only name cell formats; the engine's default format (0) is a
    // style format, so cells, rows and columns that name a style format are
    // written with the workbook's first cell format instead.
    int32_t firstCellFormat = -1;
    for (int32_t i = 0; i < formats.GetCount() && firstCellFormat < 0; ++i)
        if (!formats.At(i).m_bStyleFormat) firstCellFormat = i;
    int cellXf = 0;
    if (firstCellFormat >= 0) {
        cellXf = MapOr(maps.cellFormatMap, firstCellFormat, 0);
    } else {
        // Only style formats: a cell XF on the Normal style, with its look, is
        // added for what names them.
        std::unique_ptr<XlXf> xf = MakeXf(formats.At(0), workbook, maps);
        xf->style = 0;
        xf->parent = 0;
        xf->SetAttributesUsed(1);
        cellXf = int(table.Count());
        table.Add(xf.release());
    }
    for (int32_t i = 0; i < formats.GetCount(); ++i)
        if (formats.At(i).m_bStyleFormat) maps.cellFormatMap[i] = cellXf;
}

void BuildStringTable(const CWorkbook& workbook, XlStringTable& table, XlSaveMaps& maps) {
    table.Clear();
    maps.stringMap.Clear();
    const TL_StringTable& strings = workbook.GetStringTable();
    uint32_t present = 0;
    for (int32_t i = 0; i < strings.GetCount(); ++i)
        if (strings.GetString(i)) ++present;
    table.Reserve(present);
    for (int32_t i = 0; i < strings.GetCount(); ++i) {
        const CsString* text = strings.GetString(i);
        if (!text) continue;
        std::unique_ptr<XlString> string(MakeXlString(*text));
        if (strings.HasRuns(i)) {
            // Runs are stored as (first character, font) word pairs.
            const TL_StringTable::Runs& runs = strings.GetRuns(i);
            for (size_t k = 0; k + 1 < runs.size(); k += 2) string->AddRun(uint16_t(runs[k]), uint16_t(runs[k + 1]));
        }
        maps.stringMap[i] = int(table.HeldCount());
        table.Add(string.release());
    }
}

void BuildSheetInfoTable(const CWorkbook& workbook, const XlSheetInfoTable* source,
                         const std::function<int(int)>& loadedPosition, XlSheetInfoTable& table) {
    table.Clear();
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        ISpreadSheet* sheet = workbook.GetSheet(i);
        auto record = std::make_unique<XlBoundSheet>();
        record->SetName(MakeXlString(sheet->GetName()));
        const int position = loadedPosition ? loadedPosition(i) : -1;
        if (source && position >= 0 && uint32_t(position) < source->Count()) {
            record->visibility = source->GetSheetVisibility(uint32_t(position));
            const int32_t type = source->GetSheetType(uint32_t(position));
            if (type != 0) record->sheetType = type;
        }
        table.Add(record.release());
    }
}

void UpdateDocumentProperties(const CWorkbook& workbook, XlDocumentProperties& properties) {
    const int n = std::max(workbook.GetSheetCount(), 0);
    auto* ids = new uint16_t[n ? n : 1];
    for (int i = 0; i < n; ++i) ids[i] = uint16_t(i);
    properties.SetSheetIds(ids, uint16_t(n));
    properties.SetDateBase(uint16_t(workbook.GetDateSystem()));
}

void UpdateDocumentPresentations(const CWorkbook& workbook, XlDocumentPresentationTable& table) {
    if (table.Count() == 0) table.SetDefault();
    table.GetPresentation(0)->SetActiveSheet(uint16_t(workbook.GetActiveSheet()), 1);
}

void BuildCalculationProperties(const CWorkbook& workbook, XlCalculationProperties& properties) {
    properties.Reset();
    properties.calcMode = workbook.IsAutoRecalc() ? 1 : 0;
    properties.refMode = 1;
}

void BuildWorksheetProperties(ISpreadSheet& sheet, const XlWorksheetProperties* source,
                              XlWorksheetProperties& properties) {
    properties.Reset();
    properties.defaultColumnWidth = uint16_t(std::max(sheet.GetDefaultColumnWidth(), 0) / 120);
    properties.defaultRowHeight = uint16_t(sheet.GetDefaultRowHeight());
    properties.rowUnsynced = sheet.GetDefaultRowHeight() != 240 ? 1 : 0;
    properties.rowsHidden = sheet.GetRowsHiddenByDefault() ? 1 : 0;
    if (!source) return;
    // Whether the default height is the font's is the source's to say while
    // the height is the one it had.
    if (source->defaultRowHeight == properties.defaultRowHeight) properties.rowUnsynced = source->rowUnsynced;
    // The standard width the source gives columns without their own width
    // holds while the default width is the one it had; the engine keeps only
    // the default width.
    if (source->defaultColumnWidth == properties.defaultColumnWidth) properties.standardWidth = source->standardWidth;
    properties.printHeaders = source->printHeaders;
    properties.printGridlines = source->printGridlines;
    properties.gridSet = source->gridSet;
    properties.extraSpaceAbove = source->extraSpaceAbove;
    properties.extraSpaceBelow = source->extraSpaceBelow;
    properties.showPageBreaks = source->showPageBreaks;
    properties.dialogSheet = source->dialogSheet;
    properties.fitToPage = source->fitToPage;
    properties.showOutlineSymbols = source->showOutlineSymbols;
    properties.altExprEval = source->altExprEval;
    properties.altFormulaEntry = source->altFormulaEntry;
    properties.tabColor = source->tabColor;
    properties.codeName = source->codeName;
    properties.record0061Present = source->record0061Present;
    for (uint32_t i = 0; i < source->VerticalBreakCount(); ++i) {
        auto brk = std::make_unique<XlBrk>();
        brk->Assign(*source->GetVerticalBreak(i));
        properties.AddVerticalBreak(brk.release());
    }
    for (uint32_t i = 0; i < source->HorizontalBreakCount(); ++i) {
        auto brk = std::make_unique<XlBrk>();
        brk->Assign(*source->GetHorizontalBreak(i));
        properties.AddHorizontalBreak(brk.release());
    }
}

uint16_t ColumnWidthFromTwips(int32_t twips) {
    if (twips <= 0) return 0;
    // w * 15 / 32 >= twips  <=>  w >= ceil(twips * 32 / 15)
    const int64_t w = (int64_t(twips) * 32 + 14) / 15;
    return uint16_t(w > 0xFFFF ? 0xFFFF : w);
}

void BuildColumnTable(ISpreadSheet& sheet, const XlSaveMaps& maps, XlColumnTable& table, const XlColumnTable* source) {
    table.Clear();
    const RowOrColumnRangeInfoList& runs = sheet.GetColumnRuns();
    for (uint32_t i = 0; i < runs.GetCount(); ++i) {
        const RowOrColumnRangeInfo& run = runs.At(i);
        if (run.m_nFirst > 255 || run.m_nLast < 0) continue;
        auto record = std::make_unique<XlColInfo>();
        record->SetFirstColumn(int16_t(std::max(run.m_nFirst, 0)));
        record->SetLastColumn(int16_t(std::min(run.m_nLast, 255)));
        const int32_t size = run.m_info.m_nSize >= 0 ? run.m_info.m_nSize : sheet.GetDefaultColumnWidth();
        uint16_t width = ColumnWidthFromTwips(size);
        if (source) {
            for (uint32_t k = 0; k < source->Count(); ++k) {
                if (source->GetFirstColumn(k) > run.m_nFirst || source->GetLastColumn(k) < run.m_nFirst) continue;
                const uint16_t was = source->GetColumnWidth(k);
                if (int32_t(uint32_t(was) * 15 / 32) == size) width = was;
                break;
            }
        }
        record->SetWidth(width);
        // A column without a format of its own names the cell XF the default
        // format is written as: a column's XF must be a cell XF, and XF 0 is
        // the Normal style.
        if (run.m_info.m_nFormat != -1)
            record->SetXf(int16_t(MapOr(maps.cellFormatMap, run.m_info.m_nFormat, 0xFFFF)));
        else
            record->SetXf(int16_t(MapOr(maps.cellFormatMap, 0, record->GetXf())));
        record->SetHidden(run.m_info.m_bHidden ? 1 : 0);
        table.Add(record.release());
    }
}

namespace {

int32_t LastRowRunEnd(ISpreadSheet& sheet) {
    const RowOrColumnRangeInfoList& runs = sheet.GetRowRuns();
    if (runs.GetCount() == 0) return 0;
    return std::min(runs.At(runs.GetCount() - 1).m_nLast, kSheetRows - 1) + 1;
}

int32_t UsedColumns(ISpreadSheet& sheet) {
    return sheet.GetCellCount() ? std::min(sheet.GetUsedColumnCount(), kSheetColumns) : 0;
}

int32_t UsedRows(ISpreadSheet& sheet) { return sheet.GetCellCount() ? std::min(sheet.GetUsedRowCount(), kSheetRows) : 0; }

// Visits every row that is written, in order: those with a row run or a cell
// in the used columns.
template <class Each>
void ForEachWrittenRow(ISpreadSheet& sheet, Each each) {
    const RowOrColumnRangeInfoList& runs = sheet.GetRowRuns();
    const int32_t columns = UsedColumns(sheet);
    ISpreadSheet::iterator cell = sheet.CellsBegin();
    const ISpreadSheet::iterator end = sheet.CellsEnd();
    uint32_t run = 0;
    const int32_t limit = SheetRowLimit(sheet);
    int32_t row = 0;
    while (row < limit) {
        while (cell != end && (cell->second.Row() < row || cell->second.Column() >= columns)) ++cell;
        while (run < runs.GetCount() && runs.At(run).m_nLast < row) ++run;
        // The next row holding something: a cell or the start of a run.
        int32_t next = limit;
        if (cell != end) next = std::min(next, cell->second.Row());
        if (run < runs.GetCount()) next = std::min(next, std::max(runs.At(run).m_nFirst, row));
        if (next >= limit) break;
        const RowOrColumnRangeInfo* rowRun =
            run < runs.GetCount() && runs.At(run).m_nFirst <= next && runs.At(run).m_nLast >= next ? &runs.At(run)
                                                                                                   : nullptr;
        each(next, rowRun, cell, end, columns);
        row = next + 1;
    }
}

// The first cell of the array range the formula's cell lies in, when the range
// fits the sheet and that cell still holds the anchor of a range of that size;
// otherwise the cell is written with its own tokens.
bool ArrayAnchorOf(const CWorkbook& workbook, ISpreadSheet& sheet, const TCellData& data, const TCellFormula& formula,
                   uint16_t& anchorRow, uint16_t& anchorColumn) {
    if (!formula.IsArrayFormula()) return false;
    const TArrayFormulaPlace& place = formula.ArrayPlace();
    const int64_t row = int64_t(data.Row()) - place.rowOffset;
    const int64_t column = int64_t(data.Column()) - place.columnOffset;
    if (row < 0 || column < 0 || row + place.rows - 1 > XlRef::kLastRow ||
        column + place.columns - 1 > XlRef::kLastColumn)
        return false;
    if (!formula.IsArrayAnchor()) {
        TCellData anchor{int32_t(row), int32_t(column)};
        if (!sheet.GetCell(anchor) || anchor.m_nFormula < 0 || anchor.m_nFormula >= workbook.GetFormulas().GetCount())
            return false;
        const TCellFormula* held = workbook.GetFormulas().At(anchor.m_nFormula);
        if (!held || !held->IsArrayAnchor() || held->ArrayPlace().rows != place.rows ||
            held->ArrayPlace().columns != place.columns)
            return false;
    }
    anchorRow = uint16_t(row);
    anchorColumn = uint16_t(column);
    return true;
}

void FillCell(const CWorkbook& workbook, ISpreadSheet& sheet, const TCellData& data, const XlSaveMaps& maps,
              XlCell& cell) {
    cell.row = uint16_t(data.Row());
    cell.column = uint16_t(data.Column());
    if (data.m_nFormat >= 0) cell.xf = uint16_t(MapOr(maps.cellFormatMap, data.m_nFormat, 0xFFFF));
    const TL_StringTable& strings = workbook.GetStringTable();
    const bool formula = data.m_nFormula >= 0 && data.m_nFormula < workbook.GetFormulas().GetCount();
    switch (data.m_value.m_nType) {
        case kValueNumber: cell.SetNumber(data.m_value.m_dNumber); break;
        case kValueBoolean: cell.SetBoolean(data.m_value.m_bBoolean ? 1 : 0); break;
        case kValueError: cell.SetError(ErrorToFile(data.m_value.m_nError)); break;
        case kValueString: {
            const int32_t index = data.m_value.m_nString;
            const CsString* text = index >= 0 && index < strings.GetCount() ? strings.GetString(index) : nullptr;
            if (!text || text->GetLength() == 0) {
                cell.SetBlank();
            } else if (formula) {
                cell.SetString(MakeXlString(*text));
            } else {
                auto reference = std::make_unique<XlString>();
                reference->SetSstIndex(MapOr(maps.stringMap, index, -1));
                cell.SetString(reference.release());
            }
            break;
        }
        default: cell.SetBlank(); break;
    }
    if (formula) {
        const TCellFormula* f = workbook.GetFormulas().At(data.m_nFormula);
        const uint32_t total = f->GetTotalSize();
        auto info = std::make_unique<XlFormulaInfo>();
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[total ? total : 1]);
        f->Serialize(bytes.get(), total ? total : 1);
        uint16_t anchorRow = 0, anchorColumn = 0;
        if (!ArrayAnchorOf(workbook, sheet, data, *f, anchorRow, anchorColumn)) {
            info->SetBytes(bytes.release(), total, uint16_t(f->GetTokenSize()));
        } else {
            // Every cell of an array range names the range's first cell; that cell
            // also carries the ARRAY record with the formula and the range.
            if (f->IsArrayAnchor()) {
                const TArrayFormulaPlace& place = f->ArrayPlace();
                auto record = std::make_unique<XlArray>(XlHeader(XlArray::kRecordNumber, 0, 9));
                record->formula.SetBytes(bytes.release(), total, uint16_t(f->GetTokenSize()));
                record->range.firstRow = anchorRow;
                record->range.lastRow = uint16_t(anchorRow + place.rows - 1);
                record->range.firstColumn = anchorColumn;
                record->range.lastColumn = uint16_t(anchorColumn + place.columns - 1);
                info->SetArray(record.release());
            }
            auto* exp = new uint8_t[5]{0x01, uint8_t(anchorRow), uint8_t(anchorRow >> 8), uint8_t(anchorColumn),
                                       uint8_t(anchorColumn >> 8)};
            info->SetBytes(exp, 5, 5);
            info->state = XlFormulaState::SharedOrArray;
        }
        cell.SetFormulaInfo(info.release());
    }
}

}  // namespace

int32_t SheetRowLimit(ISpreadSheet& sheet) { return std::max(UsedRows(sheet), LastRowRunEnd(sheet)); }

int32_t CountRowBlocks(ISpreadSheet& sheet) {
    int32_t blocks = 0;
    int32_t group = -1;
    ForEachWrittenRow(sheet, [&](int32_t row, const RowOrColumnRangeInfo*, ISpreadSheet::iterator&,
                                 const ISpreadSheet::iterator&, int32_t) {
        if (row / 32 != group) {
            group = row / 32;
            ++blocks;
        }
    });
    return blocks;
}

bool BuildCellTableInfo(ISpreadSheet& sheet, XlCellTableInfo& info) {
    if (UsedRows(sheet) <= 0 || UsedColumns(sheet) <= 0) return false;
    const RowOrColumnRangeInfoList& columns = sheet.GetColumnRuns();
    int32_t columnLimit = UsedColumns(sheet);
    if (columns.GetCount() > 0)
        columnLimit = std::max(columnLimit, std::min(columns.At(columns.GetCount() - 1).m_nLast, 255) + 1);
    info.Set(0, uint32_t(SheetRowLimit(sheet)), 0, uint32_t(columnLimit));
    return true;
}

void BuildRowBlocks(ISpreadSheet& sheet, const XlSaveMaps& maps, XlRowBlock& block,
                    const std::function<void(XlRowBlock&)>& write) {
    block.Clear();
    const CWorkbook& workbook = *sheet.GetWorkbook();
    int32_t group = -1;
    ForEachWrittenRow(sheet, [&](int32_t r, const RowOrColumnRangeInfo* run, ISpreadSheet::iterator& cell,
                                 const ISpreadSheet::iterator& end, int32_t columns) {
        if (r / 32 != group) {
            if (block.RowCount() > 0) {
                write(block);
                block.Clear();
            }
            group = r / 32;
        }
        auto row = std::make_unique<XlCellRow>();
        row->CreateProperties();
        XlRowProperties& p = *row->Properties();
        p.defined = 1;
        p.row = uint16_t(r);
        p.height = uint16_t(sheet.GetDefaultRowHeight());
        if (run) {
            if (run->m_info.m_nSize >= 0) {
                p.height = uint16_t(run->m_info.m_nSize);
                p.defaultHeight = 0;
                p.customHeight = 1;
            }
            if (run->m_info.m_nFormat != -1) {
                p.xf = uint16_t(MapOr(maps.cellFormatMap, run->m_info.m_nFormat, 0xFFFF));
                p.formatted = 1;
            }
            if (run->m_info.m_bHidden) p.hidden = 1;
        }
        int32_t first = -1, last = -1;
        for (; cell != end && cell->second.Row() == r; ++cell) {
            const TCellData& data = cell->second;
            if (data.Column() >= columns) continue;
            auto xlCell = std::make_unique<XlCell>();
            FillCell(workbook, sheet, data, maps, *xlCell);
            if (first < 0) first = data.Column();
            last = data.Column();
            row->AddCell(xlCell.release());
        }
        p.firstColumn = uint16_t(first < 0 ? 0 : first);
        p.columnAfterLast = uint16_t(last < 0 ? 0 : last + 1);
        block.AddRow(row.release());
    });
    if (block.RowCount() > 0) {
        write(block);
        block.Clear();
    }
}

void UpdateSheetPresentation(ISpreadSheet& sheet, bool active, XlSheetPresentationTable& table) {
    if (table.PresentationCount() == 0) table.Reset();
    XlSheetPresentation& presentation = *table.GetPresentation(0);
    if (!presentation.Window2()) presentation.SetWindow2(new XlWindow2());
    XlPane* pane = presentation.Pane();
    if (!pane) {
        pane = new XlPane();
        presentation.SetPane(pane);
    }
    const TPaneInfo& freeze = sheet.GetPane();
    switch (freeze.m_nType) {
        case 1: pane->activePane = 1; break;
        case 2: pane->activePane = 2; break;
        case 3: pane->activePane = 0; break;
        default: pane->activePane = 3; break;
    }
    const TCellRef& topLeft = sheet.GetTopLeftCell();
    pane->horizontalSplit = uint16_t(freeze.m_nFrozenColumns);
    pane->verticalSplit = uint16_t(freeze.m_nFrozenRows);
    // Cells past the file's last row or column (a sheet of a larger grid) are
    // named by that last row or column, never by a number cut to 16 bits.
    pane->topRow = freeze.m_nFrozenRows > 0 ? XlRef::RowFromSheet(freeze.m_nFrozenRows + topLeft.m_nRow)
                                            : uint16_t(freeze.m_nFrozenRows);
    pane->leftColumn = freeze.m_nFrozenColumns > 0
                           ? XlRef::ColumnFromSheet(freeze.m_nFrozenColumns + topLeft.m_nCol)
                           : uint16_t(freeze.m_nFrozenColumns);

    static constexpr int32_t kFilePane[4] = {XlPaneId::TopLeft, XlPaneId::TopRight, XlPaneId::BottomLeft,
                                             XlPaneId::BottomRight};
    for (int k = 0; k < 4; ++k) {
        presentation.SetSelection(kFilePane[k], nullptr);
        const TCellRef* cell = sheet.GetPaneActiveCell(k);
        if (!cell) continue;
        auto selection = std::make_unique<XlSelection>();
        selection->pane = kFilePane[k];
        selection->activeRow = XlRef::RowFromSheet(cell->m_nRow);
        selection->activeColumn = XlRef::ColumnFromSheet(cell->m_nCol);
        auto range = std::make_unique<XlRef>(true);
        range->firstRow = range->lastRow = selection->activeRow;
        range->firstColumn = range->lastColumn = selection->activeColumn;
        selection->AddRef(range.release());
        presentation.SetSelection(kFilePane[k], selection.release());
    }

    XlWindow2& window = *presentation.Window2();
    window.firstRow = XlRef::RowFromSheet(topLeft.m_nRow);
    window.firstColumn = XlRef::ColumnFromSheet(topLeft.m_nCol);
    const bool frozen = !(pane->horizontalSplit == 0xFFFF && pane->verticalSplit == 0xFFFF);
    window.frozen = frozen ? 1 : 0;
    window.frozenNoSplit = frozen ? 1 : 0;
    window.selected = active ? 1 : 0;
    window.active = active ? 1 : 0;
}

bool BuildMergeTable(ISpreadSheet& sheet, XlMergeTable& table) {
    table.ClearRefs();
    const std::vector<TCellRange> regions = sheet.GetMergedRegions().All();
    for (const TCellRange& r : regions) {
        // A region that starts past the file's last row or column is left out:
        // cut back to the sheet it would merge cells that are not merged, and
        // several such regions would overlap.
        if (r.m_tl.m_nRow > XlRef::kLastRow || r.m_tl.m_nCol > XlRef::kLastColumn) continue;
        table.AddSheetArea(r.m_tl.m_nRow, r.m_tl.m_nCol, r.m_br.m_nRow, r.m_br.m_nCol);
    }
    return table.RefCount() > 0;
}

}  // namespace VRN::XlsFilter
