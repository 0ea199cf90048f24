// Date formatters: the locale's patterns by style, strict reading of fields,
// how much of a text a pattern reads, two-digit years and writing in GMT.
#include <gtest/gtest.h>

#include "platform/foundation/DateFormatter.h"

using platform::foundation::DateFormatter;
using platform::foundation::Locale;
using Style = DateFormatter::Style;

namespace {

constexpr double kDay = 86400;
// 2024-03-14 00:00 GMT.
constexpr double kPi2024 = 19796 * kDay;

TEST(DateFormatter, PatternsByStyle) {
    const Locale us("en_US"), de("de_DE");
    EXPECT_EQ(DateFormatter::patternFor(us, Style::Short, Style::None), u"M/d/yy");
    EXPECT_EQ(DateFormatter::patternFor(de, Style::Short, Style::None), u"dd.MM.yy");
    EXPECT_EQ(DateFormatter::patternFor(de, Style::None, Style::Short), u"HH:mm");
    EXPECT_TRUE(DateFormatter::patternFor(us, Style::None, Style::None).empty());
    // A date with a time holds both.
    const std::u16string both = DateFormatter::patternFor(us, Style::Medium, Style::Short);
    EXPECT_NE(both.find(u"MMM"), std::u16string::npos);
    EXPECT_NE(both.find(u"mm"), std::u16string::npos);
}

TEST(DateFormatter, ReadsAsFarAsThePatternGoes) {
    DateFormatter f(Locale("en_US"), u"M/d/yy");
    ASSERT_TRUE(f.valid());
    auto r = f.parse(u"3/14/2024");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->seconds, kPi2024);
    EXPECT_EQ(r->consumed, 9u);
    r = f.parse(u"3/14/2024 13:30");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->consumed, 9u);
    // Fields out of range are refused instead of carried into the next month.
    for (const char16_t* bad : {u"14/3/2024", u"2/30/2024", u"", u"abc"}) EXPECT_FALSE(f.parse(bad));
    DateFormatter time(Locale("en_US"), u"H:mm");
    EXPECT_FALSE(time.parse(u"13:75"));
    r = time.parse(u"13:30");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->seconds, 13.5 * 3600);
}

TEST(DateFormatter, TwoDigitYearsFallInTheCenturyFromTheStart) {
    DateFormatter f(Locale("en_US"), u"M/d/yy");
    f.setTwoDigitYearStart(2000);
    EXPECT_EQ(f.parse(u"3/14/24")->seconds, kPi2024);
    EXPECT_EQ(f.parse(u"1/1/99")->seconds, f.parse(u"1/1/2099")->seconds);
    f.setTwoDigitYearStart(1950);
    EXPECT_EQ(f.parse(u"1/1/99")->seconds, f.parse(u"1/1/1999")->seconds);
}

TEST(DateFormatter, WritesInGmtWithTheLocalesNames) {
    const double t = kPi2024 + 14 * 3600 + 7 * 60 + 9;
    EXPECT_EQ(DateFormatter(Locale("en_US"), u"yyyy-MM-dd HH:mm:ss").format(t), u"2024-03-14 14:07:09");
    EXPECT_EQ(DateFormatter(Locale("en_US"), u"MMMM d, y").format(t), u"March 14, 2024");
    EXPECT_EQ(DateFormatter(Locale("de_DE"), u"d. MMMM y").format(t), u"14. M\u00E4rz 2024");
    // Gregorian before 1582 too, as the spreadsheet's day counts are.
    DateFormatter iso(Locale("en_US"), u"yyyy-MM-dd");
    const auto old = iso.parse(u"1500-03-01");
    ASSERT_TRUE(old);
    EXPECT_EQ(iso.format(old->seconds), u"1500-03-01");
    EXPECT_EQ(old->seconds, -171605 * kDay);
}

}  // namespace
