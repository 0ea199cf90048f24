// Saving side of the XLS filter: the record model's collections filled from the
// engine's workbook (palette, fonts, number formats, cell formats, strings, the
// sheet directory and settings, rows and cells, views and merges), with the
// index maps from engine indices to the indices the written file uses.
#pragma once

#include <cstdint>
#include <functional>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/core/ChAutoPointable.h"
#include "base/core/ChTree.h"

namespace VRN::TL_Engine {
class CWorkbook;
class ISpreadSheet;
}  // namespace VRN::TL_Engine

namespace VRN::XlsFilter {

// Engine index to file index.
using XlObjectToTLObjectMap = ChMap<int, int, CsLess<int>>;

// The five maps one save fills: strings (string table entry to SST index), fonts,
// colours (colour pool index to palette index), number formats (pool position to
// format identifier) and cell formats (cell format index to XF index).
template <class Map>
class MapSet : public ChAutoPointable {
public:
    Map stringMap;
    Map fontMap;
    Map colourMap;
    Map numberFormatMap;
    Map cellFormatMap;
};
using XlSaveMaps = MapSet<XlObjectToTLObjectMap>;

// The mapped value of key, or fallback when the map lacks it.
int MapOr(const XlObjectToTLObjectMap& map, int key, int fallback);

// Most palette entries a file holds (indices 8 to 63).
constexpr int kPaletteEntries = 56;

// Workbook globals. Each fills its collection (emptied first) and its map.
void BuildColorTable(const TL_Engine::CWorkbook& workbook, XlColorTable& table, XlSaveMaps& maps);
void BuildFontTable(const TL_Engine::CWorkbook& workbook, XlFontTable& table, XlSaveMaps& maps);
void BuildFormatTable(const TL_Engine::CWorkbook& workbook, XlContentFormatTable& table, XlSaveMaps& maps);
// With the source's XF records (formats loaded from them keep their positions
// and are never changed in place), which attribute groups each XF states
// itself is taken from the source, as the engine does not keep it.
// What names a style format is written naming a cell XF: the workbook's first
// cell format, or one added on the Normal style when it has none. A workbook
// without cell formats gets the default XF table, its cell XF named for format 0.
void BuildCellFormatTable(const TL_Engine::CWorkbook& workbook, XlCellFormatTable& table, XlSaveMaps& maps,
                          const XlCellFormatTable* source = nullptr);
void BuildStringTable(const TL_Engine::CWorkbook& workbook, XlStringTable& table, XlSaveMaps& maps);

// One BoundSheet8 a sheet, named after it. source holds the source file's sheet
// records (or null); loadedPosition gives a sheet's position among them (-1 none):
// such a sheet keeps its visibility, and its type when it is not a worksheet.
void BuildSheetInfoTable(const TL_Engine::CWorkbook& workbook, const XlSheetInfoTable* source,
                         const std::function<int(int sheet)>& loadedPosition, XlSheetInfoTable& table);

// Sheet identifiers 0 to n-1 and the date system of the workbook, over what
// properties already hold (the source's, or the defaults).
void UpdateDocumentProperties(const TL_Engine::CWorkbook& workbook, XlDocumentProperties& properties);

// The first window shows the active sheet, one sheet selected; a table without
// windows gets a default one first.
void UpdateDocumentPresentations(const TL_Engine::CWorkbook& workbook, XlDocumentPresentationTable& table);

void BuildCalculationProperties(const TL_Engine::CWorkbook& workbook, XlCalculationProperties& properties);

// Sheet settings from the engine; with source (the sheet's properties in the
// source file) the print, grid, page break, tab colour, code name and the other
// settings the engine does not hold are taken from it.
void BuildWorksheetProperties(TL_Engine::ISpreadSheet& sheet, const XlWorksheetProperties* source,
                              XlWorksheetProperties& properties);

// The width in 1/256 of a character that loads back as at least twips.
uint16_t ColumnWidthFromTwips(int32_t twips);
// With the source sheet's column records, a width that loads as the run's size
// is written as the source had it (the engine's twips cannot tell widths a
// fraction of a unit apart).
void BuildColumnTable(TL_Engine::ISpreadSheet& sheet, const XlSaveMaps& maps, XlColumnTable& table,
                      const XlColumnTable* source = nullptr);

// The rows written: one past the last used row or the last row run, whichever
// is larger.
int32_t SheetRowLimit(TL_Engine::ISpreadSheet& sheet);
// 32-row groups that hold a row to write.
int32_t CountRowBlocks(TL_Engine::ISpreadSheet& sheet);
// False (and info untouched) for a sheet without used cells.
bool BuildCellTableInfo(TL_Engine::ISpreadSheet& sheet, XlCellTableInfo& info);

// Walks the rows once and hands each filled block of at most 32 rows to write,
// which may empty it; the block is emptied before the next one is filled.
void BuildRowBlocks(TL_Engine::ISpreadSheet& sheet, const XlSaveMaps& maps, XlRowBlock& block,
                    const std::function<void(XlRowBlock&)>& write);

// Freeze, pane selections, first visible cell and the selected flag into the
// first presentation of table (a default one is made when it has none).
void UpdateSheetPresentation(TL_Engine::ISpreadSheet& sheet, bool active, XlSheetPresentationTable& table);

// False when the sheet has no merged regions the file can hold; regions that
// start past its last row or column are left out.
bool BuildMergeTable(TL_Engine::ISpreadSheet& sheet, XlMergeTable& table);

// A string of the record model from engine text: one byte a character when every
// unit fits, else UTF-16. No shared-string index.
XlString* MakeXlString(const char16_t* units, uint32_t count);

}  // namespace VRN::XlsFilter
