// xsd:dateTime text in and out of LM_DateTime. The reader follows the lenient
// field-by-field scan the files have always been read with: only a missing date
// or time field fails; a malformed fraction or zone after them reads as 0.
#include "base/core/LM_DateTime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/foundation/FileManager.h"

namespace VRN {

namespace {

// Fraction digits kept before the rest are dropped; the fraction keeps only its
// first six digits anyway, and this keeps the arithmetic inside 64 bits.
constexpr int kMaxFractionDigits = 12;

// Reads numbers the way the C scanf family reads %d and %u: leading white space
// skipped, an optional sign, at least one digit, a width that counts the sign.
class Scanner {
public:
    explicit Scanner(const std::string& text, size_t pos = 0) : m_text(text.c_str()), m_pos(pos) {}

    size_t Pos() const { return m_pos; }
    char Peek() const { return m_text[m_pos]; }

    bool Literal(char c) {
        if (m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }

    // width 0 means unlimited. Digits past maxDigits are consumed but dropped.
    bool Number(size_t width, bool& negative, uint64_t& magnitude, int maxDigits = 18) {
        size_t p = m_pos;
        while (m_text[p] == ' ' || (m_text[p] >= '\t' && m_text[p] <= '\r')) ++p;
        const size_t start = p;
        auto fits = [&](size_t at) { return width == 0 || at - start < width; };
        negative = false;
        if ((m_text[p] == '+' || m_text[p] == '-') && fits(p)) {
            negative = m_text[p] == '-';
            ++p;
        }
        magnitude = 0;
        int digits = 0;
        while (fits(p) && m_text[p] >= '0' && m_text[p] <= '9') {
            if (digits < maxDigits) magnitude = magnitude * 10 + static_cast<uint64_t>(m_text[p] - '0');
            ++digits;
            ++p;
        }
        if (digits == 0) return false;
        m_pos = p;
        return true;
    }

    bool Signed(size_t width, int32_t& out, bool* negativeOut = nullptr) {
        bool negative;
        uint64_t magnitude;
        if (!Number(width, negative, magnitude)) return false;
        const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
        if (negativeOut) *negativeOut = negative;
        return true;
    }

    bool Unsigned(size_t width, uint64_t& out, int maxDigits = 18) {
        bool negative;
        if (!Number(width, negative, out, maxDigits)) return false;
        if (negative) out = static_cast<uint32_t>(0u - static_cast<uint32_t>(out));
        return true;
    }

private:
    const char* m_text;
    size_t m_pos;
};

// "%3d:%2u": zone hours with their sign, then optionally the minutes.
void ScanZone(Scanner& s, int32_t& zoneHour, uint64_t& zoneMinute, bool& zoneNegative) {
    if (!s.Signed(3, zoneHour, &zoneNegative)) return;
    if (!s.Literal(':')) return;
    s.Unsigned(2, zoneMinute);
}

// The first six digits after the point, as microseconds. leadingZeros were
// skipped before digits was read.
uint32_t NormaliseFraction(uint64_t digits, size_t leadingZeros) {
    if (leadingZeros >= 6) return 0;
    uint64_t m = 1;
    for (size_t i = 0; i < leadingZeros; ++i) m *= 10;
    uint64_t f = digits;
    while (f * m > 999999) f /= 10;
    while (f != 0 && f * m < 100000) f *= 10;
    return static_cast<uint32_t>(f);
}

}  // namespace

void LM_DateTime::Set(int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                      uint32_t fraction, int8_t zoneHour, int8_t zoneMinute, int precision) {
    if (precision >= 1 && precision <= 6) {
        fraction = 0;
        if (precision >= 2) second = 0;
        if (precision >= 3) minute = 0;
        if (precision >= 4) hour = 0;
        if (precision >= 5) day = 0;
        if (precision >= 6) month = 0;
    }
    *this = LM_DateTime(year, month, day, hour, minute, second, fraction, zoneHour, zoneMinute);
}

LM_DateTime LM_DateTime::Now(int precision) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const platform::foundation::CalendarFields f = platform::foundation::localCalendarFields(now);
    LM_DateTime value;
    value.Set(f.year, static_cast<uint8_t>(f.month), static_cast<uint8_t>(f.day), static_cast<uint8_t>(f.hour),
              static_cast<uint8_t>(f.minute), static_cast<uint8_t>(f.second), 0, 0, 0, precision);
    return value;
}

bool LM_DateTime::Parse(const lmstring& text, LM_DateTime& value) {
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t unit : text) narrow.push_back(static_cast<char>(unit & 0xFF));

    // "%d-%2u-%2uT%2u:%2u:%2u%n"
    Scanner s(narrow);
    int32_t year = 0;
    uint64_t field[5] = {0, 0, 0, 0, 0};
    static const char kSeparator[5] = {'-', '-', 'T', ':', ':'};
    if (!s.Signed(0, year)) return false;
    for (int i = 0; i < 5; ++i)
        if (!s.Literal(kSeparator[i]) || !s.Unsigned(2, field[i])) return false;

    int32_t zoneHour = 0;
    uint64_t zoneMinute = 0;
    bool zoneNegative = false;
    uint32_t fraction = 0;
    const char next = s.Peek();
    if (next == '+' || next == '-') {
        ScanZone(s, zoneHour, zoneMinute, zoneNegative);
    } else if (next != '\0' && next != 'Z') {
        // The decimal point (whatever the character): zeros, then "%u%3d:%2u".
        size_t pos = s.Pos() + 1;
        size_t zeros = 0;
        while (narrow.c_str()[pos] == '0') ++pos, ++zeros;
        Scanner rest(narrow, pos);
        uint64_t digits = 0;
        if (rest.Unsigned(0, digits, kMaxFractionDigits)) ScanZone(rest, zoneHour, zoneMinute, zoneNegative);
        fraction = NormaliseFraction(digits, zeros);
    }

    // A zone written "-00:30" is behind UTC although its hours are 0: the sign
    // of the text decides, so it is written back the same way.
    int32_t minutes = static_cast<int32_t>(static_cast<uint32_t>(zoneMinute));
    if (zoneHour < 0 || zoneNegative) minutes = -minutes;

    value = LM_DateTime(year, static_cast<uint8_t>(field[0]), static_cast<uint8_t>(field[1]),
                        static_cast<uint8_t>(field[2]), static_cast<uint8_t>(field[3]),
                        static_cast<uint8_t>(field[4]), fraction, static_cast<int8_t>(zoneHour),
                        static_cast<int8_t>(minutes));
    return true;
}

bool LM_DateTime::Format(const LM_DateTime& value, lmstring& text) {
    char buffer[80];
    int n = std::snprintf(buffer, sizeof buffer, "%d-%02u-%02uT%02u:%02u:%02u", value.m_year,
                          unsigned{value.m_month}, unsigned{value.m_day}, unsigned{value.m_hour},
                          unsigned{value.m_minute}, unsigned{value.m_second});
    if (value.m_microsecond != 0) {
        int f = std::snprintf(buffer + n, sizeof buffer - n, ".%06u", value.m_microsecond);
        while (f > 1 && buffer[n + f - 1] == '0') --f;
        n += f;
    }
    if (value.m_zoneHour != 0 || value.m_zoneMinute != 0) {
        // Both parts are written as magnitudes behind one sign, so a zone of 0
        // hours and -30 minutes is "-00:30".
        const bool behind = value.m_zoneHour < 0 || (value.m_zoneHour == 0 && value.m_zoneMinute < 0);
        n += std::snprintf(buffer + n, sizeof buffer - n, "%c%02u:%02u", behind ? '-' : '+',
                           static_cast<unsigned>(std::abs(value.m_zoneHour)),
                           static_cast<unsigned>(std::abs(value.m_zoneMinute)));
    } else {
        buffer[n++] = 'Z';
    }
    AppendNarrowText(buffer, buffer + n, text);
    return true;
}

bool operator<(const LM_DateTime& a, const LM_DateTime& b) {
    if (a.m_year != b.m_year) return a.m_year < b.m_year;
    if (a.m_month != b.m_month) return a.m_month < b.m_month;
    if (a.m_day != b.m_day) return a.m_day < b.m_day;
    const int ah = a.m_hour + a.m_zoneHour, bh = b.m_hour + b.m_zoneHour;
    if (ah != bh) return ah < bh;
    const int am = a.m_minute + a.m_zoneMinute, bm = b.m_minute + b.m_zoneMinute;
    if (am != bm) return am < bm;
    return a.m_microsecond < b.m_microsecond;
}

bool operator!=(const LM_DateTime& a, const LM_DateTime& b) {
    return a.m_year != b.m_year || a.m_month != b.m_month || a.m_day != b.m_day || a.m_hour != b.m_hour ||
           a.m_minute != b.m_minute || a.m_second != b.m_second || a.m_microsecond != b.m_microsecond ||
           a.m_zoneHour != b.m_zoneHour || a.m_zoneMinute != b.m_zoneMinute;
}

}  // namespace VRN

void AppendNarrowText(const char* first, const char* last, lmstring& text) {
    for (; first != last; ++first) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*first)));
}
