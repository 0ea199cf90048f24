// Value semantics of the engine's colour: copies, equality and ordering look only
// at the members of the colour's kind.
#include "sheet/functions/TL_Color.h"

namespace VRN::TL_Engine {

TL_Color::TL_Color(const TL_Color& o) : m_kind(o.m_kind), m_index(0), m_rgb(0), m_tint(0.0) {
    *this = o;
}

TL_Color& TL_Color::operator=(const TL_Color& o) {
    m_kind = o.m_kind;
    switch (m_kind) {
        case kIndexed: m_index = o.m_index; break;
        case kRGB: m_rgb = o.m_rgb; break;
        case kTheme:
            m_index = o.m_index;
            m_tint = o.m_tint;
            break;
        default:
            m_index = o.m_index;
            m_rgb = o.m_rgb;
            m_tint = o.m_tint;
            break;
    }
    return *this;
}

TL_Color TL_Color::Indexed(int32_t index) {
    TL_Color c;
    c.m_index = index;
    return c;
}

TL_Color TL_Color::RGB(uint32_t rgb) {
    TL_Color c;
    c.m_kind = kRGB;
    c.m_index = 0;
    c.m_rgb = rgb;
    return c;
}

TL_Color TL_Color::Theme(int32_t index, double tint) {
    TL_Color c;
    c.m_kind = kTheme;
    c.m_index = index;
    c.m_tint = tint;
    return c;
}

void TL_Color::Accept(Visitor& v) const {
    switch (m_kind) {
        case kIndexed: v.VisitIndexed(m_index); break;
        case kRGB: v.VisitRGB(m_rgb); break;
        case kTheme: v.VisitTheme(m_index, m_tint); break;
        default: break;
    }
}

bool TL_Color::operator==(const TL_Color& o) const {
    if (m_kind != o.m_kind) return false;
    switch (m_kind) {
        case kIndexed: return m_index == o.m_index;
        case kRGB: return m_rgb == o.m_rgb;
        case kTheme: return m_index == o.m_index && m_tint == o.m_tint;
        default: return true;
    }
}

bool TL_Color::operator<(const TL_Color& o) const {
    if (m_kind != o.m_kind) return m_kind < o.m_kind;
    switch (m_kind) {
        case kIndexed: return m_index < o.m_index;
        case kRGB: return m_rgb < o.m_rgb;
        case kTheme: return m_index != o.m_index ? m_index < o.m_index : m_tint < o.m_tint;
        default: return false;
    }
}

}  // namespace VRN::TL_Engine
