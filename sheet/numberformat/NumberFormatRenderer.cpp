// Renders a cell value under a number-format code: picks the section for the
// value, then walks the section's code, writing literals, the number block,
// date and time elements and elapsed times. Anything it cannot render makes the
// whole result "###"; it never throws for a bad code.
#include "sheet/numberformat/NumberFormatRenderer.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"

#include "sheet/engine/Pools.h"
#include "sheet/numberformat/NumberText.h"
#include "sheet/numberformat/SerialDate.h"

namespace VRN::TL_Engine {

namespace {

// Serials from here on lie past 9999-12-31.
constexpr double kFirstSerialPastCalendar = 2958466.0;

// Month and weekday names and the AM and PM markers in the current locale's
// language, as its date formatter writes them; made once per thread and locale.
struct DateNames {
    std::u16string monthShort[12], monthLong[12], monthLetter[12];
    std::u16string dayShort[7], dayLong[7];  // Monday first
    std::u16string am, pm;
};

const DateNames& CurrentDateNames() {
    thread_local std::string builtFor;
    thread_local DateNames names;
    const platform::foundation::Locale locale = platform::foundation::Locale::current();
    if (builtFor != locale.identifier()) {
        using platform::foundation::DateFormatter;
        const DateFormatter mmm(locale, u"MMM"), mmmm(locale, u"MMMM"), mmmmm(locale, u"MMMMM");
        const DateFormatter eee(locale, u"EEE"), eeee(locale, u"EEEE"), marker(locale, u"a");
        constexpr double kDay = 86400;
        for (int m = 0; m < 12; ++m) {
            const double mid = static_cast<double>(DaysFromCivil(2001, m + 1, 15)) * kDay;
            names.monthShort[m] = mmm.format(mid);
            names.monthLong[m] = mmmm.format(mid);
            names.monthLetter[m] = mmmmm.format(mid);
        }
        for (int d = 0; d < 7; ++d) {
            const double day = static_cast<double>(DaysFromCivil(2001, 1, 1 + d)) * kDay;  // a Monday first
            names.dayShort[d] = eee.format(day);
            names.dayLong[d] = eeee.format(day);
        }
        names.am = marker.format(0);
        names.pm = marker.format(13 * 3600);
        builtFor = locale.identifier();
    }
    return names;
}

void AppendName(CsString& out, const std::u16string& name) {
    out.Append(name.data(), static_cast<uint32_t>(name.size()));
}

FormattedText TextOf(const char* s) { return std::make_unique<CsString>(s); }

void AppendInt(CsString& out, long long v, int minDigits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", minDigits, v);
    out.Append(buf);
}

bool IsRestGeneral(const char16_t* s, uint32_t m, uint32_t n) {
    if (n - m != 7) return false;
    CsString rest(s + m, 7);
    return rest.Equals("General") || rest.Equals("GENERAL");
}

// True when the code shows whole seconds (a seconds element without a fraction).
bool ShowsWholeSeconds(const CsString& code) {
    const char16_t* s = code.GetString();
    const uint32_t n = code.GetLength();
    for (uint32_t m = 0; m < n; ++m) {
        const char16_t c = s[m];
        if (c == u'"') {
            while (m + 1 < n && s[m + 1] != u'"') ++m;
            ++m;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++m;
        } else if (c == u'[') {
            while (m + 1 < n && s[m + 1] != u']') ++m;
            ++m;
        } else if (c == u's' || c == u'S') {
            while (m + 1 < n && (s[m + 1] == u's' || s[m + 1] == u'S')) ++m;
            if (m + 1 >= n || s[m + 1] != u'.') return true;
        }
    }
    return false;
}

class SectionWalker {
public:
    SectionWalker(const ExcelContentFormatClause& section, int numberSections, bool plainSign, bool isNumber,
                  double number, const CsString* text, int32_t dateSystem)
        : m_section(section), m_numberSections(numberSections), m_plainSign(plainSign), m_isNumber(isNumber),
          m_number(number), m_text(text) {
        if (m_isNumber && section.GetKind() == ExcelContentFormatClause::kDateTime) {
            m_date = FromSerial(number, dateSystem);
            // Whole seconds round before any element is written, so that hours
            // and minutes agree with them (11:59:59.9 shows as 12:00:00).
            if (ShowsWholeSeconds(section.GetText()) && m_date.Microsecond() >= 500001)
                m_date.AddMicroseconds(1000000 - m_date.Microsecond());
        }
    }

    // False when the code cannot be rendered.
    bool Walk(CsString& out);

private:
    enum class Step { kGoOn, kStop, kFallback };

    void AppendGeneral(CsString& out) const {
        if (m_isNumber)
            AppendGeneralNumber(out, m_number);
        else if (m_text)
            out.Append(*m_text);
    }
    bool IsNegative() const { return m_isNumber && m_number < 0; }
    bool IsDate() const { return m_section.GetKind() == ExcelContentFormatClause::kDateTime; }

    Step NumberBlock(CsString& out, uint32_t& m);
    Step Seconds(CsString& out, uint32_t& m);
    Step Bracket(CsString& out, uint32_t& m);
    void Elapsed(CsString& out, char16_t letter, bool twoLetters) const;

    const ExcelContentFormatClause& m_section;
    int m_numberSections;
    bool m_plainSign;
    bool m_isNumber;
    double m_number;
    const CsString* m_text;
    SerialDateTime m_date;
    bool m_numberDone = false;
    bool m_minusWritten = false;
    const char16_t* s = nullptr;
    uint32_t n = 0;
};

bool SectionWalker::Walk(CsString& out) {
    s = m_section.GetText().GetString();
    n = m_section.GetText().GetLength();
    uint32_t m = 0;
    while (m < n) {
        const char16_t c = s[m];
        Step step = Step::kGoOn;
        switch (c) {
            case u'"': {
                ++m;
                while (m < n && s[m] != u'"') out.Append(s[m++]);
                ++m;
                break;
            }
            case u'\\':
                if (m + 1 < n) out.Append(s[m + 1]);
                m += 2;
                break;
            case u'_': case u'*':
                m += 2;
                break;
            case u'#': case u'0': case u'?':
                step = NumberBlock(out, m);
                break;
            case u'$':
                if (m_numberSections == 1 && IsNegative() && !m_numberDone && !m_minusWritten) {
                    out.Append(u'-');
                    m_minusWritten = true;
                }
                out.Append(c);
                ++m;
                break;
            case u'(': case u')':
                if (!m_plainSign && m_numberSections >= 2) out.Append(c);
                ++m;
                break;
            case u'G': case u';':
                if (!IsRestGeneral(s, m, n)) return false;
                AppendGeneral(out);
                m = n;
                break;
            case u'@':
                if (m_section.GetKind() != ExcelContentFormatClause::kText) return false;
                AppendGeneral(out);
                ++m;
                break;
            case u'y': case u'Y': {
                if (!IsDate()) return false;
                uint32_t run = 0;
                while (m + run < n && (s[m + run] == u'y' || s[m + run] == u'Y')) ++run;
                if (run == 4)
                    AppendInt(out, m_date.Year(), 4);
                else if (run == 2)
                    AppendInt(out, m_date.Year() % 100, 2);
                else
                    return false;
                m += run;
                break;
            }
            case u'm': case u'M': {
                if (!IsDate()) return false;
                uint32_t run = 0;
                while (m + run < n && (s[m + run] == u'm' || s[m + run] == u'M')) ++run;
                if (run >= 6) return false;
                bool minutes = false;
                for (uint32_t k = 1; k <= 3 && k <= m; ++k)
                    if (s[m - k] == u'h' || s[m - k] == u'H') minutes = true;
                for (uint32_t k = 0; k < 2 && m + run + k < n; ++k)
                    if (s[m + run + k] == u's' || s[m + run + k] == u'S') minutes = true;
                if (minutes) {
                    AppendInt(out, m_date.Minute(), run == 1 ? 1 : 2);
                } else {
                    const int month = m_date.Month();
                    if (run <= 2)
                        AppendInt(out, month, static_cast<int>(run));
                    else if (run == 3)
                        AppendName(out, CurrentDateNames().monthShort[month - 1]);
                    else if (run == 4)
                        AppendName(out, CurrentDateNames().monthLong[month - 1]);
                    else
                        AppendName(out, CurrentDateNames().monthLetter[month - 1]);
                }
                m += run;
                break;
            }
            case u'd': case u'D': {
                if (!IsDate()) return false;
                uint32_t run = 0;
                while (m + run < n && (s[m + run] == u'd' || s[m + run] == u'D')) ++run;
                if (run > 4) return false;
                if (run <= 2)
                    AppendInt(out, m_date.Day(), static_cast<int>(run));
                else if (run == 3)
                    AppendName(out, CurrentDateNames().dayShort[m_date.DayOfWeek()]);
                else
                    AppendName(out, CurrentDateNames().dayLong[m_date.DayOfWeek()]);
                m += run;
                break;
            }
            case u'h': case u'H': {
                if (!IsDate()) return false;
                const bool two = m + 1 < n && s[m + 1] == c;
                int hour = m_date.Hour();
                if (FormatCodeHasAmPm(m_section.GetText())) {
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                AppendInt(out, hour, two ? 2 : 1);
                m += two ? 2 : 1;
                break;
            }
            case u's': case u'S':
                if (!IsDate()) return false;
                step = Seconds(out, m);
                break;
            case u'A': {
                if (!IsDate()) return false;
                if (m + 5 > n || !CsString(s + m, 5).Equals("AM/PM")) return false;
                AppendName(out, m_date.Hour() < 12 ? CurrentDateNames().am : CurrentDateNames().pm);
                m += 5;
                break;
            }
            case u'[':
                step = Bracket(out, m);
                break;
            default:
                out.Append(c);
                ++m;
                break;
        }
        if (step == Step::kFallback) return false;
        if (step == Step::kStop) return true;
    }
    return true;
}

SectionWalker::Step SectionWalker::NumberBlock(CsString& out, uint32_t& m) {
    if (m_numberDone) {
        out.Empty();
        AppendGeneral(out);
        return Step::kStop;
    }
    m_numberDone = true;
    int z1 = 0, z2 = 0, q1 = 0, q2 = 0;
    bool after = false, grouping = false, percent = false, scientific = false;
    double scale = 1;
    uint32_t j = m;
    while (j < n) {
        const char16_t c = s[j];
        if (c == u'0') {
            (after ? z2 : z1)++;
            ++j;
        } else if (c == u'?') {
            (after ? q2 : q1)++;
            ++j;
        } else if (c == u'#') {
            ++j;
        } else if (c == u'.') {
            if (after) break;
            after = true;
            ++j;
        } else if (c == u',') {
            uint32_t k = 0;
            while (j + k < n && s[j + k] == u',') ++k;
            if (k >= 2 || (j + k < n && s[j + k] == u' ')) {
                for (uint32_t i = 0; i < k; ++i) scale *= 1000;
            } else {
                grouping = true;
            }
            j += k;
        } else if (c == u'%') {
            if (j + 1 < n && s[j + 1] != u' ') return Step::kFallback;
            percent = true;
            ++j;
        } else if (c == u'E' || c == u'e') {
            scientific = true;
            ++j;
            if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
            while (j < n && s[j] == u'0') ++j;
        } else if (c == u'/') {
            out.Empty();
            AppendGeneral(out);
            return Step::kStop;
        } else {
            break;
        }
    }
    m = j;
    double x = m_isNumber ? m_number : 0;
    x = percent ? x * 100 : x / scale;
    if (!m_plainSign && x < 0 && m_numberSections >= 2)
        x = -x;
    else if (m_minusWritten)
        x = std::fabs(x);
    if (z1 == 0 && z2 == 0 && q1 == 0 && q2 == 0 && x == 0) return Step::kGoOn;
    if (scientific) {
        AppendScientificNumberCapped(out, x, z2);
    } else if (x != 0 || z1 >= 1) {
        CsString digits;
        AppendFixedNumberCapped(digits, x, z2, grouping);
        if (CurrentGroupingSeparator() == u' ') {
            for (uint32_t i = 0; i < digits.GetLength(); ++i)
                if (digits.GetBuffer()[i] == u' ') digits.GetBuffer()[i] = u',';
        }
        if (q1 >= 1 || z1 >= 1) {
            // The integer part is padded; a minus sign stays in front of the padding.
            const bool negative = digits.GetLength() > 0 && digits.GetString()[0] == u'-';
            const int32_t point = digits.Find(CurrentDecimalSeparator());
            const uint32_t intEnd = point >= 0 ? static_cast<uint32_t>(point) : digits.GetLength();
            const uint32_t intLen = intEnd - (negative ? 1 : 0);
            const uint32_t width = static_cast<uint32_t>(q1 >= 1 ? q1 : z1);
            if (intLen < width) {
                CsString padded;
                if (negative) padded.Append(u'-');
                for (uint32_t i = intLen; i < width; ++i) padded.Append(q1 >= 1 ? u' ' : u'0');
                padded.Append(digits.GetString() + (negative ? 1 : 0), digits.GetLength() - (negative ? 1 : 0));
                digits = padded;
            }
        }
        out.Append(digits);
    }
    if (percent) out.Append(u'%');
    return Step::kGoOn;
}

SectionWalker::Step SectionWalker::Seconds(CsString& out, uint32_t& m) {
    const char16_t c = s[m];
    const bool two = m + 1 < n && s[m + 1] == c;
    m += two ? 2 : 1;
    int digits = -1;
    if (m < n && s[m] == u'.') {
        digits = 0;
        uint32_t j = m + 1;
        while (j < n && s[j] == u'0') ++j, ++digits;
        m = j;
    }
    if (digits < 0) {
        if (m_date.Microsecond() >= 500001) m_date.AddMicroseconds(1000000 - m_date.Microsecond());
        AppendInt(out, m_date.Second(), two ? 2 : 1);
        return Step::kGoOn;
    }
    AppendInt(out, m_date.Second(), two ? 2 : 1);
    out.Append(u'.');
    const int shown = digits > 6 ? 6 : digits;
    long long divisor = 1;
    for (int i = shown; i < 6; ++i) divisor *= 10;
    // Cut, not rounded: a rounded fraction could reach the next second and show
    // as 59.10 where 59.9 is meant.
    const long long fraction = m_date.Microsecond() / divisor;
    if (shown > 0) AppendInt(out, fraction, shown);
    return Step::kGoOn;
}

void SectionWalker::Elapsed(CsString& out, char16_t letter, bool twoLetters) const {
    const double x = m_number;
    long long v;
    if (letter == u'h' || letter == u'H')
        v = static_cast<long long>(std::floor(x * 24));
    else if (letter == u'm' || letter == u'M')
        v = static_cast<long long>(std::floor(x * 1440));
    else
        v = std::llround(x * 86400);
    if (twoLetters && v <= 9) out.Append(u'0');
    AppendInt(out, v, 1);
}

SectionWalker::Step SectionWalker::Bracket(CsString& out, uint32_t& m) {
    const char16_t c1 = m + 1 < n ? s[m + 1] : 0;
    if (c1 == u'$') {
        if (m_numberSections == 1 && IsNegative() && !m_numberDone && !m_minusWritten) {
            out.Append(u'-');
            m_minusWritten = true;
        }
        uint32_t j = m + 2;
        bool copying = true;
        while (j < n && s[j] != u']') {
            if (s[j] == u'-') copying = false;
            if (copying) out.Append(s[j]);
            ++j;
        }
        m = j < n ? j + 1 : n;
        return Step::kGoOn;
    }
    if (c1 == u'<' || c1 == u'=' || c1 == u'>') {
        uint32_t j = m + 1;
        while (j < n && s[j] != u']') ++j;
        m = j < n ? j + 1 : n;
        return Step::kGoOn;
    }
    const bool timeLetter = c1 == u'h' || c1 == u'H' || c1 == u'm' || c1 == u'M' || c1 == u's' || c1 == u'S';
    if (timeLetter) {
        const bool one = m + 2 < n && s[m + 2] == u']';
        const bool two = m + 3 < n && s[m + 2] == c1 && s[m + 3] == u']';
        if (one || two) {
            if (!IsDate() || !m_isNumber) return Step::kFallback;
            Elapsed(out, c1, two);
            m += two ? 4 : 3;
            return Step::kGoOn;
        }
        ++m;  // the bracket alone is dropped
        return Step::kGoOn;
    }
    return Step::kFallback;
}

}  // namespace

FormattedText MakeOverflowText() { return TextOf("###"); }
FormattedText MakeEmptyText() { return std::make_unique<CsString>(); }
FormattedText MakeErrorText() { return TextOf("Error Value"); }
FormattedText MakeBooleanText() { return TextOf("Boolean Value"); }

FormattedText formatValueWithFormatCode(const FormatRenderContext& context, const TCellValue& value,
                                        const ExcelContentFormat& format, bool plainSign) {
    const ExcelContentFormatClause* section = nullptr;
    const CsString* text = nullptr;
    bool isNumber = false;
    double number = 0;
    switch (value.m_nType) {
        case kValueNumber:
            isNumber = true;
            number = value.m_dNumber;
            if (!std::isfinite(number)) return MakeOverflowText();
            section = format.GetSectionForNumber(number);
            break;
        case kValueString: {
            if (context.strings && value.m_nString >= 0 && value.m_nString < context.strings->GetCount())
                text = context.strings->GetString(value.m_nString);
            section = format.GetTextSection();
            if (!section) return text ? std::make_unique<CsString>(*text) : MakeEmptyText();
            break;
        }
        case kValueBoolean: return MakeBooleanText();
        case kValueError: return MakeErrorText();
        default: return MakeEmptyText();
    }
    if (!section || section->GetKind() == ExcelContentFormatClause::kEmpty) return MakeEmptyText();
    const int32_t kind = section->GetKind();
    if (!isNumber && (kind == ExcelContentFormatClause::kNumber || kind == ExcelContentFormatClause::kDateTime))
        return text ? std::make_unique<CsString>(*text) : MakeEmptyText();
    if (isNumber && kind == ExcelContentFormatClause::kDateTime) {
        const int32_t style = section->GetDateTimeStyle();
        const bool timeOnly = style == ExcelContentFormatClause::kTimeOnly;
        if ((!timeOnly && number <= 0) || (timeOnly && number < 0) || number >= kFirstSerialPastCalendar)
            return MakeOverflowText();
    }
    SectionWalker walker(*section, format.GetNumberSectionCount(), plainSign, isNumber, number, text,
                         context.dateSystem);
    auto out = std::make_unique<CsString>();
    if (!walker.Walk(*out)) return MakeOverflowText();
    return out;
}

}  // namespace VRN::TL_Engine
