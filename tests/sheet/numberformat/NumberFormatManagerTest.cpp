// Number-format codes written and read back as text: decimal places, negative
// styles (also the escaped parentheses), sections split at every ";", currency
// symbols, and samples rendered with a code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Locale.h"
#include "sheet/numberformat/NumberFormatManager.h"

using namespace VRN::TL_Engine;

namespace {

CsString C(const char* s) { return CsString(s); }

std::string Narrow(const CsString& s) {
    std::string out;
    for (uint32_t i = 0; i < s.GetLength(); ++i) out.push_back(s.At(i) < 0x80 ? static_cast<char>(s.At(i)) : '?');
    return out;
}

TEST(NumberFormatManager, DecimalPlacesAndNegativeStylesRoundTrip) {
    CsString code = C("0");
    NumberFormatManager::ApplyDecimalPrecision(code, 0);
    NumberFormatManager::ApplyDecimalPrecision(code, -2);
    EXPECT_EQ(Narrow(code), "0");
    NumberFormatManager::ApplyDecimalPrecision(code, 3);
    EXPECT_EQ(Narrow(code), "0.000");
    const char* expected[] = {"0.00", "0.00;[Red]0.00", "0.00_);(0.00)", "0.00_);[Red](0.00)"};
    for (int32_t style = 0; style < 4; ++style) {
        CsString c = C("0.00");
        NumberFormatManager::ApplyNegativeStyle(style, c);
        EXPECT_EQ(Narrow(c), expected[style]);
        EXPECT_EQ(NumberFormatManager::ParseNegativeStyle(c), style) << expected[style];
    }
    CsString unchanged = C("0.00");
    NumberFormatManager::ApplyNegativeStyle(7, unchanged);
    EXPECT_EQ(Narrow(unchanged), "0.00");
}

TEST(NumberFormatManager, NegativeStylesReadBack) {
    const struct {
        const char* code;
        int32_t style;
    } cases[] = {
        {"0.00", 0},
        {"0.00;(0.00)", 0},  // the first section does not end with "_)"
        {"0.00;[Red]0.00;0", 0},
        {"0.00;[red]0.00", 0},  // only "[Red]" is red
        {"#,##0.00_);\\(#,##0.00\\)", 2},
        {"#,##0.00_);[Red]\\(#,##0.00\\)", 3},
        {"0_);[Red]", 1},
        {"0_);(", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberFormatManager::ParseNegativeStyle(C(c.code)), c.style) << c.code;
}

TEST(NumberFormatManager, SectionsSplitAtEverySemicolon) {
    std::vector<CsString> s;
    NumberFormatManager::GetSections(C("a;b;c;d;e;f"), s);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(Narrow(s[4]), "e;f");
    NumberFormatManager::GetSections(C("0;"), s);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(Narrow(s[0]), "0");
    NumberFormatManager::GetSections(C("0;;@"), s);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(Narrow(s[1]), "");
    EXPECT_EQ(Narrow(s[2]), "@");
    NumberFormatManager::GetSections(C("\"a;b\""), s);  // quotes do not protect
    EXPECT_EQ(s.size(), 2u);
    NumberFormatManager::GetSections(C(""), s);
    EXPECT_TRUE(s.empty());
}

TEST(NumberFormatManager, PlacesSeparatorsAndCurrencies) {
    EXPECT_EQ(NumberFormatManager::ParseDecimalPrecision(C("#,##0.00")), 2u);
    EXPECT_EQ(NumberFormatManager::ParseDecimalPrecision(C("0.")), 0u);
    EXPECT_EQ(NumberFormatManager::ParseDecimalPrecision(C("0.0#")), 1u);
    EXPECT_EQ(NumberFormatManager::ParseDecimalPrecision(C("General")), 0u);
    EXPECT_TRUE(NumberFormatManager::ParseUseThousandSeparator(C("#,##0")));
    EXPECT_TRUE(NumberFormatManager::ParseUseThousandSeparator(C("#0.00")));
    EXPECT_FALSE(NumberFormatManager::ParseUseThousandSeparator(C("0.00")));
    const struct {
        const char* code;
        const char* symbol;
    } cases[] = {
        {"\"$\"#,##0.00", "$"},     {"_(\"$\"* #,##0.00_)", "$"}, {"#,##0.00", "$"},
        {"[$EUR]#,##0", "[$EUR]"},  {"[Red]0.00", "[Red]"},       {"#,##0.00 [$EUR-407", "[$EUR-407"},
        {"\"kr\"0", "$"},           {"", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CsString> symbol(NumberFormatManager::ParseCurrencySymbol(C(c.code)));
        EXPECT_EQ(Narrow(*symbol), c.symbol) << c.code;
    }
}

TEST(NumberFormatManager, SamplesRenderedWithACode) {
    platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
    std::unique_ptr<CsString> date(NumberFormatManager::FormatNumber(35605.565438, C("d mmmm yyyy")));
    EXPECT_EQ(Narrow(*date), "24 June 1997");
    std::unique_ptr<CsString> time(NumberFormatManager::FormatNumber(35605.565438, C("hh:mm:ss.00")));
    EXPECT_EQ(Narrow(*time), "13:34:13.84");
    std::unique_ptr<CsString> number(NumberFormatManager::FormatNumber(-1234.5, C("#,##0.00_);(#,##0.00)")));
    EXPECT_EQ(Narrow(*number), "(1,234.50)");
    std::unique_ptr<CsString> text(NumberFormatManager::FormatString(C("abc"), C("0;0;0;\"<\"@\">\"")));
    EXPECT_EQ(Narrow(*text), "<abc>");
}

}  // namespace
