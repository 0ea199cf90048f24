// An OfficeArt colour as a property or record holds it: RGB, a palette or scheme
// index, a system colour or a reference to another colour of the same shape, the
// last two with a modification. EshColor.cpp turns such colours into CsColour.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"
#include "base/core/CsColour.h"

class EshColor : public ChAutoPointable {
public:
    enum Kind : uint32_t {
        RGB = 0,
        PaletteIndex = 1,
        PaletteRGB = 2,
        SystemRGB = 4,
        SchemeIndex = 8,
        UndefinedOperand = 32,
        ShapeColorRef = 33,
        SystemColor = 34,
        Unset = 255,
    };

    // White.
    EshColor() : m_kind(RGB) { SetBytes(255, 255, 255); }
    EshColor(const EshColor& other) : ChAutoPointable(other), m_kind(Unset) { m_word = 0; *this = other; }
    EshColor& operator=(const EshColor& other);

    // Black.
    void Clear() {
        m_kind = RGB;
        m_word = 0;
    }
    void SetUnset() { m_kind = Unset; }
    void SetUndefinedOperand() { m_kind = UndefinedOperand; }
    void SetRGB(uint8_t red, uint8_t green, uint8_t blue) {
        m_kind = RGB;
        SetBytes(red, green, blue);
    }
    void SetKindAndBytes(uint32_t kind, uint8_t b0, uint8_t b1, uint8_t b2) {
        m_kind = kind;
        SetBytes(b0, b1, b2);
    }
    void SetPaletteIndex(uint32_t index) {
        m_kind = PaletteIndex;
        m_word = index;
    }
    void SetSchemeIndex(uint32_t index) {
        m_kind = SchemeIndex;
        m_word = index;
    }
    void SetSystemColor(uint8_t index, uint8_t modificationType, uint8_t parameter, bool flag1, bool flag2,
                        bool flag3) {
        SetIndexed(SystemColor, index, modificationType, parameter, flag1, flag2, flag3);
    }
    void SetShapeColorRef(uint8_t index, uint8_t modificationType, uint8_t parameter, bool flag1, bool flag2,
                          bool flag3) {
        SetIndexed(ShapeColorRef, index, modificationType, parameter, flag1, flag2, flag3);
    }

    uint32_t GetKind() const { return m_kind; }
    uint8_t GetRed() const { return m_bytes[0]; }
    uint8_t GetGreen() const { return m_bytes[1]; }
    uint8_t GetBlue() const { return m_bytes[2]; }
    uint32_t GetIndex() const { return m_word; }
    uint8_t GetIndexByte() const { return m_bytes[0]; }
    uint8_t GetParameter() const { return m_bytes[1]; }
    uint8_t GetModifier() const { return m_bytes[2]; }
    uint8_t GetModificationType() const { return m_bytes[2] & 0x0F; }
    bool GetFlag1() const { return (m_bytes[2] & 0x10) != 0; }
    bool GetFlag2() const { return (m_bytes[2] & 0x20) != 0; }
    bool GetFlag3() const { return (m_bytes[2] & 0x40) != 0; }

    // The payload as one 32-bit word (the index, or the three bytes in its low 24 bits).
    uint32_t GetPayloadWord() const { return m_word; }
    void SetKindAndPayload(uint32_t kind, uint32_t payload) {
        m_kind = kind;
        m_word = payload;
    }

    bool operator==(const EshColor& o) const;

private:
    void SetBytes(uint8_t b0, uint8_t b1, uint8_t b2) {
        m_bytes[0] = b0;
        m_bytes[1] = b1;
        m_bytes[2] = b2;
    }
    void SetIndexed(uint32_t kind, uint8_t index, uint8_t type, uint8_t parameter, bool f1, bool f2, bool f3) {
        m_kind = kind;
        m_bytes[0] = index;
        m_bytes[1] = parameter;
        m_bytes[2] = static_cast<uint8_t>((m_bytes[2] & 0x80) | (type & 0x0F) | (f1 ? 0x10 : 0) | (f2 ? 0x20 : 0) |
                                          (f3 ? 0x40 : 0));
    }

    uint32_t m_kind;
    union {
        uint32_t m_word;
        uint8_t m_bytes[4];
    };
};

// The two colour sources of a drawing that colours without a shape context need:
// the host document's colour scheme and the system colours. Both are owned.
class EshHostColorScheme : public ChAutoPointable {
public:
    virtual const CsColour& GetSchemeColor(uint32_t index) = 0;
};

class EshSystemColorSource : public ChAutoPointable {
public:
    virtual CsColour GetSystemColor(uint32_t index) = 0;
};

class EshColorSources : public ChAutoPointable {
public:
    EshColorSources(EshHostColorScheme* scheme = nullptr, EshSystemColorSource* system = nullptr)
        : m_scheme(scheme), m_system(system) {}
    EshColorSources(const EshColorSources&) = delete;
    EshColorSources& operator=(const EshColorSources&) = delete;
    ~EshColorSources() override;

    // Takes ownership; the previous source is deleted.
    void SetHostColorScheme(EshHostColorScheme* scheme);
    void SetSystemColorSource(EshSystemColorSource* system);

    // CsException 7014 when the drawing has no such source.
    const CsColour& GetSchemeColor(uint32_t index);
    CsColour GetSystemColor(uint32_t index);

private:
    EshHostColorScheme* m_scheme;
    EshSystemColorSource* m_system;
};

// Darker, lighter, add/subtract grey, reverse subtract or threshold on red, green
// and blue (alpha stays); CsException 1005 for an unknown type.
void ApplyColorModification(CsColour& colour, uint32_t type, uint32_t parameter);

// Resolves the colours that need no shape: RGB, scheme index and system colour
// (modification not applied). Other kinds throw 1005; a missing source 7014.
void EshResolveColor(CsColour& out, const EshColor& colour, EshColorSources& sources);

// The 32-bit colour operand of property tables and records, both ways.
EshColor EshColorFromOperand(uint32_t operand);
void EshColorFromOperand(uint32_t operand, EshColor& out);
uint32_t EshColorToOperand(const EshColor& colour);
