// The drawing group's shape defaults beside a shape through their shared views and
// read from a real drawing group, and the preset geometry builder: the packed rows it holds, the decoding of
// segment bytes and formula operands, and the fill, line and join defaults by type.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "RXF_officecommon/src/officeart/EshBinaryReader.h"
#include "RXF_officecommon/src/officeart/EshBinaryWriter.h"
#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshGeometryEvaluator.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshPresetGeometry.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"
#include "EshTestStream.h"

namespace {

EshColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
    EshColor c;
    c.SetRGB(r, g, b);
    return c;
}

// What the same code reads through the shape base's views.
int32_t BWModeOf(const EshShapeBase& object) {
    const EshShapeDefaultsProperties& p = object.GetDefaultsProperties();
    return p.HasBWMode() ? p.GetBWMode() : -1;
}

std::vector<int32_t> Coordinates(const EshGeometryProperties& g) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < g.GetVertices()->GetCount(); ++i) {
        const EshComputedValue& v = g.GetVertices()->At(i);
        out.push_back(v.isGuide ? -1 - v.value : v.value);
    }
    return out;
}

std::vector<std::pair<uint32_t, uint16_t>> Commands(EshGeometryProperties& g) {
    std::vector<std::pair<uint32_t, uint16_t>> out;
    for (uint32_t i = 0; i < g.GetSegments()->GetCount(); ++i)
        out.push_back({g.GetSegments()->At(i).type, g.GetSegments()->At(i).count});
    return out;
}

}  // namespace

TEST(EshShapeDefaults, SameCodeReadsTheShapeOrTheDrawingGroup) {
    EshShapeDefaults defaults;
    EshShape shape;
    defaults.GetDefaultsProperties().SetBWMode(4);
    shape.GetDefaultsProperties().SetBWMode(9);
    EXPECT_EQ(BWModeOf(defaults), 4);
    EXPECT_EQ(BWModeOf(shape), 9);
    EshShape bare;
    EXPECT_EQ(BWModeOf(bare), -1);  // no default is supplied

    // Crops through the shared image data view, with their defaults.
    EshShapeBase& base = defaults;
    base.GetImageData().SetCropFromLeft(0x4000);
    EXPECT_EQ(defaults.GetImageData().GetCropFromLeft(), 0x4000);
    EXPECT_FALSE(base.GetImageData().HasCropFromTop());
    EXPECT_EQ(EshShapeDefaultsImageData::DefaultCropFromTop(), 0);
}

TEST(EshShapeDefaults, BorderColoursOneByOne) {
    EshShapeDefaults d;
    EshShapeDefaultsProperties& p = d.GetDefaultsProperties();
    p.SetBorderLeftColor(Rgb(1, 2, 3));
    EXPECT_TRUE(p.HasBorderLeftColor());
    EXPECT_FALSE(p.HasBorderTopColor());
    EXPECT_FALSE(p.HasBorderBottomColor());
    EXPECT_FALSE(p.HasBorderRightColor());
    EXPECT_EQ(p.GetBorderLeftColor().GetBlue(), 3);
    // Only the primary table holds them.
    EXPECT_EQ(d.GetRecords().primary.GetPropertyCount(), 1);
    EXPECT_EQ(d.GetRecords().tertiary.GetPropertyCount(), 0);

    EshShapeDefaults empty;
    empty.GetDefaultsProperties().ClearBlackWhiteAndBorders();
    EXPECT_EQ(empty.GetRecords().primary.GetPropertyCount(), 0);
    // Clearing leaves the other properties of the table.
    p.SetBWModeBW(1);
    d.GetFill().SetFillColor(Rgb(9, 9, 9));
    p.ClearBlackWhiteAndBorders();
    EXPECT_EQ(d.GetRecords().primary.GetPropertyCount(), 1);
    EXPECT_TRUE(d.GetFill().HasFillColor());
}

TEST(EshPresetGeometry, RectangleAndEllipseRows) {
    EshGeometryProperties rect;
    ASSERT_TRUE(BuildPresetGeometry(1, rect));
    EXPECT_EQ(Coordinates(rect), (std::vector<int32_t>{0, 0, 21600, 0, 21600, 21600, 0, 21600}));
    EXPECT_EQ(Commands(rect), (std::vector<std::pair<uint32_t, uint16_t>>{{2, 1}, {0, 3}, {3, 1}, {4, 1}}));
    ASSERT_TRUE(rect.HasInscribe());
    EXPECT_EQ(rect.GetInscribe()->At(0)[2].value, 21600);
    EXPECT_EQ(rect.GetGuides()->GetCount(), 0u);
    EXPECT_EQ(rect.geoRight, 21600);  // the rectangle stays the set's own
    EXPECT_EQ(rect.xLimo, static_cast<int32_t>(0x80000000u));

    EshGeometryProperties ellipse;
    ASSERT_TRUE(BuildPresetGeometry(3, ellipse));
    EXPECT_EQ(Coordinates(ellipse),
              (std::vector<int32_t>{10800, 0, 0, 10800, 10800, 21600, 21600, 10800, 10800, 0}));
    EXPECT_EQ(Commands(ellipse), (std::vector<std::pair<uint32_t, uint16_t>>{{2, 1}, {12, 4}, {3, 1}, {4, 1}}));
}

TEST(EshPresetGeometry, RoundRectangleFormulasEvaluate) {
    EshGeometryProperties g;
    ASSERT_TRUE(BuildPresetGeometry(2, g));
    EXPECT_EQ(g.adjustValues[0], 6326);
    ASSERT_EQ(g.GetGuides()->GetCount(), 5u);
    const EshFormula& last = g.GetGuides()->At(4);
    EXPECT_EQ(last.operation, 0u);
    EXPECT_EQ(last.operands[0].kind, EshFormula::Special);
    EXPECT_EQ(last.operands[0].value, 0x0143);
    EXPECT_EQ(last.operands[2].kind, EshFormula::AdjustValue);
    EshGeometryEvaluator e;
    e.Init(&g, CsRect<long>(0, 0, 21600, 21600), CsRect<long>(0, 0, 21600, 21600));
    e.Prepare();
    EXPECT_EQ(e.GetResults()[0], 6326);
    EXPECT_EQ(e.GetResults()[1], 21600);
    EXPECT_EQ(e.GetResults()[3], 21600 - 6326);
    EXPECT_EQ(e.GetResults()[4], 21600 - 6326);
    // Every vertex names a formula or a literal 0, and the path's points match its commands.
    EXPECT_EQ(e.NextRawValue(), 6326);
    EXPECT_EQ(e.NextRawValue(), 0);
    uint32_t points = 0;
    for (const auto& c : Commands(g))
        if (c.first != 3 && c.first != 4) points += c.second;
    EXPECT_EQ(points * 2, g.GetVertices()->GetCount());
}

TEST(EshPresetGeometry, TypesWithoutGeometryLeaveTheSetUnchanged) {
    for (uint32_t type : {0u, 14u, 100u, 201u, 203u, 0xFFFFu, 4u /* flags only so far */}) {
        SCOPED_TRACE(type);
        EshGeometryProperties g;
        g.SetValue(0x0147, 5);
        g.SetTable(0x0145, new EshPathParamTable());
        EXPECT_FALSE(BuildPresetGeometry(type, g));
        EXPECT_EQ(g.adjustValues[0], 5);
        EXPECT_NE(g.GetVertices(), nullptr);
        EXPECT_EQ(g.GetGuides(), nullptr);
    }
}

TEST(EshPresetGeometry, SegmentBytes) {
    struct Case { uint8_t packed; uint32_t type; uint16_t count; };
    const Case cases[] = {
        {0xC3, 0, 3},  {0xFF, 0, 63}, {0x13, 1, 3},  {0x24, 12, 4}, {0x31, 13, 1}, {0x42, 7, 2},
        {0x51, 9, 1},  {0x61, 8, 1},  {0x71, 10, 1}, {0x81, 11, 1}, {0x91, 2, 1},  {0xA0, 15, 0},
        {0xB2, 16, 2}, {0x00, 2, 1},  {0x01, 15, 1}, {0x02, 16, 1}, {0x03, 4, 1},  {0x04, 3, 1},
        {0x05, 29, 1}, {0x09, 33, 1}, {0x0A, 0, 1},  {0x0F, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.packed));
        const EshPathCommand cmd = PresetSegmentCommand(c.packed);
        EXPECT_EQ(cmd.type, c.type);
        EXPECT_EQ(cmd.count, c.count);
    }
}

TEST(EshPresetGeometry, FormulaOperandBytes) {
    struct Case { uint8_t packed; uint32_t kind; uint16_t value; };
    const Case cases[] = {
        {200, EshFormula::Special, 0x0142}, {201, EshFormula::Special, 0x0143}, {255, EshFormula::Literal, 0},
        {110, EshFormula::Guide, 0},        {199, EshFormula::Guide, 89},       {202, EshFormula::Guide, 92},
        {254, EshFormula::Guide, 144},      {100, EshFormula::AdjustValue, 0},  {109, EshFormula::AdjustValue, 9},
        {0, EshFormula::Literal, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.packed));
        const EshFormula::Operand op = PresetFormulaOperand(c.packed);
        EXPECT_EQ(op.kind, c.kind);
        EXPECT_EQ(op.value, c.value);
    }
}

TEST(EshPresetGeometry, FillLineAndJoinByType) {
    int entries = 0;
    for (uint32_t t = 0; t <= 202; ++t) {
        SCOPED_TRACE(t);
        const bool hasEntry = TypeLineJoinStyle(t, -1) != -1;
        entries += hasEntry;
        const bool noEntry = t == 0 || t == 14 || t == 18 || (t >= 24 && t <= 31) || t == 100 || t == 129 ||
                             (t >= 136 && t <= 175) || t == 201;
        EXPECT_EQ(hasEntry, !noEntry);
        const bool unfilled = t == 19 || t == 20 || (t >= 32 && t <= 40) || t == 75 || t == 202;
        if (hasEntry) {
            EXPECT_EQ(IsFilledByDefault(t, !unfilled), !unfilled);
            EXPECT_EQ(IsFilledByDefault(t, unfilled), !unfilled);
            EXPECT_EQ(IsStrokedByDefault(t, t == 75), t != 75);
            EXPECT_EQ(TypeLineJoinStyle(t, 2), 1);
        } else {
            EXPECT_TRUE(IsFilledByDefault(t, true));
            EXPECT_FALSE(IsStrokedByDefault(t, false));
            EXPECT_EQ(TypeLineJoinStyle(t, 2), 2);
        }
    }
    EXPECT_EQ(entries, 149);
    EXPECT_EQ(TypeLineJoinStyle(203, 7), 7);
    // A shape without its own switches takes them from its type's entry.
    EshShape line, frame, textEffect;
    line.GetProperties().SetShapeType(20);
    frame.GetProperties().SetShapeType(75);
    textEffect.GetProperties().SetShapeType(140);
    EXPECT_FALSE(line.IsFilled());
    EXPECT_TRUE(line.IsStroked());
    EXPECT_FALSE(frame.IsStroked());
    EXPECT_TRUE(textEffect.IsFilled());
    textEffect.GetFill().SetFFilled(false);
    EXPECT_FALSE(textEffect.IsFilled());
}

namespace {

class DefaultsSeen : public EshSemanticVisitor {
public:
    int defaults = 0, objects = 0;
    bool VisitShapeDefaults(EshShapeDefaults&) override { return ++defaults, true; }
    bool VisitObject(EshObject&) override { return ++objects, true; }
};

std::vector<uint8_t> SeedBytes(const char* name) {
    std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/fuzz/corpus/officeart_reader/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// The defaults of a presentation's drawing group (written by another program) come
// from the factory for their kind, read through the reader, reach the semantic
// visit and are written back as the same table.
TEST(EshShapeDefaults, ReadFromADrawingGroupAndWrittenBack) {
    const std::vector<uint8_t> bytes = SeedBytes("slides_deck.ppt.0.bin");
    ASSERT_GT(bytes.size(), 100u);
    EshTestStream in(bytes);
    EshObjectFactory factory;
    EshBinaryReader reader;
    reader.SetObjectFactory(&factory);
    reader.Attach(&*in);
    std::unique_ptr<EshObject> object(factory.Create(EshObjectKind::ShapeDefaults, 0));
    auto* defaults = dynamic_cast<EshShapeDefaults*>(object.get());
    ASSERT_NE(defaults, nullptr);
    reader.ReadObject(*defaults);
    const EshOpt& table = defaults->GetRecords().primary;
    ASSERT_EQ(table.GetPropertyCount(), 6);
    DefaultsSeen seen;
    EXPECT_TRUE(defaults->Accept(seen));
    EXPECT_EQ(seen.defaults, 1);
    EXPECT_EQ(seen.objects, 0);

    // Where the table stands in the drawing group: the only primary table there.
    size_t at = 0;
    while (at + 8 <= bytes.size() && !(Get16(bytes, at + 2) == 0xF00B)) ++at;
    ASSERT_LT(at + 8, bytes.size());
    const std::vector<uint8_t> original(bytes.begin() + at, bytes.begin() + at + 8 + Get32(bytes, at + 4));
    EshTestStream out(4096u);
    EshBinaryWriter writer;
    writer.Attach(&*out);
    writer.WriteObject(*defaults);
    EXPECT_EQ(out.Bytes(out->Tell()), original);
}
