// Number text in both forms, loose comparison through the current locale, and
// Gregorian date arithmetic on a seconds-plus-microseconds value.
#include "sheet/formula/FormulaUtilities.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "sheet/engine/CellTextReader.h"
#include "sheet/functions/DateText.h"
#include "sheet/numberformat/NumberText.h"
#include "sheet/numberformat/SerialDate.h"

namespace VRN::TL_Engine {
namespace {

std::u16string ToU16(const CsString& s) { return std::u16string(s.GetBuffer() ? s.GetBuffer() : u"", s.GetLength()); }

void AppendAscii(CsString& text, const char* s) { text.Append(s); }

}  // namespace

bool IsWhiteSpace(char16_t u) {
    return u == 0x20 || (u >= 0x09 && u <= 0x0D) || u == 0x85 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

bool IsDecimalDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

bool IsLetter(char16_t u) {
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return true;
    if (u < 0xC0) return u == 0xAA || u == 0xB5 || u == 0xBA;
    if (u == 0xD7 || u == 0xF7) return false;
    // General punctuation, symbols and CJK punctuation are no letters.
    if ((u >= 0x2000 && u <= 0x2BFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFF20)) return false;
    if (u >= 0xD800 && u <= 0xDFFF) return false;
    return true;
}

bool IsAlphaNumeric(char16_t u) { return IsDecimalDigit(u) || IsLetter(u); }

char16_t ToUpperUnit(char16_t u) { return (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u; }
char16_t ToLowerUnit(char16_t u) { return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u; }

void LowercaseInPlace(CsString& text) {
    char16_t* b = text.GetBuffer();
    for (uint32_t i = 0; b && i < text.GetLength(); ++i) b[i] = ToLowerUnit(b[i]);
}

int CompareTextLoosely(const CsString& a, const CsString& b) {
    return platform::foundation::Locale::current().compareLoosely(ToU16(a), ToU16(b));
}

std::optional<TextMatch> FindTextLocalized(const CsString& text, const CsString& pattern) {
    auto m = platform::foundation::Locale::current().find(ToU16(text), ToU16(pattern));
    if (!m) return std::nullopt;
    return TextMatch{static_cast<uint32_t>(m->start), static_cast<uint32_t>(m->end)};
}

std::optional<TextMatch> FindTextExact(const CsString& text, const CsString& pattern) {
    if (pattern.IsEmpty()) return std::nullopt;
    std::u16string t = ToU16(text);
    size_t at = t.find(ToU16(pattern));
    if (at == std::u16string::npos) return std::nullopt;
    return TextMatch{static_cast<uint32_t>(at), static_cast<uint32_t>(at + pattern.GetLength())};
}

char16_t GetDecimalSeparator() { return platform::foundation::Locale::current().decimalSeparator(); }
char16_t GetGroupingSeparator() { return platform::foundation::Locale::current().groupingSeparator(); }
char16_t GetArgumentSeparator() { return GetDecimalSeparator() == u',' ? u';' : u','; }
char16_t GetArrayColumnSeparator() { return GetDecimalSeparator() == u',' ? u'/' : u','; }

void FormatFormulaNumber(CsString& text, double value, NumberTextForm form) {
    if (std::isnan(value)) {
        AppendAscii(text, "#NUM!");
        return;
    }
    if (std::isinf(value)) {
        AppendAscii(text, value < 0 ? "-1E+308" : "1E+308");
        return;
    }
    if (value == 0) {
        text.Append(u'0');
        return;
    }
    if (form == NumberTextForm::Display) {
        AppendGeneralNumber(text, value);
        return;
    }
    // Shortest digits that read back as the same double.
    char buf[64];
    int precision = 1;
    for (; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    // buf: [-]d.ddde[+-]xx
    std::string s(buf);
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits.push_back(s[i]);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    int nd = static_cast<int>(digits.size());
    if (exponent >= -5 && exponent < 16) {
        if (exponent < 0) {
            out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= nd) {
            out = digits + std::string(static_cast<size_t>(exponent + 1 - nd), '0');
        } else {
            out = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
        }
    } else {
        out = digits.substr(0, 1);
        if (nd > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        out += std::to_string(std::abs(exponent));
    }
    if (negative) text.Append(u'-');
    AppendAscii(text, out.c_str());
}

void FormatInteger(CsString& text, int32_t value) { AppendAscii(text, std::to_string(value).c_str()); }
void FormatInteger64(CsString& text, int64_t value) { AppendAscii(text, std::to_string(value).c_str()); }

double ParseLocaleDouble(const CsString& text, uint32_t start, uint32_t& consumed, NumberTextForm form) {
    char16_t dec = form == NumberTextForm::File ? u'.' : GetDecimalSeparator();
    uint32_t n = text.GetLength();
    uint32_t i = start;
    std::string ascii;
    if (i < n && text.At(i) == u'-') {
        ascii.push_back('-');
        ++i;
    }
    bool digits = false, seenDot = false;
    uint32_t lastGood = start;
    for (; i < n; ++i) {
        char16_t u = text.At(i);
        if (IsDecimalDigit(u)) {
            ascii.push_back(static_cast<char>(u));
            digits = true;
            lastGood = i + 1;
        } else if (u == dec && !seenDot) {
            ascii.push_back('.');
            seenDot = true;
            if (digits) lastGood = i + 1;
        } else {
            break;
        }
    }
    if (!digits) {
        consumed = 0;
        return 0;
    }
    consumed = lastGood - start;
    return std::strtod(ascii.c_str(), nullptr);
}

int64_t ParseLocaleInteger(const CsString& text, uint32_t start, uint32_t& consumed) {
    uint32_t n = text.GetLength(), i = start;
    bool negative = false;
    if (i < n && (text.At(i) == u'-' || text.At(i) == u'+')) {
        negative = text.At(i) == u'-';
        ++i;
    }
    uint32_t first = i;
    int64_t v = 0;
    for (; i < n && IsDecimalDigit(text.At(i)); ++i) {
        if (v < 100000000000000000LL) v = v * 10 + (text.At(i) - u'0');
    }
    if (i == first) {
        consumed = 0;
        return 0;
    }
    consumed = i - start;
    return negative ? -v : v;
}

bool ParseNumberText(const CsString& text, double& value) {
    if (text.IsEmpty()) {
        value = 0;
        return true;
    }
    uint32_t consumed = 0;
    double v = ParseLocaleDouble(text, 0, consumed);
    uint32_t n = text.GetLength();
    if (consumed == 0) return false;
    uint32_t i = consumed;
    if (i < n && (text.At(i) == u'e' || text.At(i) == u'E')) {
        uint32_t expUsed = 0;
        int64_t e = ParseLocaleInteger(text, i + 1, expUsed);
        if (expUsed == 0) return false;
        i += 1 + expUsed;
        v = v * std::pow(10.0, static_cast<double>(e));
    }
    if (i != n) return false;
    value = v;
    return true;
}

// The short date pattern against the two orders; "mm" stands for the month
// here, so letter case does not count.
int GetDateOrder() {
    const std::u16string shortDate = platform::foundation::DateFormatter::patternFor(
        platform::foundation::Locale::current(), platform::foundation::DateFormatter::Style::Short,
        platform::foundation::DateFormatter::Style::None);
    auto same = [&](const char16_t* order) {
        return platform::foundation::Locale::compareIgnoringCase(shortDate, order) == 0;
    };
    if (same(u"yyyy/mm/dd")) return 1;
    if (same(u"dd/mm/yyyy")) return 0;
    return 2;
}

// ---- dates -------------------------------------------------------------------

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Days from 1970-01-01 to 2001-01-01.
constexpr int64_t kEpochShiftDays = 11323;

int32_t DaysInMonth(int32_t y, int32_t m) {
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[(m - 1) % 12];
}

}  // namespace

DateTimeValue::DateTimeValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, double seconds) {
    int64_t days = DaysFromCivil(year, month, day) - kEpochShiftDays;
    m_seconds = static_cast<double>(days) * kSecondsPerDay + hour * 3600.0 + minute * 60.0 + seconds;
}

DateTimeValue DateTimeValue::Now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const platform::foundation::CalendarFields f = platform::foundation::localCalendarFields(now);
    return DateTimeValue(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

void DateTimeValue::Civil(int32_t& y, int32_t& m, int32_t& d) const {
    int64_t days = static_cast<int64_t>(std::floor(m_seconds / kSecondsPerDay));
    int64_t year = 0;
    int month = 0, day = 0;
    CivilFromDays(days + kEpochShiftDays, year, month, day);
    y = static_cast<int32_t>(year);
    m = month;
    d = day;
}

int32_t DateTimeValue::Year() const {
    int32_t y, m, d;
    Civil(y, m, d);
    return y;
}
int32_t DateTimeValue::Month() const {
    int32_t y, m, d;
    Civil(y, m, d);
    return m;
}
int32_t DateTimeValue::Day() const {
    int32_t y, m, d;
    Civil(y, m, d);
    return d;
}

namespace {
double SecondsOfDay(double s) {
    double r = std::fmod(s, kSecondsPerDay);
    return r < 0 ? r + kSecondsPerDay : r;
}
}  // namespace

int32_t DateTimeValue::Hour() const { return static_cast<int32_t>(SecondsOfDay(m_seconds) / 3600.0); }
int32_t DateTimeValue::Minute() const {
    return static_cast<int32_t>(std::fmod(SecondsOfDay(m_seconds), 3600.0) / 60.0);
}
int32_t DateTimeValue::Second() const { return static_cast<int32_t>(std::fmod(SecondsOfDay(m_seconds), 60.0)); }

void DateTimeValue::AddMonths(int32_t n) {
    int32_t y, m, d;
    Civil(y, m, d);
    double timeOfDay = SecondsOfDay(m_seconds);
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + n;
    int32_t ny = static_cast<int32_t>(total >= 0 ? total / 12 : (total - 11) / 12);
    int32_t nm = static_cast<int32_t>(total - static_cast<int64_t>(ny) * 12) + 1;
    int32_t nd = d > DaysInMonth(ny, nm) ? DaysInMonth(ny, nm) : d;
    int32_t micro = m_micro;
    *this = DateTimeValue(ny, nm, nd, 0, 0, timeOfDay);
    m_micro = micro;
}
void DateTimeValue::AddDays(int32_t n) { m_seconds += n * kSecondsPerDay; }
void DateTimeValue::AddHours(int32_t n) { m_seconds += n * 3600.0; }
void DateTimeValue::AddMinutes(int32_t n) { m_seconds += n * 60.0; }
void DateTimeValue::AddSeconds(double s) { m_seconds += s; }

void DateTimeValue::AddMicroseconds(int64_t n) {
    int64_t sum = m_micro + n;
    int64_t whole = sum / 1000000;
    int64_t rest = sum % 1000000;
    if (rest < 0) {
        rest += 1000000;
        whole -= 1;
    }
    m_seconds += static_cast<double>(whole);
    m_micro = static_cast<int32_t>(rest);
}

int32_t DateTimeValue::DayOfWeek() const {
    int64_t days = static_cast<int64_t>(std::floor(m_seconds / kSecondsPerDay));
    // 2001-01-01 was a Monday.
    int64_t r = days % 7;
    return static_cast<int32_t>(r < 0 ? r + 7 : r);
}

bool DateTimeValue::IsBefore(const DateTimeValue& a, const DateTimeValue& b) {
    return a.m_seconds < b.m_seconds || (a.m_seconds == b.m_seconds && a.m_micro < b.m_micro);
}

DateTimeValue DateTimeValue::SerialBase(int32_t dateSystem, double serial) {
    if (dateSystem == 1904) return DateTimeValue(1904, 1, 1);
    return serial < 60 ? DateTimeValue(1899, 12, 31) : DateTimeValue(1899, 12, 30);
}

// Serials go through the number formats' serial-day calculation, so both read
// and write the same days.
DateTimeValue DateTimeValue::FromSerial(double serial, int32_t dateSystem) {
    const SerialDateTime t = ::VRN::TL_Engine::FromSerial(serial, dateSystem);
    DateTimeValue v;
    v.m_seconds = static_cast<double>(t.days - kEpochShiftDays) * kSecondsPerDay +
                  static_cast<double>(t.microsOfDay / 1000000);
    v.m_micro = static_cast<int32_t>(t.microsOfDay % 1000000);
    return v;
}

double DateTimeValue::ToSerial(const DateTimeValue& value, int32_t dateSystem) {
    if (!(std::fabs(value.m_seconds) < 1e17)) return 0;
    const double days = std::floor(value.m_seconds / kSecondsPerDay);
    SerialDateTime t;
    t.days = static_cast<int64_t>(days) + kEpochShiftDays;
    t.AddMicroseconds(std::llround((value.m_seconds - days * kSecondsPerDay) * 1e6) + value.m_micro);
    return ::VRN::TL_Engine::ToSerial(t, dateSystem);
}

int32_t DateTimeValue::SerialWeekday(const DateTimeValue& value) {
    int32_t d = value.DayOfWeek();
    return IsBefore(value, DateTimeValue(1900, 3, 1)) ? (d + 6) % 7 : d;
}

// ---- date text ---------------------------------------------------------------

namespace {

bool IsPatternFieldLetter(char16_t u) {
    switch (u) {
        case u'a': case u'A': case u'd': case u'E': case u'h': case u'H': case u'm':
        case u'M': case u's': case u'S': case u'y': case u'Y': case u'z': case u'Z':
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ParseDateTimeText(const CsString& text, DateTimeValue& value, bool& hasDate, bool& hasTime, CsString& pattern) {
    DateTextFields f;
    if (!ParseDateTimeText(text, f)) return false;
    DateTimeValue v = f.hasDate ? DateTimeValue(f.year, f.month, f.day) : DateTimeValue(1899, 12, 30);
    const double whole = std::floor(f.secondsOfDay);
    v.AddSeconds(whole);
    v.AddMicroseconds(std::llround((f.secondsOfDay - whole) * 1e6));
    value = v;
    hasDate = f.hasDate;
    hasTime = f.hasTime;
    pattern = CsString(f.pattern.c_str(), static_cast<uint32_t>(f.pattern.size()));
    return true;
}

CsString FormatDateTime(const DateTimeValue& value, const CsString& pattern) {
    const std::u16string p = pattern.GetLength() ? std::u16string(pattern.GetBuffer(), pattern.GetLength()) : std::u16string();
    const platform::foundation::DateFormatter formatter(platform::foundation::Locale::current(), p);
    // Seconds from 1970 to 2001, the value's own epoch.
    constexpr double kFrom1970 = 978307200.0;
    const std::u16string text = formatter.format(value.AbsoluteSeconds() + kFrom1970 + value.Microseconds() / 1e6);
    return CsString(text.c_str(), static_cast<uint32_t>(text.size()));
}

CsString ExtractDateField(const CsString& pattern, const CsString& text, char16_t letter) {
    // Which field of the pattern (counted by the separators before it) holds the letter.
    const uint32_t pn = pattern.GetLength();
    uint32_t field = 0;
    bool found = false;
    bool inField = false;
    for (uint32_t i = 0; i < pn && !found; ++i) {
        const char16_t u = pattern.At(i);
        if (IsPatternFieldLetter(u)) {
            if (u == letter) found = true;
            inField = true;
        } else if (inField) {
            ++field;
            inField = false;
        }
    }
    if (!found) return CsString();
    // The same field of the text: runs between separators and spaces.
    const uint32_t tn = text.GetLength();
    uint32_t i = 0;
    for (uint32_t k = 0;; ++k) {
        while (i < tn && text.At(i) == u' ') ++i;
        const uint32_t start = i;
        while (i < tn && IsAlphaNumeric(text.At(i))) ++i;
        if (k == field) return i > start ? CsString(text.GetBuffer() + start, i - start) : CsString();
        if (i >= tn) return CsString();
        ++i;  // the separator
    }
}

}  // namespace VRN::TL_Engine
