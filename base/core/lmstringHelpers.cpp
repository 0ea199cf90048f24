// Number scanning and formatting over lmstring, done on ASCII copies with the C
// locale so that results never depend on the process's locale.
#include "base/core/lmstringHelpers.h"

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <string>
#include <unicode/uchar.h>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// An optionally signed decimal integer at the start of s, saturating at the
// 64-bit limits as a scanner does; answers the units it covers (0: none).
size_t ScanDecimal(const lmstring& s, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    const size_t digitsStart = i;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        const unsigned d = s[i] - u'0';
        if (magnitude > (UINT64_MAX - d) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + d;
    }
    if (i == digitsStart) return 0;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (overflow || magnitude > limit) magnitude = limit;
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return i;
}

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

void AppendAscii(lmstring& s, const char* text, int length) {
    for (int i = 0; i < length; ++i) s.push_back(static_cast<unsigned char>(text[i]));
}

// Formats as the C locale does (a decimal point, whatever the process's locale),
// switching only the calling thread's locale for the call.
void AppendV(lmstring& s, const char* format, va_list args) {
    const locale_t previous = uselocale(CLocale());
    char small[64];
    va_list again;
    va_copy(again, args);
    const int n = vsnprintf(small, sizeof small, format, args);
    if (n < 0) {
        va_end(again);
        uselocale(previous);
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        AppendAscii(s, small, n);
    } else {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        vsnprintf(big.data(), big.size(), format, again);
        AppendAscii(s, big.data(), n);
    }
    va_end(again);
    uselocale(previous);
}

void Append(lmstring& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(lmstring& s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendV(s, format, args);
    va_end(args);
}

}  // namespace

bool ParseStringInteger(const lmstring& s, uint32_t& value, int32_t& consumed, int base) {
    consumed = 0;
    if (s.empty() || s[0] == u'+') return false;
    if (base == 16) {
        size_t i = 0;
        if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X') && HexDigit(s[2]) >= 0) i = 2;
        const size_t digitsStart = i;
        uint64_t v = 0;
        for (; i < s.size() && HexDigit(s[i]) >= 0; ++i) {
            if (v <= 0xFFFFFFFFu) v = v * 16 + HexDigit(s[i]);  // past 32 bits it stays too large
        }
        if (i == digitsStart || v > 0xFFFFFFFFu) return false;
        value = static_cast<uint32_t>(v);
        consumed = static_cast<int32_t>(i);
        return true;
    }
    int64_t v = 0;
    const size_t n = ScanDecimal(s, v);
    if (n == 0 || v < 0 || v > 0xFFFFFFFFLL) return false;
    value = static_cast<uint32_t>(v);
    consumed = static_cast<int32_t>(n);
    return true;
}

bool ParseStringInt32(const lmstring& s, int32_t& value, int32_t& consumed) {
    consumed = 0;
    int64_t v = 0;
    const size_t n = ScanDecimal(s, v);
    if (n == 0 || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    consumed = static_cast<int32_t>(n);
    return true;
}

bool ParseStringDouble(const lmstring& s, double& value, int32_t& consumed) {
    consumed = 0;
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == u'.') {
        size_t j = i + 1;
        for (; j < s.size() && IsDigit(s[j]); ++j) ++digits;
        if (digits > 0) i = j;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    std::string ascii(i, '\0');
    for (size_t k = 0; k < i; ++k) ascii[k] = static_cast<char>(s[k]);
    value = strtod_l(ascii.c_str(), nullptr, CLocale());
    consumed = static_cast<int32_t>(i);
    return true;
}

void AppendInt(lmstring& s, int value) { Append(s, "%d", value); }

void AppendDouble(lmstring& s, double value) { Append(s, "%f", value); }

void AppendPointer(lmstring& s, const void* pointer) { Append(s, "%p", pointer); }

void AppendUnsignedNumber(lmstring& s, uint32_t value, int base) {
    if (base == 16)
        Append(s, value < 0x10000 ? "%04X" : "%08X", value);
    else
        Append(s, "%u", value);
}

void AppendUnsignedPadded(lmstring& s, uint32_t value, int width, int base) {
    if (base != 16) {
        Append(s, "%u", value);
        return;
    }
    char format[32];
    snprintf(format, sizeof format, "%%0%dX", width);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    Append(s, format, value);
#pragma GCC diagnostic pop
}

void AppendFormatted(lmstring& s, const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    AppendV(s, format, args);
    va_end(args);
}

char16_t ReplaceControlChar(char16_t unit) {
    const bool control = unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);  // the Cc category, fixed by Unicode
    if (control && unit != 9 && unit != 10 && unit != 13) return u' ';
    return unit;
}

bool IsWhitespaceOrNewline(char16_t unit) {
    if ((unit >= 0x09 && unit <= 0x0D) || unit == 0x85) return true;
    const int8_t type = u_charType(unit);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

lmstring RandomAlphanumericString() {
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static std::once_flag seeded;
    std::call_once(seeded, [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::srand(static_cast<unsigned>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    });
    lmstring out;
    for (int i = 0; i < 10; ++i) out.push_back(static_cast<char16_t>(kAlphabet[std::rand() % 62]));
    return out;
}

void NextToken(lmstring& token, StringTokenizer& tokenizer) {
    token.clear();
    const lmstring* s = tokenizer.string;
    if (!s || tokenizer.position < 0 || static_cast<size_t>(tokenizer.position) > s->size()) {
        tokenizer.position = -1;
        return;
    }
    const size_t start = static_cast<size_t>(tokenizer.position);
    const size_t blank = s->find(u' ', start);
    if (blank == lmstring::npos) {
        token.assign(*s, start, lmstring::npos);
        tokenizer.position = -1;
        return;
    }
    token.assign(*s, start, blank - start);
    const size_t next = s->find_first_not_of(u' ', blank);
    tokenizer.position = next == lmstring::npos ? -1 : static_cast<int32_t>(next);
}
