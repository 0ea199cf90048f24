// Text, number and date helpers of the formula engine and the worksheet
// functions: character classes, loose comparison, number text in the current
// locale (what the user sees and types) and in the locale-neutral form that goes
// into files, and date-time values with the spreadsheet's serial numbers.
#pragma once

#include <cstdint>
#include <optional>

#include "base/core/CsString.h"

namespace VRN::TL_Engine {

// Character classes of one UTF-16 unit.
bool IsWhiteSpace(char16_t u);
bool IsDecimalDigit(char16_t u);
bool IsLetter(char16_t u);
bool IsAlphaNumeric(char16_t u);
char16_t ToUpperUnit(char16_t u);
char16_t ToLowerUnit(char16_t u);
void LowercaseInPlace(CsString& text);

// Negative, 0 or positive ignoring case, diacritics and width (current locale).
int CompareTextLoosely(const CsString& a, const CsString& b);
struct TextMatch {
    uint32_t start;
    uint32_t end;
};
std::optional<TextMatch> FindTextLocalized(const CsString& text, const CsString& pattern);
std::optional<TextMatch> FindTextExact(const CsString& text, const CsString& pattern);

// Separators of the current locale (first unit), and the formula argument
// separator that goes with them: ";" where the decimal separator is ",".
char16_t GetDecimalSeparator();
char16_t GetGroupingSeparator();
char16_t GetArgumentSeparator();
// Column separator inside array constants: "/" where the decimal separator is ",".
char16_t GetArrayColumnSeparator();

// Which number text: what the user sees and types, or what files hold.
enum class NumberTextForm { Display, File };

// Display: the General number text, "#0.###############" of 15 significant
// digits with the locale's decimal separator (no grouping, no exponent). File: "." and the shortest text that
// reads back as the same double, with an exponent ("1E-20") where shorter.
void FormatFormulaNumber(CsString& text, double value, NumberTextForm form = NumberTextForm::Display);
void FormatInteger(CsString& text, int32_t value);
void FormatInteger64(CsString& text, int64_t value);

// Reads a number from the start of text[start..]: digits, one decimal separator
// (the locale's, or "." for the file form), an optional leading "-". consumed is
// the number of units read, 0 when none.
double ParseLocaleDouble(const CsString& text, uint32_t start, uint32_t& consumed,
                         NumberTextForm form = NumberTextForm::Display);
int64_t ParseLocaleInteger(const CsString& text, uint32_t start, uint32_t& consumed);
// True only when the whole text reads as one number; the empty text reads 0.
bool ParseNumberText(const CsString& text, double& value);

// The current locale's short date pattern: 1 for "yyyy/mm/dd", 0 for
// "dd/mm/yyyy", 2 otherwise.
int GetDateOrder();

// A point in time: seconds since 2001-01-01 00:00 GMT plus microseconds.
class DateTimeValue {
public:
    DateTimeValue() = default;
    DateTimeValue(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, double seconds = 0);
    static DateTimeValue Now();

    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    int32_t Hour() const;
    int32_t Minute() const;
    int32_t Second() const;
    int32_t Microseconds() const { return m_micro; }
    double AbsoluteSeconds() const { return m_seconds; }

    void AddMonths(int32_t n);
    void AddDays(int32_t n);
    void AddHours(int32_t n);
    void AddMinutes(int32_t n);
    void AddSeconds(double s);
    void AddMicroseconds(int64_t n);
    // 0 Monday .. 6 Sunday.
    int32_t DayOfWeek() const;
    static bool IsBefore(const DateTimeValue& a, const DateTimeValue& b);

    // Serial numbers of the 1900 (any dateSystem but 1904) and 1904 systems.
    static DateTimeValue FromSerial(double serial, int32_t dateSystem);
    static double ToSerial(const DateTimeValue& value, int32_t dateSystem);
    static DateTimeValue SerialBase(int32_t dateSystem, double serial);
    static int32_t SerialWeekday(const DateTimeValue& value);

private:
    void Civil(int32_t& y, int32_t& m, int32_t& d) const;
    double m_seconds = 0;
    int32_t m_micro = 0;
};

// Reads a date, a time or both written the current locale's way: under one of
// the locale's date and time patterns, else in a fixed form ("3/14/2024" where
// the month comes first, "14.3.2024" or "14/3/2024" where the day does,
// "2024-03-14", "14-Mar-2024", "March 14, 2024", "1:30 PM", "13:30"). The value
// is in the GMT calendar; a time alone lies on 1899-12-30, serial 0. pattern is
// the pattern the text was read under. False when the whole text is no date or
// time.
bool ParseDateTimeText(const CsString& text, DateTimeValue& value, bool& hasDate, bool& hasTime, CsString& pattern);
// The value written by the current locale's date formatter under the pattern,
// in GMT (month and day names in the locale's language).
CsString FormatDateTime(const DateTimeValue& value, const CsString& pattern);
// The part of a date text that stands where the pattern has the field letter:
// the field's place among the pattern's separators picks the same place in the
// text. Empty when the pattern has no such field or the text is too short.
CsString ExtractDateField(const CsString& pattern, const CsString& text, char16_t letter);

}  // namespace VRN::TL_Engine
