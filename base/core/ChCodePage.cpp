// Code-page widening and FILETIME conversion; the tables come generated from
// data/codepage/ by tools/codepage_tables.py.
#include "base/core/ChCodePage.h"

#include <cstring>

namespace {

#include "base/core/ChCodePageTables.inc"

constexpr int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns
constexpr int64_t kUnitsPerSecond = 10000000LL;

template <typename Unit>
void MapCp1252(Unit* units, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t u = units[i];
        if (u >= 0x80 && u < 0xA0) units[i] = static_cast<Unit>(kCp1252UpperHalf[u - 0x80]);
    }
}

constexpr bool IsReplacedControl(unsigned b) {
    return (b < 0x20 && b != 9 && b != 10 && b != 11 && b != 13) || b == 0x7F;
}

// The unit of every byte, for each of the four ways of widening.
struct WideningTable {
    uint16_t units[256];
};

constexpr WideningTable MakeTable(bool western, bool keepControls) {
    WideningTable t{};
    for (unsigned b = 0; b < 256; ++b) {
        uint16_t unit = static_cast<uint16_t>(b);
        if (western && b >= 0x80 && b < 0xA0)
            unit = kCp1252UpperHalf[b - 0x80];
        else if (!keepControls && IsReplacedControl(b))
            unit = 0xFFFD;
        t.units[b] = unit;
    }
    return t;
}

constexpr WideningTable kWideningTables[2][2] = {
    {MakeTable(false, false), MakeTable(false, true)},
    {MakeTable(true, false), MakeTable(true, true)},
};

template <typename Unit>
void Widen(int32_t codePage, const uint8_t* bytes, Unit* destination, int32_t count, int32_t keepControls) {
    const bool western = codePage == ChCodePage::Default || codePage == ChCodePage::Cp1252Ansi;
    if (!western && keepControls) {
        for (int32_t i = 0; i < count; ++i) destination[i] = static_cast<Unit>(bytes[i]);  // plain widening
        return;
    }
    const uint16_t* table = kWideningTables[western][keepControls != 0].units;
    for (int32_t i = 0; i < count; ++i) destination[i] = static_cast<Unit>(table[bytes[i]]);
}

int32_t ByteLength(const uint8_t* bytes, int32_t byteCount) {
    if (!bytes) return 0;
    if (byteCount == -1) {
        const size_t n = std::strlen(reinterpret_cast<const char*>(bytes));
        return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    }
    return byteCount < 0 ? 0 : byteCount;
}

template <typename Unit>
int32_t CodePageToUtf16(int32_t codePage, const uint8_t* bytes, int32_t byteCount, Unit* destination,
                        int32_t destinationSize, int32_t keepControls) {
    if (!destination) return byteCount;
    int32_t count = ByteLength(bytes, byteCount);
    if (destinationSize < 0) destinationSize = 0;
    if (count > destinationSize) count = destinationSize;
    Widen(codePage, bytes, destination, count, keepControls);
    return count;
}

}  // namespace

void ChFileTimeToSeconds(const ChFileTime& fileTime, int32_t* seconds) {
    if (!seconds) return;
    if (fileTime.lowDateTime == 0 && fileTime.highDateTime == 0) {
        *seconds = 0;
        return;
    }
    // Unsigned on both sides of the epoch so that no FILETIME overflows; before
    // 1970 the magnitude is rounded up, which floors the negative quotient.
    const uint64_t value = (static_cast<uint64_t>(fileTime.highDateTime) << 32) | fileTime.lowDateTime;
    int64_t quotient;
    if (value >= static_cast<uint64_t>(kEpochDifference)) {
        quotient = static_cast<int64_t>((value - static_cast<uint64_t>(kEpochDifference)) / kUnitsPerSecond);
    } else {
        const uint64_t magnitude = static_cast<uint64_t>(kEpochDifference) - value;
        quotient = -static_cast<int64_t>((magnitude + kUnitsPerSecond - 1) / kUnitsPerSecond);
    }
    *seconds = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(quotient)));
}

void ChSecondsToFileTime(uint32_t seconds, ChFileTime* fileTime) {
    if (!fileTime) return;
    const uint64_t value = static_cast<uint64_t>(seconds) * kUnitsPerSecond + kEpochDifference;
    fileTime->lowDateTime = static_cast<uint32_t>(value);
    fileTime->highDateTime = static_cast<uint32_t>(value >> 32);
}

void ChMapCp1252(uint16_t* units, int32_t count) {
    if (units) MapCp1252(units, count);
}

void ChMapCp1252(char16_t* units, int32_t count) {
    if (units) MapCp1252(units, count);
}

int32_t ChCharsetToCodePage(int32_t charset) {
    if (charset < 0 || charset > 255) return ChCodePage::Cp1252Ansi;
    return kCharsetCodePage[charset];
}

int32_t ChCodePageToUtf16(int32_t codePage, const uint8_t* bytes, int32_t byteCount, uint16_t* destination,
                          int32_t destinationSize, int32_t keepControls) {
    return CodePageToUtf16(codePage, bytes, byteCount, destination, destinationSize, keepControls);
}

int32_t ChCodePageToUtf16(int32_t codePage, const uint8_t* bytes, int32_t byteCount, char16_t* destination,
                          int32_t destinationSize, int32_t keepControls) {
    return CodePageToUtf16(codePage, bytes, byteCount, destination, destinationSize, keepControls);
}

void ChBytesToUtf16(int32_t codePage, const uint8_t* bytes, uint16_t* destination, int32_t byteCount,
                    int32_t keepControls) {
    if (!destination) return;
    Widen(codePage, bytes, destination, ByteLength(bytes, byteCount), keepControls);
}

void ChCharsetToUtf16(int32_t charset, const uint8_t* bytes, uint16_t* destination, int32_t byteCount) {
    ChBytesToUtf16(ChCharsetToCodePage(charset), bytes, destination, byteCount, 1);
}
