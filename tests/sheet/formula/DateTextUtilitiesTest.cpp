// Date text of the formula utilities: texts read under a locale's patterns (or in
// the fixed forms where none reads them) into serials, written back through a
// pattern, and single fields picked out of a date text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/foundation/Locale.h"
#include "sheet/formula/FormulaUtilities.h"

namespace VRN::TL_Engine {
namespace {

class DateTextUtilitiesTest : public ::testing::Test {
protected:
    void TearDown() override { UseLocale("en_US"); }
    static void UseLocale(const char* id) { platform::foundation::Locale::setCurrent(platform::foundation::Locale(id)); }
    // A date's 1900-system serial; a time alone is its fraction of the day it lies on,
    // 1899-12-30.
    static double Serial(const DateTimeValue& v, bool hasDate) {
        if (hasDate) return DateTimeValue::ToSerial(v, 1900);
        const DateTimeValue epoch(1899, 12, 30);
        return (v.AbsoluteSeconds() - epoch.AbsoluteSeconds() + v.Microseconds() / 1e6) / 86400;
    }
    static std::u16string U16(const CsString& s) {
        return s.GetLength() ? std::u16string(s.GetBuffer(), s.GetLength()) : std::u16string();
    }
};

struct ReadCase {
    const char* locale;
    const char* text;
    double serial;  // 1900 system
    bool hasDate;
    bool hasTime;
    const char16_t* pattern;
};

TEST_F(DateTextUtilitiesTest, TextsReadUnderTheLocaleGiveSerialsAndTheirPattern) {
    const ReadCase kCases[] = {
        {"en_US", "3/14/2024", 45365, true, false, u"M/d/yy"},
        {"de_DE", "14.3.2024", 45365, true, false, u"dd.MM.yy"},
        {"en_GB", "14/3/2024", 45365, true, false, u"dd/MM/y"},
        {"fr_FR", "2024-03-14", 45365, true, false, u"yyyy-M-d"},
        {"en_US", "14-Mar-2024", 45365, true, false, u"d-MMM-yyyy"},
        {"en_US", "March 14, 2024", 45365, true, false, u"MMM d, y"},
        {"en_US", "3/14/2024 1:30 PM", 45365 + 13.5 / 24, true, true, u"M/d/yyyy h:mm a"},
        {"de_DE", "14.3.2024 13:30:15", 45365 + (13 * 3600 + 30 * 60 + 15) / 86400.0, true, true,
         u"d.M.yyyy H:mm:ss"},
        {"en_US", "13:30", 13.5 / 24, false, true, u"H:mm"},
        {"en_US", "12:00 AM", 0, false, true, u"h:mm a"},
        // The 1900 system's short February: serial 59 is 1900-02-28, 61 is 1900-03-01.
        {"en_US", "2/28/1900", 59, true, false, u"M/d/yy"},
        {"en_US", "3/1/1900", 61, true, false, u"M/d/yy"},
    };
    for (const ReadCase& c : kCases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        UseLocale(c.locale);
        DateTimeValue v;
        bool hasDate = false, hasTime = false;
        CsString pattern;
        ASSERT_TRUE(ParseDateTimeText(CsString(c.text), v, hasDate, hasTime, pattern));
        EXPECT_NEAR(Serial(v, c.hasDate), c.serial, 1e-9);
        EXPECT_EQ(hasDate, c.hasDate);
        EXPECT_EQ(hasTime, c.hasTime);
        EXPECT_EQ(U16(pattern), std::u16string(c.pattern));
        // Written back through the pattern it was read under, the text reads the same
        // value, where the pattern's years keep their century.
        const std::u16string p = U16(pattern);
        if (p.find(u"yyy") == std::u16string::npos && p.find(u"yy") != std::u16string::npos && v.Year() < 2000)
            continue;
        const CsString back = FormatDateTime(v, pattern);
        DateTimeValue again;
        CsString pattern2;
        ASSERT_TRUE(ParseDateTimeText(back, again, hasDate, hasTime, pattern2));
        EXPECT_NEAR(Serial(again, c.hasDate), c.serial, 1e-9);
    }
}

TEST_F(DateTextUtilitiesTest, TheLocaleDecidesWhetherTheDayOrTheMonthComesFirst) {
    DateTimeValue v;
    bool hasDate = false, hasTime = false;
    CsString pattern;
    UseLocale("en_US");
    ASSERT_TRUE(ParseDateTimeText(CsString("4/3/2024"), v, hasDate, hasTime, pattern));
    EXPECT_EQ(v.Month(), 4);
    EXPECT_EQ(v.Day(), 3);
    EXPECT_FALSE(ParseDateTimeText(CsString("14/3/2024"), v, hasDate, hasTime, pattern));
    UseLocale("de_DE");
    ASSERT_TRUE(ParseDateTimeText(CsString("4/3/2024"), v, hasDate, hasTime, pattern));
    EXPECT_EQ(v.Month(), 3);
    EXPECT_EQ(v.Day(), 4);
}

TEST_F(DateTextUtilitiesTest, TextsThatAreNoDateOrTimeAreRefused) {
    for (const char* text : {"", "   ", "abc", "12abc", "13:75", "2/30/2024", "3/14/2024 junk", "25:00 PM"}) {
        SCOPED_TRACE(text);
        DateTimeValue v(2000, 1, 1);
        bool hasDate = false, hasTime = false;
        CsString pattern("unchanged");
        EXPECT_FALSE(ParseDateTimeText(CsString(text), v, hasDate, hasTime, pattern));
        EXPECT_EQ(U16(pattern), u"unchanged");
    }
}

TEST_F(DateTextUtilitiesTest, FormatDateTimeWritesEachField) {
    const DateTimeValue v(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(U16(FormatDateTime(v, CsString("yyyy-MM-dd HH:mm:ss"))), u"2024-03-05 14:07:09");
    EXPECT_EQ(U16(FormatDateTime(v, CsString("M/d/yy h:mm a"))), u"3/5/24 2:07 PM");
    EXPECT_EQ(U16(FormatDateTime(v, CsString("d-MMM-yyyy"))), u"5-Mar-2024");
    EXPECT_EQ(U16(FormatDateTime(v, CsString("MMMM d, yyyy"))), u"March 5, 2024");
    // Before the 1900 system's missing day, and before its first serial.
    EXPECT_EQ(U16(FormatDateTime(DateTimeValue(1900, 2, 28), CsString("yyyy-MM-dd"))), u"1900-02-28");
    EXPECT_EQ(U16(FormatDateTime(DateTimeValue(1850, 7, 4, 23, 59, 59), CsString("yyyy-MM-dd HH:mm:ss"))),
              u"1850-07-04 23:59:59");
}

TEST_F(DateTextUtilitiesTest, ExtractDateFieldFindsTheFieldAtTheSamePlace) {
    struct Case {
        const char* pattern;
        const char* text;
        char16_t letter;
        const char16_t* field;
    };
    const Case kCases[] = {
        {"M/d/yyyy", "3/14/2024", u'M', u"3"},
        {"M/d/yyyy", "3/14/2024", u'd', u"14"},
        {"M/d/yyyy", "3/14/2024", u'y', u"2024"},
        {"d.M.yyyy", "14.3.2024", u'M', u"3"},
        {"MMMM d, yyyy", "March 14, 2024", u'y', u"2024"},
        {"MMMM d, yyyy", "  March   14, 2024", u'd', u"14"},
        {"h:mm a", "1:30 PM", u'a', u"PM"},
        {"M/d/yyyy", "3/14/2024", u'H', u""},  // no such field
        {"M/d/yyyy", "3/14", u'y', u""},       // text too short
        {"M/d/yyyy", "", u'M', u""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pattern) + " | " + c.text);
        EXPECT_EQ(U16(ExtractDateField(CsString(c.pattern), CsString(c.text), c.letter)), std::u16string(c.field));
    }
}

TEST_F(DateTextUtilitiesTest, SerialsMapToDatesWithTheShortFebruaryOf1900) {
    struct Case {
        double serial;
        int32_t system;
        int32_t y, m, d, hour, micro;
    };
    const Case kCases[] = {
        {1, 1900, 1900, 1, 1, 0, 0},      {59, 1900, 1900, 2, 28, 0, 0}, {60, 1900, 1900, 2, 28, 0, 0},
        {61, 1900, 1900, 3, 1, 0, 0},     {0, 1904, 1904, 1, 1, 0, 0},   {45365.5, 1900, 2024, 3, 14, 12, 0},
        {1 + 1.0 / 86400000000.0, 1900, 1900, 1, 1, 0, 1},  // one microsecond, rounded to it
        {-1.25, 1904, 1903, 12, 30, 18, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.serial);
        const DateTimeValue v = DateTimeValue::FromSerial(c.serial, c.system);
        EXPECT_EQ(v.Year(), c.y);
        EXPECT_EQ(v.Month(), c.m);
        EXPECT_EQ(v.Day(), c.d);
        EXPECT_EQ(v.Hour(), c.hour);
        EXPECT_EQ(v.Microseconds(), c.micro);
        if (c.serial != 60) EXPECT_NEAR(DateTimeValue::ToSerial(v, c.system), c.serial, 1e-11);
    }
    // Serial 60 has no day of its own: it reads back as 59.
    EXPECT_EQ(DateTimeValue::ToSerial(DateTimeValue::FromSerial(60, 1900), 1900), 59);
    const DateTimeValue first(1900, 1, 1);
    EXPECT_EQ(first.DayOfWeek(), 0);
    EXPECT_EQ(DateTimeValue::SerialWeekday(first), 6);
    // A value no calendar holds reads as day zero instead of overflowing.
    EXPECT_EQ(DateTimeValue::FromSerial(std::nan(""), 1904).Year(), 1904);
}

}  // namespace
}  // namespace VRN::TL_Engine
