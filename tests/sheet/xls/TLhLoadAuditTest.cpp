// Loading checked against workbooks made for one behaviour each: shared formulas
// that never reach across sheets, the legacy obfuscation key, verifier and array
// against an independent computation, and the details of the load's conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "sheet/engine/CellFormula.h"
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

// A formula cell with a number result and its tokens.
Bytes Formula(uint16_t row, uint16_t column, double value, const std::vector<uint8_t>& tokens, uint16_t flags = 0) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return Bytes()
        .u16(row)
        .u16(column)
        .u16(15)
        .u32(uint32_t(bits))
        .u32(uint32_t(bits >> 32))
        .u16(flags)
        .u32(0)
        .u16(uint32_t(tokens.size()))
        .raw(tokens);
}

// The token that names the base cell of a shared or array formula.
std::vector<uint8_t> Exp(uint16_t row, uint16_t column) {
    return {0x01, uint8_t(row), uint8_t(row >> 8), uint8_t(column), uint8_t(column >> 8)};
}

Bytes SharedFormula(uint16_t firstRow, uint16_t lastRow, uint8_t firstColumn, uint8_t lastColumn,
                    const std::vector<uint8_t>& tokens) {
    return Bytes()
        .u16(firstRow)
        .u16(lastRow)
        .u8(firstColumn)
        .u8(lastColumn)
        .u8(0)
        .u8(2)
        .u16(uint32_t(tokens.size()))
        .raw(tokens);
}

class LoadAudit : public HandMadeBooks {};

std::vector<uint8_t> TokensAt(const Book& book, ISpreadSheet* sheet, int row, int column) {
    TCellData data(row, column);
    if (!sheet || !sheet->GetCell(data) || data.m_nFormula < 0) return {};
    return book.wb->GetFormulas().At(data.m_nFormula)->Tokens();
}

// --- shared formulas ----------------------------------------------------------------------

// A shared formula whose range ends on a cell that holds a constant is never
// used up on its sheet; the next sheet's shared formula with the same base cell
// must still give that sheet its own tokens.
TEST_F(LoadAudit, ASharedFormulaServesOnlyTheSheetItBelongsTo) {
    const std::vector<uint8_t> seven = {0x1E, 0x07, 0x00};
    const std::vector<uint8_t> nine = {0x1E, 0x09, 0x00};
    Bytes first;
    for (uint16_t r = 0; r < 3; ++r) first.record(0x0208, Row(r));
    first.record(0x0006, Formula(0, 1, 7, Exp(0, 1), 0x0008));
    first.record(0x04BC, SharedFormula(0, 2, 1, 1, seven));
    first.record(0x0006, Formula(1, 1, 7, Exp(0, 1), 0x0008));
    first.record(0x0203, Number(2, 1, 5, 15));
    Bytes second;
    for (uint16_t r = 0; r < 2; ++r) second.record(0x0208, Row(r));
    second.record(0x0006, Formula(0, 1, 9, Exp(0, 1), 0x0008));
    second.record(0x04BC, SharedFormula(0, 1, 1, 1, nine));
    second.record(0x0006, Formula(1, 1, 9, Exp(0, 1), 0x0008));
    const std::string path = Write(Workbook(Bytes(), {{"One", 0, first}, {"Two", 0, second}}));

    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    ISpreadSheet* one = book.Sheet("One");
    ISpreadSheet* two = book.Sheet("Two");
    EXPECT_EQ(TokensAt(book, one, 0, 1), seven);
    EXPECT_EQ(TokensAt(book, one, 1, 1), seven);
    EXPECT_EQ(TokensAt(book, two, 0, 1), nine);
    EXPECT_EQ(TokensAt(book, two, 1, 1), nine);
}

// --- cached texts of formulas ------------------------------------------------------------------

TEST_F(LoadAudit, AFormulaTextResultReusesAnEqualStringOrAddsItsOwn) {
    Bytes globals;
    // Two shared strings, "abc" and "def".
    globals.record(0x00FC, Bytes().u32(2).u32(2).u16(3).u8(0).str8("abc").u16(3).u8(0).str8("def"));
    auto textFormula = [](uint16_t row) {
        return Bytes()
            .u16(row)
            .u16(0)
            .u16(15)
            .u32(0)
            .u16(0)
            .u16(0xFFFF)
            .u16(0)
            .u32(0)
            .u16(3)
            .raw({0x17, 0x00, 0x00});  // an empty text constant: only the cached text matters here
    };
    Bytes body;
    for (uint16_t r = 0; r < 3; ++r) body.record(0x0208, Row(r));
    body.record(0x00FD, Bytes().u16(0).u16(1).u16(15).u32(1));
    body.record(0x0006, textFormula(1)).record(0x0207, Bytes().u16(3).u8(0).str8("abc"));
    body.record(0x0006, textFormula(2)).record(0x0207, Bytes().u16(3).u8(0).str8("xyz"));
    const std::string path = Write(Workbook(globals, {{"S", 0, body}}));
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    ISpreadSheet& s = *book.wb->GetSheet(0);
    const TL_StringTable& strings = book.wb->GetStringTable();
    const struct {
        int row, column;
        int32_t index;
        const char* text;
        bool formula;
    } cases[] = {{0, 1, 1, "def", false}, {1, 0, 0, "abc", true}, {2, 0, 2, "xyz", true}};
    for (const auto& c : cases) {
        TCellData d(c.row, c.column);
        ASSERT_TRUE(s.GetCell(d)) << c.text;
        ASSERT_EQ(d.m_value.m_nType, kValueString) << c.text;
        EXPECT_EQ(d.m_value.m_nString, c.index) << c.text;
        EXPECT_EQ(Utf8(*strings.GetString(c.index)), c.text);
        EXPECT_EQ(d.m_nFormula >= 0, c.formula) << c.text;
    }
    EXPECT_EQ(strings.GetCount(), 3);
}

// --- legacy obfuscation ---------------------------------------------------------------------

// The key as the format defines it: a 16-bit shift register run over the low
// seven bits of each character, from the last to the first.
uint16_t IndependentXorKey(const std::string& password) {
    if (password.size() > 15) return 0;
    uint16_t base = 0x8000, key = 0, end = 0xFFFF;
    auto shift = [](uint16_t v) {
        const bool out = (v & 0x8000) != 0;
        v = uint16_t(v << 1);
        return out ? uint16_t(v ^ 0x1021) : v;
    };
    for (size_t i = password.size(); i-- > 0;) {
        uint8_t c = uint8_t(password[i]) & 0x7F;
        for (int bit = 0; bit < 8; ++bit) {
            base = shift(base);
            if (c & 1) key ^= base;
            end = shift(end);
            c >>= 1;
        }
    }
    return uint16_t(key ^ end);
}

// The verifier takes every character with all eight bits.
uint16_t IndependentXorVerifier(const std::string& password) {
    if (password.empty() || password.size() > 15) return 0;
    uint16_t v = 0;
    auto step = [&v](uint8_t b) { v = uint16_t(((v >> 14) & 1) | ((v << 1) & 0x7FFF)) ^ b; };
    for (size_t i = password.size(); i-- > 0;) step(uint8_t(password[i]));
    step(uint8_t(password.size()));
    return uint16_t(v ^ 0xCE4B);
}

std::u16string Widen(const std::string& bytes) {
    std::u16string out;
    for (char c : bytes) out += char16_t(uint8_t(c));
    return out;
}

TEST(LegacyObfuscation, KeyVerifierAndArrayAgreeWithAnIndependentComputation) {
    const std::string passwords[] = {"a",
                                     "Lumora1",
                                     "secret",
                                     "VelvetSweatshop",
                                     "\xE9t\xE9",
                                     "\xFF\x80\x7F",
                                     "0123456789abcde",
                                     "0123456789abcdef",
                                     "a password longer than sixteen"};
    static const uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                     0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
    for (const std::string& p : passwords) {
        SCOPED_TRACE(p);
        const std::u16string wide = Widen(p);
        const uint16_t key = IndependentXorKey(p);
        EXPECT_EQ(XlBinaryReader::CreateXorKey(wide), key);
        EXPECT_EQ(XlBinaryReader::CreateXorVerifier(wide), IndependentXorVerifier(p));
        uint8_t want[16];
        const size_t n = std::min<size_t>(p.size(), 16);
        for (size_t i = 0; i < 16; ++i) want[i] = i < n ? uint8_t(p[i]) : kPad[i - n];
        for (size_t i = 0; i < 16; ++i) {
            const uint8_t x = uint8_t(want[i] ^ (i % 2 ? key >> 8 : key & 0xFF));
            want[i] = uint8_t((x << 2) | (x >> 6));
        }
        uint8_t got[16];
        XlBinaryReader::CreateXorArray(wide, got);
        EXPECT_EQ(std::vector<uint8_t>(got, got + 16), std::vector<uint8_t>(want, want + 16));
    }
    // Above 0x7F a character counts with its low seven bits in the key only.
    EXPECT_EQ(XlBinaryReader::CreateXorKey(u"\u00e9"), XlBinaryReader::CreateXorKey(u"i"));
    EXPECT_NE(XlBinaryReader::CreateXorVerifier(u"\u00e9"), XlBinaryReader::CreateXorVerifier(u"i"));
    // A unit whose low byte is zero counts as its high byte.
    EXPECT_EQ(XlBinaryReader::CreateXorVerifier(u"\u4100"), XlBinaryReader::CreateXorVerifier(u"A"));
}


// --- cell formats and cell values -----------------------------------------------------------

TEST(LoadConversions, AlignmentsMapToTheEngineKinds) {
    const TCellFormat::THorAlign horizontal[] = {
        TCellFormat::kHorGeneral, TCellFormat::kHorLeft,    TCellFormat::kHorCentre,
        TCellFormat::kHorRight,   TCellFormat::kHorFill,    TCellFormat::kHorJustify,
        TCellFormat::kHorCentreAcross, TCellFormat::kHorDistributed, TCellFormat::kHorGeneral};
    const TCellFormat::TVerAlign vertical[] = {TCellFormat::kVerTop,     TCellFormat::kVerCentre,
                                               TCellFormat::kVerBottom,  TCellFormat::kVerJustify,
                                               TCellFormat::kVerDistributed, TCellFormat::kVerCentre};
    Book book;
    book.wb->GetCellFormats().Clear();
    XlCellFormatTable table;
    for (int alc = 0; alc < 9; ++alc) {
        auto* xf = new XlXf();
        xf->horizontalAlignment = alc;
        xf->verticalAlignment = alc < 6 ? alc : 1;
        table.Add(xf);
    }
    LoadMaps maps;
    LoadCellFormats(table, *book.wb, maps);
    for (int alc = 0; alc < 9; ++alc) {
        const TCellFormat& f = book.wb->GetCellFormats().At(alc);
        EXPECT_EQ(f.m_horAlign, horizontal[alc]) << alc;
        if (alc < 6) EXPECT_EQ(f.m_verAlign, vertical[alc]) << alc;
    }
}

TEST(LoadConversions, EveryCopiedFieldOfACellFormat) {
    Book book;
    book.wb->GetCellFormats().Clear();
    XlColorTable colours;
    colours.ResetToDefaultPalette();
    LoadMaps maps;
    LoadPalette(colours, *book.wb, maps);
    XlCellFormatTable table;
    // Twenty-one plain formats first: the list hands those back without some flags.
    for (int i = 0; i < 21; ++i) table.Add(new XlXf());
    auto* xf = new XlXf();
    xf->style = 0;
    xf->parent = 0;
    xf->rotation = 90;
    xf->indent = 3;
    xf->readingOrder = 2;
    xf->diagonalFlags = 3;
    xf->borderStyle[0] = 1;
    xf->borderStyle[1] = 2;
    xf->borderStyle[2] = 5;
    xf->borderStyle[3] = 6;
    xf->borderStyle[4] = 13;
    for (int k = 0; k < 5; ++k) xf->borderColor[k] = uint8_t(10 + k);
    xf->locked = 0;
    xf->hidden = 1;
    xf->lotusPrefix = 1;
    xf->wrap = 1;
    xf->justifyLast = 1;
    xf->shrinkToFit = 1;
    xf->mergeCell = 1;
    xf->protectionUsed = 0;
    xf->pivotButton = 1;
    xf->fillPattern = 3;
    xf->foreColor = 64;  // the system colour: no palette entry
    xf->backColor = 9;
    table.Add(xf);
    LoadCellFormats(table, *book.wb, maps);
    ASSERT_EQ(book.wb->GetCellFormats().GetCount(), 22);
    const TCellFormat& f = book.wb->GetCellFormats().At(21);
    EXPECT_EQ(f.m_nRotation, 90);
    EXPECT_EQ(f.m_nIndent, 3);
    EXPECT_EQ(f.m_nReadingOrder, 2);
    EXPECT_EQ(f.m_nDiagonalLines, 3);
    EXPECT_EQ(f.m_leftBorder, TCellFormat::kBorderThin);
    EXPECT_EQ(f.m_rightBorder, TCellFormat::kBorderMedium);
    EXPECT_EQ(f.m_bottomBorder, TCellFormat::kBorderThick);
    EXPECT_EQ(f.m_topBorder, TCellFormat::kBorderDouble);
    EXPECT_EQ(f.m_diagonalBorder, TCellFormat::kBorderSlantedDashDot);
    EXPECT_EQ(f.m_leftBorderColour, TL_Color::Indexed(10));
    EXPECT_EQ(f.m_rightBorderColour, TL_Color::Indexed(11));
    EXPECT_EQ(f.m_bottomBorderColour, TL_Color::Indexed(12));
    EXPECT_EQ(f.m_topBorderColour, TL_Color::Indexed(13));
    EXPECT_EQ(f.m_diagonalBorderColour, TL_Color::Indexed(14));
    EXPECT_FALSE(f.m_bLocked);
    EXPECT_TRUE(f.m_bHidden);
    EXPECT_FALSE(f.m_bStyleFormat);
    EXPECT_TRUE(f.m_bQuotePrefix);
    EXPECT_TRUE(f.m_bWrap);
    EXPECT_TRUE(f.m_bJustifyLastLine);
    EXPECT_TRUE(f.m_bShrinkToFit);
    EXPECT_TRUE(f.m_bMergedCell);
    EXPECT_FALSE(f.m_bProtectionSet);
    EXPECT_TRUE(f.m_bPivotButton);
    EXPECT_TRUE(f.m_bBorderSet);
    EXPECT_TRUE(f.m_bAlignmentSet);
    EXPECT_EQ(f.m_nParentStyle, 0);
    EXPECT_EQ(f.m_nFillPattern, 3);
    EXPECT_EQ(f.m_patternFore, TL_Color::Indexed(-1));
    EXPECT_EQ(f.m_patternBack, TL_Color::Indexed(9));
}

TEST(LoadConversions, ErrorCodesBecomeEngineErrors) {
    const struct {
        int32_t biff, engine;
    } cases[] = {{0x00, kCellErrNull}, {0x07, kCellErrDivZero}, {0x0F, kCellErrValue}, {0x17, kCellErrRef},
                 {0x1D, kCellErrName}, {0x24, kCellErrNum},     {0x2A, kCellErrNA},    {0x2B, kCellErrGeneric},
                 {0xFF, kCellErrGeneric}};
    for (const auto& c : cases) EXPECT_EQ(EngineErrorIndex(c.biff), c.engine) << c.biff;
}

// --- what a load answers for files it cannot read ----------------------------------------------

TEST_F(LoadAudit, FilesTheLoadCannotReadFailWithTheirCodes) {
    Bytes oneSheet;
    oneSheet.record(0x0208, Row(0)).record(0x0203, Number(0, 0, 1, 15));
    Bytes unknownScheme;
    unknownScheme.record(0x002F, Bytes().u16(7).u16(0).u16(0));
    std::vector<uint8_t> noDirectory;
    {
        Bytes s;
        s.record(0x0809, Biff8Bof()).record(0x0042, Bytes().u16(1200)).record(0x000A, Bytes());
        noDirectory = s.b;
    }
    std::vector<uint8_t> noBof;
    {
        Bytes s;
        s.record(0x0042, Bytes().u16(1200)).record(0x000A, Bytes());
        noBof = s.b;
    }
    const struct {
        const char* what;
        std::vector<uint8_t> stream;
        const char16_t* streamName;
        std::u16string password;
        int32_t code;
    } cases[] = {
        {"no sheet directory", noDirectory, u"Workbook", u"", 8008},
        {"unknown scheme, a password", Workbook(unknownScheme, {{"S", 0, oneSheet}}), u"Workbook", u"pw", 8006},
        {"unknown scheme, no password", Workbook(unknownScheme, {{"S", 0, oneSheet}}), u"Workbook", u"", -46},
        {"no BOF first", noBof, u"Workbook", u"", 8004},
        {"no workbook stream", Workbook(Bytes(), {{"S", 0, oneSheet}}), u"Book", u"", 8004},
        {"a readable workbook", Workbook(Bytes(), {{"S", 0, oneSheet}}), u"Workbook", u"", kLoaded},
    };
    for (const auto& c : cases) {
        const std::string path = m_tmp / ("case" + std::to_string(m_count++) + ".xls");
        xlstest::WriteCompoundFile(path, c.stream, c.streamName);
        Book book;
        EXPECT_EQ(Load(book, path, c.password), c.code) << c.what;
    }
}

// --- views of a workbook written by another program --------------------------------------------

TEST(LoadViews, FrozenPanesActiveCellsAndTheActiveSheetOfAGnumericWorkbook) {
    Book book;
    ASSERT_EQ(Load(book, "fixtures/sheet/sheet_views.gnumeric.xls"), kLoaded);
    ASSERT_EQ(book.wb->GetSheetCount(), 4);
    EXPECT_EQ(book.wb->GetActiveSheet(), 2);
    const struct {
        const char* name;
        int kind, rows, columns;
        TCellRef active;
        // Engine panes 0 to 3 that carry an active cell.
        std::vector<int> panes;
    } cases[] = {
        {"Rows", 2, 2, 0, TCellRef(3, 1), {0, 2}},
        {"Columns", 1, 0, 2, TCellRef(1, 3), {0, 1}},
        {"Both", 3, 3, 2, TCellRef(9, 4), {0, 1, 2, 3}},
        {"Hidden", -1, 0, 0, TCellRef(0, 0), {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ISpreadSheet* s = book.Sheet(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetPane().m_nType, c.kind);
        if (c.kind >= 0) {
            EXPECT_EQ(s->GetPane().m_nFrozenRows, c.rows);
            EXPECT_EQ(s->GetPane().m_nFrozenColumns, c.columns);
        }
        EXPECT_EQ(s->GetActiveCell(), c.active);
        for (int k = 0; k < 4; ++k) {
            const bool wanted = std::find(c.panes.begin(), c.panes.end(), k) != c.panes.end();
            ASSERT_EQ(s->GetPaneActiveCell(k) != nullptr, wanted) << k;
            if (wanted) EXPECT_EQ(*s->GetPaneActiveCell(k), c.active) << k;
        }
        EXPECT_EQ(s->GetTopLeftCell(), TCellRef(0, 0));
        for (int r = 0; r < 12; ++r)
            for (int col = 0; col < 6; ++col) {
                TCellData d(r, col);
                ASSERT_TRUE(s->GetCell(d)) << r << "," << col;
                EXPECT_EQ(d.m_value.m_dNumber, (r + 1) * 10 + col + 1);
            }
    }
}

// --- formats, sizes and merges as another reader sees them -------------------------------------

// Every cell's XF with its font, every column and row run and every merge of a
// workbook, as xlrd reads them, one tab-separated line each.
const char* kFormatPeer = R"PY(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for si, sh in enumerate(b.sheets()):
    for r in range(sh.nrows):
        for c in range(sh.row_len(r)):
            if sh.cell_type(r, c) == xlrd.XL_CELL_EMPTY:
                continue
            xfx = sh.cell_xf_index(r, c)
            xf = b.xf_list[xfx]
            f = b.font_list[xf.font_index]
            a, bo, bg, pr = xf.alignment, xf.border, xf.background, xf.protection
            print("C", si, r, c, xfx, a.hor_align, a.vert_align, a.text_wrapped, a.rotation, a.indent_level,
                  a.shrink_to_fit, bo.left_line_style, bo.right_line_style, bo.bottom_line_style, bo.top_line_style,
                  bo.left_colour_index, bo.right_colour_index, bo.bottom_colour_index, bo.top_colour_index,
                  bg.fill_pattern, bg.pattern_colour_index, bg.background_colour_index,
                  f.height, int(f.bold or f.weight > 400), f.italic, f.underline_type, f.struck_out, f.escapement, f.colour_index,
                  xf.format_key, pr.cell_locked, pr.formula_hidden, f.name.encode("utf-8").hex(), sep="\t")
    for cx, ci in sorted(sh.colinfo_map.items()):
        print("W", si, cx, ci.width, ci.hidden, sep="\t")
    for rx, ri in sorted(sh.rowinfo_map.items()):
        print("H", si, rx, ri.height, ri.height_mismatch, ri.hidden, sep="\t")
    for (r0, r1, c0, c1) in sh.merged_cells:
        print("M", si, r0, r1 - 1, c0, c1 - 1, sep="\t")
)PY";

std::vector<std::vector<std::string>> PeerLines(const std::string& path) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(xlstest::RunPythonOn(kFormatPeer, path));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        std::string field;
        while (std::getline(f, field, '\t')) fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

std::string HexOf(const std::string& s) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

TL_Color PaletteColour(int index) { return TL_Color::Indexed(index < 64 ? index : -1); }

class FormatsAsAnotherReaderSeesThem : public ::testing::TestWithParam<const char*> {};

TEST_P(FormatsAsAnotherReaderSeesThem, CellFormatsFontsSizesAndMerges) {
    const std::string path = std::string("fixtures/sheet/") + GetParam();
    const auto lines = PeerLines(path);
    if (lines.empty()) GTEST_SKIP() << "python3 with xlrd is not installed";
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    CWorkbook& wb = *book.wb;
    std::vector<std::string> differences;
    auto differ = [&](const std::vector<std::string>& l, const char* what, long want, long got) {
        if (want != got && differences.size() < 40) {
            std::string where;
            for (size_t i = 0; i < 4 && i < l.size(); ++i) where += l[i] + " ";
            differences.push_back(where + what + ": file " + std::to_string(want) + ", loaded " + std::to_string(got));
        }
    };
    static const int kHorizontal[8] = {0, 1, 2, 3, 5, 4, 6, 7};
    static const int kVertical[5] = {2, 1, 0, 3, 4};
    std::set<std::vector<int>> fileMerges, loadedMerges;
    std::set<int> sheetsSeen;
    int cells = 0;
    for (const auto& l : lines) {
        ASSERT_GE(l.size(), 3u) << l[0];
        ISpreadSheet* sheet = wb.GetSheet(std::stoi(l[1]));
        ASSERT_NE(sheet, nullptr);
        auto n = [&](size_t i) { return std::stol(l[i]); };
        if (l[0] == "C") {
            ASSERT_EQ(l.size(), 33u);
            TCellData d(int(n(2)), int(n(3)));
            if (!sheet->GetCell(d)) {
                differ(l, "cell present", 1, 0);
                continue;
            }
            ++cells;
            const TCellFormat& f = wb.GetCellFormats().At(d.m_nFormat);
            differ(l, "horizontal", kHorizontal[n(5) & 7], f.m_horAlign);
            differ(l, "vertical", n(6) < 5 ? kVertical[n(6)] : 1, f.m_verAlign);
            differ(l, "wrap", n(7), f.m_bWrap);
            differ(l, "rotation", n(8), f.m_nRotation);
            differ(l, "indent", n(9), f.m_nIndent);
            differ(l, "shrink", n(10), f.m_bShrinkToFit);
            const TCellFormat::TBorderStyles styles[4] = {f.m_leftBorder, f.m_rightBorder, f.m_bottomBorder,
                                                          f.m_topBorder};
            const TL_Color* colours[4] = {&f.m_leftBorderColour, &f.m_rightBorderColour, &f.m_bottomBorderColour,
                                          &f.m_topBorderColour};
            for (int k = 0; k < 4; ++k) {
                differ(l, "border style", n(11 + size_t(k)), styles[k]);
                differ(l, "border colour", *colours[k] == TL_Color::Indexed(int(n(15 + size_t(k)))), 1);
            }
            differ(l, "fill pattern", n(19), f.m_nFillPattern);
            if (n(19) != 0) {
                differ(l, "pattern colour", f.m_patternFore == PaletteColour(int(n(20))), 1);
                differ(l, "background colour", f.m_patternBack == PaletteColour(int(n(21))), 1);
            }
            TCellFont font;
            wb.GetFonts().GetFont(f.m_nFont, font);
            differ(l, "font height", n(22), font.m_nHeight);
            differ(l, "bold", n(23), font.IsBold());
            differ(l, "italic", n(24), (font.m_nFlags & kFontItalic) != 0);
            const long underline = n(25) == 1 ? 1 : n(25) == 2 ? 2 : n(25) == 0x21 ? 5 : n(25) == 0x22 ? 6 : 0;
            differ(l, "underline", underline, font.m_nFlags & kUnderlineMask);
            differ(l, "strike", n(26), (font.m_nFlags & kFontStrike) != 0);
            differ(l, "superscript", n(27) == 1, (font.m_nFlags & kFontSuperscript) != 0);
            differ(l, "subscript", n(27) == 2, (font.m_nFlags & kFontSubscript) != 0);
            const TL_Color fontColour = n(28) < 64 ? TL_Color::Indexed(int(n(28))) : TL_Color();
            differ(l, "font colour", font.m_colour == fontColour, 1);
            differ(l, "number format", n(29), wb.GetContentFormats().At(f.m_nNumberFormat)->GetId());
            differ(l, "locked", n(30), f.m_bLocked);
            differ(l, "formula hidden", n(31), f.m_bHidden);
            differ(l, "font name", 1, HexOf(Utf8(*wb.GetFontNames().At(int32_t(font.m_nName)))) == l[32]);
        } else if (l[0] == "W") {
            const int column = int(n(2));
            if (column > 255) continue;
            differ(l, "column width", n(3) * 15 / 32, sheet->GetColumnRuns().SizeAt(column, -1));
            const int32_t run = sheet->GetColumnRuns().FindRange(column);
            differ(l, "column hidden", n(4), run >= 0 && sheet->GetColumnRuns().At(uint32_t(run)).m_info.m_bHidden);
        } else if (l[0] == "H") {
            const int row = int(n(2));
            if (n(4)) differ(l, "row height", n(3), sheet->GetRowRuns().SizeAt(row, -1));
            const int32_t run = sheet->GetRowRuns().FindRange(row);
            differ(l, "row hidden", n(5), run >= 0 && sheet->GetRowRuns().At(uint32_t(run)).m_info.m_bHidden);
        } else if (l[0] == "M") {
            fileMerges.insert({int(n(1)), int(n(2)), int(n(4)), int(n(3)), int(n(5))});
            if (sheetsSeen.insert(int(n(1))).second)
                for (const TCellRange& m : sheet->GetMergedRegions().Query(TCellRange(0, 0, 0xFFFFF, 255)))
                    loadedMerges.insert({int(n(1)), m.m_tl.m_nRow, m.m_tl.m_nCol, m.m_br.m_nRow, m.m_br.m_nCol});
        } else {
            FAIL() << "peer: " << l[0];
        }
    }
    EXPECT_GT(cells, 0);
    EXPECT_TRUE(differences.empty()) << [&] {
        std::string all;
        for (const std::string& d : differences) all += d + "\n";
        return all;
    }();
    EXPECT_EQ(loadedMerges, fileMerges);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FormatsAsAnotherReaderSeesThem,
                         ::testing::Values("sheet_formatting.xls", "sheet_formatting.gnumeric.xls", "sheet_numfmt.xls",
                                           "sheet_numfmt.gnumeric.xls", "sheet_charts_images.xls", "sheet_pivot.xls",
                                           "sheet_views.gnumeric.xls"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return name;
                         });

// --- defined names ------------------------------------------------------------------------------

const char* kNamePeer = R"PY(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for n in b.name_obj_list:
    print(n.name.encode("utf-8").hex(), n.scope + 1, sep="\t")
)PY";

class NamesAsAnotherReaderSeesThem : public ::testing::TestWithParam<const char*> {};

TEST_P(NamesAsAnotherReaderSeesThem, TheWorkbookHoldsEveryNameWithItsSheet) {
    const std::string path = std::string("fixtures/sheet/") + GetParam();
    const std::string peer = xlstest::RunPythonOn(kNamePeer, path);
    if (peer.empty()) GTEST_SKIP() << "python3 with xlrd is not installed";
    std::vector<std::pair<std::string, int>> want;
    std::istringstream in(peer);
    std::string hex, scope;
    while (std::getline(in, hex, '\t') && std::getline(in, scope)) want.emplace_back(hex, std::stoi(scope));
    ASSERT_FALSE(want.empty());
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    XlNameTable* names = book.wb->GetNameTableHolder();
    ASSERT_NE(names, nullptr);
    std::vector<std::pair<std::string, int>> got;
    for (uint32_t i = 0; i < names->Count(); ++i) {
        const auto* name = dynamic_cast<const XlName*>(names->Record(i));
        ASSERT_NE(name, nullptr);
        // Names are numbered from 1, as formulas name them.
        got.emplace_back(HexOf(Utf8(TextToString(names->GetName(i + 1)))), name->sheetIndex);
    }
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NamesAsAnotherReaderSeesThem,
                         ::testing::Values("sheet_formatting.xls", "sheet_formatting.gnumeric.xls", "sheet_large.xls",
                                           "sheet_numfmt.gnumeric.xls"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
