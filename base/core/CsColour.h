// The engines' colour value: alpha, red, green and blue, each 0 to 255 held in
// 16 bits. Metafile players, pens, brushes and palettes pass colours this way.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"

class CsColour : public ChAutoPointable {
public:
    uint16_t alpha;
    uint16_t red;
    uint16_t green;
    uint16_t blue;

    // Opaque black.
    CsColour() : alpha(255), red(0), green(0), blue(0) {}
    CsColour(uint16_t a, uint16_t r, uint16_t g, uint16_t b) : alpha(a), red(r), green(g), blue(b) {}
    CsColour(const CsColour&) = default;
    CsColour& operator=(const CsColour&) = default;

    bool operator==(const CsColour& o) const {
        return alpha == o.alpha && red == o.red && green == o.green && blue == o.blue;
    }
};
