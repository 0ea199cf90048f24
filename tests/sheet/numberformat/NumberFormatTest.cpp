// The parsed number format (sections, colours, the section for a number) and
// the renderer, against a table of codes and values and against the texts
// LibreOffice shows for the same cells.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "base/core/lmstring.h"
#include "platform/foundation/Locale.h"
#include "sheet/engine/Pools.h"
#include "sheet/numberformat/ExcelContentFormat.h"
#include "sheet/numberformat/NumberFormatRenderer.h"

using namespace VRN::TL_Engine;

namespace {

CsString Utf8(const std::string& s) {
    std::u16string u;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t cp;
        int n;
        if (c < 0x80) cp = c, n = 1;
        else if (c < 0xE0) cp = c & 0x1F, n = 2;
        else if (c < 0xF0) cp = c & 0x0F, n = 3;
        else cp = c & 0x07, n = 4;
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            u.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            u.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            u.push_back(static_cast<char16_t>(cp));
        }
    }
    return CsString(u.c_str(), static_cast<uint32_t>(u.size()));
}

std::string ToUtf8(const CsString& s) {
    std::string out;
    for (uint32_t i = 0; i < s.GetLength(); ++i) {
        char16_t c = s.GetString()[i];
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

std::string Render(const std::string& code, const std::string& value, bool plainSign = false) {
    ExcelContentFormat format(200, Utf8(code));
    TL_StringTable strings;
    FormatRenderContext context;
    context.strings = &strings;
    TCellValue v;
    if (value.size() >= 2 && value.front() == '"') {
        v = TCellValue::String(strings.AddString(new CsString(Utf8(value.substr(1, value.size() - 2)))));
    } else {
        v = TCellValue::Number(std::stod(value));
    }
    return ToUtf8(*formatValueWithFormatCode(context, v, format, plainSign));
}

std::string Unescape(std::string s) {
    for (size_t p; (p = s.find("\\s")) != std::string::npos;) s.replace(p, 2, " ");
    return s;
}

class NumberFormatRender : public ::testing::Test {
protected:
    void SetUp() override { platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US")); }
};

TEST_F(NumberFormatRender, CasesTable) {
    std::ifstream in("sheet/numberformat/data/render_cases.txt");
    ASSERT_TRUE(in);
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || (line[0] == '#' && line.find('\t') == std::string::npos)) continue;
        std::istringstream fields(line);
        std::string code, value, expected;
        std::getline(fields, code, '\t');
        std::getline(fields, value, '\t');
        std::getline(fields, expected, '\t');
        EXPECT_EQ(Render(Unescape(code), value), Unescape(expected)) << line;
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

TEST_F(NumberFormatRender, PlainSignDropsParentheses) {
    EXPECT_EQ(Render("0;(0)", "-5", true), "-5");
    EXPECT_EQ(Render("0;(0)", "-5", false), "(5)");
}

TEST_F(NumberFormatRender, NonNumbers) {
    ExcelContentFormat format(0, CsString("0.00"));
    FormatRenderContext context;
    EXPECT_TRUE(formatValueWithFormatCode(context, TCellValue::Boolean(true), format, false)->Equals("Boolean Value"));
    EXPECT_TRUE(formatValueWithFormatCode(context, TCellValue::Error(2), format, false)->Equals("Error Value"));
    EXPECT_TRUE(formatValueWithFormatCode(context, TCellValue(), format, false)->IsEmpty());
    EXPECT_TRUE(formatValueWithFormatCode(context, TCellValue::Number(1.0 / 0.0), format, false)->Equals("###"));
}

// The texts LibreOffice shows for sheet_numfmt.xlsx (its "Formats" sheet: value,
// code, formatted cell). Where this renderer deliberately shows something else,
// the cell is listed with the text it shows here: a second digit block (fractions,
// phone numbers) shows the General form, conditions are skipped and sections are
// chosen by sign, exponents have two digits and no engineering step, fill and
// padding characters write nothing, calendar letters are literal, and General
// never switches to scientific form.
TEST_F(NumberFormatRender, AgreesWithLibreOffice) {
    std::ifstream in("fixtures/sheet/sheet_numfmt.values.csv");
    ASSERT_TRUE(in);
    const std::string accounting = "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)";
    const std::map<std::pair<std::string, std::string>, std::string> differs = {
        {{"# ?/?", "1.25"}, "1.25"},
        {{"# ??/??", "3.14159"}, "3.14159"},
        {{"?/8", "0.5"}, "0.5"},
        {{"# ?/4", "0.75"}, "0.75"},
        {{"##0.0E+0", "0.000123"}, "1.2E-04"},
        {{"[<=9999999]###-####;(###) ###-####", "5551234"}, "5551234"},
        {{"[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "12500"}, "0.0M"},
        {{accounting, "1234.5"}, "$1,234.50"},
        {{accounting, "0"}, "$-"},
        {{"[$-411]ggge\"\u5e74\"m\"\u6708\"d\"\u65e5\"", "45000"}, "ggge\u5e743\u670815\u65e5"},
        {{"General", "1e-10"}, "0.0000000001"},
        {{"General", "1e+20"}, "100000000000000000000"}};
    int differing = 0;
    std::string line;
    std::map<int, std::pair<std::string, std::string>> rows;  // row -> (code, value)
    int compared = 0;
    auto parse = [](const std::string& l) {
        std::vector<std::string> f;
        std::string cur;
        bool q = false;
        for (size_t i = 0; i < l.size(); ++i) {
            char c = l[i];
            if (q) {
                if (c == '"' && i + 1 < l.size() && l[i + 1] == '"') cur += '"', ++i;
                else if (c == '"') q = false;
                else cur += c;
            } else if (c == '"') q = true;
            else if (c == ',') f.push_back(cur), cur.clear();
            else cur += c;
        }
        f.push_back(cur);
        return f;
    };
    std::vector<std::vector<std::string>> all;
    while (std::getline(in, line)) all.push_back(parse(line));
    std::map<std::string, std::string> codes;
    for (const auto& f : all)
        if (f.size() >= 5 && f[0] == "Formats" && f[1][0] == 'B') codes[f[1].substr(1)] = f[4];
    for (const auto& f : all) {
        if (f.size() < 5 || f[0] != "Formats" || f[1][0] != 'C' || f[1] == "C1") continue;
        if (f[2] != "number" && f[2] != "text") continue;  // formula cells show their boolean results
        const std::string code = codes[f[1].substr(1)];
        const std::string value = f[2] == "text" ? "\"" + f[3] + "\"" : f[3];
        const auto known = differs.find({code, f[3]});
        if (known != differs.end()) {
            EXPECT_NE(known->second, f[4]) << f[1] << " " << code << " now agrees; drop it from the list";
            EXPECT_EQ(Render(code, value), known->second) << f[1] << " " << code << " " << value;
            ++differing;
            continue;
        }
        EXPECT_EQ(Render(code, value), f[4]) << f[1] << " " << code << " " << value;
        ++compared;
    }
    EXPECT_GT(compared, 20);
    EXPECT_EQ(differing, static_cast<int>(differs.size()));
}

TEST(ExcelContentFormat, SectionsColoursAndChoice) {
    ExcelContentFormat f(1, CsString("0.00;[Red]-0.00"));
    ASSERT_NE(f.GetSection(1), nullptr);
    ASSERT_NE(f.GetSection(1)->GetColor(), nullptr);
    EXPECT_EQ(f.GetSection(1)->GetColor()->GetIndex(), ExcelContentFormatColor::kRed);
    EXPECT_TRUE(f.GetSection(1)->GetText().Equals("-0.00"));
    EXPECT_EQ(f.GetSectionForNumber(0), f.GetSection(0));
    EXPECT_EQ(f.GetSectionForNumber(5), f.GetSection(0));
    EXPECT_EQ(f.GetSectionForNumber(-5), f.GetSection(1));

    for (const char* code : {"[BLUE]0", "[blue]0", "[Blue green]0"}) {
        ExcelContentFormat b(1, CsString(code));
        ASSERT_NE(b.GetSection(0)->GetColor(), nullptr) << code;
        EXPECT_EQ(b.GetSection(0)->GetColor()->GetIndex(), ExcelContentFormatColor::kBlue);
        EXPECT_TRUE(b.GetSection(0)->GetText().Equals("0"));
    }
    ExcelContentFormat palette(1, CsString("[Color10]0"));
    EXPECT_EQ(palette.GetSection(0)->GetColor(), nullptr);
    EXPECT_TRUE(palette.GetSection(0)->GetText().Equals("0"));
}

TEST(ExcelContentFormat, TextSectionsAndCounts) {
    ExcelContentFormat four(1, CsString("0;-0;0;@"));
    EXPECT_EQ(four.GetTextSectionIndex(), 3);
    EXPECT_EQ(four.GetNumberSectionCount(), 3);
    ExcelContentFormat at(1, CsString("@"));
    EXPECT_EQ(at.GetSection(0)->GetKind(), ExcelContentFormatClause::kText);
    EXPECT_EQ(at.GetNumberSectionCount(), 0);
    EXPECT_FALSE(at.HasNumberSections());
    EXPECT_EQ(at.GetSectionForNumber(3), at.GetSection(0));
    ExcelContentFormat general(1, CsString("General"));
    EXPECT_EQ(general.GetSection(0)->GetKind(), ExcelContentFormatClause::kGeneral);
    EXPECT_EQ(general.GetTextSectionIndex(), 0);
    ExcelContentFormat lower(1, CsString("general"));
    EXPECT_NE(lower.GetSection(0)->GetKind(), ExcelContentFormatClause::kGeneral);
    ExcelContentFormat five(1, CsString("0;1;2;3;4"));
    EXPECT_TRUE(five.GetSection(2)->GetText().Equals("2"));
    EXPECT_TRUE(five.GetSection(3)->GetText().Equals("4"));
    ExcelContentFormat quoted(1, CsString("\"a;b\"0"));
    EXPECT_EQ(quoted.GetSection(1), nullptr);
    ExcelContentFormat condition(1, CsString("[>=100]0"));
    EXPECT_TRUE(condition.GetSection(0)->GetText().Equals("[>=100]0"));
    EXPECT_EQ(condition.GetSection(0)->GetCondition(), nullptr);
    ExcelContentFormat empty(1, CsString(""));
    EXPECT_EQ(empty.GetSection(0)->GetKind(), ExcelContentFormatClause::kEmpty);
    ExcelContentFormat twoEmpty(1, CsString("0;;"));
    EXPECT_EQ(twoEmpty.GetSectionForNumber(-1)->GetKind(), ExcelContentFormatClause::kEmpty);
    ExcelContentFormat elapsed(1, CsString("[h]:mm"));
    EXPECT_TRUE(elapsed.GetSection(0)->GetText().Equals("[h]:mm"));
    EXPECT_TRUE(elapsed.IsDateTime());
    ExcelContentFormat copy(four);
    EXPECT_EQ(copy.GetTextSectionIndex(), 3);
    for (const char* bad : {"\"unterminated", "[Red", "0_", "0*"}) {
        ExcelContentFormat b(1, CsString(bad));
        EXPECT_NE(b.GetSection(0), nullptr) << bad;
    }
}

TEST(ExcelContentFormat, AmPmMarker) {
    EXPECT_TRUE(FormatCodeHasAmPm(CsString("h:mm AM/PM")));
    EXPECT_TRUE(FormatCodeHasAmPm(CsString("h A/P")));
    EXPECT_FALSE(FormatCodeHasAmPm(CsString("h am/pm")));
    EXPECT_FALSE(FormatCodeHasAmPm(CsString("h \"AM/PM\"")));
}

}  // namespace

namespace {

TEST(ExcelContentFormat, ConditionsAndDateKinds) {
    using C = ExcelContentFormatCondition;
    const std::pair<int32_t, std::array<bool, 3>> table[] = {
        {C::kEqual, {false, true, false}},       {C::kLess, {true, false, false}},
        {C::kGreater, {false, false, true}},     {C::kLessEqual, {true, true, false}},
        {C::kGreaterEqual, {false, true, true}}, {C::kNotEqual, {true, false, true}},
        {0, {false, false, false}},              {7, {false, false, false}}};
    for (const auto& [kind, expected] : table) {
        C condition(kind, 100);
        EXPECT_EQ(condition.Holds(99), expected[0]) << kind;
        EXPECT_EQ(condition.Holds(100), expected[1]) << kind;
        EXPECT_EQ(condition.Holds(101), expected[2]) << kind;
    }
    int32_t style = 7;
    EXPECT_TRUE(ExcelContentFormat(1, CsString("h:mm")).GetDateTimeKind(style));
    EXPECT_EQ(style, ExcelContentFormatClause::kTimeOnly);
    EXPECT_TRUE(ExcelContentFormat(1, CsString("yyyy-mm-dd hh:mm")).GetDateTimeKind(style));
    EXPECT_EQ(style, ExcelContentFormatClause::kDateAndTime);
    EXPECT_FALSE(ExcelContentFormat(1, CsString("0.00")).GetDateTimeKind(style));
    EXPECT_EQ(style, -1);
    EXPECT_TRUE(MakeOverflowText()->Equals("###"));
    EXPECT_TRUE(MakeEmptyText()->IsEmpty());
    EXPECT_TRUE(MakeErrorText()->Equals("Error Value"));
    EXPECT_TRUE(MakeBooleanText()->Equals("Boolean Value"));
}

}  // namespace
