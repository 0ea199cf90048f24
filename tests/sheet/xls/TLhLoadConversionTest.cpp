// The conversions of a load on workbooks and collections made by hand: fonts
// with the skipped index 4, built-in number formats, inherited cell formats,
// formatting runs, the progress schedule, the date system, the active sheet,
// panes and selections, sizes, merges, chart sheets, write reservation, damaged
// streams, the link table upkeep and opening through the spreadsheet document.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "base/crypto/PasswordVerifier.h"
#include "sheet/app/TallyraDocument.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/xls/TLhFilterLoading.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace loadtest;
using namespace VRN::XlsFilter;
using xlstest::Biff8Bof;
using xlstest::Bytes;

namespace {

XlString* Text(const char* s) {
    auto* t = new XlString();
    t->SetAnsiText(s);
    return t;
}

XlFont* Font(const char* name, int16_t height, uint16_t weight = 400) {
    auto* f = new XlFont();
    f->SetName(Text(name));
    f->height = height;
    f->weight = weight;
    return f;
}

// --- globals conversions ----------------------------------------------------------------

TEST(TLhLoadGlobals, FontIndexFourIsAPlaceholder) {
    struct Case {
        int fonts;
        int records;
    };
    for (Case c : {Case{3, 3}, Case{4, 5}, Case{6, 7}}) {
        Book book;
        book.wb->GetFonts().Clear();
        XlFontTable table;
        for (int i = 0; i < c.fonts; ++i) table.Add(Font(i == c.fonts - 1 ? "Last" : "Arial", int16_t(200 + 20 * i)));
        LoadMaps maps;
        LoadFonts(table, *book.wb, maps);
        ASSERT_EQ(book.wb->GetFonts().GetCount(), c.records) << c.fonts;
        EXPECT_FALSE(maps.fonts.Contains(4));
        if (c.fonts == 6) {
            // File index 5 is the fifth FONT record, index 6 the sixth.
            int32_t five = -1, six = -1;
            ASSERT_TRUE(maps.fonts.Lookup(5, five));
            ASSERT_TRUE(maps.fonts.Lookup(6, six));
            EXPECT_EQ(five, 5);
            EXPECT_EQ(six, 6);
            TCellFont fifth, last, placeholder;
            book.wb->GetFonts().GetFont(5, fifth);
            book.wb->GetFonts().GetFont(6, last);
            book.wb->GetFonts().GetFont(4, placeholder);
            EXPECT_EQ(fifth.m_nHeight, 280);
            EXPECT_EQ(Utf8(*book.wb->GetFontNames().At(int32_t(last.m_nName))), "Last");
            EXPECT_EQ(last.m_nHeight, 300);
            EXPECT_EQ(placeholder.m_nHeight, 0);
        }
    }
}

TEST(TLhLoadGlobals, FontColoursBoldnessAndUnderlines) {
    Book book;
    book.wb->GetFonts().Clear();
    XlColorTable colours;
    colours.ResetToDefaultPalette();
    LoadMaps maps;
    LoadPalette(colours, *book.wb, maps);
    XlFontTable table;
    XlFont* automatic = Font("A", 200);
    XlFont* system = Font("B", 200, 700);
    system->colorIndex = 64;
    XlFont* red = Font("C", 200);
    red->colorIndex = 10;
    red->underline = 0x22;
    XlFont* oldBold = Font("D", 200);
    oldBold->oldBold = 1;
    oldBold->oldUnderline = 1;
    oldBold->escapement = 2;
    for (XlFont* f : {automatic, system, red, oldBold}) table.Add(f);
    LoadFonts(table, *book.wb, maps);
    TCellFont f[4];
    for (int i = 0; i < 4; ++i) book.wb->GetFonts().GetFont(i, f[i]);
    EXPECT_TRUE(f[0].m_colour.IsAutomatic());
    EXPECT_EQ(f[0].m_nWeight, 0);
    EXPECT_TRUE(f[1].m_colour.IsAutomatic());
    EXPECT_TRUE(f[1].IsBold());
    EXPECT_EQ(f[2].m_colour, TL_Color::Indexed(10));
    EXPECT_EQ(f[2].m_nFlags & kUnderlineMask, uint32_t(kUnderlineDoubleAccounting));
    EXPECT_TRUE(f[3].IsBold());
    // Underlined by the old flag alone: no underline kind the engine knows.
    EXPECT_EQ(f[3].m_nFlags & kUnderlineMask, 0u);
    EXPECT_TRUE(f[3].m_nFlags & kFontSubscript);
    EXPECT_EQ(book.wb->GetFonts().GetCount(), 5);  // four fonts and the placeholder
    EXPECT_EQ(book.wb->GetPalette().At(10), 0x0000FFu);
    EXPECT_EQ(book.wb->GetPalette().GetCount(), 64);
}

TEST(TLhLoadGlobals, ABuiltInNumberFormatIsNeverReplaced) {
    Book book;
    book.wb->GetContentFormats().Clear();
    XlContentFormatTable table;
    auto* date = new XlFormat();
    date->formatIndex = 14;
    date->SetFormatString(Text("yyyy"));
    auto* own = new XlFormat();
    own->formatIndex = 164;
    own->SetFormatString(Text("0.000"));
    table.Add(date);
    table.Add(own);
    LoadMaps maps;
    LoadNumberFormats(table, *book.wb, maps);
    auto& pool = book.wb->GetContentFormats();
    ASSERT_EQ(pool.GetCount(), 37);
    int32_t p14 = -1, p164 = -1, p43 = -1;
    ASSERT_TRUE(maps.numberFormats.Lookup(14, p14));
    ASSERT_TRUE(maps.numberFormats.Lookup(164, p164));
    ASSERT_TRUE(maps.numberFormats.Lookup(43, p43));
    EXPECT_EQ(p14, 14);
    EXPECT_EQ(p43, 29);
    EXPECT_NE(Utf8(pool.At(p14)->GetCode()), "yyyy");
    EXPECT_EQ(Utf8(pool.At(p164)->GetCode()), "0.000");
    EXPECT_EQ(pool.At(p164)->GetId(), 164);
}

TEST(TLhLoadGlobals, CellFormatsInheritFromTheirStyle) {
    Book book;
    book.wb->GetCellFormats().Clear();
    XlColorTable colours;
    colours.ResetToDefaultPalette();
    LoadMaps maps;
    LoadPalette(colours, *book.wb, maps);
    XlCellFormatTable table;
    auto* style = new XlXf();
    style->fillPattern = 1;
    style->foreColor = 10;
    style->backColor = 12;
    style->horizontalAlignment = 5;
    style->verticalAlignment = 0;
    style->borderStyle[0] = 2;
    style->borderColor[0] = 12;
    auto* plain = new XlXf();  // cell XF that keeps the style's fill
    plain->style = 0;
    plain->parent = 0;
    plain->patternUsed = 0;
    plain->fillPattern = 1;
    plain->foreColor = 11;
    auto* noFill = new XlXf();  // pattern 0 given: the inherited colours stay
    noFill->style = 0;
    noFill->parent = 0;
    noFill->patternUsed = 1;
    noFill->fillPattern = 0;
    noFill->foreColor = 11;
    noFill->wrap = 1;
    for (XlXf* x : {style, plain, noFill}) table.Add(x);
    LoadCellFormats(table, *book.wb, maps);
    ASSERT_EQ(book.wb->GetCellFormats().GetCount(), 3);
    const TCellFormat& s = book.wb->GetCellFormats().At(0);
    EXPECT_EQ(s.m_horAlign, TCellFormat::kHorJustify);
    EXPECT_EQ(s.m_verAlign, TCellFormat::kVerTop);
    EXPECT_EQ(s.m_leftBorder, TCellFormat::kBorderMedium);
    EXPECT_EQ(s.m_leftBorderColour, TL_Color::Indexed(12));
    EXPECT_EQ(s.m_nParentStyle, 0x0FFF);
    const TCellFormat& p = book.wb->GetCellFormats().At(1);
    EXPECT_EQ(p.m_nFillPattern, 1);
    EXPECT_EQ(p.m_patternFore, TL_Color::Indexed(10));
    // Alignment is always the cell XF's own.
    EXPECT_EQ(p.m_verAlign, TCellFormat::kVerBottom);
    const TCellFormat& n = book.wb->GetCellFormats().At(2);
    EXPECT_EQ(n.m_nFillPattern, 0);
    EXPECT_EQ(n.m_patternFore, TL_Color::Indexed(10));
    EXPECT_EQ(n.m_patternBack, TL_Color::Indexed(12));
    EXPECT_TRUE(n.m_bWrap);
}

TEST(TLhLoadGlobals, SharedStringsKeepOrderDuplicatesAndRuns) {
    Book book;
    XlStringTable table;
    XlString* rich = Text("bold and red");
    rich->AddRun(0, 5);
    rich->AddRun(9, 6);
    table.Add(rich);
    table.Add(Text("twice"));
    table.Add(Text("twice"));
    ProgressLog log;
    LoadProgress progress([&log](unsigned v) { log.SetProgress(v); });
    LoadSharedStrings(table, *book.wb, &progress);
    const TL_StringTable& strings = book.wb->GetStringTable();
    ASSERT_EQ(strings.GetCount(), 3);
    EXPECT_EQ(Utf8(*strings.GetString(1)), "twice");
    EXPECT_EQ(Utf8(*strings.GetString(2)), "twice");
    ASSERT_TRUE(strings.HasRuns(0));
    EXPECT_EQ(strings.GetRuns(0), (TL_StringTable::Runs{0, 5, 9, 6}));
    EXPECT_FALSE(strings.HasRuns(1));
    EXPECT_EQ(log.values, (std::vector<unsigned>{7, 13, 20}));
}

// --- workbooks made by hand ----------------------------------------------------------------

class HandMade : public HandMadeBooks {};

TEST_F(HandMade, OneSheetReportsTheFixedStepsThenTheSheetSchedule) {
    Bytes body;
    for (uint16_t r = 0; r < 3; ++r) body.record(0x0208, Row(r));
    for (uint16_t r = 0; r < 3; ++r) body.record(0x0203, Number(r, 0, r + 1.5));
    const std::string path = Write(Workbook(Bytes(), {{"Only", 0, body}}));
    Book book;
    ProgressLog log;
    ASSERT_EQ(Load(book, path, u"", &log), kLoaded);
    EXPECT_EQ(log.values, (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 28, 29, 30, 30, 30, 100, 100}));
    TCellData c(2, 0);
    ASSERT_TRUE(book.wb->GetSheet(0)->GetCell(c));
    EXPECT_EQ(c.m_value.m_dNumber, 3.5);
    EXPECT_EQ(Utf8(book.wb->GetSheet(0)->GetName()), "Only");
}

TEST_F(HandMade, ThreeSheetsShareSeventyPoints) {
    std::vector<SheetSpec> sheets;
    for (const char* name : {"A", "B", "C"}) {
        Bytes body;
        // Twelve blocks of 32 rows: the value rises once, at the fifth block.
        for (uint16_t r = 0; r < 384; ++r) body.record(0x0208, Row(r));
        sheets.push_back({name, 0, body});
    }
    const std::string path = Write(Workbook(Bytes(), sheets));
    Book book;
    ProgressLog log;
    ASSERT_EQ(Load(book, path, u"", &log), kLoaded);
    auto at = [&](unsigned v) { return std::find(log.values.begin(), log.values.end(), v) - log.values.begin(); };
    EXPECT_TRUE(std::is_sorted(log.values.begin(), log.values.end()));
    EXPECT_EQ(log.values[11], 31u);  // the base after 0..7, 28, 29, 30
    EXPECT_LT(at(31), at(32));       // the first sheet's fifth block
    EXPECT_EQ(std::count(log.values.begin(), log.values.end(), 32u), 8);  // blocks 5 to 12 of the first sheet
    for (unsigned end : {54u, 77u, 100u}) EXPECT_LT(at(end), std::ptrdiff_t(log.values.size())) << end;
}

TEST_F(HandMade, DateSystemActiveSheetAndChartSheet) {
    Bytes globals;
    globals.record(0x0022, Bytes().u16(1)).record(0x003D, Window1(1));
    Bytes worksheet;
    worksheet.record(0x0208, Row(0)).record(0x0203, Number(0, 0, 1));
    Bytes chart;
    chart.record(0x0055, Bytes().u16(10));
    const std::string path = Write(Workbook(globals, {{"Data", 0, worksheet}, {"Chart1", 2, chart}}));
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    EXPECT_EQ(book.wb->GetDateSystem(), 1904);
    ASSERT_EQ(book.wb->GetSheetCount(), 2);
    EXPECT_EQ(book.wb->GetActiveSheet(), 1);
    ISpreadSheet* c = book.wb->GetSheet(1);
    EXPECT_EQ(Utf8(c->GetName()), "Chart1");
    EXPECT_EQ(c->GetSheetKind(), 1);
    EXPECT_EQ(c->GetCellCount(), 0u);
    EXPECT_EQ(book.wb->GetSheet(0)->GetSheetKind(), 0);
    // Saving finds each sheet's source substream by the file order.
    EXPECT_EQ(book.wb->GetFileOrderIndex(c), 1);
}

TEST_F(HandMade, ColumnRowAndMergeSizes) {
    Bytes body;
    body.record(0x0055, Bytes().u16(8));
    body.record(0x0225, Bytes().u16(0).u16(270));
    body.record(0x007D, Bytes().u16(1).u16(2).u16(2048).u16(0).u16(0).u16(0));
    body.record(0x007D, Bytes().u16(10).u16(256).u16(512).u16(0).u16(1).u16(0));  // hidden, ends past the sheet
    body.record(0x0208, Row(0, 0x40, 300));                                        // custom height
    body.record(0x0208, Row(1));                                                   // nothing special
    body.record(0x0208, Row(2, 0x20));                                             // hidden
    body.record(0x0203, Number(0, 0, 1)).record(0x0203, Number(1, 0, 2)).record(0x0203, Number(2, 0, 3));
    body.record(0x023E, Window2(0x06B6));
    body.record(0x00E5, Bytes().u16(2).u16(0).u16(0xFFFF).u16(0).u16(0).u16(3).u16(4).u16(1).u16(2));
    const std::string path = Write(Workbook(Bytes(), {{"S", 0, body}}));
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    ISpreadSheet& s = *book.wb->GetSheet(0);
    EXPECT_EQ(s.GetDefaultColumnWidth(), 960);
    EXPECT_EQ(s.GetDefaultRowHeight(), 270);
    EXPECT_EQ(s.GetColumnRuns().SizeAt(1, -1), 960);
    EXPECT_EQ(s.GetColumnRuns().SizeAt(2, -1), 960);
    EXPECT_EQ(s.GetColumnRuns().SizeAt(255, -1), 240);
    const int32_t hidden = s.GetColumnRuns().FindRange(200);
    ASSERT_GE(hidden, 0);
    EXPECT_TRUE(s.GetColumnRuns().At(uint32_t(hidden)).m_info.m_bHidden);
    EXPECT_EQ(s.GetColumnRuns().At(uint32_t(hidden)).m_nLast, 255);
    ASSERT_EQ(s.GetRowRuns().GetCount(), 2u);
    EXPECT_EQ(s.GetRowRuns().At(0).m_nFirst, 0);
    EXPECT_EQ(s.GetRowRuns().At(0).m_info.m_nSize, 300);
    EXPECT_EQ(s.GetRowRuns().At(0).m_info.m_nFormat, -1);
    EXPECT_EQ(s.GetRowRuns().At(1).m_nFirst, 2);
    EXPECT_TRUE(s.GetRowRuns().At(1).m_info.m_bHidden);
    const auto& merged = s.GetMergedRegions().Query(TCellRange(0, 0, 0xFFFFF, 255));
    ASSERT_EQ(merged.size(), 2u);
    bool wholeColumn = false;
    for (const TCellRange& m : merged)
        wholeColumn |= m.m_tl == TCellRef(0, 0) && m.m_br == TCellRef(0xFFFFF, 0);
    EXPECT_TRUE(wholeColumn);
}

TEST_F(HandMade, FrozenPanesGiveTheActiveCellOfTheScrollingPane) {
    struct Case {
        uint16_t x, y;
        int kind;
        uint8_t scrolling;
    };
    for (Case c : {Case{2, 0, 1, 1}, Case{0, 3, 2, 2}, Case{2, 3, 3, 0}}) {
        Bytes body;
        body.record(0x023E, Window2(0x06BE, 5, 1));
        body.record(0x0041, Bytes().u16(c.x).u16(c.y).u16(c.y).u16(c.x).u16(c.scrolling));
        for (uint8_t pane : {3, 1, 2, 0}) body.record(0x001D, Selection(pane, uint16_t(10 + pane), pane));
        const std::string path = Write(Workbook(Bytes(), {{"P", 0, body}}));
        Book book;
        ASSERT_EQ(Load(book, path), kLoaded);
        ISpreadSheet& s = *book.wb->GetSheet(0);
        EXPECT_EQ(s.GetPane().m_nType, c.kind);
        EXPECT_EQ(s.GetPane().m_nFrozenRows, c.y);
        EXPECT_EQ(s.GetPane().m_nFrozenColumns, c.x);
        EXPECT_EQ(s.GetActiveCell(), TCellRef(10 + c.scrolling, c.scrolling)) << c.kind;
        const uint8_t biffPane[4] = {3, 1, 2, 0};
        for (int k = 0; k < 4; ++k) {
            ASSERT_NE(s.GetPaneActiveCell(k), nullptr);
            EXPECT_EQ(*s.GetPaneActiveCell(k), TCellRef(10 + biffPane[k], biffPane[k]));
        }
        EXPECT_EQ(s.GetTopLeftCell(), TCellRef(5, 1));
    }
}

TEST_F(HandMade, AnUnfrozenSheetTakesTheTopLeftSelection) {
    Bytes body;
    body.record(0x023E, Window2(0x06B6));
    body.record(0x001D, Selection(3, 7, 4));
    const std::string path = Write(Workbook(Bytes(), {{"S", 0, body}}));
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    EXPECT_EQ(book.wb->GetSheet(0)->GetActiveCell(), TCellRef(7, 4));
    EXPECT_EQ(book.wb->GetSheet(0)->GetPane().m_nType, -1);
}

TEST_F(HandMade, AStringIndexBeyondTheSharedStringsFails) {
    Bytes body;
    body.record(0x0208, Row(0));
    body.record(0x00FD, Bytes().u16(0).u16(0).u16(0).u32(5));
    const std::string path = Write(Workbook(Bytes(), {{"S", 0, body}}));
    Book book;
    const int32_t code = Load(book, path);
    EXPECT_NE(code, kLoaded);
    EXPECT_NE(code, 0);
}

// The password to modify is checked against the sharing record's verifier; a
// write reservation without its sharing record takes verifier 0 (which no
// non-empty password gives) and recommends nothing.
TEST_F(HandMade, WriteReservationIsCheckedAgainstItsVerifier) {
    const uint16_t verifier = uint16_t(ComputePasswordVerifier(lmstring(u"modify")) & 0xFFFF);
    const struct {
        const char* name;
        Bytes globals;
        bool readOnly;
        std::vector<std::pair<std::u16string, bool>> passwords;
    } cases[] = {
        {"with its sharing record",
         Bytes().record(0x0086, Bytes()).record(0x005B, Bytes().u16(1).u16(verifier).u16(3).u8(0).str8("Ann")),
         true,
         {{u"modify", true}, {u"modifY", false}, {u"", false}}},
        {"without", Bytes().record(0x0086, Bytes()), false, {{u"", true}, {u"x", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(Workbook(c.globals, {{"S", 0, Bytes()}}));
        void* file = FileOps_fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        TLhFilter filter;
        bool reserved = false, readOnly = !c.readOnly;
        EXPECT_EQ(filter.GetProtectionInfo(&file, reserved, readOnly), 0);
        EXPECT_TRUE(reserved);
        EXPECT_EQ(readOnly, c.readOnly);
        for (const auto& [password, accepted] : c.passwords)
            EXPECT_EQ(filter.CheckWritePassword(file, password), accepted);
        FileOps_fclose(file);
    }
}

TEST_F(HandMade, DamagedStreamsFailWithoutCrashing) {
    Bytes body;
    for (uint16_t r = 0; r < 40; ++r) body.record(0x0208, Row(r, 0x40, 300));
    for (uint16_t r = 0; r < 40; ++r) body.record(0x0203, Number(r, uint16_t(r % 5), r));
    body.record(0x023E, Window2(0x06BE)).record(0x0041, Bytes().u16(1).u16(1).u16(1).u16(1).u16(0));
    body.record(0x00E5, Bytes().u16(1).u16(0).u16(1).u16(0).u16(1));
    Bytes globals;
    globals.record(0x003D, Window1(0));
    const std::vector<uint8_t> good = Workbook(globals, {{"S", 0, body}, {"T", 0, body}});
    // Cut short anywhere, and with single bytes changed: a code or a load, never a crash.
    for (size_t cut = 4; cut < good.size(); cut += 37) {
        Book book;
        Load(book, Write(std::vector<uint8_t>(good.begin(), good.begin() + long(cut))));
    }
    uint32_t seed = 12345;
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            bad[(seed >> 8) % bad.size()] = uint8_t(seed >> 24);
        }
        Book book;
        Load(book, Write(bad));
    }
    Book book;
    EXPECT_EQ(Load(book, Write(good)), kLoaded);
    EXPECT_EQ(book.wb->GetSheetCount(), 2);
}

// XOR obfuscation of every payload byte after the FilePass record, the way the
// reader undoes it (the index runs from the record's length on).
void ObfuscateAfterFilePass(std::vector<uint8_t>& stream, const std::u16string& password) {
    uint8_t key[16];
    XlBinaryReader::CreateXorArray(password, key);
    bool after = false;
    for (size_t at = 0; at + 4 <= stream.size();) {
        const uint16_t number = uint16_t(stream[at] | stream[at + 1] << 8);
        const uint16_t length = uint16_t(stream[at + 2] | stream[at + 3] << 8);
        const size_t payload = at + 4, end = payload + length;
        const bool clear = number == 0x0809 || number == 0x002F || number == 0x00E1;
        if (after && !clear) {
            for (size_t p = payload + (number == 0x0085 ? 4 : 0); p < end; ++p) {
                const uint8_t x = uint8_t(stream[p] ^ key[(p - payload + end) % 16]);
                stream[p] = uint8_t((x >> 3) | (x << 5));
            }
        }
        if (number == 0x002F) after = true;
        at = end;
    }
}

TEST_F(HandMade, AWorkbookLockedWithTheDefaultPasswordOpensWithoutAsking) {
    const std::u16string fallback = TLhFilter::DefaultPassword();
    Bytes globals;
    globals.record(0x002F, Bytes()
                               .u16(0)
                               .u16(XlBinaryReader::CreateXorKey(fallback))
                               .u16(XlBinaryReader::CreateXorVerifier(fallback)));
    Bytes body;
    body.record(0x0208, Row(0)).record(0x0203, Number(0, 0, 42.5));
    std::vector<uint8_t> stream = Workbook(globals, {{"Locked", 0, body}});
    ObfuscateAfterFilePass(stream, fallback);
    const std::string path = Write(stream);
    void* file = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TLhFilter filter;
    bool reserved = true, readOnly = true;
    EXPECT_EQ(filter.GetProtectionInfo(&file, reserved, readOnly), 0);
    EXPECT_EQ(filter.GetPassword(), lmstring(fallback));
    Book book;
    filter.Load(file, *book.wb, nullptr);
    FileOps_fclose(file);
    EXPECT_EQ(Utf8(book.wb->GetSheet(0)->GetName()), "Locked");
    TCellData a1(0, 0);
    ASSERT_TRUE(book.wb->GetSheet(0)->GetCell(a1));
    EXPECT_EQ(a1.m_value.m_dNumber, 42.5);
    // With a password of its own given, the default one is not tried.
    void* again = FileOps_fopen(path.c_str(), "rb");
    TLhFilter other;
    other.SetPassword(u"guess");
    EXPECT_EQ(other.GetProtectionInfo(&again, reserved, readOnly), XlBinaryReader::kWrongPassword);
    FileOps_fclose(again);
}

TEST_F(HandMade, ARealWorkbookWithChangedBytesFailsOrLoadsWithoutCrashing) {
    const std::vector<uint8_t> good = xlstest::ReadCompoundStream("fixtures/sheet/sheet_formulas.xls");
    ASSERT_GT(good.size(), 1000u);
    uint32_t seed = 777;
    int loaded = 0;
    for (int round = 0; round < 80; ++round) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 8; ++k) {
            seed = seed * 1103515245u + 12345u;
            bad[(seed >> 4) % bad.size()] ^= uint8_t(1u << ((seed >> 28) & 7));
        }
        Book book;
        loaded += Load(book, Write(bad)) == kLoaded;
        // What loaded also recalculates: damaged tokens give error values or a
        // code, never a crash.
        try {
            book.engine.Build(*book.wb);
            book.engine.RecalculateAll(*book.wb);
        } catch (const CsException&) {
        }
    }
    // Most single-bit changes land in values, not in the structure.
    EXPECT_GT(loaded, 0);
}

// --- the link table upkeep -------------------------------------------------------------------

TEST(TLhLinkServices, InternalEntriesFollowInsertedRemovedAndMovedSheets) {
    struct Case {
        char op;  // i insert, d delete, m move
        int a, t;
        uint16_t first, last, wantFirst, wantLast;
    };
    const Case cases[] = {
        {'d', 1, 0, 1, 1, 0xFFFF, 0xFFFF}, {'d', 1, 0, 1, 3, 1, 2}, {'d', 0, 0, 1, 3, 0, 2},
        {'i', 1, 0, 1, 3, 2, 4},           {'i', 2, 0, 1, 3, 1, 4}, {'m', 1, 5, 1, 3, 1, 2},
        {'m', 1, 2, 1, 3, 2, 3},           {'m', 3, 0, 1, 3, 2, 3}, {'m', 5, 0, 1, 3, 2, 4},
        {'m', 2, 2, 2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        XlLinkTable table;
        auto* internal = new XlLink();
        internal->type = XlLinkType::Internal;
        table.AddLink(internal);
        table.Lookup().AddXti(new XlXti(0, c.first, c.last));
        table.Lookup().AddXti(new XlXti(0, 0xFFFF, 0xFFFF));
        const auto* services = WorkbookLinks();
        if (c.op == 'i') services->sheetInserted(table, c.a);
        if (c.op == 'd') services->sheetRemoved(table, c.a);
        if (c.op == 'm') services->sheetMoved(table, c.a, c.t);
        const XlXti& x = *table.Lookup().GetXti(0);
        EXPECT_EQ(x.firstSheet, c.wantFirst) << c.op << c.a << c.t;
        EXPECT_EQ(x.lastSheet, c.wantLast) << c.op << c.a << c.t;
        EXPECT_EQ(table.Lookup().GetXti(1)->firstSheet, 0xFFFF);
    }
}

TEST(TLhLinkServices, ThreeDReferencesKeepTheirSheetsWhenASheetIsInserted) {
    InstallWorkbookFilter();
    Book book;
    ASSERT_EQ(Load(book, "fixtures/sheet/sheet_formulas.xls"), kLoaded);
    auto textOf = [&](const char* sheet, int row, int column) {
        TCellData d(row, column);
        EXPECT_TRUE(book.Sheet(sheet)->GetCell(d));
        std::unique_ptr<CsString> t(book.wb->GetFormulas().At(d.m_nFormula)->GetText(book.Sheet(sheet), TCellRef(row, column)));
        return Utf8(*t);
    };
    EXPECT_EQ(textOf("Refs", 4, 10), "=SUM(Math:Stats!B2:B2)");
    book.wb->InsertSheet(FromUtf8("New"), 0);
    EXPECT_EQ(textOf("Refs", 4, 10), "=SUM(Math:Stats!B2:B2)");
    book.wb->DeleteSheet(book.wb->GetSheetIndex(book.Sheet("Math")));
    // The range loses its first sheet and keeps its last.
    EXPECT_EQ(textOf("Refs", 4, 10), "=SUM(Stats!B2:B2)");
}

// --- through the spreadsheet document -------------------------------------------------------

TEST(TLhDocument, TheDocumentOpensBinaryWorkbooksThroughTheInstalledFilter) {
    InstallFileOps();
    InstallWorkbookFilter();
    std::unique_ptr<iTLhFilter> made(MakeBinaryWorkbookFilter());
    EXPECT_NE(dynamic_cast<TLhFilter*>(made.get()), nullptr);

    VRN::TL_App::TallyraDocument plain(FileOps_PathFromUtf8("fixtures/sheet/sheet_numfmt.xls"));
    EXPECT_FALSE(plain.IsPasswordRequired());
    plain.load(nullptr);
    ASSERT_EQ(plain.getWorkbook()->GetSheetCount(), 3);
    EXPECT_EQ(plain.getActiveSheetIndex(), 0);
    EXPECT_EQ(Utf8(plain.getWorkbook()->GetSheet(2)->GetName()), "Types");

    VRN::TL_App::TallyraDocument locked(FileOps_PathFromUtf8("fixtures/encrypted/enc_xor_sheet_numfmt.xls"));
    EXPECT_TRUE(locked.IsPasswordRequired());
    EXPECT_FALSE(locked.ValidateOpenPassword(lmstring(u"Secret")));
    EXPECT_TRUE(locked.ValidateOpenPassword(lmstring(u"secret")));
    locked.load(nullptr);
    EXPECT_EQ(locked.getWorkbook()->GetSheetCount(), 3);
}

}  // namespace
