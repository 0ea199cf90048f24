// Colour copies, the colour operand of the file both ways, colour modifications
// and the resolution of colours that need no shape context.
#include "RXF_officecommon/src/officeart/EshColor.h"

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "base/core/CsException.h"

EshColor& EshColor::operator=(const EshColor& other) {
    if (this == &other) return *this;
    m_kind = other.m_kind;
    switch (m_kind) {
        case RGB:
        case PaletteRGB:
        case SystemRGB:
        case ShapeColorRef:
        case SystemColor:
            SetBytes(other.m_bytes[0], other.m_bytes[1], other.m_bytes[2]);
            break;
        case PaletteIndex:
        case SchemeIndex:
            m_word = other.m_word;
            break;
        default:
            break;
    }
    return *this;
}

bool EshColor::operator==(const EshColor& o) const {
    if (m_kind != o.m_kind) return false;
    switch (m_kind) {
        case RGB:
        case PaletteRGB:
        case SystemRGB:
        case ShapeColorRef:
        case SystemColor:
            return m_bytes[0] == o.m_bytes[0] && m_bytes[1] == o.m_bytes[1] && m_bytes[2] == o.m_bytes[2];
        case PaletteIndex:
        case SchemeIndex:
            return m_word == o.m_word;
        default:
            return true;
    }
}

EshColorSources::~EshColorSources() {
    delete m_scheme;
    delete m_system;
}

void EshColorSources::SetHostColorScheme(EshHostColorScheme* scheme) {
    if (scheme == m_scheme) return;
    delete m_scheme;
    m_scheme = scheme;
}

void EshColorSources::SetSystemColorSource(EshSystemColorSource* system) {
    if (system == m_system) return;
    delete m_system;
    m_system = system;
}

const CsColour& EshColorSources::GetSchemeColor(uint32_t index) {
    if (!m_scheme) throw CsException(EshError::MissingColorSource);
    return m_scheme->GetSchemeColor(index);
}

CsColour EshColorSources::GetSystemColor(uint32_t index) {
    if (!m_system) throw CsException(EshError::MissingColorSource);
    return m_system->GetSystemColor(index);
}

namespace {

uint16_t Limit(double v) {
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<uint16_t>(v);
}

uint16_t Modify(uint16_t v, uint32_t type, uint32_t parameter) {
    const double p = parameter;
    const double c = v;
    switch (type) {
        case 0:
            return Limit(c);
        case 1:
            return Limit(static_cast<double>(static_cast<int64_t>(c * p / 255.0)));
        case 2:
            return Limit(static_cast<double>(static_cast<int64_t>(255.0 - (255.0 - c) * p / 255.0)));
        case 3:
            return Limit(c + p);
        case 4:
            return Limit(c - p);
        case 5:
            return Limit(p - c);
        case 6:
            return v < parameter ? 0 : 255;
        default:
            throw CsException(CsError::OutOfRange);
    }
}

}  // namespace

void ApplyColorModification(CsColour& colour, uint32_t type, uint32_t parameter) {
    if (type > 6) throw CsException(CsError::OutOfRange);
    colour.red = Modify(colour.red, type, parameter);
    colour.green = Modify(colour.green, type, parameter);
    colour.blue = Modify(colour.blue, type, parameter);
}

void EshResolveColor(CsColour& out, const EshColor& colour, EshColorSources& sources) {
    switch (colour.GetKind()) {
        case EshColor::RGB:
            out.red = colour.GetRed();
            out.green = colour.GetGreen();
            out.blue = colour.GetBlue();
            return;
        case EshColor::SchemeIndex:
            out = sources.GetSchemeColor(colour.GetIndex());
            return;
        case EshColor::SystemColor:
            // The colour's own index selects the system colour.
            out = sources.GetSystemColor(colour.GetIndexByte());
            return;
        default:
            throw CsException(CsError::OutOfRange);
    }
}

void EshColorFromOperand(uint32_t v, EshColor& out) {
    const uint32_t top = v >> 24;
    switch (top) {
        case 0:
        case 2:
        case 4:
            out.SetRGB(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
            return;
        case 1:
            out.SetPaletteIndex(v & 0xFFFF);
            return;
        case 8:
            out.SetSchemeIndex(v & 0xFFFF);
            return;
        case 0x10: {
            const uint8_t i = v & 0xFF;
            const uint8_t type = (v >> 8) & 0x0F;
            const uint8_t parameter = (v >> 16) & 0xFF;
            const bool f1 = (v & 0x2000) != 0, f2 = (v & 0x4000) != 0, f3 = (v & 0x8000) != 0;
            if (i <= 24) {
                out.SetKindAndPayload(EshColor::SystemColor, 0);
                out.SetSystemColor(i, type, parameter, f1, f2, f3);
            } else if (i >= 0xF0 && i <= 0xF7) {
                out.SetKindAndPayload(EshColor::ShapeColorRef, 0);
                out.SetShapeColorRef(i, type, parameter, f1, f2, f3);
            } else {
                out.SetUnset();
            }
            return;
        }
        case 0x20:
            out.SetUndefinedOperand();
            return;
        default:
            out.SetUnset();
            return;
    }
}

EshColor EshColorFromOperand(uint32_t operand) {
    EshColor c;
    EshColorFromOperand(operand, c);
    return c;
}

uint32_t EshColorToOperand(const EshColor& c) {
    switch (c.GetKind()) {
        case EshColor::RGB:
        case EshColor::PaletteRGB:
        case EshColor::SystemRGB:
            return c.GetRed() | (c.GetGreen() << 8) | (static_cast<uint32_t>(c.GetBlue()) << 16) |
                   (c.GetKind() << 24);
        case EshColor::PaletteIndex:
        case EshColor::SchemeIndex:
            return (c.GetIndex() & 0xFFFFFF) | (c.GetKind() << 24);
        case EshColor::ShapeColorRef:
        case EshColor::SystemColor:
            return 0x10000000u | c.GetIndexByte() | (static_cast<uint32_t>(c.GetModificationType()) << 8) |
                   (static_cast<uint32_t>(c.GetParameter()) << 16) | (c.GetFlag1() ? 0x2000u : 0) |
                   (c.GetFlag2() ? 0x4000u : 0) | (c.GetFlag3() ? 0x8000u : 0);
        case EshColor::UndefinedOperand:
            return 0x20000000u;
        default:
            return 0xFFFFFFFFu;
    }
}
