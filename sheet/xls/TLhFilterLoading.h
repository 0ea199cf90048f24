// The conversions a load performs, from the record model's collections into the
// engine's workbook and sheets, with the index maps that tie BIFF indices to
// engine positions; TLhFilter::Load calls them in order and reports progress.
#pragma once

#include <cstdint>
#include <functional>

#include "base/core/ChTree.h"
#include "base/core/CsString.h"
#include "base/oc/OcText.h"

class XlCell;
class XlCellFormatTable;
class XlColorTable;
class XlColumnTable;
class XlContentFormatTable;
class XlFontTable;
class XlFormulaProcessor;
class XlMergeTable;
class XlRowBlock;
class XlSheetPresentationTable;
class XlStringTable;

namespace VRN::TL_Engine {
class CWorkbook;
class ISpreadSheet;
struct TCellData;
}  // namespace VRN::TL_Engine

namespace VRN::XlsFilter {

// BIFF index to engine index; a lookup of an absent key finds nothing.
using IndexMap = ChMap<int32_t, int32_t, CsLess<int32_t>>;

struct LoadMaps {
    IndexMap colours;
    IndexMap fonts;
    IndexMap numberFormats;
    IndexMap cellFormats;
    // Entries of the string table that are shared strings; texts the sheets
    // add come after them. Negative: every entry is one.
    int32_t sharedStrings = -1;
};

// A record-model text as UTF-16: one-byte texts widened as Latin-1, UTF-16 as
// it stands, other code pages converted.
CsString TextToString(const OcText& text);

// Progress of one load: the fixed steps of the globals, the shared strings,
// then the sheet schedule (n sheets share 70 points, the first value reported
// is 100 - n * (70 / n)). Every report may throw to cancel the load.
class LoadProgress {
public:
    using Report = std::function<void(unsigned)>;
    explicit LoadProgress(Report report) : m_report(std::move(report)) {}

    void Set(unsigned value);
    unsigned Value() const { return m_value; }
    void BeginSheets(uint32_t sheetCount);
    void RowBlockDone();
    void CellsDone() { Set(m_value); }
    void SheetDone(uint32_t sheetNumber);

private:
    Report m_report;
    unsigned m_value = 0;
    uint32_t m_sheets = 1;
    unsigned m_step = 70;
    unsigned m_bound = 100;
    uint32_t m_blocks = 0;
    uint32_t m_interval = 5;
};

// Workbook globals. Strings: engine entry i is shared string i, runs kept as
// pairs of words (first character, BIFF font index).
void LoadSharedStrings(const XlStringTable& strings, TL_Engine::CWorkbook& workbook, LoadProgress* progress);
void LoadPalette(const XlColorTable& colours, TL_Engine::CWorkbook& workbook, LoadMaps& maps);
void LoadFonts(const XlFontTable& fonts, TL_Engine::CWorkbook& workbook, LoadMaps& maps);
void LoadNumberFormats(const XlContentFormatTable& formats, TL_Engine::CWorkbook& workbook, LoadMaps& maps);
void LoadCellFormats(const XlCellFormatTable& formats, TL_Engine::CWorkbook& workbook, LoadMaps& maps);

// Sheets.
void LoadColumns(const XlColumnTable& columns, TL_Engine::ISpreadSheet& sheet, const LoadMaps& maps);
// One cell's value, format and formula into a zeroed record keyed by the caller.
void LoadCell(const XlCell& cell, TL_Engine::TCellData& out, TL_Engine::CWorkbook& workbook, const LoadMaps& maps,
              XlFormulaProcessor* formulas);
// Every cell and row of the block; progress is reported again after every 50th cell.
void LoadRowBlock(const XlRowBlock& block, TL_Engine::ISpreadSheet& sheet, const LoadMaps& maps,
                  XlFormulaProcessor* formulas, LoadProgress* progress);
void LoadSheetView(const XlSheetPresentationTable& views, TL_Engine::ISpreadSheet& sheet);
void LoadMerges(const XlMergeTable& merges, TL_Engine::ISpreadSheet& sheet);

// BIFF error code to the engine's cell error index.
int32_t EngineErrorIndex(int32_t biffCode);

}  // namespace VRN::XlsFilter
