// Colour arithmetic of DrawingML colours (components in 1/100000, hues in
// 1/60000 degree): byte and percent forms, sRGB gamma, RGB and HSL. The colour
// resolver of the drawing model runs its transforms on these.
#pragma once

#include <cstdint>

struct ArgbPercent {
    int32_t alpha = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

struct HslPercent {
    int32_t alpha = 0;
    int32_t hue = 0;  // 0 to 21600000 for a full turn
    int32_t saturation = 0;
    int32_t luminance = 0;
};

// Gamma modes: 0 leaves components as they are, 1 encodes linear light as sRGB,
// 2 decodes sRGB to linear light; any other mode produces nothing (the
// destination keeps what it held).
constexpr int32_t kGammaNone = 0;
constexpr int32_t kGammaToSrgb = 1;
constexpr int32_t kGammaToLinear = 2;

// out = 0xRRGGBB.
void PackRgb(uint32_t& out, uint8_t red, uint8_t green, uint8_t blue);
// bytes = red, green, blue of 0xRRGGBB.
void UnpackRgb(uint8_t bytes[3], uint32_t packed);

void ConvertGamma(ArgbPercent& dst, const ArgbPercent& src, int32_t mode);
int32_t GammaConvertComponent(int32_t value, bool toSrgb);

// Byte colours are red, green, blue, alpha. Components are not clamped: one
// above 100000 wraps in its byte.
void ArgbPercentToBytes(uint8_t bytes[4], const ArgbPercent& colour, int32_t mode);
void BytesToArgbPercent(ArgbPercent& colour, const uint8_t bytes[4], int32_t mode);

void HslToArgbPercent(ArgbPercent& dst, const HslPercent& hsl, int32_t mode);
void ArgbPercentToHsl(HslPercent& hsl, const ArgbPercent& colour, int32_t mode);

bool IsNearZero(double x);
bool IsNearlyEqual(double a, double b);
