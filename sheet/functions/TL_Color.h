// The engine's colour value: an indexed palette entry, an RGB word (0x00BBGGRR)
// or a theme colour with a tint. Cell formats and fonts carry it; the workbook
// resolves it against its palette and theme.
#pragma once

#include <cstdint>

namespace VRN::TL_Engine {

class TL_Color {
public:
    enum Kind : int32_t { kIndexed = 0, kRGB = 1, kTheme = 2 };

    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void VisitIndexed(int32_t index) = 0;
        virtual void VisitRGB(uint32_t rgb) = 0;
        virtual void VisitTheme(int32_t index, double tint) = 0;
    };

    // The automatic colour: indexed, index -1.
    TL_Color() : m_kind(kIndexed), m_index(-1), m_rgb(0), m_tint(0.0) {}
    TL_Color(const TL_Color& o);
    TL_Color& operator=(const TL_Color& o);

    static TL_Color Indexed(int32_t index);
    static TL_Color RGB(uint32_t rgb);
    static TL_Color Theme(int32_t index, double tint);
    static TL_Color Automatic() { return TL_Color(); }

    int32_t GetKind() const { return m_kind; }
    int32_t GetIndex() const { return m_index; }  // palette or theme index
    uint32_t GetRGB() const { return m_rgb; }
    double GetTint() const { return m_tint; }
    bool IsAutomatic() const { return m_kind == kIndexed && m_index == -1; }

    void Accept(Visitor& v) const;

    bool operator==(const TL_Color& o) const;
    bool operator!=(const TL_Color& o) const { return !(*this == o); }
    bool operator<(const TL_Color& o) const;

private:
    int32_t m_kind;
    int32_t m_index;
    uint32_t m_rgb;
    double m_tint;
};

}  // namespace VRN::TL_Engine
