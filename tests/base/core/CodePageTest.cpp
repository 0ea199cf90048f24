// Code pages and FILETIME values: widening checked byte for byte against what
// Python's codecs decode (data/codepage/single-byte.txt), and the 1601/1970 clocks.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/ChCodePage.h"

namespace {

constexpr uint64_t kEpoch = 116444736000000000ULL;

ChFileTime FileTimeOf(uint64_t v) { return ChFileTime{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)}; }

int32_t SecondsOf(uint64_t fileTime) {
    int32_t s = 12345;
    ChFileTimeToSeconds(FileTimeOf(fileTime), &s);
    return s;
}

uint64_t FileTimeFor(uint32_t seconds) {
    ChFileTime ft{7, 7};
    ChSecondsToFileTime(seconds, &ft);
    return (static_cast<uint64_t>(ft.highDateTime) << 32) | ft.lowDateTime;
}

// byte -> {cp1252, latin_1} code points as Python decodes them; -1 = undefined.
std::map<int, std::pair<long, long>> PythonDecodings() {
    std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/data/codepage/single-byte.txt");
    std::map<int, std::pair<long, long>> out;
    std::string line;
    auto point = [](const std::string& s) { return s == "-" ? -1L : std::stol(s.substr(2), nullptr, 16); };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string byte, cp1252, latin1;
        fields >> byte >> cp1252 >> latin1;
        out[std::stoi(byte, nullptr, 16)] = {point(cp1252), point(latin1)};
    }
    return out;
}

std::vector<uint16_t> Widen(int32_t codePage, std::vector<uint8_t> bytes, int32_t keepControls) {
    std::vector<uint16_t> units(bytes.size() + 4, 0xEEEE);
    const int32_t n = ChCodePageToUtf16(codePage, bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                                        static_cast<int32_t>(units.size()), keepControls);
    units.resize(n);
    return units;
}

}  // namespace

TEST(FileTime, ToSeconds) {
    const struct {
        uint64_t fileTime;
        int32_t seconds;
    } cases[] = {
        {0, 0},
        {kEpoch, 0},
        {kEpoch - 1, -1},
        {kEpoch + 9999999, 0},
        {kEpoch + 10000000, 1},
        {kEpoch - 10000000, -1},
        {kEpoch - 10000001, -2},
        {kEpoch - 864000000000ULL, -86400},
        {129754300290000000ULL, 1330956429},  // 5 March 2012 14:07:09 UTC
        {129754300299999999ULL, 1330956429},
        {1, 1240428288},                       // -11644473600 wrapped to 32 bits
        {0xFFFFFFFFFFFFFFFFULL, -921101622},  // 1833029933770 wrapped to 32 bits
    };
    for (const auto& c : cases) EXPECT_EQ(SecondsOf(c.fileTime), c.seconds) << std::hex << c.fileTime;
    ChFileTimeToSeconds(FileTimeOf(kEpoch), nullptr);  // ignored, no crash
}

TEST(FileTime, FromSecondsIsUnsignedAndRoundTrips) {
    EXPECT_EQ(FileTimeFor(0), kEpoch);
    EXPECT_EQ(FileTimeFor(1330956429u), 129754300290000000ULL);
    EXPECT_EQ(FileTimeFor(0xFFFFFFFFu), 0x0236485ED4A5E980ULL);  // 4294967295 s: February 2106
    for (uint32_t s : {0u, 1u, 1330956429u, 0x7FFFFFFFu}) EXPECT_EQ(static_cast<uint32_t>(SecondsOf(FileTimeFor(s))), s);
    // Negative seconds read as unsigned land after 2038, and wrap back on reading.
    EXPECT_EQ(SecondsOf(FileTimeFor(static_cast<uint32_t>(-86400))), -86400);
}

TEST(CodePage, CharsetToCodePage) {
    const std::map<int, int> listed = {{1, 3},      {2, 100},    {77, 10000}, {128, 932},  {129, 949},
                                       {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254},
                                       {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                       {222, 874},  {238, 1250}, {255, 4}};
    for (int cs = -2; cs <= 300; ++cs) {
        auto it = listed.find(cs);
        EXPECT_EQ(ChCharsetToCodePage(cs), it == listed.end() ? 1252 : it->second) << cs;
    }
}

TEST(CodePage, WesternWideningMatchesPythonCp1252) {
    // Bytes the engines leave unmapped: undefined in the codec, or added in later
    // editions of the code page (the euro sign and the two Z-caron letters).
    const std::vector<int> unmapped = {0x80, 0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E};
    const auto python = PythonDecodings();
    ASSERT_EQ(python.size(), 256u);
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; ++b) all[b] = static_cast<uint8_t>(b);
    for (int32_t cp : {1252, 3}) {
        const auto units = Widen(cp, all, 1);
        ASSERT_EQ(units.size(), 256u);
        for (int b = 0; b < 256; ++b) {
            const bool isUnmapped = std::find(unmapped.begin(), unmapped.end(), b) != unmapped.end();
            if (isUnmapped)
                EXPECT_EQ(units[b], 0xFFFD) << "cp " << cp << " byte " << b;
            else
                EXPECT_EQ(units[b], python.at(b).first) << "cp " << cp << " byte " << b;
        }
    }
}

TEST(CodePage, OtherCodePagesWidenAsLatin1) {
    const auto python = PythonDecodings();
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; ++b) all[b] = static_cast<uint8_t>(b);
    for (int32_t cp : {0, 1, 4, 100, 932, 1251, 10000}) {
        const auto units = Widen(cp, all, 1);
        ASSERT_EQ(units.size(), 256u);
        for (int b = 0; b < 256; ++b) EXPECT_EQ(units[b], python.at(b).second) << "cp " << cp << " byte " << b;
    }
}

TEST(CodePage, WideningCases) {
    const struct {
        int32_t codePage;
        std::vector<uint8_t> bytes;
        int32_t keepControls;
        std::vector<uint16_t> units;
    } cases[] = {
        {1252, {0x93, 0x41, 0x94}, 1, {0x201C, 0x41, 0x201D}},
        {1251, {0x93, 0x41, 0x94}, 1, {0x93, 0x41, 0x94}},
        {1251, {0x93, 0x41, 0x94}, 0, {0x93, 0x41, 0x94}},
        {3, {0x80}, 1, {0xFFFD}},
        {1252, {0x09, 0x0C, 0x0D}, 0, {0x09, 0xFFFD, 0x0D}},
        {1252, {0x00, 0x0A, 0x0B, 0x1F, 0x20, 0x7F, 0x80, 0x9F}, 0, {0xFFFD, 0x0A, 0x0B, 0xFFFD, 0x20, 0xFFFD, 0xFFFD, 0x178}},
        {1252, {0x00, 0x0C, 0x7F}, 1, {0x00, 0x0C, 0x7F}},
        {932, {0x82, 0xA0}, 0, {0x82, 0xA0}},  // Shift-JIS is not decoded
    };
    for (const auto& c : cases) EXPECT_EQ(Widen(c.codePage, c.bytes, c.keepControls), c.units) << c.codePage;
}

TEST(CodePage, NullDestinationAnswersTheByteCount) {
    const uint8_t bytes[] = "abc";
    EXPECT_EQ(ChCodePageToUtf16(1252, bytes, -1, static_cast<uint16_t*>(nullptr), 0, 1), -1);
    EXPECT_EQ(ChCodePageToUtf16(1252, bytes, 3, static_cast<uint16_t*>(nullptr), 0, 1), 3);
}

TEST(CodePage, NulTerminatedLength) {
    const uint8_t bytes[] = {'a', 0x93, 'b', 0, 'c'};
    uint16_t units[8] = {};
    EXPECT_EQ(ChCodePageToUtf16(1252, bytes, -1, units, 8, 1), 3);
    EXPECT_EQ(units[1], 0x201C);
    EXPECT_EQ(units[3], 0);  // untouched: the result is not terminated
}

TEST(CodePage, CopyIsBoundedByTheDestination) {
    const uint8_t bytes[] = "abcdefgh";
    char16_t units[6];
    std::fill(std::begin(units), std::end(units), u'#');
    EXPECT_EQ(ChCodePageToUtf16(1252, bytes, 8, units, 4, 1), 4);
    EXPECT_EQ(std::u16string(units, 6), u"abcd##");
    EXPECT_EQ(ChCodePageToUtf16(1252, bytes, -1, units, 2, 1), 2);
    EXPECT_EQ(ChCodePageToUtf16(1252, bytes, 8, units, 0, 1), 0);
    EXPECT_EQ(ChCodePageToUtf16(1252, bytes, 8, units, -5, 1), 0);
    EXPECT_EQ(ChCodePageToUtf16(1252, bytes, -7, units, 6, 1), 0);  // a negative count other than -1 copies nothing
    EXPECT_EQ(ChCodePageToUtf16(1252, nullptr, 8, units, 6, 1), 0);
    EXPECT_EQ(std::u16string(units, 6), u"abcd##");
}

TEST(CodePage, BytesAndCharsetWidening) {
    const uint8_t bytes[] = {0x93, 0x01, 0x94};
    uint16_t units[3] = {};
    ChBytesToUtf16(1252, bytes, units, 3, 0);
    EXPECT_EQ(std::vector<uint16_t>(units, units + 3), (std::vector<uint16_t>{0x201C, 0xFFFD, 0x201D}));
    ChCharsetToUtf16(0, bytes, units, 3);  // ANSI: 1252, controls kept
    EXPECT_EQ(std::vector<uint16_t>(units, units + 3), (std::vector<uint16_t>{0x201C, 0x01, 0x201D}));
    ChCharsetToUtf16(204, bytes, units, 3);  // Russian: 1251, not mapped
    EXPECT_EQ(std::vector<uint16_t>(units, units + 3), (std::vector<uint16_t>{0x93, 0x01, 0x94}));
    ChBytesToUtf16(1252, bytes, nullptr, 3, 0);  // nothing to write into
}

TEST(CodePage, MapCp1252InPlaceTouchesOnlyTheUpperHalf) {
    char16_t units[] = {0x7F, 0x80, 0x85, 0x9F, 0xA0, 0x201C, 0x0185};
    ChMapCp1252(units, 7);
    EXPECT_EQ(std::u16string(units, 7), (std::u16string{0x7F, 0xFFFD, 0x2026, 0x178, 0xA0, 0x201C, 0x0185}));
}
