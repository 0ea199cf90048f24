// `lumora open` on the Excel 97-2003 workbooks other programs wrote, plain and
// password-protected, compared row by row with the values tables LibreOffice
// made of the same content: raw values (numbers to 1e-12 relative), displayed
// texts, error cells by kind and formula texts apart from spacing. Every
// difference is either listed below with its reason or fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Locale.h"
#include "shell/app/CommandLine.h"

namespace {

struct Row {
    std::string type, value, text, formula;
};
using Table = std::map<std::string, Row>;  // "Sheet!A1" -> row

// CSV as the tables are written: quoted fields may hold commas, doubled quotes
// and line breaks; rows end in CR LF or LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
            continue;
        }
        if (c == '"') {
            quoted = any = true;
        } else if (c == ',') {
            row.push_back(field), field.clear(), any = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty()) row.push_back(field), rows.push_back(row);
            row.clear(), field.clear(), any = false;
        } else {
            field += c, any = true;
        }
    }
    if (any || !field.empty()) row.push_back(field), rows.push_back(row);
    return rows;
}

Table ToTable(const std::vector<std::vector<std::string>>& rows, const std::string& onlySheet) {
    Table table;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (r.size() != 6) {
            ADD_FAILURE() << "row " << i << " has " << r.size() << " fields";
            continue;
        }
        if (!onlySheet.empty() && r[0] != onlySheet) continue;
        table[r[0] + "!" + r[1]] = Row{r[2], r[3], r[4], r[5]};
    }
    return table;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Error cells compare by kind: LibreOffice names some errors by number.
std::string ErrorKind(const std::string& text) { return text == "Err:502" ? "#NUM!" : text; }

// Spaces matter only as the intersection operator, between two operands.
std::string WithoutSpacing(const std::string& f) {
    std::string out;
    bool quoted = false;
    auto operand = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '\'' || c == ')' || c == '_' ||
               c == '.' || c == '!' || static_cast<unsigned char>(c) >= 0x80;
    };
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"') quoted = !quoted;
        if (quoted || c != ' ') {
            out += c;
            continue;
        }
        size_t next = i;
        while (next < f.size() && f[next] == ' ') ++next;
        const bool between = !out.empty() && operand(out.back()) && next < f.size() &&
                             (operand(f[next]) || f[next] == '(');
        if (between) out += ' ';
        i = next - 1;
    }
    return out;
}

bool SameNumber(const std::string& a, const std::string& b) {
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA), y = std::strtod(b.c_str(), &endB);
    if (a.empty() || b.empty() || *endA || *endB) return a == b;
    return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
}

// The columns of one cell that differ, as "column" names; "row" when the cell is
// missing on one side.
std::vector<std::string> Differences(const Row* expected, const Row* actual) {
    if (!expected || !actual) return {"row"};
    std::vector<std::string> d;
    const bool error = expected->type == "formula-error" || expected->type == "error";
    if (expected->type != actual->type) d.push_back("type");
    const bool numeric = expected->type.find("number") != std::string::npos;
    if (!error && !(numeric ? SameNumber(expected->value, actual->value) : expected->value == actual->value))
        d.push_back("value");
    if (error ? ErrorKind(expected->text) != ErrorKind(actual->text) : expected->text != actual->text)
        d.push_back("text");
    if (WithoutSpacing(expected->formula) != WithoutSpacing(actual->formula)) d.push_back("formula");
    return d;
}

// A reviewed difference: in the files named (separated by spaces), the listed
// cells ("Sheet!A1:column", separated by "; ") differ in that column for the
// reason given. Faults of the engine are marked as such; they are reported to
// their owners and leave this list when mended.
struct Reviewed {
    std::string files;
    const char* reason;
    const char* cells;
};

const std::string kLibreOfficeFormulas =
    "sheet_formulas.xls sheet_formulas.xlt enc_capi_sheet_formulas.xls enc_xor_sheet_formulas.xls";
// LibreOffice's own encrypted export of the xlsx, not of the xls.
const std::string kReexportedFormulas = "enc_sheet_formulas.xls enc_sheet_formulas_unicodepw.xls";
const std::string kGnumericFormulas = "sheet_formulas.gnumeric.xls";
const std::string kAllFormulas = kLibreOfficeFormulas + " " + kReexportedFormulas + " " + kGnumericFormulas;
const std::string kLibreOfficeNumfmt = "sheet_numfmt.xls enc_xor_sheet_numfmt.xls";
const std::string kGnumericNumfmt = "sheet_numfmt.gnumeric.xls";
const std::string kAllNumfmt = kLibreOfficeNumfmt + " " + kGnumericNumfmt;
const std::string kFormatting = "sheet_formatting.xls sheet_formatting.gnumeric.xls";

const char* const kGeneralDecimals =
    "General rounds to 15 significant digits and then keeps at most 15 decimals (its pattern #0.###############); "
    "LibreOffice shows 15 significant digits, 16 decimals for these values below 0.1";
const char* const kStoredAddInName =
    "the file stores the function as the add-in name _xlfn.NAME and the formula prints the name it stores; the table "
    "shows the xlsx name";
const char* const kStoredBooleanConstant =
    "LibreOffice's xls writer stores TRUE() and FALSE() as the constants TRUE and FALSE, and the formula prints them "
    "as stored";

const std::vector<Reviewed> kReviewed = {
    {kAllFormulas, kGeneralDecimals, "Stats!B32:text; Stats!B33:text"},
    {kGnumericFormulas,
     "gnumeric cached GEOMEAN (a function the engine keeps the cached value of) one unit apart in the 16th digit, "
     "which rounds to another 15th digit",
     "Stats!B29:text"},
    {"sheet_large.xls",
     "AVERAGE adds its 10000 values in plain double arithmetic; LibreOffice adds with compensation, so the sums part "
     "in the 15th digit",
     "Summary!B2:text"},
    {kLibreOfficeFormulas + " " + kReexportedFormulas, kStoredAddInName,
     "Logical!B6:formula; Math!B4:formula; Stats!B16:formula; Stats!B3:formula; Date!B12:formula; "
     "Info_eng!B9:formula"},
    {kGnumericFormulas, kStoredAddInName, "Logical!B6:formula"},
    {kGnumericFormulas,
     "gnumeric wrote these calls as a defined name with no arguments (_xlfn.SUMIFS() and so on); the formula prints "
     "what the file holds and the cell keeps its cached value",
     "Math!B4:formula; Stats!B16:formula; Stats!B3:formula"},
    {kGnumericFormulas, "the file stores the function under its plain name; the table shows the xlsx name _xlfn.NAME",
     "Logical!B7:formula; Text!B28:formula; Text!B29:formula"},
    {kGnumericFormulas, "the file holds the number -2 in parentheses: (-2)^2", "Math!B43:formula"},
    {kGnumericFormulas, "the file holds a 3-D cell reference, not a one-cell area", "Refs!K5:formula"},
    {kLibreOfficeFormulas + " " + kReexportedFormulas, kStoredBooleanConstant,
     "Errors!B8:formula; Info_eng!B7:formula; Logical!B10:formula; Logical!B4:formula; Logical!B5:formula; "
     "Logical!B9:formula; Lookup!B18:formula; Lookup!B2:formula; Lookup!B3:formula; Lookup!B4:formula; "
     "Stats!B26:formula; Stats!B28:formula; Stats!B34:formula; Stats!B35:formula; Text!B24:formula; "
     "Text!B26:formula"},
    {kLibreOfficeNumfmt, kStoredBooleanConstant,
     "Formats!A42:formula; Formats!C42:formula; Types!A10:formula; Types!A11:formula"},
    {"sheet_large.xls", "SUMIFS is stored as the add-in name _xlfn.SUMIFS and TRUE() as the constant TRUE",
     "Summary!B4:formula"},
    {kAllFormulas, "an intersection of references that do not meet is #NULL! as in Excel; LibreOffice shows #REF!",
     "Errors!B6:text"},
    {kAllFormulas, "UPPER keeps ß as Excel does; LibreOffice writes ẞ", "Text!B12:text; Text!B12:value"},
    {kAllFormulas,
     "text functions count UTF-16 units as Excel does (LEFT of one unit takes half a surrogate pair); LibreOffice "
     "counts characters",
     "Text!B30:text; Text!B30:value"},
    {kFormatting, "LEN counts UTF-16 units as Excel does, 2 for each of the three emoji; LibreOffice counts characters",
     "Ünïcødé 表!A5:text; Ünïcødé 表!A5:value"},
    {kAllFormulas,
     "NOW() and TODAY() are evaluated again when the workbook loads; the table keeps the time it was made (TODAY "
     "agrees only on the day the table was made)",
     "Volatile!A2:text; Volatile!A2:value; Volatile!A3:text?; Volatile!A3:value?"},
    {kReexportedFormulas,
     "the file caches 0 for these text results (LibreOffice's encrypted export of the xlsx), and the engine keeps "
     "the cached value of functions it does not evaluate",
     "Info_eng!B12:text; Info_eng!B12:type; Info_eng!B12:value; Info_eng!B15:text; Info_eng!B15:type; "
     "Info_eng!B15:value; Logical!B6:text; Logical!B6:type; Logical!B6:value; Logical!B7:text; Logical!B7:type; "
     "Logical!B7:value; Lookup!B8:text; Lookup!B8:type; Lookup!B8:value; Math!B41:text; Math!B41:type; "
     "Math!B41:value; Text!B10:text; Text!B10:type; Text!B10:value; Text!B16:text; Text!B16:type; Text!B16:value; "
     "Text!B17:text; Text!B17:type; Text!B17:value; Text!B23:text; Text!B23:type; Text!B23:value; Text!B24:text; "
     "Text!B24:type; Text!B24:value; Text!B27:text; Text!B27:type; Text!B27:value; Text!B28:text; Text!B28:type; "
     "Text!B28:value"},
    {kAllNumfmt,
     "serials before 61 show Excel's 1900 calendar (1 is 1900-01-01, 59 is 1900-02-28); LibreOffice counts from "
     "1899-12-31",
     "Dates!B2:text; Dates!B3:text"},
    {kAllNumfmt, "a negative date-time shows ### as in Excel; LibreOffice shows a negative time", "Dates!B14:text"},
    {kAllNumfmt, "the renderer shows fraction codes in the General form", "Formats!C12:text; Formats!C13:text; "
     "Formats!C14:text; Formats!C44:text"},
    {kAllNumfmt, "the renderer writes exponents without the engineering step", "Formats!C11:text"},
    {kAllNumfmt, "the renderer skips bracketed conditions and chooses sections by sign",
     "Formats!C22:text; Formats!C23:text"},
    {kAllNumfmt, "fill and padding characters (* and _) write nothing", "Formats!C17:text; Formats!C18:text"},
    {kAllNumfmt, "calendar letters (ggge) are literal text", "Formats!C33:text"},
    {kAllNumfmt, "General never switches to scientific form",
     "Formats!A37:text; Formats!A38:text; Formats!C37:text; Formats!C38:text; Types!A9:text"},
    {kLibreOfficeNumfmt,
     "the file holds 9007199254740992 (LibreOffice's xls writer); the table shows the xlsx value 9007199254740990",
     "Formats!C41:text"},
    {kLibreOfficeNumfmt,
     "LibreOffice's xls writer stores =nosuchfunc(1) and =#REF! as the constant #N/A, which is what loads",
     "Types!A18:formula; Types!A18:text; Types!A19:formula; Types!A19:text"},
    {kGnumericNumfmt, "the file stores the unknown function's name in capitals (NOSUCHFUNC)", "Types!A18:formula"},
};

bool InList(const std::string& list, const std::string& item, const std::string& separator) {
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(separator, at);
        if (end == std::string::npos) end = list.size();
        if (list.compare(at, end - at, item) == 0) return true;
        at = end + separator.size();
    }
    return false;
}

struct Fixture {
    const char* file;
    const char* table;      // NAME of NAME.values.csv
    const char* password;   // given on standard input, null for none
    const char* onlySheet;  // the table covers this sheet alone
};

const Fixture kFixtures[] = {
    {"fixtures/sheet/sheet_charts_images.xls", "sheet_charts_images", nullptr, ""},
    {"fixtures/sheet/sheet_formatting.xls", "sheet_formatting", nullptr, ""},
    {"fixtures/sheet/sheet_formatting.gnumeric.xls", "sheet_formatting", nullptr, ""},
    {"fixtures/sheet/sheet_formulas.xls", "sheet_formulas", nullptr, ""},
    {"fixtures/sheet/sheet_formulas.gnumeric.xls", "sheet_formulas", nullptr, ""},
    {"fixtures/sheet/sheet_formulas.xlt", "sheet_formulas", nullptr, ""},
    {"fixtures/sheet/sheet_large.xls", "sheet_large", nullptr, "Summary"},
    {"fixtures/sheet/sheet_numfmt.xls", "sheet_numfmt", nullptr, ""},
    {"fixtures/sheet/sheet_numfmt.gnumeric.xls", "sheet_numfmt", nullptr, ""},
    {"fixtures/encrypted/enc_sheet_formulas.xls", "sheet_formulas", "Lumora1", ""},
    {"fixtures/encrypted/enc_sheet_formulas_unicodepw.xls", "sheet_formulas", "p\u00e4ssw\u00f6rd\u20ac", ""},
    {"fixtures/encrypted/enc_capi_sheet_formulas.xls", "sheet_formulas", "Lumora1", ""},
    {"fixtures/encrypted/enc_xor_sheet_formulas.xls", "sheet_formulas", "Lumora1", ""},
    {"fixtures/encrypted/enc_xor_sheet_numfmt.xls", "sheet_numfmt", "secret", ""},
};

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class XlsFixtureValues : public ::testing::TestWithParam<Fixture> {
protected:
    void SetUp() override { platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US")); }
};

TEST_P(XlsFixtureValues, ListingEqualsTheValuesTable) {
    const Fixture& f = GetParam();
    std::istringstream in(f.password ? std::string(f.password) + "\n" : std::string());
    std::ostringstream out, err;
    const int status = lumora::app::RunCommandLine({"open", f.file}, in, out, err);
    ASSERT_EQ(status, 0) << err.str();
    std::string listing = out.str();
    const std::string kindLine = std::string(f.file) + ": compound file\n";
    ASSERT_EQ(listing.substr(0, kindLine.size()), kindLine);
    listing.erase(0, kindLine.size());
    ASSERT_EQ(listing.substr(0, 36), "sheet,cell,type,value,text,formula\r\n");

    const Table actual = ToTable(ParseCsv(listing), f.onlySheet);
    const Table expected = ToTable(ParseCsv(ReadFile(std::string("fixtures/sheet/") + f.table + ".values.csv")), f.onlySheet);
    ASSERT_FALSE(expected.empty());

    std::set<std::string> keys;
    for (const auto& [k, r] : expected) keys.insert(k);
    for (const auto& [k, r] : actual) keys.insert(k);
    const std::string file = FileName(f.file);
    std::set<std::pair<std::string, std::string>> seen;
    size_t equal = 0;
    for (const std::string& key : keys) {
        auto e = expected.find(key);
        auto a = actual.find(key);
        const Row* er = e == expected.end() ? nullptr : &e->second;
        const Row* ar = a == actual.end() ? nullptr : &a->second;
        const auto diffs = Differences(er, ar);
        equal += diffs.empty();
        for (const std::string& column : diffs) {
            bool reviewed = false;
            for (const auto& r : kReviewed)
                reviewed = reviewed || (InList(r.files, file, " ") && (InList(r.cells, key + ":" + column, "; ") ||
                                                                      InList(r.cells, key + ":" + column + "?", "; ")));
            if (reviewed) {
                seen.insert({key, column});
                continue;
            }
            ADD_FAILURE() << file << " " << key << " " << column << ": expected "
                          << (er ? er->type + " | " + er->value + " | " + er->text + " | " + er->formula : "no row")
                          << "\n  listed "
                          << (ar ? ar->type + " | " + ar->value + " | " + ar->text + " | " + ar->formula : "no row");
        }
    }
    for (const auto& r : kReviewed) {
        if (!InList(r.files, file, " ")) continue;
        const std::string cells = r.cells;
        for (size_t at = 0; at < cells.size();) {
            size_t end = cells.find("; ", at);
            if (end == std::string::npos) end = cells.size();
            const std::string item = cells.substr(at, end - at);
            at = end + 2;
            // An item ending in '?' may or may not differ (a value that depends on the day).
            if (item.back() == '?') continue;
            const size_t colon = item.rfind(':');
            EXPECT_TRUE(seen.count({item.substr(0, colon), item.substr(colon + 1)}))
                << file << " " << item << " now agrees: drop it from the reviewed list (" << r.reason << ")";
        }
    }
    EXPECT_GT(equal, 0u);
}

INSTANTIATE_TEST_SUITE_P(Workbooks, XlsFixtureValues, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             std::string name = FileName(info.param.file);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
