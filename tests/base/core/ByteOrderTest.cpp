// Little-endian helpers: float decoding over every class of bit pattern,
// saturating conversions and UTF-16 copies.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "base/core/ChByteOrder.h"

TEST(ByteOrder, ReadsIntegersAtOddOffsets) {
    const uint8_t b[] = {0xAA, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80};
    EXPECT_EQ(ChReadUInt16LE(b + 1), 0x1234);
    EXPECT_EQ(ChReadInt16LE(b + 3), -2);
    EXPECT_EQ(ChReadInt32LE(b + 3), -2);
    EXPECT_EQ(ChReadUInt32LE(b + 7), 0x80000001u);
    const uint8_t q[] = {1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(ChReadUInt64LE(q), 0x0000000200000001ull);
}

TEST(ByteOrder, Float32MatchesIeeeForEveryClass) {
    struct Case {
        uint8_t bytes[4];
        float expected;
    } cases[] = {
        {{0x00, 0x00, 0x80, 0x3F}, 1.0f},
        {{0x00, 0x00, 0x80, 0xFF}, -std::numeric_limits<float>::infinity()},
        {{0x01, 0x00, 0x00, 0x00}, std::numeric_limits<float>::denorm_min()},
        {{0x00, 0x00, 0x00, 0x80}, -0.0f},
        {{0xFF, 0xFF, 0x7F, 0x7F}, std::numeric_limits<float>::max()},
        {{0xDB, 0x0F, 0x49, 0x40}, 3.14159274f},
    };
    for (const auto& c : cases) {
        float got = ChReadFloat32LE(c.bytes, 0);
        EXPECT_EQ(std::memcmp(&got, &c.expected, 4), 0) << got << " vs " << c.expected;
    }
    const uint8_t nan[] = {0x00, 0x00, 0xC0, 0x7F};
    EXPECT_TRUE(std::isnan(ChReadFloat32LE(nan, 0)));
}

TEST(ByteOrder, Float32AgreesWithMemoryForSampledPatterns) {
    // Every 65537th bit pattern, covering all exponents.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 65537) {
        uint8_t b[4];
        ChWriteUInt32LE(static_cast<uint32_t>(bits), b);
        float got = ChReadFloat32LE(b, 0);
        uint32_t raw = static_cast<uint32_t>(bits);
        float want;
        std::memcpy(&want, &raw, 4);
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            ASSERT_EQ(std::memcmp(&got, &want, 4), 0) << std::hex << bits;
        }
    }
}

TEST(ByteOrder, WritesAndSaturates) {
    uint8_t b[8];
    ChWriteInt64FromDoubleLE(-1.5, b);
    for (uint8_t x : b) EXPECT_EQ(x, 0xFF);
    ChWriteInt64FromDoubleLE(1e300, b);
    EXPECT_EQ(ChReadUInt64LE(b), 0x7FFFFFFFFFFFFFFFull);
    ChWriteInt64FromDoubleLE(-1e300, b);
    EXPECT_EQ(ChReadUInt64LE(b), 0x8000000000000000ull);
    ChWriteInt32FromFloatLE(-2.75f, b);
    EXPECT_EQ(ChReadInt32LE(b), -2);
    ChWriteUInt16LEAt(b, 0xBEEF, 2);
    EXPECT_EQ(b[2], 0xEF);
    EXPECT_EQ(b[3], 0xBE);
    EXPECT_EQ(ChMakeWord(0x12, 0x34), 0x1234);
    EXPECT_EQ(ChMakeInt64(1, 2), 0x0000000100000002ull);
}

TEST(ByteOrder, Utf16StopsAtNulAndWholeUnits) {
    const uint8_t b[] = {0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43, 0x00};
    uint16_t units[8] = {};
    EXPECT_EQ(ChReadUtf16LE(b, 8, units), 2u);
    EXPECT_EQ(units[0], 0x41);
    EXPECT_EQ(units[1], 0x42);
    EXPECT_EQ(units[2], 0);
    EXPECT_EQ(ChReadUtf16LE(b, 3, units), 1u);  // the odd byte is not a unit
    EXPECT_EQ(ChReadUtf16LE(b, 1, units), 0u);
    const uint16_t in[] = {0x1234, 0x0041};
    uint8_t out[4];
    ChWriteUtf16LE(in, 2, out);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
    EXPECT_EQ(out[2], 0x41);
    EXPECT_EQ(out[3], 0x00);
}
