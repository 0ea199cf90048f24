// Loading the sheets, checked on workbooks made for one behaviour each and on
// the fixtures: every kind of cell with its value and cell format, row and
// column formats that follow the custom-format flag, one engine format per XF,
// data-table and unresolved formulas, the workbook's automatic calculation, a
// chart sheet in first place, macro sheets and modules, progress after every 50
// cells of a row block as a cancellation point, merges that replace what the
// sheet held, the less common pane settings, rows hidden by default through a
// save, and the codes of a string cell without its string and of a string
// index beyond the shared strings.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "sheet/xls/TLhFilterLoading.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace loadtest;
using namespace VRN::XlsFilter;
using xlstest::Biff8Bof;
using xlstest::Bytes;

namespace {

// --- records --------------------------------------------------------------------------------

Bytes Formula(uint16_t row, uint16_t column, double value, const std::vector<uint8_t>& tokens) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return Bytes()
        .u16(row)
        .u16(column)
        .u16(0)
        .u32(uint32_t(bits))
        .u32(uint32_t(bits >> 32))
        .u16(0)
        .u32(0)
        .u16(uint32_t(tokens.size()))
        .raw(tokens);
}

Bytes Label(uint16_t row, uint16_t column, const std::string& text, uint16_t xf = 0) {
    return Bytes().u16(row).u16(column).u16(xf).u16(uint32_t(text.size())).u8(0).str8(text);
}

Bytes BoolErr(uint16_t row, uint16_t column, uint8_t value, bool error, uint16_t xf = 0) {
    return Bytes().u16(row).u16(column).u16(xf).u8(value).u8(error ? 1 : 0);
}

// A cell format whose rotation byte tells it apart; the first is the style all
// the others hang from.
Bytes Xf(uint8_t rotation, bool style) {
    const uint16_t flags = style ? 0xFFF4 : 0x0001;
    return Bytes().u16(0).u16(0).u16(flags).u8(0x20).u8(rotation).u16(0).u32(0).u32(0).u16(0x20C0);
}

Bytes ColInfo(uint16_t first, uint16_t last, uint16_t width, uint16_t xf, uint16_t flags = 0) {
    return Bytes().u16(first).u16(last).u16(width).u16(xf).u16(flags).u16(0);
}

// Globals with XF 0 a style and XF 1 to 20 cell formats of rotation 10 + index,
// and the shared strings "abc" and "def".
Bytes FormatsAndStrings() {
    Bytes g;
    g.record(0x00E0, Xf(0, true));
    for (uint8_t i = 1; i <= 20; ++i) g.record(0x00E0, Xf(uint8_t(10 + i), false));
    g.record(0x00FC, Bytes().u32(2).u32(2).u16(3).u8(0).str8("abc").u16(3).u8(0).str8("def"));
    return g;
}

// The engine format made from XF xf of FormatsAndStrings, -1 when none is.
int32_t EngineFormatOfXf(const CWorkbook& wb, int xf) {
    for (int32_t i = 0; i < wb.GetCellFormats().GetCount(); ++i)
        if (wb.GetCellFormats().At(i).m_nRotation == 10 + xf && !wb.GetCellFormats().At(i).m_bStyleFormat) return i;
    return -1;
}

class SheetAudit : public HandMadeBooks {};

// --- cells ----------------------------------------------------------------------------------

TEST_F(SheetAudit, EveryKindOfCellTakesItsValueAndCellFormat) {
    Bytes body;
    for (uint16_t r = 0; r < 4; ++r) body.record(0x0208, Row(r));
    body.record(0x0201, Bytes().u16(0).u16(0).u16(3));             // blank
    body.record(0x0205, BoolErr(0, 1, 1, false, 4));               // TRUE
    body.record(0x0205, BoolErr(0, 2, 0, false));                  // FALSE
    body.record(0x0203, Number(0, 3, -2.25, 5));                   // number
    body.record(0x027E, Bytes().u16(0).u16(4).u16(6).u32(14));     // RK integer 3
    body.record(0x00FD, Bytes().u16(0).u16(5).u16(7).u32(1));      // shared string "def"
    body.record(0x0204, Label(0, 6, "def", 8));                    // a text equal to a shared string
    body.record(0x0204, Label(0, 7, "new"));                       // a text of its own
    body.record(0x0204, Label(0, 8, "new"));                       // and again
    body.record(0x0203, Number(0, 9, 1, 300));                     // an XF the file lacks
    body.record(0x00BD, Bytes().u16(1).u16(2).u16(9).u32(0x3FF00000).u16(10).u32(22).u16(3));  // 1.0, 5
    body.record(0x00BE, Bytes().u16(2).u16(0).u16(11).u16(12).u16(1));
    const uint8_t codes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x2B, 0xFF};
    for (uint16_t i = 0; i < 9; ++i) body.record(0x0205, BoolErr(3, i, codes[i], true));
    const std::string path = Write(Workbook(FormatsAndStrings(), {{"S", 0, body}}));
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    ISpreadSheet& s = *book.wb->GetSheet(0);
    const CWorkbook& wb = *book.wb;

    struct Case {
        int row, column, type;
        double number;      // numbers
        int32_t index;      // booleans, strings and errors
        int xf;             // -1: the default format 0
    };
    const Case cases[] = {
        {0, 0, kValueEmpty, 0, 0, 3},     {0, 1, kValueBoolean, 0, 1, 4},     {0, 2, kValueBoolean, 0, 0, -1},
        {0, 3, kValueNumber, -2.25, 0, 5}, {0, 4, kValueNumber, 3, 0, 6},      {0, 5, kValueString, 0, 1, 7},
        {0, 6, kValueString, 0, 1, 8},     {0, 7, kValueString, 0, 2, -1},     {0, 8, kValueString, 0, 2, -1},
        {0, 9, kValueNumber, 1, 0, -1},    {1, 2, kValueNumber, 1, 0, 9},      {1, 3, kValueNumber, 5, 0, 10},
        {2, 0, kValueEmpty, 0, 0, 11},     {2, 1, kValueEmpty, 0, 0, 12},
        {3, 0, kValueError, 0, kCellErrNull, -1},  {3, 1, kValueError, 0, kCellErrDivZero, -1},
        {3, 2, kValueError, 0, kCellErrValue, -1}, {3, 3, kValueError, 0, kCellErrRef, -1},
        {3, 4, kValueError, 0, kCellErrName, -1},  {3, 5, kValueError, 0, kCellErrNum, -1},
        {3, 6, kValueError, 0, kCellErrNA, -1},    {3, 7, kValueError, 0, kCellErrGeneric, -1},
        {3, 8, kValueError, 0, kCellErrGeneric, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        TCellData d(c.row, c.column);
        ASSERT_TRUE(s.GetCell(d));
        EXPECT_EQ(d.m_value.m_nType, c.type);
        EXPECT_EQ(d.m_nFormula, -1);
        if (c.type == kValueNumber) {
            EXPECT_EQ(d.m_value.m_dNumber, c.number);
        }
        if (c.type == kValueBoolean) {
            EXPECT_EQ(d.m_value.m_bBoolean, c.index != 0);
        }
        if (c.type == kValueString) {
            EXPECT_EQ(d.m_value.m_nString, c.index);
        }
        if (c.type == kValueError) {
            EXPECT_EQ(d.m_value.m_nError, c.index);
        }
        const int32_t want = c.xf < 0 ? 0 : EngineFormatOfXf(wb, c.xf);
        ASSERT_GE(want, 0);
        EXPECT_EQ(d.m_nFormat, want);
    }
    const TL_StringTable& strings = wb.GetStringTable();
    ASSERT_EQ(strings.GetCount(), 3);
    EXPECT_EQ(Utf8(*strings.GetString(1)), "def");
    EXPECT_EQ(Utf8(*strings.GetString(2)), "new");
}

TEST_F(SheetAudit, RowAndColumnFormatsFollowTheirFlagsAndTheCellFormats) {
    Bytes body;
    body.record(0x007D, ColInfo(0, 1, 2048, 4));
    body.record(0x007D, ColInfo(5, 5, 1024, 400));    // an XF the file lacks
    body.record(0x007D, ColInfo(7, 7, 1000, 2, 1));   // hidden
    body.record(0x0208, Row(0, 0x80, 255, 3));        // custom format
    body.record(0x0208, Row(1, 0x80, 255, 300));      // custom format the file lacks
    body.record(0x0208, Row(2, 0x00, 255, 3));        // a format without its flag
    body.record(0x0208, Row(3, 0xC0, 400, 5));        // custom height and format
    body.record(0x0208, Row(4, 0x20, 255, 3));        // hidden only
    body.record(0x0208, Row(5, 0x40, 0x7FFF, 3));     // the largest height, no format
    body.record(0x0201, Bytes().u16(0).u16(0).u16(3));
    const std::string path = Write(Workbook(FormatsAndStrings(), {{"S", 0, body}}));
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    ISpreadSheet& s = *book.wb->GetSheet(0);
    const CWorkbook& wb = *book.wb;

    struct Run {
        int first, last, size, xf;  // xf -1: no format
        bool hidden;
    };
    auto check = [&](const RowOrColumnRangeInfoList& runs, const std::vector<Run>& want, const char* what) {
        ASSERT_EQ(runs.GetCount(), want.size()) << what;
        for (uint32_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(std::string(what) + " run " + std::to_string(i));
            const RowOrColumnRangeInfo& r = runs.At(i);
            EXPECT_EQ(r.m_nFirst, want[i].first);
            EXPECT_EQ(r.m_nLast, want[i].last);
            EXPECT_EQ(r.m_info.m_nSize, want[i].size);
            EXPECT_EQ(r.m_info.m_nFormat, want[i].xf < 0 ? -1 : EngineFormatOfXf(wb, want[i].xf));
            EXPECT_EQ(r.m_info.m_nOutlineLevel, 0);
            EXPECT_EQ(r.m_info.m_bHidden, want[i].hidden);
        }
    };
    check(s.GetColumnRuns(), {{0, 1, 960, 4, false}, {5, 5, 480, -1, false}, {7, 7, 468, 2, true}}, "columns");
    check(s.GetRowRuns(), {{0, 0, -1, 3, false}, {3, 3, 400, 5, false}, {4, 4, -1, -1, true}, {5, 5, 0x7FFF, -1, false}},
          "rows");
    // The cell and its row, given the same XF, share one engine format.
    TCellData d(0, 0);
    ASSERT_TRUE(s.GetCell(d));
    EXPECT_EQ(d.m_nFormat, s.GetRowRuns().At(0).m_info.m_nFormat);
}

TEST_F(SheetAudit, OnlyPlainSharedAndArrayFormulasBecomeEngineFormulas) {
    const std::vector<uint8_t> seven = {0x1E, 0x07, 0x00};
    const std::vector<uint8_t> table = {0x02, 0x00, 0x00, 0x01, 0x00};
    const std::vector<uint8_t> orphan = {0x01, 0x09, 0x00, 0x09, 0x00};
    Bytes body;
    for (uint16_t r = 0; r < 3; ++r) body.record(0x0208, Row(r));
    body.record(0x0006, Formula(0, 0, 7, seven));
    body.record(0x0006, Formula(0, 1, 12.5, table));
    body.record(0x0236, Bytes().u16(0).u16(2).u8(1).u8(1).u16(0).u16(5).u16(0).u16(0).u16(0));
    body.record(0x0006, Formula(1, 1, 13.5, table));
    body.record(0x0006, Formula(2, 0, 4.5, orphan));  // names a base cell no record stands for
    const std::string path = Write(Workbook(Bytes(), {{"S", 0, body}}));
    Book book;
    const int32_t formulasBefore = book.wb->GetFormulas().GetCount();
    ASSERT_EQ(Load(book, path), kLoaded);
    ISpreadSheet& s = *book.wb->GetSheet(0);
    const struct {
        int row, column;
        double value;
        bool formula;
    } cases[] = {{0, 0, 7, true}, {0, 1, 12.5, false}, {1, 1, 13.5, false}, {2, 0, 4.5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        TCellData d(c.row, c.column);
        ASSERT_TRUE(s.GetCell(d));
        ASSERT_EQ(d.m_value.m_nType, kValueNumber);
        EXPECT_EQ(d.m_value.m_dNumber, c.value);
        ASSERT_EQ(d.m_nFormula >= 0, c.formula);
        if (c.formula) {
            EXPECT_EQ(book.wb->GetFormulas().At(d.m_nFormula)->Tokens(), seven);
        }
    }
    EXPECT_EQ(book.wb->GetFormulas().GetCount(), formulasBefore + 1);
}

// --- calculation -----------------------------------------------------------------------------

TEST_F(SheetAudit, AnyWorksheetCalculatingAutomaticallyMakesTheWorkbookAutomatic) {
    // Calculation mode of each sheet, kNone for a sheet without one (which
    // calculates automatically); a chart sheet's mode is never asked for.
    constexpr int kNone = -2;
    struct Sheet {
        uint8_t type;
        int mode;
    };
    const struct {
        std::vector<Sheet> sheets;
        bool automatic;
    } cases[] = {
        {{{0, kNone}}, true},
        {{{0, kNone}, {0, 0}}, true},
        {{{0, 0}, {0, 0}}, false},
        {{{0, 0}, {0, 1}}, true},
        {{{0, 1}, {0, 0}}, true},
        {{{0, -1}}, true},
        {{{1, 1}}, true},
        {{{0, 0}, {2, 1}}, false},
    };
    for (const auto& c : cases) {
        std::vector<SheetSpec> sheets;
        std::string trace;
        for (const Sheet& sh : c.sheets) {
            Bytes body;
            if (sh.mode != kNone) body.record(0x000D, Bytes().u16(uint16_t(int16_t(sh.mode))));
            sheets.push_back({"S" + std::to_string(sheets.size()), sh.type, body});
            trace += std::to_string(sh.type) + ":" + std::to_string(sh.mode) + " ";
        }
        SCOPED_TRACE(trace);
        Book book;
        book.wb->SetAutoRecalc(!c.automatic);
        ASSERT_EQ(Load(book, Write(Workbook(Bytes(), sheets))), kLoaded);
        EXPECT_EQ(book.wb->IsAutoRecalc(), c.automatic);
    }
}

// --- chart sheets -------------------------------------------------------------------------------

// A chart sheet's substream is not scanned: whatever records it holds, the
// sheet takes the default sizes and view, and no cells, runs or merges.
TEST_F(SheetAudit, AChartSheetInFirstPlaceTakesItsNameAndDefaultsButNoCells) {
    Bytes chart;
    chart.record(0x0055, Bytes().u16(10));
    chart.record(0x0225, Bytes().u16(0x0001).u16(300));
    chart.record(0x007D, ColInfo(0, 3, 4096, 0, 1));
    chart.record(0x0208, Row(0, 0x60, 500)).record(0x0203, Number(0, 0, 1));
    chart.record(0x023E, Window2(0x06B6, 3, 2));
    chart.record(0x001D, Selection(3, 4, 5));
    chart.record(0x00E5, Bytes().u16(1).u16(0).u16(1).u16(0).u16(1));
    Bytes worksheet;
    worksheet.record(0x0055, Bytes().u16(9));
    worksheet.record(0x0208, Row(0)).record(0x0203, Number(0, 0, 2));
    worksheet.record(0x00E5, Bytes().u16(1).u16(1).u16(2).u16(1).u16(2));
    const std::string path = Write(Workbook(Bytes(), {{"Graph", 2, chart}, {"Data", 0, worksheet}}));
    Book book;
    book.wb->GetSheet(0)->GetMergedRegions().Add(TCellRange(5, 5, 6, 6));
    ASSERT_EQ(Load(book, path), kLoaded);
    ASSERT_EQ(book.wb->GetSheetCount(), 2);
    ISpreadSheet& c = *book.wb->GetSheet(0);
    EXPECT_EQ(Utf8(c.GetName()), "Graph");
    EXPECT_EQ(c.GetSheetKind(), 1);
    EXPECT_EQ(c.GetDefaultColumnWidth(), 960);
    EXPECT_EQ(c.GetDefaultRowHeight(), 255);
    EXPECT_EQ(c.GetTopLeftCell(), TCellRef(0, 0));
    EXPECT_EQ(c.GetActiveCell(), TCellRef(0, 0));
    EXPECT_EQ(c.GetPane().m_nType, -1);
    EXPECT_EQ(c.GetCellCount(), 0u);
    EXPECT_EQ(c.GetColumnRuns().GetCount(), 0u);
    EXPECT_EQ(c.GetRowRuns().GetCount(), 0u);
    // The chart's merges are not read, and the list it held is left alone.
    EXPECT_EQ(c.GetMergedRegions().All(), (std::vector<TCellRange>{TCellRange(5, 5, 6, 6)}));

    ISpreadSheet& d = *book.wb->GetSheet(1);
    EXPECT_EQ(d.GetSheetKind(), 0);
    EXPECT_EQ(d.GetDefaultColumnWidth(), 1080);
    TCellData cell(0, 0);
    ASSERT_TRUE(d.GetCell(cell));
    EXPECT_EQ(cell.m_value.m_dNumber, 2);
    EXPECT_EQ(d.GetMergedRegions().All(), (std::vector<TCellRange>{TCellRange(1, 1, 2, 2)}));
}

// Cells, columns and merges are read for worksheets and macro sheets only; a
// code module becomes an empty sheet under its name.
TEST_F(SheetAudit, MacroSheetsHoldCellsAndModulesStayEmpty) {
    Bytes body;
    body.record(0x0055, Bytes().u16(11));
    body.record(0x007D, ColInfo(2, 2, 1024, 0));
    body.record(0x0208, Row(0)).record(0x0203, Number(0, 0, 6));
    body.record(0x00E5, Bytes().u16(1).u16(0).u16(1).u16(0).u16(1));
    const struct {
        uint8_t type;
        bool cells;
    } cases[] = {{0, true}, {1, true}, {6, false}};
    std::vector<SheetSpec> sheets;
    for (const auto& c : cases) sheets.push_back({"T" + std::to_string(c.type), c.type, body});
    Book book;
    ASSERT_EQ(Load(book, Write(Workbook(Bytes(), sheets))), kLoaded);
    ASSERT_EQ(book.wb->GetSheetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(int(cases[i].type));
        ISpreadSheet& s = *book.wb->GetSheet(i);
        EXPECT_EQ(Utf8(s.GetName()), "T" + std::to_string(cases[i].type));
        EXPECT_EQ(s.GetSheetKind(), 0);
        EXPECT_EQ(s.GetDefaultColumnWidth(), 1320);
        EXPECT_EQ(s.GetCellCount(), cases[i].cells ? 1u : 0u);
        EXPECT_EQ(s.GetColumnRuns().GetCount(), cases[i].cells ? 1u : 0u);
        EXPECT_EQ(s.GetMergedRegions().Count(), cases[i].cells ? 1 : 0);
    }
}

// --- merges ------------------------------------------------------------------------------------

TEST_F(SheetAudit, AWorksheetsMergesReplaceWhatItHeld) {
    Bytes body;
    body.record(0x0208, Row(0)).record(0x0203, Number(0, 0, 1));
    body.record(0x00E5, Bytes().u16(2).u16(0).u16(1).u16(0).u16(1).u16(10).u16(0xFFFF).u16(3).u16(3));
    const std::string path = Write(Workbook(Bytes(), {{"S", 0, body}}));
    Book book;
    book.wb->GetSheet(0)->GetMergedRegions().Add(TCellRange(5, 5, 6, 6));
    ASSERT_EQ(Load(book, path), kLoaded);
    EXPECT_EQ(book.wb->GetSheet(0)->GetMergedRegions().All(),
              (std::vector<TCellRange>{TCellRange(0, 0, 1, 1), TCellRange(10, 3, 0xFFFFF, 3)}));
}

// Cells a writer put down without Row records (and without the extent record)
// load with their own rows, alone or ahead of a block that has Row records.
TEST_F(SheetAudit, CellsWithoutRowRecordsKeepTheirRows) {
    Bytes alone;
    alone.record(0x0203, Number(0, 0, 1)).record(0x0203, Number(0, 2, 2)).record(0x0203, Number(5, 1, 3));
    alone.record(0x023E, Window2(0x06B6));
    Bytes ahead;
    ahead.record(0x0203, Number(0, 0, 1)).record(0x0203, Number(0, 2, 2)).record(0x0203, Number(5, 1, 3));
    ahead.record(0x0208, Row(7)).record(0x0203, Number(7, 0, 4));
    ahead.record(0x023E, Window2(0x06B6));
    const struct {
        const char* name;
        Bytes body;
        std::vector<std::tuple<int, int, double>> cells;
    } cases[] = {
        {"alone", alone, {{0, 0, 1}, {0, 2, 2}, {5, 1, 3}}},
        {"ahead", ahead, {{0, 0, 1}, {0, 2, 2}, {5, 1, 3}, {7, 0, 4}}},
    };
    for (const auto& c : cases) {
        const std::string path = Write(Workbook(Bytes(), {{"S", 0, c.body}}));
        Book book;
        ASSERT_EQ(Load(book, path), kLoaded) << c.name;
        ISpreadSheet& s = *book.wb->GetSheet(0);
        for (const auto& [row, column, value] : c.cells) {
            TCellData d(row, column);
            ASSERT_TRUE(s.GetCell(d)) << c.name << " " << row << "," << column;
            EXPECT_EQ(d.m_value.m_nType, kValueNumber);
            EXPECT_EQ(d.m_value.m_dNumber, value) << c.name << " " << row << "," << column;
        }
    }
}

// --- progress ----------------------------------------------------------------------------------

// Reports every value and throws CsException 0 at the given call (from 0).
class CountingProgress : public iTLhFilter::iTLhFilterProgress {
public:
    explicit CountingProgress(int cancelAtCall = -1) : m_cancelAt(cancelAtCall) {}
    void SetProgress(unsigned percent) override {
        values.push_back(percent);
        if (int(values.size()) - 1 == m_cancelAt) throw CsException(0);
    }
    void SetStatusMessage(const CsString&) override {}
    std::vector<unsigned> values;

private:
    int m_cancelAt;
};

// One sheet whose row blocks hold the given numbers of cells, 40 to a row and
// one block of up to 32 rows after another.
Bytes BlocksOfCells(const std::vector<int>& cellsPerBlock) {
    Bytes body;
    uint16_t firstRow = 0;
    for (int cells : cellsPerBlock) {
        const uint16_t rows = uint16_t((cells + 39) / 40);
        for (uint16_t r = 0; r < rows; ++r) body.record(0x0208, Row(uint16_t(firstRow + r)));
        for (int i = 0; i < cells; ++i)
            body.record(0x0203, Number(uint16_t(firstRow + i / 40), uint16_t(i % 40), i));
        firstRow = uint16_t(firstRow + 32);
    }
    return body;
}

TEST_F(SheetAudit, EveryFiftiethCellOfABlockReportsTheProgressAgain) {
    const struct {
        std::vector<int> blocks;
        std::vector<unsigned> afterBase;  // what follows the sheet schedule's base 30
    } cases[] = {
        {{49}, {30, 100}},
        {{50}, {30, 30, 100}},
        {{120}, {30, 30, 30, 100}},
        {{40, 40}, {30, 30, 100}},
        {{60, 100}, {30, 30, 30, 30, 30, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.blocks.size()) + " blocks, first " + std::to_string(c.blocks[0]));
        const std::string path = Write(Workbook(Bytes(), {{"S", 0, BlocksOfCells(c.blocks)}}));
        Book book;
        CountingProgress log;
        ASSERT_EQ(Load(book, path, u"", &log), kLoaded);
        std::vector<unsigned> want = {0, 1, 2, 3, 4, 5, 6, 7, 28, 29, 30, 30};
        want.insert(want.end(), c.afterBase.begin(), c.afterBase.end());
        want.push_back(100);
        EXPECT_EQ(log.values, want);
        int total = 0;
        for (int n : c.blocks) total += n;
        EXPECT_EQ(book.wb->GetSheet(0)->GetCellCount(), unsigned(total));
    }
}

TEST_F(SheetAudit, TheReportAfterTheFiftiethCellCancelsWithTheCellsBeforeIt) {
    const std::string path = Write(Workbook(Bytes(), {{"S", 0, BlocksOfCells({120})}}));
    // Calls 0 to 11 are the globals and the sheet schedule's base; call 12 is
    // the report after the block's fiftieth cell.
    Book book;
    CountingProgress cancel(12);
    EXPECT_EQ(Load(book, path, u"", &cancel), 0);
    EXPECT_EQ(cancel.values.size(), 13u);
    EXPECT_EQ(book.wb->GetSheet(0)->GetCellCount(), 50u);
    for (int i = 0; i < 50; ++i) {
        TCellData d(i / 40, i % 40);
        ASSERT_TRUE(book.wb->GetSheet(0)->GetCell(d)) << i;
        EXPECT_EQ(d.m_value.m_dNumber, i);
    }
}

// --- panes ---------------------------------------------------------------------------------------

TEST_F(SheetAudit, PanesTakeTheirKindOnlyWhenFrozenWithAPaneRecord) {
    const struct {
        const char* name;
        uint16_t window;
        bool pane;
        uint16_t x, y;
        int kind, rows, columns;
        uint8_t activeFrom;  // the BIFF pane whose selection gives the active cell
    } cases[] = {
        {"frozen without a split", 0x06BE, true, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 3},
        {"frozen without a pane record", 0x06BE, false, 0, 0, -1, 0, 0, 3},
        {"split but not frozen", 0x06B6, true, 2, 3, -1, 0, 0, 3},
        {"counts above 32767", 0x06BE, true, 0x8001, 5, 3, 5, 0x8001, 0},
        {"rows only", 0x06BE, true, 0, 4, 2, 4, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body;
        body.record(0x023E, Window2(c.window, 7, 1));
        if (c.pane) body.record(0x0041, Bytes().u16(c.x).u16(c.y).u16(0).u16(0).u16(0));
        for (uint8_t p : {0, 1, 2, 3}) body.record(0x001D, Selection(p, uint16_t(20 + p), uint16_t(p + 1)));
        Book book;
        ASSERT_EQ(Load(book, Write(Workbook(Bytes(), {{"P", 0, body}}))), kLoaded);
        ISpreadSheet& s = *book.wb->GetSheet(0);
        EXPECT_EQ(s.GetPane().m_nType, c.kind);
        if (c.kind >= 0) {
            EXPECT_EQ(s.GetPane().m_nFrozenRows, c.rows);
            EXPECT_EQ(s.GetPane().m_nFrozenColumns, c.columns);
            EXPECT_EQ(s.GetPane().m_nFirstScrollRow, -1);
            EXPECT_EQ(s.GetPane().m_nFirstScrollColumn, -1);
        }
        EXPECT_EQ(s.GetActiveCell(), TCellRef(20 + c.activeFrom, c.activeFrom + 1));
        EXPECT_EQ(s.GetTopLeftCell(), TCellRef(7, 1));
    }
}

// --- rows hidden by default ----------------------------------------------------------------------

std::vector<std::pair<size_t, uint16_t>> DefaultRowHeights(const std::vector<uint8_t>& stream) {
    std::vector<std::pair<size_t, uint16_t>> out;  // payload offset, flags
    for (size_t p = 0; p + 4 <= stream.size();) {
        const uint16_t n = uint16_t(stream[p] | stream[p + 1] << 8);
        const uint16_t length = uint16_t(stream[p + 2] | stream[p + 3] << 8);
        if (p + 4 + length > stream.size()) break;
        if (n == 0x0225 && length >= 4) out.emplace_back(p + 4, uint16_t(stream[p + 4] | stream[p + 5] << 8));
        p += 4 + length;
    }
    return out;
}

// A sheet whose rows are hidden unless a Row record says otherwise keeps that
// choice through a load and a save over its source.
TEST_F(SheetAudit, RowsHiddenByDefaultSurviveALoadAndASave) {
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden);
        std::vector<uint8_t> stream = xlstest::ReadCompoundStream("fixtures/sheet/sheet_numfmt.xls");
        const auto heights = DefaultRowHeights(stream);
        ASSERT_FALSE(heights.empty());
        for (const auto& h : heights) {
            const uint16_t flags = uint16_t(hidden ? h.second | 0x0002 : h.second & ~0x0002);
            stream[h.first] = uint8_t(flags);
            stream[h.first + 1] = uint8_t(flags >> 8);
        }
        const std::string source = Write(stream);
        Book book;
        ASSERT_EQ(Load(book, source), kLoaded);
        for (int i = 0; i < book.wb->GetSheetCount(); ++i)
            EXPECT_EQ(book.wb->GetSheet(i)->GetRowsHiddenByDefault(), hidden) << i;

        const std::string output = m_tmp / ("saved" + std::to_string(m_count++) + ".xls");
        void* out = FileOps_fopen(output.c_str(), "w+");
        void* in = FileOps_fopen(source.c_str(), "r");
        ASSERT_TRUE(out && in);
        int32_t code = kLoaded;
        try {
            TLhFilter().SaveWithSource(out, in, *book.wb, nullptr);
        } catch (const CsException& e) {
            code = e.code;
        }
        FileOps_fclose(out);
        FileOps_fclose(in);
        ASSERT_EQ(code, kLoaded);
        const auto saved = DefaultRowHeights(xlstest::ReadCompoundStream(output));
        ASSERT_EQ(saved.size(), heights.size());
        for (const auto& h : saved) EXPECT_EQ((h.second & 0x0002) != 0, hidden);
    }
}

// --- failures --------------------------------------------------------------------------------------

TEST(SheetAuditCells, AStringCellWithoutItsStringFailsWith3002) {
    Book book;
    LoadMaps maps;
    XlCell cell;
    cell.row = 0;
    cell.column = 0;
    cell.xf = 0;
    cell.SetString(nullptr);
    ASSERT_EQ(cell.Kind(), XlCellKind::String);
    TCellData out(0, 0);
    try {
        LoadCell(cell, out, *book.wb, maps, nullptr);
        FAIL() << "no exception";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 3002);
    }
}

TEST_F(SheetAudit, AStringIndexBeyondTheTableFailsWith1006AndKeepsWhatWasLoaded) {
    const struct {
        uint32_t index;
        int32_t code;
    } cases[] = {{1, kLoaded}, {2, 1006}, {0xFFFFFFF0u, 1006}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Bytes body;
        body.record(0x0208, Row(0)).record(0x0208, Row(1));
        body.record(0x0203, Number(0, 0, 8));
        body.record(0x00FD, Bytes().u16(1).u16(0).u16(0).u32(c.index));
        Book book;
        ASSERT_EQ(Load(book, Write(Workbook(FormatsAndStrings(), {{"S", 0, body}}))), c.code);
        // What was converted before the failure stays in the workbook.
        TCellData first(0, 0);
        ASSERT_TRUE(book.wb->GetSheet(0)->GetCell(first));
        EXPECT_EQ(first.m_value.m_dNumber, 8);
        EXPECT_EQ(Utf8(book.wb->GetSheet(0)->GetName()), "S");
        TCellData text(1, 0);
        EXPECT_EQ(book.wb->GetSheet(0)->GetCell(text), c.code == kLoaded);
    }
}

// --- cell formats of real workbooks ------------------------------------------------------------

// The XF index of every cell and of every column, as xlrd reads them.
const char* kXfPeer = R"PY(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for si, sh in enumerate(b.sheets()):
    for r in range(sh.nrows):
        for c in range(sh.row_len(r)):
            if sh.cell_type(r, c) != xlrd.XL_CELL_EMPTY:
                print("C", si, r, c, sh.cell_xf_index(r, c))
    for cx, ci in sorted(sh.colinfo_map.items()):
        print("W", si, cx, ci.xf_index)
)PY";

class XfIndexesOfFixtures : public ::testing::TestWithParam<const char*> {};

// Each XF of the file becomes one engine format: every cell with the same XF
// has the same format, cells of different XFs have different ones, and a
// column takes the format its cells of the same XF have.
TEST_P(XfIndexesOfFixtures, CellsAndColumnsOfOneXfShareOneEngineFormat) {
    const std::string path = std::string("fixtures/sheet/") + GetParam();
    const std::string peer = xlstest::RunPythonOn(kXfPeer, path);
    if (peer.empty()) GTEST_SKIP() << "python3 with xlrd is not installed";
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    std::map<std::pair<int, int>, int32_t> formatOfXf;  // (sheet, XF): engine format
    std::map<int32_t, int> xfOfFormat;
    int columns = 0;
    std::istringstream in(peer);
    std::string kind;
    while (in >> kind) {
        int sheet = 0;
        ASSERT_TRUE(in >> sheet) << kind;
        ISpreadSheet* s = book.wb->GetSheet(sheet);
        ASSERT_NE(s, nullptr);
        if (kind == "C") {
            int row = 0, column = 0, xf = 0;
            ASSERT_TRUE(in >> row >> column >> xf);
            TCellData d(row, column);
            ASSERT_TRUE(s->GetCell(d)) << row << "," << column;
            auto known = formatOfXf.emplace(std::make_pair(sheet, xf), d.m_nFormat);
            EXPECT_EQ(known.first->second, d.m_nFormat) << "XF " << xf << " at " << row << "," << column;
            auto owner = xfOfFormat.emplace(d.m_nFormat, xf);
            EXPECT_EQ(owner.first->second, xf) << "format " << d.m_nFormat;
        } else {
            ASSERT_EQ(kind, "W") << peer.substr(0, 200);
            int column = 0, xf = 0;
            ASSERT_TRUE(in >> column >> xf);
            if (column > 255) continue;
            auto known = formatOfXf.find(std::make_pair(sheet, xf));
            if (known == formatOfXf.end()) continue;
            ++columns;
            EXPECT_EQ(s->GetColumnRuns().FormatAt(column), known->second) << "column " << column;
        }
    }
    EXPECT_GT(columns, 0);
    EXPECT_GT(formatOfXf.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XfIndexesOfFixtures,
                         ::testing::Values("sheet_formatting.xls", "sheet_formatting.gnumeric.xls", "sheet_numfmt.xls",
                                           "sheet_numfmt.gnumeric.xls", "sheet_pivot.xls", "sheet_large.xls"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return name;
                         });

// Texts of Label cells join the string table after the shared strings; an index
// of a LabelSst cell still reaches only the shared strings.
TEST_F(SheetAudit, AStringIndexNeverReachesTextsAddedByTheSheets) {
    Bytes first;
    first.record(0x0208, Row(0)).record(0x0204, Label(0, 0, "own"));
    Bytes second;
    second.record(0x0208, Row(0)).record(0x00FD, Bytes().u16(0).u16(0).u16(0).u32(2));
    Book book;
    EXPECT_EQ(Load(book, Write(Workbook(FormatsAndStrings(), {{"A", 0, first}, {"B", 0, second}}))), 1006);
    // The text of the first sheet was appended after the two shared strings.
    ASSERT_EQ(book.wb->GetStringTable().GetCount(), 3);
    EXPECT_EQ(Utf8(*book.wb->GetStringTable().GetString(2)), "own");
}

// Workbooks whose sheets carry no calculation mode (as LibreOffice writes them)
// calculate automatically, as those with one of automatic do, and are saved so.
TEST(SheetAuditFixtures, AWorkbookWithoutCalculationModesCalculatesAutomatically) {
    InstallFileOps();
    TempFolder folder;
    for (const char* file : {"sheet_formatting.xls", "sheet_formulas.xls", "sheet_formatting.gnumeric.xls"}) {
        SCOPED_TRACE(file);
        const std::string source = std::string("fixtures/sheet/") + file;
        Book book;
        book.wb->SetAutoRecalc(false);
        ASSERT_EQ(Load(book, source), kLoaded);
        EXPECT_TRUE(book.wb->IsAutoRecalc());

        const std::string output = folder / (std::string("saved_") + file);
        void* out = FileOps_fopen(output.c_str(), "w+");
        void* in = FileOps_fopen(source.c_str(), "r");
        ASSERT_TRUE(out && in);
        int32_t code = kLoaded;
        try {
            TLhFilter().SaveWithSource(out, in, *book.wb, nullptr);
        } catch (const CsException& e) {
            code = e.code;
        }
        FileOps_fclose(out);
        FileOps_fclose(in);
        ASSERT_EQ(code, kLoaded);
        const std::vector<uint8_t> saved = xlstest::ReadCompoundStream(output);
        int modes = 0;
        for (size_t p = 0; p + 4 <= saved.size();) {
            const uint16_t n = uint16_t(saved[p] | saved[p + 1] << 8);
            const uint16_t length = uint16_t(saved[p + 2] | saved[p + 3] << 8);
            if (n == 0x000D && length >= 2) {
                EXPECT_EQ(saved[p + 4] | saved[p + 5] << 8, 1);
                ++modes;
            }
            p += 4 + length;
        }
        EXPECT_GT(modes, 0);
    }
}

}  // namespace
