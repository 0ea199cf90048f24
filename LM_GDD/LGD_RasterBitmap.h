// A decoded picture of the device layer, as the drawing code and the picture
// caches hold it; the device layer's bitmap factories make the concrete bitmaps.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChVector.h"
#include "base/core/CsColour.h"

namespace VRN {
namespace LM_GDD {

class LGD_RasterBitmap : public ChAutoPointable {
public:
    LGD_RasterBitmap() : m_palette(10) {}
    LGD_RasterBitmap(const LGD_RasterBitmap&) = delete;
    LGD_RasterBitmap& operator=(const LGD_RasterBitmap&) = delete;
    ~LGD_RasterBitmap() override { delete[] m_pixels; }

    virtual int PassThrough(int value) { return value; }

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    uint32_t Kind() const { return m_kind; }
    bool IsBlank() const { return m_width == 0 || m_height == 0; }
    bool HasNoPalette() const { return m_palette.GetCount() == 0; }
    const ChVector<CsColour>& Palette() const { return m_palette; }
    // Only a monochrome bitmap takes two colours.
    void SetMonochromeColours(const CsColour& foreground, const CsColour& background) {
        if (!m_monochrome) return;
        m_palette.RemoveAll();
        m_palette.Append(foreground);
        m_palette.Append(background);
    }
    void ResetMonochromeColours() { SetMonochromeColours(CsColour(255, 0, 0, 0), CsColour(255, 0, 255, 255)); }

protected:
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_reserved0 = 0;
    uint8_t m_monochrome = 0;
    uint32_t m_kind = 0;
    ChVector<CsColour> m_palette;
    uint32_t m_reserved1 = 0;
    uint32_t m_reserved2 = 0;
    uint8_t* m_pixels = nullptr;  // owned
    uint8_t m_reservedFlag = 0;
    uint8_t m_callerFlag = 0;
};

}  // namespace LM_GDD
}  // namespace VRN
