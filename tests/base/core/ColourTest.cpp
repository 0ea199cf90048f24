// Colour arithmetic (gamma, bytes and percents, RGB and HSL) and the picture
// brightness and contrast tables.
#include <gtest/gtest.h>

#include <vector>

#include "base/core/ColourArithmetic.h"
#include "base/core/PictureAdjustment.h"

TEST(Colour, PackAndUnpackRgb) {
    uint32_t packed = 0xFFFFFFFF;
    PackRgb(packed, 0x12, 0x34, 0x56);
    EXPECT_EQ(packed, 0x123456u);
    uint8_t bytes[3];
    UnpackRgb(bytes, 0xAB123456);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x56);
}

TEST(Colour, GammaComponentValues) {
    struct Case {
        int32_t value;
        bool toSrgb;
        int32_t expected;
    } cases[] = {
        {100000, true, 100000}, {100000, false, 100000}, {0, true, 0},   {0, false, 0},
        {50000, true, 73536},   {50000, false, 21404},   {200, true, 2584},  // linear segment: 12.92 × 0.002
        {304, true, 3928},      {3000, false, 232},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GammaConvertComponent(c.value, c.toSrgb), c.expected) << c.value << (c.toSrgb ? " to sRGB" : " to linear");
    // Far outside the range the result saturates instead of overflowing.
    EXPECT_EQ(GammaConvertComponent(INT32_MAX, false), INT32_MAX);
}

TEST(Colour, ConvertGammaModes) {
    const ArgbPercent src{40000, 50000, 0, 100000};
    ArgbPercent dst{1, 2, 3, 4};
    ConvertGamma(dst, src, kGammaNone);
    EXPECT_EQ(dst.red, 50000);
    ConvertGamma(dst, src, kGammaToSrgb);
    EXPECT_EQ(dst.alpha, 40000);
    EXPECT_EQ(dst.red, 73536);
    EXPECT_EQ(dst.green, 0);
    EXPECT_EQ(dst.blue, 100000);
    ConvertGamma(dst, src, kGammaToLinear);
    EXPECT_EQ(dst.red, 21404);
    ArgbPercent untouched{1, 2, 3, 4};
    ConvertGamma(untouched, src, 3);
    EXPECT_EQ(untouched.alpha, 1);
    EXPECT_EQ(untouched.blue, 4);
}

TEST(Colour, PercentsAndBytes) {
    uint8_t in[4] = {0, 1, 128, 255};
    ArgbPercent c;
    BytesToArgbPercent(c, in, kGammaNone);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.green, 392);
    EXPECT_EQ(c.blue, 50196);
    EXPECT_EQ(c.alpha, 100000);

    uint8_t out[4];
    ArgbPercentToBytes(out, ArgbPercent{100000, 100000, 50000, 392}, kGammaNone);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 127);  // 50000 × 255 / 100000 truncated
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 255);

    // An unknown mode leaves the opaque black start.
    ArgbPercentToBytes(out, ArgbPercent{50000, 100000, 100000, 100000}, 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 255);

    // Gamma applies after the percent conversion.
    uint8_t mid[4] = {128, 0, 255, 255};
    BytesToArgbPercent(c, mid, kGammaToLinear);
    EXPECT_EQ(c.red, GammaConvertComponent(50196, false));
    EXPECT_EQ(c.blue, 100000);
    EXPECT_EQ(c.alpha, 100000);
}

TEST(Colour, HslToRgb) {
    struct Case {
        HslPercent hsl;
        ArgbPercent expected;
    } cases[] = {
        {{100000, 0, 100000, 50000}, {100000, 100000, 0, 0}},
        {{100000, 7200000, 100000, 50000}, {100000, 0, 100000, 0}},
        {{100000, 14400000, 100000, 50000}, {100000, 0, 0, 100000}},
        {{50000, 3600000, 100000, 50000}, {50000, 100000, 100000, 0}},   // 60 degrees: yellow
        {{100000, 0, 0, 30000}, {100000, 30000, 30000, 30000}},          // grey
        {{100000, 7200000, 50000, 100000}, {100000, 100000, 100000, 100000}},
        {{100000, 7200000, 50000, 0}, {100000, 0, 0, 0}},
        {{100000, 0, 100000, 25000}, {100000, 50000, 0, 0}},  // darker red
        {{100000, 0, 100000, 75000}, {100000, 100000, 50000, 50000}},
        {{100000, 0, 50000, 50000}, {100000, 75000, 25000, 25000}},
    };
    for (const auto& c : cases) {
        ArgbPercent got;
        HslToArgbPercent(got, c.hsl, kGammaNone);
        EXPECT_EQ(got.alpha, c.expected.alpha) << c.hsl.hue << "/" << c.hsl.saturation << "/" << c.hsl.luminance;
        EXPECT_EQ(got.red, c.expected.red) << c.hsl.hue << "/" << c.hsl.saturation << "/" << c.hsl.luminance;
        EXPECT_EQ(got.green, c.expected.green) << c.hsl.hue << "/" << c.hsl.saturation << "/" << c.hsl.luminance;
        EXPECT_EQ(got.blue, c.expected.blue) << c.hsl.hue << "/" << c.hsl.saturation << "/" << c.hsl.luminance;
    }
    ArgbPercent got;
    HslToArgbPercent(got, HslPercent{100000, 0, 0, 50000}, kGammaToSrgb);
    EXPECT_EQ(got.red, 73536);
}

TEST(Colour, RgbToHsl) {
    struct Case {
        ArgbPercent colour;
        HslPercent expected;
    } cases[] = {
        {{100000, 0, 0, 100000}, {100000, 14400000, 100000, 50000}},
        {{100000, 100000, 0, 0}, {100000, 0, 100000, 50000}},
        {{100000, 100000, 0, 50000}, {100000, 19800000, 100000, 50000}},  // 330 degrees wraps below a turn
        {{100000, 0, 100000, 0}, {100000, 7200000, 100000, 50000}},
        {{40000, 60000, 60000, 60000}, {40000, 0, 0, 60000}},  // grey
        {{100000, 100000, 100000, 100000}, {100000, 0, 0, 100000}},
        {{100000, 0, 0, 0}, {100000, 0, 0, 0}},
        {{100000, 100000, 50000, 50000}, {100000, 0, 100000, 75000}},
        {{100000, 50000, 0, 0}, {100000, 0, 100000, 25000}},
    };
    for (const auto& c : cases) {
        HslPercent got;
        ArgbPercentToHsl(got, c.colour, kGammaNone);
        EXPECT_EQ(got.alpha, c.expected.alpha) << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
        EXPECT_EQ(got.hue, c.expected.hue) << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
        EXPECT_EQ(got.saturation, c.expected.saturation) << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
        EXPECT_EQ(got.luminance, c.expected.luminance) << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
    }
}

TEST(Colour, HslRoundTripsThroughRgb) {
    for (int32_t hue = 0; hue < 21600000; hue += 1350000) {
        for (int32_t sat : {20000, 60000, 100000}) {
            for (int32_t lum : {20000, 50000, 80000}) {
                ArgbPercent rgb;
                HslToArgbPercent(rgb, HslPercent{100000, hue, sat, lum}, kGammaNone);
                HslPercent back;
                ArgbPercentToHsl(back, rgb, kGammaNone);
                EXPECT_NEAR(back.hue, hue, 200) << hue << "/" << sat << "/" << lum;
                EXPECT_NEAR(back.saturation, sat, 3);
                EXPECT_NEAR(back.luminance, lum, 2);
            }
        }
    }
}

TEST(Colour, NearZeroAndNearlyEqual) {
    EXPECT_TRUE(IsNearZero(0.0));
    EXPECT_TRUE(IsNearZero(-9e-10));
    EXPECT_FALSE(IsNearZero(1e-9));
    EXPECT_TRUE(IsNearlyEqual(1.0, 1.0 + 5e-10));
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.0 + 2e-9));
}

TEST(PictureAdjustment, BrightnessOnTheIdentity) {
    struct Case {
        double percent;
        int index, expected;
    } cases[] = {
        {10, 250, 255}, {10, 0, 25}, {10, 100, 125}, {-10, 0, 0}, {-10, 100, 74}, {-10, 255, 229}, {100, 0, 255},
        {-100, 255, 0}, {0.5, 10, 11},
    };
    for (const auto& c : cases) {
        uint8_t table[256];
        MakeIdentityTable(table);
        AddBrightness(table, c.percent);
        EXPECT_EQ(table[c.index], c.expected) << c.percent << " at " << c.index;
    }
}

TEST(PictureAdjustment, ContrastOnTheIdentity) {
    struct Case {
        double percent;
        int index, expected;
    } cases[] = {
        {50, 146, 146}, {50, 150, 154}, {50, 200, 254}, {50, 230, 255}, {50, 100, 54},  {50, 70, 0},
        {30, 100, 80},  // (100 - 146) × 100 / 70 + 146 = 80.28
        {-50, 0, 73},   {-50, 255, 201}, {-50, 146, 146}, {-100, 0, 146}, {-100, 255, 146}, {-300, 0, 146},
        {-300, 255, 146}, {100, 145, 0},  {100, 146, 255}, {0, 17, 17},
    };
    for (const auto& c : cases) {
        uint8_t table[256];
        MakeIdentityTable(table);
        AddContrast(table, c.percent);
        EXPECT_EQ(table[c.index], c.expected) << c.percent << " at " << c.index;
    }
}

TEST(PictureAdjustment, FullContrastIgnoresWhatTheTableHeld) {
    uint8_t table[256];
    MakeIdentityTable(table);
    AddBrightness(table, 100);  // every entry 255
    AddContrast(table, 100);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[145], 0);
    EXPECT_EQ(table[146], 255);
}

TEST(PictureAdjustment, TableAppliesToColourBytesOnly) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    std::vector<uint8_t> pixels = {0, 10, 20, 30, 40, 50, 60, 70, 1, 2};
    ApplyTableToPixels(table, pixels.data(), pixels.size());
    EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 245, 235, 30, 215, 205, 195, 70, 1, 2}));
}

TEST(PictureAdjustment, AdjustPictureRunsBrightnessThenContrast) {
    std::vector<uint8_t> pixels = {100, 146, 200, 9, 0, 0, 0, 0};
    AdjustPicturePixels(pixels.data(), 2, 4, 10, 50);
    // 100 → 125 → (125 - 146) × 2 + 146 = 104; 146 → 171 → 196; 200 → 225 → 255; 0 → 25 → 0.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{104, 196, 255, 9, 0, 0, 0, 0}));
    std::vector<uint8_t> unchanged = {1, 2, 3, 4};
    AdjustPicturePixels(unchanged.data(), 1, 4, 0, 0);
    EXPECT_EQ(unchanged, (std::vector<uint8_t>{1, 2, 3, 4}));
}
