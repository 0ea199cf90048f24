// Conversions between the byte, percent, gamma and HSL forms of a colour. The
// gamma thresholds (0.00304, 0.0392768) are the ones drawn colours have always
// used, not the sRGB standard's.
#include "base/core/ColourArithmetic.h"

#include <cmath>
#include <initializer_list>

namespace {

// Integer part of a double, saturated to 32 bits (NaN gives 0), so components
// far outside 0..100000 cannot make an undefined conversion.
int32_t Truncate(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t ToPercent(double x) { return Truncate(x * 100000.0 + 0.5); }

uint8_t ToByte(int32_t component) { return static_cast<uint8_t>(static_cast<int64_t>(component) * 255 / 100000); }

const ArgbPercent kOpaqueBlack{100000, 0, 0, 0};

}  // namespace

void PackRgb(uint32_t& out, uint8_t red, uint8_t green, uint8_t blue) {
    out = (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
}

void UnpackRgb(uint8_t bytes[3], uint32_t packed) {
    bytes[0] = static_cast<uint8_t>(packed >> 16);
    bytes[1] = static_cast<uint8_t>(packed >> 8);
    bytes[2] = static_cast<uint8_t>(packed);
}

int32_t GammaConvertComponent(int32_t value, bool toSrgb) {
    double x = value / 100000.0;
    if (toSrgb)
        x = x <= 0.00304 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
    else
        x = x <= 0.0392768 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    return ToPercent(x);
}

void ConvertGamma(ArgbPercent& dst, const ArgbPercent& src, int32_t mode) {
    if (mode == kGammaNone) {
        dst = src;
    } else if (mode == kGammaToSrgb || mode == kGammaToLinear) {
        const bool toSrgb = mode == kGammaToSrgb;
        dst.alpha = src.alpha;
        dst.red = GammaConvertComponent(src.red, toSrgb);
        dst.green = GammaConvertComponent(src.green, toSrgb);
        dst.blue = GammaConvertComponent(src.blue, toSrgb);
    }
}

void ArgbPercentToBytes(uint8_t bytes[4], const ArgbPercent& colour, int32_t mode) {
    ArgbPercent c = kOpaqueBlack;
    ConvertGamma(c, colour, mode);
    bytes[0] = ToByte(c.red);
    bytes[1] = ToByte(c.green);
    bytes[2] = ToByte(c.blue);
    bytes[3] = ToByte(c.alpha);
}

void BytesToArgbPercent(ArgbPercent& colour, const uint8_t bytes[4], int32_t mode) {
    colour.red = bytes[0] * 100000 / 255;
    colour.green = bytes[1] * 100000 / 255;
    colour.blue = bytes[2] * 100000 / 255;
    colour.alpha = bytes[3] * 100000 / 255;
    ConvertGamma(colour, ArgbPercent(colour), mode);
}

void HslToArgbPercent(ArgbPercent& dst, const HslPercent& hsl, int32_t mode) {
    double r, g, b;
    if (hsl.saturation == 0 || hsl.luminance == 100000) {
        r = g = b = hsl.luminance / 100000.0;
    } else if (hsl.luminance <= 0) {
        r = g = b = 0.0;
    } else {
        const double h = hsl.hue / 21600000.0 * 6.0;
        if (h <= 1) r = 1, g = h, b = 0;
        else if (h <= 2) r = 2 - h, g = 1, b = 0;
        else if (h <= 3) r = 0, g = 1, b = h - 2;
        else if (h <= 4) r = 0, g = 4 - h, b = 1;
        else if (h <= 5) r = h - 4, g = 0, b = 1;
        else r = 1, g = 0, b = 6 - h;

        const double s = hsl.saturation / 100000.0;
        for (double* x : {&r, &g, &b}) *x = (*x - 0.5) * s + 0.5;

        const double m = 2.0 * hsl.luminance / 100000.0 - 1.0;
        if (m < 0)
            for (double* x : {&r, &g, &b}) *x = *x * (1 + m);
        else if (m > 0)
            for (double* x : {&r, &g, &b}) *x = 1 - (1 - *x) * (1 - m);
    }
    dst.alpha = hsl.alpha;
    dst.red = ToPercent(r);
    dst.green = ToPercent(g);
    dst.blue = ToPercent(b);
    ConvertGamma(dst, ArgbPercent(dst), mode);
}

void ArgbPercentToHsl(HslPercent& hsl, const ArgbPercent& colour, int32_t mode) {
    ArgbPercent c = kOpaqueBlack;
    ConvertGamma(c, colour, mode);
    const double r = c.red / 100000.0, g = c.green / 100000.0, b = c.blue / 100000.0;
    const double max = std::fmax(r, std::fmax(g, b));
    const double min = std::fmin(r, std::fmin(g, b));
    const double d = max - min;

    if (IsNearZero(d))
        hsl.hue = 0;
    else if (r == max)
        hsl.hue = Truncate(((g - b) / d * 60 + 360) * 60000 + 0.5) % 21600000;
    else if (g == max)
        hsl.hue = Truncate(((b - r) / d * 60 + 120) * 60000 + 0.5);
    else
        hsl.hue = Truncate(((r - g) / d * 60 + 240) * 60000 + 0.5);

    hsl.luminance = Truncate((min + max) * 0.5 * 100000 + 0.5);
    if (hsl.luminance == 0 || hsl.luminance == 100000)
        hsl.saturation = 0;
    else if (hsl.luminance > 50000)
        hsl.saturation = Truncate(d / (2 - max - min) * 100000 + 0.5);
    else
        hsl.saturation = Truncate(d / (max + min) * 100000 + 0.5);
    hsl.alpha = c.alpha;
}

bool IsNearZero(double x) { return std::fabs(x) < 1e-9; }
bool IsNearlyEqual(double a, double b) { return std::fabs(a - b) < 1e-9; }
