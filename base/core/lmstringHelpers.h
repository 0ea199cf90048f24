// Free functions over lmstring: numbers parsed from the start of a string and
// appended as formatted text, control and white-space tests, random names and
// blank-separated tokens. The OOXML value converters and the filters use them.
#pragma once

#include <cstdint>

#include "base/core/lmstring.h"

// Each parser reads at the very start of s (no white space is skipped). On
// success it answers true with the value and the units consumed; on failure
// consumed is 0 and value is left alone. Text after the number ends the scan.

// Base 16: hexadecimal digits of either case, optionally after 0x or 0X. Other
// bases: an optionally signed decimal integer. Fails on a leading plus sign, on
// no digits and on values below 0 or above 0xFFFFFFFF.
bool ParseStringInteger(const lmstring& s, uint32_t& value, int32_t& consumed, int base);
// An optionally signed decimal integer within the signed 32-bit range.
bool ParseStringInt32(const lmstring& s, int32_t& value, int32_t& consumed);
// A decimal number with optional sign, fraction and exponent.
bool ParseStringDouble(const lmstring& s, double& value, int32_t& consumed);

void AppendInt(lmstring& s, int value);                 // "%d"
void AppendDouble(lmstring& s, double value);           // "%f"
void AppendPointer(lmstring& s, const void* pointer);   // "%p"
// Base 16: "%04X" below 0x10000, else "%08X"; other bases "%u".
void AppendUnsignedNumber(lmstring& s, uint32_t value, int base);
// Base 16: upper-case hexadecimal zero-padded to width digits; other bases "%u".
void AppendUnsignedPadded(lmstring& s, uint32_t value, int width, int base);
// One value with a printf format given by the caller (never by outside input).
void AppendFormatted(lmstring& s, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A control character other than tab, line feed and carriage return becomes a
// space; every other unit comes back unchanged.
char16_t ReplaceControlChar(char16_t unit);
// Spaces, tabs, line and paragraph separators, line feed to carriage return and
// next line (U+0085).
bool IsWhitespaceOrNewline(char16_t unit);

// Ten characters of [0-9A-Za-z] from the process-wide rand(), seeded once from
// the clock on the first call.
lmstring RandomAlphanumericString();

// Splits a string at blanks (U+0020). position is -1 once no token follows.
struct StringTokenizer {
    const lmstring* string = nullptr;  // not owned
    int32_t position = 0;
};
// The text from the position up to the next blank or the end; the position
// moves past the blanks that follow, or to -1. Called at -1 (or on no string)
// it gives the empty token and leaves the position at -1.
void NextToken(lmstring& token, StringTokenizer& tokenizer);
