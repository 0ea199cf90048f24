// Colours: modifications, the colour operand both ways, copies by kind, and
// resolution through the colour sources with the system colour's own index.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshColor.h"
#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "base/core/CsException.h"

namespace {

int CodeOf(auto&& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

class Scheme : public EshHostColorScheme {
public:
    CsColour colour;
    const CsColour& GetSchemeColor(uint32_t index) override {
        colour = CsColour(200, static_cast<uint16_t>(index), 2, 3);
        return colour;
    }
};

// Answers each system colour index with a colour of its own.
class SystemColours : public EshSystemColorSource {
public:
    CsColour GetSystemColor(uint32_t index) override { return CsColour(255, static_cast<uint16_t>(index * 10), 0, 0); }
};

}  // namespace

TEST(EshColorModification, Table) {
    struct Case {
        uint32_t type, parameter;
        uint16_t in, out;
    } cases[] = {
        {0, 77, 200, 200},  {1, 128, 255, 128}, {2, 128, 0, 127},  {3, 50, 230, 255}, {3, 50, 10, 60},
        {4, 50, 10, 0},     {4, 50, 100, 50},   {5, 100, 30, 70},  {5, 10, 30, 0},    {6, 128, 127, 0},
        {6, 128, 128, 255}, {1, 0, 255, 0},     {2, 255, 0, 0},    {2, 0, 0, 255},
    };
    for (const Case& c : cases) {
        CsColour colour(17, c.in, c.in, c.in);
        ApplyColorModification(colour, c.type, c.parameter);
        EXPECT_EQ(colour.red, c.out) << c.type << " " << c.parameter << " " << c.in;
        EXPECT_EQ(colour.blue, c.out);
        EXPECT_EQ(colour.alpha, 17);
    }
    CsColour colour;
    EXPECT_EQ(CodeOf([&] { ApplyColorModification(colour, 7, 0); }), CsError::OutOfRange);
}

TEST(EshColor, Defaults) {
    EshColor c;
    EXPECT_EQ(c.GetKind(), EshColor::RGB);
    EXPECT_EQ(c.GetRed(), 255);
    EXPECT_EQ(c.GetBlue(), 255);
    c.Clear();
    EXPECT_EQ(c.GetRed(), 0);
    EXPECT_EQ(c.GetKind(), EshColor::RGB);
}

TEST(EshColor, CopyByKind) {
    EshColor target;
    target.SetRGB(1, 2, 3);
    EshColor unset;
    unset.SetUnset();
    target = unset;
    EXPECT_EQ(target.GetKind(), EshColor::Unset);
    EXPECT_EQ(target.GetRed(), 1);  // only the kind was copied
    EshColor sys;
    sys.SetSystemColor(5, 1, 128, true, false, true);
    EshColor copy(sys);
    EXPECT_EQ(copy, sys);
    EXPECT_EQ(copy.GetIndexByte(), 5);
    EXPECT_EQ(copy.GetParameter(), 128);
    EXPECT_EQ(copy.GetModificationType(), 1);
    EXPECT_TRUE(copy.GetFlag1());
    EXPECT_FALSE(copy.GetFlag2());
    EXPECT_TRUE(copy.GetFlag3());
}

TEST(EshColorOperand, ReadAndWrite) {
    struct Case {
        uint32_t operand;
        uint32_t kind;
        uint32_t written;
    } cases[] = {
        {0x00112233, EshColor::RGB, 0x00112233},
        {0x02FF0000, EshColor::RGB, 0x00FF0000},  // palette RGB comes back as RGB
        {0x04000080, EshColor::RGB, 0x00000080},
        {0x01001234, EshColor::PaletteIndex, 0x01001234},
        {0x08000007, EshColor::SchemeIndex, 0x08000007},
        {0x100A0118, EshColor::SystemColor, 0x100A0118},
        {0x1080E1F3, EshColor::ShapeColorRef, 0x1080E1F3},
        {0x100000F8, EshColor::Unset, 0xFFFFFFFF},
        {0x10000019, EshColor::Unset, 0xFFFFFFFF},
        {0x20000000, EshColor::UndefinedOperand, 0x20000000},
        {0x18000000, EshColor::Unset, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        EshColor colour = EshColorFromOperand(c.operand);
        EXPECT_EQ(colour.GetKind(), c.kind) << std::hex << c.operand;
        EXPECT_EQ(EshColorToOperand(colour), c.written) << std::hex << c.operand;
    }
    EshColor ref = EshColorFromOperand(0x1080E1F3);
    EXPECT_EQ(ref.GetIndexByte(), 0xF3);
    EXPECT_EQ(ref.GetModificationType(), 1);
    EXPECT_EQ(ref.GetParameter(), 0x80);
    EXPECT_TRUE(ref.GetFlag1());
    EXPECT_TRUE(ref.GetFlag2());
    EXPECT_TRUE(ref.GetFlag3());
}

TEST(EshResolveColor, RGBKeepsAlpha) {
    EshColorSources sources;
    CsColour out(42, 9, 9, 9);
    EshColor c;
    c.SetRGB(10, 20, 30);
    EshResolveColor(out, c, sources);
    EXPECT_EQ(out, CsColour(42, 10, 20, 30));
}

TEST(EshResolveColor, SystemColourUsesItsIndex) {
    EshColorSources sources(nullptr, new SystemColours);
    CsColour out;
    EshColor c;
    c.SetSystemColor(5, 0, 0, false, false, false);
    EshResolveColor(out, c, sources);
    EXPECT_EQ(out.red, 50);
    c.SetSystemColor(12, 0, 0, false, false, false);
    EshResolveColor(out, c, sources);
    EXPECT_EQ(out.red, 120);
}

TEST(EshResolveColor, SchemeAndErrors) {
    EshColorSources none;
    CsColour out;
    EshColor c;
    c.SetSchemeIndex(4);
    EXPECT_EQ(CodeOf([&] { EshResolveColor(out, c, none); }), EshError::MissingColorSource);
    c.SetSystemColor(1, 0, 0, false, false, false);
    EXPECT_EQ(CodeOf([&] { EshResolveColor(out, c, none); }), EshError::MissingColorSource);
    EshColorSources sources(new Scheme, new SystemColours);
    c.SetSchemeIndex(4);
    EshResolveColor(out, c, sources);
    EXPECT_EQ(out, CsColour(200, 4, 2, 3));
    for (uint32_t operand : {0x01000001u, 0x20000000u, 0x100000F0u, 0xFF000000u}) {
        EXPECT_EQ(CodeOf([&] { EshResolveColor(out, EshColorFromOperand(operand), sources); }), CsError::OutOfRange);
    }
}
