// Date and time text read under the current locale's date formatter patterns,
// then in a few fixed forms (numeric dates, ISO dates, month names, times).
#include "sheet/functions/DateText.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaUtilities.h"
#include "sheet/numberformat/SerialDate.h"

namespace VRN::TL_Engine {

namespace {

struct Cursor {
    const CsString& text;
    uint32_t pos = 0;
    bool AtEnd() const { return pos >= text.GetLength(); }
    char16_t Peek() const { return AtEnd() ? 0 : text.At(pos); }
    void SkipSpaces() {
        while (!AtEnd() && Peek() == u' ') ++pos;
    }
    // Up to maxDigits decimal digits; -1 when there is none.
    int32_t Number(int maxDigits, int* digits = nullptr) {
        int32_t v = 0;
        int n = 0;
        while (!AtEnd() && Peek() >= u'0' && Peek() <= u'9' && n < maxDigits) {
            v = v * 10 + (Peek() - u'0');
            ++pos;
            ++n;
        }
        if (digits) *digits = n;
        return n ? v : -1;
    }
    bool Take(char16_t u) {
        if (Peek() != u) return false;
        ++pos;
        return true;
    }
    std::string Word() {
        std::string w;
        while (!AtEnd()) {
            char16_t u = Peek();
            if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u - u'A' + u'a');
            if (u < u'a' || u > u'z') break;
            w.push_back(static_cast<char>(u));
            ++pos;
        }
        return w;
    }
};

int32_t MonthOfName(const std::string& w) {
    static const char* kNames[12] = {"january", "february", "march",     "april",   "may",      "june",
                                     "july",    "august",   "september", "october", "november", "december"};
    if (w.size() < 3) return 0;
    for (int i = 0; i < 12; ++i) {
        const std::string full = kNames[i];
        if (w == full || w == full.substr(0, 3) || (i == 8 && w == "sept")) return i + 1;
    }
    return 0;
}

int32_t CurrentYear() {
    const std::time_t now = std::time(nullptr);
    return platform::foundation::localCalendarFields(now).year;
}

bool SetYear(DateTextFields& f, int32_t year, int digits) {
    if (digits <= 0) return false;
    f.shortYear = digits <= 2;
    f.pattern += f.shortYear ? u"yy" : u"yyyy";
    f.year = f.shortYear ? 2000 + year : year;
    return digits != 3;
}

bool ValidDate(const DateTextFields& f) {
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > kDays[f.month - 1]) return false;
    if (f.month == 2 && f.day == 29) {
        const int32_t y = f.year;
        if (!((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
    }
    return f.year >= 0 && f.year <= 9999;
}

// m/d/y, m/d, y-m-d, y/m/d, d-mon-y, d-mon, d mon y, mon d, y, mon d y, mon-y.
bool ReadDate(Cursor& c, DateTextFields& f, bool dayFirst) {
    const uint32_t start = c.pos;
    int digits = 0;
    const int32_t first = c.Number(4, &digits);
    if (first >= 0) {
        const char16_t sep = c.Peek();
        if (sep != u'/' && sep != u'-' && sep != u' ' && sep != u'.') return false;
        if (digits == 4) {  // year first
            if (sep == u' ' || !c.Take(sep)) return false;
            f.year = first;
            f.pattern = std::u16string(u"yyyy") + sep + u"M" + sep + u"d";
            f.month = c.Number(2);
            if (f.month < 0 || !c.Take(sep)) return false;
            f.day = c.Number(2);
            return f.day >= 0 && ValidDate(f);
        }
        c.Take(sep);
        if (sep == u' ' || sep == u'-') c.SkipSpaces();
        const uint32_t afterSep = c.pos;
        const std::string name = c.Word();
        if (!name.empty()) {  // d-mon[-y]
            f.day = first;
            f.month = MonthOfName(name);
            if (!f.month || digits > 2) return false;
            f.pattern = std::u16string(u"d") + sep + (name.size() > 3 ? u"MMMM" : u"MMM");
            const uint32_t before = c.pos;
            if (c.Take(sep) || (sep == u' ' && (c.SkipSpaces(), c.pos > before))) {
                int yd = 0;
                f.pattern += sep;
                const int32_t y = c.Number(4, &yd);
                if (!SetYear(f, y, yd)) return false;
            } else {
                f.year = CurrentYear();
            }
            return ValidDate(f);
        }
        c.pos = afterSep;
        if (sep != u'/' && !(dayFirst && sep == u'.')) return false;
        const int32_t second = c.Number(2);
        if (second < 0 || digits > 2) return false;
        f.month = dayFirst ? second : first;
        f.day = dayFirst ? first : second;
        f.pattern = dayFirst ? std::u16string(u"d") + sep + u"M" : std::u16string(u"M/d");
        if (c.Take(sep)) {
            f.pattern += sep;
            int yd = 0;
            const int32_t y = c.Number(4, &yd);
            if (!SetYear(f, y, yd)) return false;
        } else {
            f.year = CurrentYear();
        }
        return ValidDate(f);
    }
    const std::string name = c.Word();
    f.month = MonthOfName(name);
    if (!f.month) {
        c.pos = start;
        return false;
    }
    f.pattern = name.size() > 3 ? u"MMMM" : u"MMM";
    if (c.Take(u'.')) f.pattern += u'.';
    const bool dash = c.Take(u'-');
    const uint32_t beforeSpaces = c.pos;
    c.SkipSpaces();
    if (dash) f.pattern += u'-';
    if (c.pos > beforeSpaces) f.pattern += u' ';
    int dd = 0;
    const int32_t n = c.Number(4, &dd);
    if (n < 0) return false;
    if (dash || dd >= 3) {  // mon-y or mon yyyy: the first of the month
        f.day = 1;
        return SetYear(f, n, dd) && ValidDate(f);
    }
    f.day = n;
    f.pattern += u'd';
    const uint32_t before = c.pos;
    const bool comma = c.Take(u',');
    const uint32_t beforeYearSpaces = c.pos;
    c.SkipSpaces();
    int yd = 0;
    const int32_t y = c.Number(4, &yd);
    if (y >= 0) {
        if (comma) f.pattern += u',';
        if (c.pos - yd > beforeYearSpaces) f.pattern += u' ';
        if (!SetYear(f, y, yd)) return false;
    } else {
        c.pos = before;
        f.year = CurrentYear();
    }
    return ValidDate(f);
}

// h:mm[:ss[.fff]] [AM|PM], or h AM|PM.
bool ReadTime(Cursor& c, DateTextFields& f) {
    const int32_t hour = c.Number(4);
    if (hour < 0) return false;
    int32_t minute = 0;
    double second = 0;
    bool hasMinutes = false;
    std::u16string form = u"H";
    if (c.Take(u':')) {
        hasMinutes = true;
        minute = c.Number(2);
        if (minute < 0 || minute > 59) return false;
        form += u":mm";
        if (c.Take(u':')) {
            const int32_t s = c.Number(2);
            if (s < 0 || s > 59) return false;
            second = s;
            form += u":ss";
            if (c.Take(u'.')) {
                double scale = 0.1;
                bool any = false;
                while (c.Peek() >= u'0' && c.Peek() <= u'9') {
                    second += scale * (c.Peek() - u'0');
                    scale /= 10;
                    ++c.pos;
                    any = true;
                }
                if (!any) return false;
                form += u".S";
            }
        }
    }
    const uint32_t beforeSuffix = c.pos;
    c.SkipSpaces();
    const std::string suffix = c.Word();
    int32_t h = hour;
    if (suffix == "am" || suffix == "pm" || suffix == "a" || suffix == "p") {
        if (hour < 1 || hour > 12) return false;
        h = hour % 12 + (suffix[0] == 'p' ? 12 : 0);
        form[0] = u'h';
        form += u" a";
    } else {
        c.pos = beforeSuffix;
        if (!hasMinutes) return false;
        if (hour > 9999) return false;
    }
    f.secondsOfDay = h * 3600.0 + minute * 60.0 + second;
    f.hasTime = true;
    f.pattern += form;
    return true;
}

}  // namespace

bool ReadDateTimeForms(const CsString& text, DateTextFields& out, bool dayFirst) {
    out = DateTextFields();
    Cursor c{text};
    c.SkipSpaces();
    if (c.AtEnd()) return false;
    const uint32_t start = c.pos;
    DateTextFields f;
    if (ReadDate(c, f, dayFirst)) {
        f.hasDate = true;
        const uint32_t afterDate = c.pos;
        c.SkipSpaces();
        if (!c.AtEnd()) {
            if (c.pos == afterDate) return false;
            f.pattern += u' ';
            if (!ReadTime(c, f)) return false;
        }
    } else {
        f = DateTextFields();
        c.pos = start;
        if (!ReadTime(c, f)) return false;
    }
    c.SkipSpaces();
    if (!c.AtEnd()) return false;
    out = f;
    return true;
}

namespace {

using platform::foundation::DateFormatter;

// One of the locale's patterns and what it reads.
// How many runs of digits a text must and may hold for the pattern to read it
// whole: every numeric field reads its own run, and no run is left over when
// each field, names included, read one. -1 where the pattern gives no bound
// (fields written side by side, zone fields, digits among the literals).
struct DigitRunBounds {
    int32_t least = -1;
    int32_t most = -1;
};

struct LocalePattern {
    DateFormatter formatter;
    bool hasDate;
    bool hasTime;
    DigitRunBounds bounds;
};

// Each unit of the pattern outside quoted literals passed to fn(index).
template <class Fn>
void ForEachPatternLetter(const std::u16string& pattern, Fn fn) {
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted) fn(i);
    }
}

bool HasPatternLetter(const std::u16string& pattern, char16_t letter) {
    bool found = false;
    ForEachPatternLetter(pattern, [&](size_t i) { found = found || pattern[i] == letter; });
    return found;
}

std::u16string ReplacePatternLetter(std::u16string pattern, char16_t from, char16_t to) {
    ForEachPatternLetter(pattern, [&](size_t i) {
        if (pattern[i] == from) pattern[i] = to;
    });
    return pattern;
}

bool IsPatternSpace(char16_t u) { return u == u' ' || u == 0x00A0 || u == 0x202F; }

// The pattern without its AM/PM marker and the space before it.
std::u16string WithoutDayPeriod(const std::u16string& pattern) {
    std::u16string out;
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t u = pattern[i];
        if (u == u'\'') quoted = !quoted;
        if (!quoted && u == u'a') {
            while (!out.empty() && IsPatternSpace(out.back())) out.pop_back();
            continue;
        }
        out.push_back(u);
    }
    return out;
}

DigitRunBounds BoundsOf(const std::u16string& pattern) {
    int32_t numeric = 0, fields = 0;
    bool abutting = false, zone = false, digitLiteral = false, quoted = false, literalSince = true;
    for (size_t i = 0; i < pattern.size();) {
        const char16_t u = pattern[i];
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (u == u'\'') {
            quoted = !quoted;
            literalSince = true;
            ++i;
            continue;
        }
        if (quoted || !letter) {
            digitLiteral = digitLiteral || (u >= u'0' && u <= u'9');
            literalSince = true;
            ++i;
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == u) ++run;
        i += run;
        if (!literalSince) abutting = true;
        literalSince = false;
        if (u == u'z' || u == u'Z' || u == u'v' || u == u'V' || u == u'O' || u == u'X' || u == u'x') {
            zone = true;
            continue;
        }
        if (u == u'a' || u == u'b' || u == u'B') continue;  // day periods: no digits
        ++fields;
        const bool name = ((u == u'M' || u == u'L' || u == u'e' || u == u'c' || u == u'Q' || u == u'q') && run >= 3) ||
                          u == u'E' || u == u'G';
        if (!name) ++numeric;
    }
    DigitRunBounds b;
    if (!abutting) b.least = numeric;
    if (!zone && !digitLiteral) b.most = fields;
    return b;
}

int32_t DigitRuns(const std::u16string& text) {
    int32_t runs = 0;
    bool inRun = false;
    for (char16_t u : text) {
        const bool digit = u >= u'0' && u <= u'9';
        if (digit && !inRun) ++runs;
        inRun = digit;
    }
    return runs;
}

// Every date style (full to none) with every time style (none to full), each
// with a time also as a 12-hour and a 24-hour pattern; years of two digits fall
// in 2000 to 2099.
std::vector<LocalePattern> BuildLocalePatterns(const platform::foundation::Locale& locale) {
    using Style = DateFormatter::Style;
    const Style dateStyles[] = {Style::Full, Style::Long, Style::Medium, Style::Short, Style::None};
    const Style timeStyles[] = {Style::None, Style::Short, Style::Medium, Style::Long, Style::Full};
    std::vector<LocalePattern> list;
    auto add = [&](const std::u16string& pattern, bool hasDate, bool hasTime) {
        if (pattern.empty()) return;
        DateFormatter f(locale, pattern);
        if (!f.valid()) return;
        f.setTwoDigitYearStart(2000);
        list.push_back(LocalePattern{std::move(f), hasDate, hasTime, BoundsOf(pattern)});
    };
    for (Style date : dateStyles)
        for (Style time : timeStyles) {
            const std::u16string pattern = DateFormatter::patternFor(locale, date, time);
            const bool hasDate = date != Style::None, hasTime = time != Style::None;
            add(pattern, hasDate, hasTime);
            if (!hasTime) continue;
            if (HasPatternLetter(pattern, u'H')) add(ReplacePatternLetter(pattern, u'H', u'h') + u" a", hasDate, true);
            if (HasPatternLetter(pattern, u'h'))
                add(WithoutDayPeriod(ReplacePatternLetter(pattern, u'h', u'H')), hasDate, true);
        }
    return list;
}

// The current locale's patterns, built once per thread and locale.
const std::vector<LocalePattern>& CurrentLocalePatterns() {
    thread_local std::string builtFor;
    thread_local std::vector<LocalePattern> patterns;
    const platform::foundation::Locale locale = platform::foundation::Locale::current();
    if (patterns.empty() || builtFor != locale.identifier()) {
        patterns = BuildLocalePatterns(locale);
        builtFor = locale.identifier();
    }
    return patterns;
}

int32_t PatternYearLetters(const std::u16string& pattern) {
    int32_t n = 0;
    ForEachPatternLetter(pattern, [&](size_t i) { n += pattern[i] == u'y' || pattern[i] == u'Y'; });
    return n;
}

// The patterns from the last to the first; the first that reads the whole text
// (spaces around it aside) decides.
bool ReadWithLocalePatterns(const CsString& text, DateTextFields& out) {
    uint32_t begin = 0, end = text.GetLength();
    while (begin < end && IsWhiteSpace(text.At(begin))) ++begin;
    while (end > begin && IsWhiteSpace(text.At(end - 1))) --end;
    if (begin == end) return false;
    const std::u16string body(text.GetBuffer() + begin, end - begin);
    const std::vector<LocalePattern>& patterns = CurrentLocalePatterns();
    const int32_t runs = DigitRuns(body);
    for (auto it = patterns.rbegin(); it != patterns.rend(); ++it) {
        // Patterns that cannot read this many runs of digits are not asked.
        if ((it->bounds.least >= 0 && runs < it->bounds.least) || (it->bounds.most >= 0 && runs > it->bounds.most))
            continue;
        const std::optional<DateFormatter::Reading> r = it->formatter.parse(body);
        if (!r || r->consumed != body.size()) continue;
        DateTextFields f;
        f.hasDate = it->hasDate;
        f.hasTime = it->hasTime;
        f.pattern = it->formatter.pattern();
        const double days = std::floor(r->seconds / 86400.0);
        f.secondsOfDay = f.hasTime ? r->seconds - days * 86400.0 : 0;
        if (f.hasDate) {
            int64_t year = 0;
            CivilFromDays(static_cast<int64_t>(days), year, f.month, f.day);
            if (year < 0 || year > 9999) return false;
            f.year = static_cast<int32_t>(year);
            // A year counts as short where the pattern and the text both write it
            // with at most two digits.
            const CsString pattern(f.pattern.c_str(), static_cast<uint32_t>(f.pattern.size()));
            CsString written = ExtractDateField(pattern, CsString(body.c_str(), static_cast<uint32_t>(body.size())), u'y');
            if (written.IsEmpty())
                written = ExtractDateField(pattern, CsString(body.c_str(), static_cast<uint32_t>(body.size())), u'Y');
            f.shortYear = PatternYearLetters(f.pattern) < 3 && !written.IsEmpty() && written.GetLength() <= 2;
        }
        out = f;
        return true;
    }
    return false;
}

}  // namespace

bool LocaleWritesDayFirst() {
    thread_local std::string builtFor;
    thread_local std::u16string shortDate;
    const platform::foundation::Locale locale = platform::foundation::Locale::current();
    if (builtFor != locale.identifier()) {
        shortDate = DateFormatter::patternFor(locale, DateFormatter::Style::Short, DateFormatter::Style::None);
        builtFor = locale.identifier();
    }
    const size_t day = shortDate.find(u'd'), month = shortDate.find(u'M');
    return day != std::u16string::npos && month != std::u16string::npos && day < month;
}

namespace {

bool ReadDateTimeUncached(const CsString& text, DateTextFields& out) {
    out = DateTextFields();
    if (ReadWithLocalePatterns(text, out)) return true;
    return ReadDateTimeForms(text, out, LocaleWritesDayFirst());
}

// Reading a text tries every pattern of the locale, so recent answers are kept
// per thread and locale: recalculation reads the same cells' texts again. A
// date without a year takes the current one and is never kept.
struct DateTextMemo {
    static constexpr size_t kMaxEntries = 4096;
    static constexpr uint32_t kMaxTextLength = 64;
    std::string locale;
    std::unordered_map<std::u16string, std::optional<DateTextFields>> answers;
};

}  // namespace

bool ParseDateTimeText(const CsString& text, DateTextFields& out) {
    if (text.GetLength() == 0 || text.GetLength() > DateTextMemo::kMaxTextLength)
        return ReadDateTimeUncached(text, out);
    thread_local DateTextMemo memo;
    const std::string locale = platform::foundation::Locale::current().identifier();
    if (memo.locale != locale) {
        memo.answers.clear();
        memo.locale = locale;
    }
    std::u16string key(text.GetBuffer(), text.GetLength());
    if (auto hit = memo.answers.find(key); hit != memo.answers.end()) {
        out = hit->second.value_or(DateTextFields());
        return hit->second.has_value();
    }
    const bool read = ReadDateTimeUncached(text, out);
    if (read && out.hasDate && PatternYearLetters(out.pattern) == 0) return true;
    if (memo.answers.size() >= DateTextMemo::kMaxEntries) memo.answers.clear();
    memo.answers.emplace(std::move(key), read ? std::optional<DateTextFields>(out) : std::nullopt);
    return read;
}

bool DateTextToSerial(const DateTextFields& f, int32_t dateSystem, double& serial) {
    if (!f.hasDate && !f.hasTime) return false;
    SerialDateTime v;
    if (f.hasDate) {
        int32_t year = f.year;
        if (!f.hasTime) {
            if (year < 1900) return false;
            if (f.shortYear && year >= 2030) year -= 100;
        }
        v.days = DaysFromCivil(year, f.month, f.day);
    } else {
        serial = f.secondsOfDay / 86400;  // day zero of either date system
        return true;
    }
    v.AddMicroseconds(std::llround(f.secondsOfDay * 1e6));
    serial = ToSerial(v, dateSystem);
    return true;
}

bool TextToDateSerial(const CsString& text, int32_t dateSystem, double& serial) {
    DateTextFields f;
    return ParseDateTimeText(text, f) && DateTextToSerial(f, dateSystem, serial);
}

namespace {

// Literals of the workbook strings holding the date-time codes of locales that
// write the day first and the year first.
constexpr unsigned kLiteralDayFirstDateTime = 49;
constexpr unsigned kLiteralYearFirstDateTime = 50;

int32_t NumberFormatWithId(const CWorkbook& wb, int32_t id) {
    const auto& pool = wb.GetContentFormats();
    for (int32_t i = 0; i < pool.GetCount(); ++i)
        if (pool.At(i) && pool.At(i)->GetId() == id) return i;
    return -1;
}

// Date codes name their fields in either letter case.
int32_t NumberFormatWithCode(const CWorkbook& wb, const CsString& code) {
    if (code.IsEmpty()) return -1;
    const std::u16string wanted(code.GetBuffer(), code.GetLength());
    const auto& pool = wb.GetContentFormats();
    for (int32_t i = 0; i < pool.GetCount(); ++i) {
        const ExcelContentFormat* f = pool.At(i);
        if (!f || f->GetCode().GetLength() != code.GetLength()) continue;
        const std::u16string have(f->GetCode().GetBuffer(), f->GetCode().GetLength());
        if (platform::foundation::Locale::compareIgnoringCase(have, wanted) == 0) return i;
    }
    return -1;
}

}  // namespace

bool TextToDateSerialAndFormat(const CsString& text, double& serial, int32_t& numberFormat, IWorkbookStrings* strings,
                               const CWorkbook& workbook) {
    DateTextFields f;
    if (text.IsEmpty() || !ParseDateTimeText(text, f) || !DateTextToSerial(f, workbook.GetDateSystem(), serial))
        return false;
    numberFormat = NumberFormatWithCode(workbook, CsString(f.pattern.c_str(), static_cast<uint32_t>(f.pattern.size())));
    if (numberFormat >= 0) return true;
    if (f.hasDate && f.hasTime) {
        const int order = GetDateOrder();
        if (order != 2 && strings) {
            std::unique_ptr<CsString> code(
                strings->GetLiteral(order == 0 ? kLiteralDayFirstDateTime : kLiteralYearFirstDateTime));
            if (code) numberFormat = NumberFormatWithCode(workbook, *code);
        }
        if (numberFormat < 0) numberFormat = NumberFormatWithId(workbook, 22);
    } else {
        numberFormat = NumberFormatWithId(workbook, f.hasDate ? 14 : 20);
    }
    return true;
}

}  // namespace VRN::TL_Engine
