// Brightness and contrast tables. Contrast pivots on 146, the level pictures
// have always been adjusted around.
#include "base/core/PictureAdjustment.h"

#include <cmath>

namespace {

constexpr int kPivot = 146;

uint8_t ClampToByte(double v) {
    if (!(v == v)) return 0;
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v);
}

}  // namespace

void MakeIdentityTable(uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
}

void AddBrightness(uint8_t table[256], double percent) {
    if (!std::isfinite(percent)) return;
    for (int i = 0; i < 256; ++i) table[i] = ClampToByte(std::trunc(table[i] + percent * 255 / 100));
}

void AddContrast(uint8_t table[256], double percent) {
    if (!std::isfinite(percent) || percent == 0) return;
    if (percent == 100) {
        for (int i = 0; i < 256; ++i) table[i] = i < kPivot ? 0 : 255;
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const int e = table[i];
        if (percent < 0) {
            // Toward the pivot, never across it.
            const double v = e + std::trunc((e - kPivot) * percent / 100);
            table[i] = e >= kPivot ? ClampToByte(std::fmax(v, kPivot)) : ClampToByte(std::fmin(v, kPivot));
        } else {
            table[i] = ClampToByte(std::trunc((e - kPivot) * 100 / (100 - percent) + kPivot));
        }
    }
}

void ApplyTableToPixels(const uint8_t table[256], uint8_t* pixels, size_t byteCount) {
    for (size_t i = 0; i + 4 <= byteCount; i += 4) {
        pixels[i] = table[pixels[i]];
        pixels[i + 1] = table[pixels[i + 1]];
        pixels[i + 2] = table[pixels[i + 2]];
    }
}

void AdjustPicturePixels(uint8_t* pixels, size_t rows, size_t bytesPerRow, double brightness, double contrast) {
    uint8_t table[256];
    MakeIdentityTable(table);
    if (brightness != 0) AddBrightness(table, brightness);
    if (contrast != 0) AddContrast(table, contrast);
    ApplyTableToPixels(table, pixels, rows * bytesPerRow);
}
