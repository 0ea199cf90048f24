// Code pages and FILETIME values of binary Office files: font character set to
// code page, widening of 8-bit text into UTF-16 units, and the 1601/1970 clocks.
#pragma once

#include <cstdint>

// Code-page numbers with a meaning of their own; other values are Windows
// code-page numbers.
namespace ChCodePage {
constexpr int32_t None = 0;
constexpr int32_t Utf16 = 1;
constexpr int32_t CompressedUtf16 = 2;
constexpr int32_t Default = 3;  // the system's Western code page, read as 1252
constexpr int32_t Oem = 4;
constexpr int32_t Cp100Symbol = 100;
constexpr int32_t Cp1252Ansi = 1252;
constexpr int32_t Cp10000MacintoshRoman = 10000;
}  // namespace ChCodePage

// A Windows FILETIME: 100-nanosecond intervals since 1 January 1601 UTC.
struct ChFileTime {
    uint32_t lowDateTime = 0;
    uint32_t highDateTime = 0;
};

// Seconds since 1970, rounded toward minus infinity and reduced to 32 bits; an
// all-zero FILETIME gives 0. A null out pointer is ignored.
void ChFileTimeToSeconds(const ChFileTime& fileTime, int32_t* seconds);
// The seconds are taken as unsigned, so 0xFFFFFFFF is a date in 2106.
void ChSecondsToFileTime(uint32_t seconds, ChFileTime* fileTime);

// Windows-1252 bytes 0x80-0x9F already widened to units, mapped in place to
// their characters (U+FFFD where nothing is mapped); other units stay.
void ChMapCp1252(uint16_t* units, int32_t count);
void ChMapCp1252(char16_t* units, int32_t count);

int32_t ChCharsetToCodePage(int32_t charset);

// Widens bytes into units, one unit per byte; code pages 3 and 1252 map their
// upper half through ChMapCp1252. Unless keepControls, units below 0x20 other
// than tab, line feed, vertical tab and carriage return, and 0x7F, become
// U+FFFD. A byteCount of -1 means up to the bytes' NUL. With a null destination
// nothing is done and byteCount is answered as given; otherwise at most
// destinationSize units are written (no terminating NUL) and their count is
// answered. Multi-byte code pages are not decoded.
int32_t ChCodePageToUtf16(int32_t codePage, const uint8_t* bytes, int32_t byteCount, uint16_t* destination,
                          int32_t destinationSize, int32_t keepControls);
int32_t ChCodePageToUtf16(int32_t codePage, const uint8_t* bytes, int32_t byteCount, char16_t* destination,
                          int32_t destinationSize, int32_t keepControls);

// The same widening into a destination of byteCount units (of the bytes' length
// for -1). A null destination or a negative count writes nothing.
void ChBytesToUtf16(int32_t codePage, const uint8_t* bytes, uint16_t* destination, int32_t byteCount,
                    int32_t keepControls);
// ChBytesToUtf16 with the character set's code page, controls kept.
void ChCharsetToUtf16(int32_t charset, const uint8_t* bytes, uint16_t* destination, int32_t byteCount);
