// Loading real workbooks through the XLS filter: every cell of the fixtures
// against their values tables, formula texts, formats, fonts, sizes, merges,
// encrypted files with their passwords, the file-sharing checks, the progress
// schedule, cancellation, and files that are not BIFF8 workbooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sheet/numberformat/ExcelContentFormat.h"
#include "sheet/engine/WorkbookFilter.h"
#include "sheet/xls/TLhFilter.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"

using namespace loadtest;
using VRN::XlsFilter::TLhFilter;

namespace {

const std::string kSheets = "fixtures/sheet/";
const std::string kEncrypted = "fixtures/encrypted/";
const std::string kMalformed = "fixtures/malformed/";

bool SameNumber(double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); }

// The differences between a loaded book and a values table, one line each.
// Cells of the Volatile sheet hold what NOW() and friends gave when each file
// was written, so they are not compared; cellsToSkip names peer differences.
std::vector<std::string> CompareWithTable(const Book& book, const std::vector<ValueRow>& rows,
                                          const std::set<std::string>& cellsToSkip = {}) {
    std::vector<std::string> out;
    for (const ValueRow& r : rows) {
        if (r.sheet == "Volatile" || cellsToSkip.count(r.sheet + "!" + r.cell)) continue;
        const std::string where = r.sheet + "!" + r.cell + " ";
        ISpreadSheet* sheet = book.Sheet(r.sheet);
        int row = 0, column = 0;
        if (!sheet || !ParseCell(r.cell, row, column)) {
            out.push_back(where + "no such sheet or cell");
            continue;
        }
        TCellData d(row, column);
        if (!sheet->GetCell(d)) {
            out.push_back(where + "missing");
            continue;
        }
        const bool formula = r.type.rfind("formula", 0) == 0;
        // Cells inside an array formula other than its anchor hold only the value.
        if (formula && r.formula.rfind("{", 0) != 0 && d.m_nFormula < 0) out.push_back(where + "no formula");
        if (!formula && d.m_nFormula >= 0) out.push_back(where + "unexpected formula");
        const TCellValue& v = d.m_value;
        if (r.type == "number" || r.type == "formula-number") {
            const double want = std::strtod(r.value.c_str(), nullptr);
            const bool ok = (v.m_nType == kValueNumber && SameNumber(v.m_dNumber, want)) ||
                            (v.m_nType == kValueBoolean && v.m_bBoolean == (want != 0));
            if (!ok) out.push_back(where + "number " + r.value + " type " + std::to_string(v.m_nType));
        } else if (r.type == "text" || r.type == "formula-text") {
            std::string got = v.m_nType == kValueString ? Utf8(*book.wb->GetStringTable().GetString(v.m_nString)) : "?";
            if (got != r.value) out.push_back(where + "text '" + r.value + "' got '" + got + "'");
        } else if (r.type == "formula-error") {
            const auto kinds = ErrorKindsOfText(r.text);
            if (v.m_nType != kValueError ||
                (!kinds.empty() && std::find(kinds.begin(), kinds.end(), v.m_nError) == kinds.end()))
                out.push_back(where + "error " + r.text + " got type " + std::to_string(v.m_nType));
        }
    }
    return out;
}

std::string Join(const std::vector<std::string>& lines, size_t most = 20) {
    std::string s;
    for (size_t i = 0; i < lines.size() && i < most; ++i) s += lines[i] + "\n";
    return s;
}

struct TableCase {
    const char* file;
    const char* table;
    std::set<std::string> peerDifferences;
};

// Where gnumeric's cached results are its own: UPPER of "ß" stays "SS", RATE
// converges to another last digit, and an empty intersection is #NULL! (as
// the file format defines it) where LibreOffice shows #REF!.
const std::set<std::string> kGnumericFormulaResults = {"Text!B12", "Financial!B7", "Errors!B6"};

class FixtureTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(FixtureTables, EveryCellMatchesItsValuesTable) {
    Book book;
    ASSERT_EQ(Load(book, kSheets + GetParam().file), kLoaded);
    const auto rows = ReadValues(kSheets + GetParam().table);
    ASSERT_FALSE(rows.empty());
    const auto differences = CompareWithTable(book, rows, GetParam().peerDifferences);
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << Join(differences);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureTables,
    ::testing::Values(TableCase{"sheet_numfmt.xls", "sheet_numfmt.values.csv"},
                      TableCase{"sheet_numfmt.gnumeric.xls", "sheet_numfmt.values.csv"},
                      TableCase{"sheet_formulas.xls", "sheet_formulas.values.csv"},
                      TableCase{"sheet_formulas.xlt", "sheet_formulas.values.csv"},
                      TableCase{"sheet_formulas.gnumeric.xls", "sheet_formulas.values.csv", kGnumericFormulaResults},
                      TableCase{"sheet_formatting.xls", "sheet_formatting.values.csv"},
                      TableCase{"sheet_formatting.gnumeric.xls", "sheet_formatting.values.csv"},
                      TableCase{"sheet_charts_images.xls", "sheet_charts_images.values.csv"},
                      TableCase{"sheet_large.xls", "sheet_large.values.csv"}));

}  // namespace

namespace {

std::string WithoutSpaces(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The table writes logical constants as calls and add-in functions without
// their file prefix; those spellings are the same formula.
std::string TableSpelling(std::string s) {
    s = WithoutSpaces(s);
    for (const char* from : {"TRUE()", "FALSE()"}) {
        const std::string f(from);
        for (size_t at; (at = s.find(f)) != std::string::npos;) s.replace(at, f.size(), f.substr(0, f.size() - 2));
    }
    for (size_t at; (at = s.find("_xlfn.")) != std::string::npos;) s.erase(at, 6);
    return s;
}

TEST(TLhFilterLoad, FormulasKeepTheirTokensAndRead) {
    Book book;
    ASSERT_EQ(Load(book, kSheets + "sheet_formulas.xls"), kLoaded);
    int formulas = 0;
    std::vector<std::string> differences;
    for (const ValueRow& r : ReadValues(kSheets + "sheet_formulas.values.csv")) {
        if (r.formula.empty() || r.formula[0] != '=') continue;
        ISpreadSheet* sheet = book.Sheet(r.sheet);
        int row = 0, column = 0;
        ASSERT_TRUE(sheet && ParseCell(r.cell, row, column));
        TCellData d(row, column);
        ASSERT_TRUE(sheet->GetCell(d));
        ASSERT_GE(d.m_nFormula, 0) << r.sheet << "!" << r.cell;
        ++formulas;
        std::unique_ptr<CsString> text(book.wb->GetFormulas().At(d.m_nFormula)->GetText(sheet, TCellRef(row, column)));
        if (TableSpelling(Utf8(*text)) != TableSpelling(r.formula))
            differences.push_back(r.sheet + "!" + r.cell + " " + Utf8(*text) + " for " + r.formula);
    }
    EXPECT_GT(formulas, 250);
    EXPECT_TRUE(differences.empty()) << Join(differences);
}

// Cells whose results the formula engine does not reproduce yet: case mapping
// beyond Latin-1 and of the emoji, IRR's last digits and the intersection
// operator.
const std::set<std::string> kEngineResults = {"Text!B12", "Text!B13", "Text!B30", "Financial!B6", "Errors!B6",
                                              "Refs!K8"};

TEST(TLhFilterLoad, RecalculationKeepsTheFileValuesOfFunctionsWithoutImplementation) {
    Book book;
    ASSERT_EQ(Load(book, kSheets + "sheet_formulas.xls"), kLoaded);
    book.engine.Build(*book.wb);
    book.engine.RecalculateAll(*book.wb);
    const auto differences = CompareWithTable(book, ReadValues(kSheets + "sheet_formulas.values.csv"), kEngineResults);
    EXPECT_TRUE(differences.empty()) << Join(differences);
    // SUMIFS is not among the engine's functions: its cell shows the file's value.
    TCellData sumifs(3, 1);
    ASSERT_TRUE(book.Sheet("Math")->GetCell(sumifs));
    ASSERT_GE(sumifs.m_nFormula, 0);
    const auto* node = book.engine.FindNode(TCellRefEx(3, 1, book.Sheet("Math")));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->keepsFileValue);
}

// A format code as the binary file spells it may escape literal characters
// that the table's spelling leaves bare, and write colour names in capitals.
std::string CodeSpelling(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\\' || c == '"'; }), s.end());
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); });
    return s;
}

TEST(TLhFilterLoad, CellsTakeTheNumberFormatsOfTheFile) {
    Book book;
    ASSERT_EQ(Load(book, kSheets + "sheet_numfmt.xls"), kLoaded);
    ISpreadSheet* sheet = book.Sheet("Formats");
    ASSERT_NE(sheet, nullptr);
    int checked = 0;
    for (const ValueRow& r : ReadValues(kSheets + "sheet_numfmt.values.csv")) {
        int row = 0, column = 0;
        if (r.sheet != "Formats" || !ParseCell(r.cell, row, column) || column != 1 || row == 0) continue;
        // The binary file gives the era date format the calendar in its locale code.
        if (r.cell == "B33") continue;
        TCellData formatted(row, 2);
        ASSERT_TRUE(sheet->GetCell(formatted)) << r.cell;
        const TCellFormat& format = book.wb->GetCellFormats().At(formatted.m_nFormat);
        const ExcelContentFormat* code = book.wb->GetContentFormats().At(format.m_nNumberFormat);
        EXPECT_EQ(CodeSpelling(Utf8(code->GetCode())), CodeSpelling(r.value)) << "C" << row + 1;
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

TEST(TLhFilterLoad, FontsFillsSizesAndMergesOfTheFormattingWorkbook) {
    Book book;
    ASSERT_EQ(Load(book, kSheets + "sheet_formatting.xls"), kLoaded);
    CWorkbook& wb = *book.wb;
    ASSERT_EQ(wb.GetSheetCount(), 8);
    EXPECT_EQ(Utf8(wb.GetSheet(7)->GetName()), "Ünïcødé 表");
    // 13 FONT records: index 4 is the placeholder the file numbering skips.
    ASSERT_EQ(wb.GetFonts().GetCount(), 14);
    TCellFont f;
    wb.GetFonts().GetFont(4, f);
    EXPECT_EQ(f.m_nHeight, 0);
    auto fontOf = [&](int row, int column) {
        TCellData d(row, column);
        EXPECT_TRUE(book.Sheet("Styled")->GetCell(d));
        TCellFont font;
        wb.GetFonts().GetFont(wb.GetCellFormats().At(d.m_nFormat).m_nFont, font);
        return font;
    };
    auto name = [&](const TCellFont& font) { return Utf8(*wb.GetFontNames().At(int32_t(font.m_nName))); };
    const TCellFont bold = fontOf(0, 0), italic = fontOf(1, 0), underlined = fontOf(2, 0), struck = fontOf(3, 0),
                    superscript = fontOf(4, 0);
    EXPECT_EQ(name(bold), "Cambria");
    EXPECT_TRUE(bold.IsBold());
    EXPECT_EQ(bold.m_nHeight, 220);
    EXPECT_TRUE(bold.m_colour.IsAutomatic());
    EXPECT_TRUE(italic.m_nFlags & kFontItalic);
    EXPECT_EQ(italic.m_colour, TL_Color::Indexed(10));
    EXPECT_EQ(italic.m_nWeight, 0);
    EXPECT_EQ(underlined.m_nFlags & kUnderlineMask, uint32_t(kUnderlineDouble));
    EXPECT_EQ(name(struck), "Arial");
    EXPECT_EQ(struck.m_nHeight, 280);
    EXPECT_TRUE(struck.m_nFlags & kFontStrike);
    EXPECT_TRUE(superscript.m_nFlags & kFontSuperscript);
    TCellFont first;
    wb.GetFonts().GetFont(0, first);
    EXPECT_EQ(name(first), "Calibri");
    EXPECT_EQ(first.m_colour, TL_Color::Indexed(8));

    ISpreadSheet* styled = book.Sheet("Styled");
    TCellData yellow(0, 1);
    ASSERT_TRUE(styled->GetCell(yellow));
    const TCellFormat& solid = wb.GetCellFormats().At(yellow.m_nFormat);
    EXPECT_EQ(solid.m_nFillPattern, 1);
    EXPECT_EQ(solid.m_patternFore, TL_Color::Indexed(13));
    EXPECT_EQ(wb.GetPalette().At(13), 0x00FFFFu);  // yellow, red in the low byte

    EXPECT_EQ(styled->GetDefaultColumnWidth(), 960);
    EXPECT_EQ(styled->GetDefaultRowHeight(), 300);
    EXPECT_EQ(styled->GetColumnRuns().SizeAt(0, -1), 6145 * 15 / 32);
    EXPECT_EQ(styled->GetColumnRuns().SizeAt(5, -1), 4609 * 15 / 32);
    const int32_t hiddenColumn = styled->GetColumnRuns().FindRange(7);
    ASSERT_GE(hiddenColumn, 0);
    EXPECT_TRUE(styled->GetColumnRuns().At(uint32_t(hiddenColumn)).m_info.m_bHidden);
    EXPECT_EQ(styled->GetRowRuns().SizeAt(1, -1), 795);
    const int32_t hiddenRow = styled->GetRowRuns().FindRange(11);
    ASSERT_GE(hiddenRow, 0);
    EXPECT_TRUE(styled->GetRowRuns().At(uint32_t(hiddenRow)).m_info.m_bHidden);

    const TCellRange all(0, 0, 65535, 255);
    const auto& merged = styled->GetMergedRegions().Query(all);
    ASSERT_EQ(merged.size(), 2u);
    std::set<std::vector<int>> regions;
    for (const TCellRange& m : merged) regions.insert({m.m_tl.m_nRow, m.m_tl.m_nCol, m.m_br.m_nRow, m.m_br.m_nCol});
    EXPECT_EQ(regions, (std::set<std::vector<int>>{{13, 0, 14, 2}, {13, 4, 17, 4}}));
    EXPECT_EQ(wb.GetDateSystem(), 1900);
    EXPECT_EQ(wb.GetActiveSheet(), 0);
}

// --- encrypted workbooks -------------------------------------------------------------

struct EncryptedCase {
    const char* file;
    const char16_t* password;
    const char* table;
    // LibreOffice writes its password-protected files with 0 as the cached
    // result of every text formula.
    bool textResultsCached = true;
};

class EncryptedWorkbooks : public ::testing::TestWithParam<EncryptedCase> {};

TEST_P(EncryptedWorkbooks, OpenWithTheirPasswordLikeThePlainFile) {
    Book book;
    ASSERT_EQ(Load(book, kEncrypted + GetParam().file, GetParam().password), kLoaded);
    auto rows = ReadValues(kSheets + GetParam().table);
    if (!GetParam().textResultsCached)
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const ValueRow& r) { return r.type == "formula-text"; }),
                   rows.end());
    const auto differences = CompareWithTable(book, rows);
    EXPECT_TRUE(differences.empty()) << Join(differences);
}

TEST_P(EncryptedWorkbooks, AWrongOrMissingPasswordCannotOpen) {
    for (const char16_t* wrong : {u"", u"Lumora2", u"p\u00e4sswort"}) {
        Book book;
        EXPECT_EQ(Load(book, kEncrypted + GetParam().file, wrong), -46) << GetParam().file;
    }
}

TEST_P(EncryptedWorkbooks, FileSharingChecksAskForThePassword) {
    InstallFileOps();
    void* file = FileOps_fopen((kEncrypted + GetParam().file).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TLhFilter filter;
    bool reserved = true, readOnly = true;
    EXPECT_EQ(filter.GetProtectionInfo(&file, reserved, readOnly), -1);
    EXPECT_FALSE(reserved);
    EXPECT_FALSE(readOnly);
    // A file that cannot be read is never free to modify.
    EXPECT_FALSE(filter.CheckWritePassword(file, u""));
    filter.SetPassword(u"wrong");
    EXPECT_EQ(filter.GetProtectionInfo(&file, reserved, readOnly), -2);
    EXPECT_FALSE(filter.CheckWritePassword(file, u""));
    filter.SetPassword(GetParam().password);
    EXPECT_EQ(filter.GetProtectionInfo(&file, reserved, readOnly), 0);
    EXPECT_TRUE(filter.CheckWritePassword(file, u""));
    FileOps_fclose(file);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EncryptedWorkbooks,
                         ::testing::Values(EncryptedCase{"enc_sheet_formulas.xls", u"Lumora1", "sheet_formulas.values.csv", false},
                                           EncryptedCase{"enc_sheet_formulas_unicodepw.xls", u"p\u00e4ssw\u00f6rd\u20ac",
                                                         "sheet_formulas.values.csv", false},
                                           EncryptedCase{"enc_capi_sheet_formulas.xls", u"Lumora1", "sheet_formulas.values.csv"},
                                           EncryptedCase{"enc_xor_sheet_formulas.xls", u"Lumora1", "sheet_formulas.values.csv"},
                                           EncryptedCase{"enc_xor_sheet_numfmt.xls", u"secret", "sheet_numfmt.values.csv"}));

TEST(TLhFilterLoad, APlainWorkbookNeedsNoPasswordAndIsFreeToModify) {
    InstallFileOps();
    void* file = FileOps_fopen((kSheets + "sheet_numfmt.xls").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TLhFilter filter;
    bool reserved = true, readOnly = true;
    EXPECT_EQ(filter.GetProtectionInfo(&file, reserved, readOnly), 0);
    EXPECT_FALSE(reserved);
    EXPECT_FALSE(readOnly);
    EXPECT_TRUE(filter.CheckWritePassword(file, u"anything"));
    // The handle still reads the whole workbook afterwards.
    Book book;
    filter.Load(file, *book.wb, nullptr);
    EXPECT_EQ(book.wb->GetSheetCount(), 3);
    FileOps_fclose(file);
}

// --- progress and cancellation ---------------------------------------------------------

TEST(TLhFilterLoad, ProgressRisesToAHundredAndEachReportCanCancel) {
    ProgressLog log;
    {
        Book book;
        ASSERT_EQ(Load(book, kSheets + "sheet_large.xls", u"", &log), kLoaded);
    }
    ASSERT_GE(log.values.size(), 40u);
    EXPECT_EQ(std::vector<unsigned>(log.values.begin(), log.values.begin() + 8),
              (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(std::is_sorted(log.values.begin(), log.values.end()));
    EXPECT_EQ(log.values.back(), 100u);
    // Two sheets: 35 points each, the first sheet ends at 65.
    EXPECT_NE(std::find(log.values.begin(), log.values.end(), 65u), log.values.end());
    for (unsigned v : {28u, 29u, 30u}) EXPECT_NE(std::find(log.values.begin(), log.values.end(), v), log.values.end());

    for (int cancelAt : {0, 7, 20, 29, 31, 50, 66, 100}) {
        Book book;
        ProgressLog cancelling(cancelAt);
        EXPECT_EQ(Load(book, kSheets + "sheet_large.xls", u"", &cancelling), 0) << cancelAt;
        EXPECT_GE(cancelling.values.back(), unsigned(cancelAt));
    }
}

// --- files that are not BIFF8 workbooks --------------------------------------------------

TEST(TLhFilterLoad, ABiff5WorkbookIsRefused) {
    Book book;
    EXPECT_EQ(Load(book, kSheets + "sheet_numfmt.gnumeric-biff5.xls"), 8004);
}

TEST(TLhFilterLoad, MalformedFilesFailWithTheirCodes) {
    for (const char* name : {"bad_cfb_truncated.xls", "wrong_ext_csv_named.xls", "bad_cfb_magic.doc",
                             "bad_cfb_fat_loop.doc", "bad_cfb_difat_oob.doc", "bad_cfb_dir_sector.doc",
                             "bad_cfb_sector_shift.doc", "bad_cfb_stream_size.doc", "bad_cfb_header_only.ppt"}) {
        Book book;
        const int32_t code = Load(book, kMalformed + name);
        EXPECT_NE(code, kLoaded) << name;
        EXPECT_NE(code, 0) << name;
    }
}

}  // namespace
