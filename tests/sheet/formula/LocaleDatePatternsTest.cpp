// Date and time text read under the current locale's own date formatter
// patterns: the default locale, day-first locales set in its place, the patterns
// the texts were read under, and what cell entry and DATEVALUE make of them.
#include "FormulaTestSupport.h"

#include <cmath>

#include "platform/foundation/DateFormatter.h"
#include "sheet/engine/Commands.h"
#include "sheet/formula/CellInput.h"
#include "sheet/formula/FormulaUtilities.h"
#include "sheet/functions/DateText.h"

namespace formula_test {
namespace {

using platform::foundation::DateFormatter;
using platform::foundation::Locale;

std::u16string U16(const std::string& utf8) {
    const CsString s = FromUtf8(utf8);
    return s.GetLength() ? std::u16string(s.GetBuffer(), s.GetLength()) : std::u16string();
}

std::u16string ShortDatePattern(const char* locale) {
    return DateFormatter::patternFor(Locale(locale), DateFormatter::Style::Short, DateFormatter::Style::None);
}

class LocaleDatePatterns : public FormulaFixture {
protected:
    static void UseLocale(const char* id) { Locale::setCurrent(Locale(id)); }
    static bool Read(const std::string& text, DateTextFields& f) { return ParseDateTimeText(FromUtf8(text), f); }
    TCellData Type(const std::string& text, int32_t row = 0, int32_t col = 0) {
        TL_CompoundCommand undo;
        ExecuteSetCellText(SetCellTextRequest(0, {row, col}, FromUtf8(text)), *wb, undo);
        TCellData d(row, col);
        Sheet()->GetCell(d);
        return d;
    }
    double Number(const std::string& formula) {
        const TCellValue v = EvalText(formula, "A20");
        EXPECT_EQ(v.m_nType, kValueNumber) << formula;
        return v.m_nType == kValueNumber ? v.m_dNumber : NAN;
    }
    int32_t ErrorOf(const std::string& formula) {
        const TCellValue v = EvalText(formula, "A20");
        EXPECT_EQ(v.m_nType, kValueError) << formula;
        return v.m_nType == kValueError ? v.m_nError : -1;
    }
    int32_t NumberFormatOfCell(const TCellData& d) {
        if (d.m_nFormat < 0) return -1;
        return wb->GetCellFormats().At(d.m_nFormat).m_nNumberFormat;
    }
    int32_t BuiltIn(int32_t id) {
        for (int32_t i = 0; i < wb->GetContentFormats().GetCount(); ++i)
            if (wb->GetContentFormats().At(i)->GetId() == id) return i;
        return -1;
    }
};

struct PatternCase {
    const char* locale;
    const char* text;
    int32_t year, month, day;
    double secondsOfDay;
    bool hasDate, hasTime;
};

// Texts only a locale's own patterns read: weekday and month names in the
// locale's language, its separators and its order. The pattern the text was read
// under is one of the locale's (or a 12- or 24-hour variant of one).
TEST_F(LocaleDatePatterns, TextsReadUnderTheLocalesOwnPatterns) {
    const PatternCase kCases[] = {
        {"en_US", "Thursday, March 14, 2024", 2024, 3, 14, 0, true, false},
        {"en_US", "Mar 14, 2024", 2024, 3, 14, 0, true, false},
        {"en_US", "3/14/24", 2024, 3, 14, 0, true, false},
        {"en_US", "1:30:15 PM", 0, 0, 0, 13 * 3600 + 30 * 60 + 15, false, true},
        {"en_US", "13:30", 0, 0, 0, 13.5 * 3600, false, true},
        {"de_DE", "14.03.2024", 2024, 3, 14, 0, true, false},
        {"de_DE", "14. M\xC3\xA4rz 2024", 2024, 3, 14, 0, true, false},
        {"de_DE", "Donnerstag, 14. M\xC3\xA4rz 2024", 2024, 3, 14, 0, true, false},
        {"de_DE", "14.03.24, 13:30", 2024, 3, 14, 13.5 * 3600, true, true},
        {"de_DE", "14.03.24, 1:30 PM", 2024, 3, 14, 13.5 * 3600, true, true},  // the 12-hour variant
        {"fr_FR", "14 mars 2024", 2024, 3, 14, 0, true, false},
        {"en_GB", "14/03/2024", 2024, 3, 14, 0, true, false},
        {"ja_JP", "2024/03/14", 2024, 3, 14, 0, true, false},
    };
    for (const PatternCase& c : kCases) {
        SCOPED_TRACE(std::string(c.locale) + " | " + c.text);
        UseLocale(c.locale);
        DateTextFields f;
        ASSERT_TRUE(Read(c.text, f));
        EXPECT_EQ(f.hasDate, c.hasDate);
        EXPECT_EQ(f.hasTime, c.hasTime);
        if (c.hasDate) {
            EXPECT_EQ(f.year, c.year);
            EXPECT_EQ(f.month, c.month);
            EXPECT_EQ(f.day, c.day);
        }
        EXPECT_NEAR(f.secondsOfDay, c.secondsOfDay, 1e-6);
        // The pattern reads the text again through the platform formatter.
        DateFormatter again(Locale(c.locale), f.pattern);
        const auto r = again.parse(U16(c.text));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->consumed, U16(c.text).size());
    }
}

// A day-first locale reads "4/3/2024" as the 4th of March; the default locale as
// April the 3rd; each refuses a month above 12 in its own month place.
TEST_F(LocaleDatePatterns, TheLocalesShortDatePatternDecidesTheOrder) {
    struct Case {
        const char* locale;
        const char* text;
        int32_t month, day;  // 0: refused
    };
    const Case kCases[] = {
        {"en_US", "4/3/2024", 4, 3},   {"en_US", "14/3/2024", 0, 0}, {"en_GB", "4/3/2024", 3, 4},
        {"en_GB", "3/14/2024", 0, 0},  {"de_DE", "4.3.2024", 3, 4},  {"fr_FR", "04/03/2024", 3, 4},
        {"en_US", "14.03.2024", 0, 0}, {"en_GB", "31/4/2024", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.locale) + " | " + c.text);
        UseLocale(c.locale);
        DateTextFields f;
        if (!c.month) {
            EXPECT_FALSE(Read(c.text, f));
            continue;
        }
        ASSERT_TRUE(Read(c.text, f));
        EXPECT_EQ(f.month, c.month);
        EXPECT_EQ(f.day, c.day);
    }
    UseLocale("en_GB");
    EXPECT_TRUE(LocaleWritesDayFirst());
    UseLocale("en_US");
    EXPECT_FALSE(LocaleWritesDayFirst());
}

// Two-digit years read through a locale pattern land in 2000-2099, and the
// date-serial rule then takes 2030 and later back a century; four digits stand.
TEST_F(LocaleDatePatterns, TwoDigitYearsOfALocalePattern) {
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        UseLocale(locale);
        const bool dayFirst = std::string(locale) == "de_DE";
        auto text = [&](const char* year) { return std::string(dayFirst ? "2.1." : "1/2/") + year; };
        double s45 = 0, s1945 = 0, s2045 = 0, s29 = 0, s2029 = 0;
        ASSERT_TRUE(TextToDateSerial(FromUtf8(text("45")), 1900, s45));
        ASSERT_TRUE(TextToDateSerial(FromUtf8(text("1945")), 1900, s1945));
        ASSERT_TRUE(TextToDateSerial(FromUtf8(text("2045")), 1900, s2045));
        ASSERT_TRUE(TextToDateSerial(FromUtf8(text("29")), 1900, s29));
        ASSERT_TRUE(TextToDateSerial(FromUtf8(text("2029")), 1900, s2029));
        EXPECT_EQ(s45, s1945);
        EXPECT_EQ(s2045, s1945 + 36525);
        EXPECT_EQ(s29, s2029);
    }
}

TEST_F(LocaleDatePatterns, DateOrderComesFromTheShortDatePattern) {
    // The platform's short dates of these locales, and the order they give.
    EXPECT_EQ(ShortDatePattern("en_US"), u"M/d/yy");
    UseLocale("en_US");
    EXPECT_EQ(GetDateOrder(), 2);
    UseLocale("de_DE");
    EXPECT_EQ(GetDateOrder(), 2);  // "dd.MM.yy" is neither order exactly
}

// DATEVALUE and TIMEVALUE under an injected locale: the day-first text is a date
// there and not in the default locale.
TEST_F(LocaleDatePatterns, DateValueFollowsTheLocale) {
    UseLocale("de_DE");
    EXPECT_EQ(Number("=DATEVALUE(\"14.03.2024\")"), 45365);
    EXPECT_EQ(Number("=DATEVALUE(\"14. M\xC3\xA4rz 2024\")"), 45365);
    EXPECT_NEAR(Number("=TIMEVALUE(\"14.03.2024 18:00\")"), 0.75, 1e-12);
    UseLocale("en_US");
    EXPECT_EQ(ErrorOf("=DATEVALUE(\"14.03.2024\")"), kCellErrValue);
    EXPECT_EQ(Number("=DATEVALUE(\"Thursday, March 14, 2024\")"), 45365);
}

// Cell entry reads the same way: a day-first date typed in a day-first locale is
// a serial with a date format; in the default locale it stays text.
TEST_F(LocaleDatePatterns, CellEntryFollowsTheLocale) {
    UseLocale("de_DE");
    TCellData d = Type("14.03.2024", 1, 1);
    EXPECT_EQ(d.m_value.m_nType, kValueNumber);
    EXPECT_EQ(d.m_value.m_dNumber, 45365);
    EXPECT_EQ(NumberFormatOfCell(d), BuiltIn(14));
    UseLocale("en_US");
    TCellData t = Type("14.03.2024", 2, 1);
    EXPECT_EQ(t.m_value.m_nType, kValueString);
}

// The number format a typed date proposes: the pool's format whose code is the
// pattern read (letter case aside), else built-in 14, 20 or 22.
TEST_F(LocaleDatePatterns, CellEntryFormatsFromTheMatchedPattern) {
    struct Case {
        const char* text;
        int32_t builtIn;
        double serial;
    };
    const Case kCases[] = {
        {"3/14/2024", 14, 45365},                 // "M/d/yy": not in the pool
        {"13:30", 20, 13.5 / 24},                 // "H:mm" is the pool's "h:mm"
        {"13:30:15", 21, (13 * 3600 + 30 * 60 + 15) / 86400.0},  // "H:mm:ss" is "h:mm:ss"
        {"1:30 PM", 20, 13.5 / 24},               // "h:mm a": not in the pool, a time alone
        {"3/14/2024 1:30 PM", 22, 45365 + 13.5 / 24},
    };
    IWorkbookStrings* strings = wb->GetWorkbookStrings();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        double serial = 0;
        int32_t format = -2;
        ASSERT_TRUE(TextToDateSerialAndFormat(FromUtf8(c.text), serial, format, strings, *wb));
        EXPECT_NEAR(serial, c.serial, 1e-9);
        EXPECT_EQ(format, BuiltIn(c.builtIn));
    }
    double serial = 0;
    int32_t format = -2;
    EXPECT_FALSE(TextToDateSerialAndFormat(CsString(), serial, format, strings, *wb));
    EXPECT_FALSE(TextToDateSerialAndFormat(FromUtf8("3/14/2024 apples"), serial, format, strings, *wb));
    EXPECT_EQ(format, -2);
}

}  // namespace
}  // namespace formula_test
