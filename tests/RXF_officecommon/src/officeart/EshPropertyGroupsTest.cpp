// Property groups over a content record set: presence from the owner's tables,
// reads without insertion, defaults, the table each group uses, flags read from a
// packed entry, transforms, locks, clearing, and the built geometry segments.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshPropertyGroups.h"
#include "EshTestStream.h"
#include "base/core/CsException.h"

namespace {

// Fills a table from one packed flags entry as a file would hold it.
void ReadFlags(EshOpt& t, uint16_t id, uint32_t operand) {
    std::vector<uint8_t> b(8, 0);  // the record header's place
    Put16(b, id);
    Put32(b, operand);
    EshTestStream s(b);
    s->Seek(8, 0);
    t.SetHeader(EshHeader(3, 1, t.GetType(), 6, 0));
    t.ReadPayload(*s);
}

}  // namespace

TEST(EshPropertyGroups, FilledFlagWithoutUseBitIsAbsent) {
    EshContentRecordSet c;
    EshFill fill(&c);
    ReadFlags(c.primary, 0x01BF, 0x00000010);  // fFilled's value bit, use bit 20 clear
    EXPECT_FALSE(fill.HasFFilled());
    EXPECT_EQ(EshFill::DefaultFFilled(), 1);
    ReadFlags(c.primary, 0x01BF, 0x00100000);  // use bit set, value 0
    EXPECT_TRUE(fill.HasFFilled());
    EXPECT_EQ(fill.GetFFilled(), 0);
}

TEST(EshPropertyGroups, ReadsInsertNothingAndDefaultsStandApart) {
    EshContentRecordSet c;
    EshStroke stroke(&c);
    EXPECT_FALSE(stroke.HasLineWidth());
    EXPECT_EQ(stroke.GetLineWidth(), 0);
    EXPECT_EQ(EshStroke::DefaultLineWidth(), 9525);
    EXPECT_EQ(EshStroke::DefaultLineMiterLimit(), 524288);
    EXPECT_EQ(stroke.GetLineColor().GetKind(), EshColor::RGB);
    EXPECT_EQ(c.primary.GetPropertyCount(), 0);
    stroke.SetLineWidth(12700);
    EXPECT_TRUE(stroke.HasLineWidth());
    EXPECT_EQ(stroke.GetLineWidth(), 12700);
    EshColor grey;
    EshShadow::DefaultShadowColor(grey);
    EXPECT_EQ(grey.GetRed(), 128);
    EshColor extrusion;
    EshExtrusion::DefaultC3DExtrusionColor(extrusion);
    EXPECT_EQ(extrusion.GetKind(), EshColor::ShapeColorRef);
    EXPECT_EQ(extrusion.GetIndexByte(), 0xF7);
    EXPECT_EQ(extrusion.GetModifier(), 0);
    EXPECT_EQ(EshExtrusion::DefaultC3DSkewAngle(), -8847360);
}

TEST(EshPropertyGroups, ColourReadsShareOneScratchColour) {
    EshContentRecordSet c;
    EshFill fill(&c);
    EshColor red, blue;
    red.SetRGB(255, 0, 0);
    blue.SetRGB(0, 0, 255);
    fill.SetFillColor(red);
    c.primary.SetColor(0x0183, blue);
    EshColor& first = fill.GetFillColor();
    EXPECT_EQ(first.GetRed(), 255);
    fill.GetFillBackColor();
    EXPECT_EQ(first.GetBlue(), 255);  // the first reference now shows the second colour
    EXPECT_EQ(first.GetRed(), 0);
}

TEST(EshPropertyGroups, OpacityAndPictureReferences) {
    EshContentRecordSet c;
    EshFill fill(&c);
    fill.SetFillOpacity(0x10000);
    EXPECT_EQ(fill.GetFillOpacity(), 0xFFFF);
    fill.SetFillOpacity(0x8000);
    EXPECT_EQ(fill.GetFillOpacity(), 0x8000);
    fill.RemoveFillOpacity();
    EXPECT_FALSE(fill.HasFillOpacity());
    c.primary.SetProperty(0x0186, EshOpt::KindPictureRef, 0x10003u);
    EXPECT_EQ(fill.GetFillBlip(), 3);  // read as 16 bits
}

TEST(EshPropertyGroups, TablesEachGroupReads) {
    EshContentRecordSet c;
    EshFill fill(&c);
    fill.SetFUseShapeAnchor(true);
    EXPECT_TRUE(c.tertiary.HasProperty(0x01BA));
    EXPECT_FALSE(c.primary.HasProperty(0x01BA));
    EshGroupProperties group(&c);
    c.primary.SetProperty(0x039F, EshOpt::KindTableFlags, 0x000101u);
    EXPECT_FALSE(group.HasTableProperties());
    c.tertiary.SetProperty(0x039F, EshOpt::KindTableFlags, 0x010001u);
    ASSERT_TRUE(group.HasTableProperties());
    EXPECT_EQ(group.GetTableProperties().isTable, 1);
    EXPECT_EQ(group.GetTableProperties().isTablePlaceholder, 0);
    EXPECT_EQ(group.GetTableProperties().isTableRTL, 1);
    EshDiagram diagram(&c);
    c.primary.SetProperty(0x0500, EshOpt::KindValue32, 1u);
    EXPECT_FALSE(diagram.HasDiagramType());
    c.tertiary.SetProperty(0x0500, EshOpt::KindValue32, 1u);
    EXPECT_TRUE(diagram.HasDiagramType());
}

TEST(EshPropertyGroups, RotationReadsWithinAFullTurn) {
    struct Case {
        uint32_t stored;
        double degrees;
    } cases[] = {{0xFFE20000u, 330.0}, {720u << 16, 360.0}, {static_cast<uint32_t>(-360 * 65536), 0.0},
                 {90u << 16, 90.0},    {0x00008000u, 0.5},  {static_cast<uint32_t>(-750 * 65536), 330.0}};
    for (const Case& k : cases) {
        EshContentRecordSet c;
        EshShapeProperties p(&c);
        c.primary.SetProperty(0x0004, EshOpt::KindFixed, k.stored);
        EXPECT_DOUBLE_EQ(p.GetTransform().rotation, k.degrees) << std::hex << k.stored;
    }
    EshContentRecordSet c;
    EshShapeProperties p(&c);
    c.shape.fFlipH = 1;
    EXPECT_EQ(p.GetTransform().rotation, 0.0);
    EXPECT_EQ(p.GetTransform().flipH, 1);
}

TEST(EshPropertyGroups, TransformStoresAnchorFlipsAndRotation) {
    EshContentRecordSet c;
    EshShapeProperties p(&c);
    EshTransform t;
    t.left = 10;
    t.top = 20;
    t.right = 30;
    t.bottom = 40;
    t.rotation = 45.5;
    t.flipV = 1;
    p.SetTransform(t);
    EXPECT_EQ(c.anchor[2], 30);
    EXPECT_EQ(c.shape.fFlipV, 1);
    EXPECT_EQ(p.GetRotation(), static_cast<int32_t>(45.5 * 65536));
    EXPECT_DOUBLE_EQ(p.GetTransform().rotation, 45.5);
}

TEST(EshPropertyGroups, ShapeTypeAdjustValuesAndBorders) {
    EshContentRecordSet c;
    EshShapeProperties p(&c);
    p.SetShapeType(0x12345);
    EXPECT_EQ(p.GetShapeType(), 0x2345);
    c.primary.SetProperty(0x0149, EshOpt::KindInteger, 5400u);
    EXPECT_TRUE(p.HasAdjustValue(2));
    EXPECT_EQ(p.GetAdjustValue(2), 5400);
    EXPECT_FALSE(p.HasAdjustValue(0));
    EXPECT_FALSE(p.HasAdjustValue(10));
    EshShapeDefaultsProperties& defaults = p;  // the interface reaches the same table
    EshColor green;
    green.SetRGB(0, 255, 0);
    defaults.SetBorderLeftColor(green);
    defaults.SetBWMode(3);
    EXPECT_TRUE(p.HasBorderLeftColor());
    EXPECT_EQ(p.GetBWMode(), 3);
    p.ClearBlackWhiteAndBorders();
    EXPECT_FALSE(defaults.HasBorderLeftColor());
    EXPECT_FALSE(defaults.HasBWMode());
}

TEST(EshPropertyGroups, LocksByPresence) {
    EshContentRecordSet c;
    EshShapeLocks locks(&c);
    EshGroupLocks groupLocks(&c);
    EXPECT_FALSE(locks.HasAnyLock());
    c.primary.SetProperty(0x0077, EshOpt::KindFlag, 0u);
    EXPECT_TRUE(locks.HasAnyLock());
    EXPECT_TRUE(groupLocks.HasAnyLock());
    c.primary.RemoveProperty(0x0077);
    c.primary.SetProperty(0x033C, EshOpt::KindFlag, 0u);
    EXPECT_TRUE(locks.HasAnyLock());
    EXPECT_FALSE(groupLocks.HasAnyLock());
}

TEST(EshPropertyGroups, ClearRemovesTheWholeGroup) {
    EshContentRecordSet c;
    EshFill fill(&c);
    EshStroke stroke(&c);
    for (unsigned long id : {0x0180ul, 0x019Cul, 0x01BAul, 0x01BFul, 0x0403ul, 0x01C0ul, 0x01FCul})
        c.primary.SetProperty(id, EshOpt::KindInteger, 1u);
    c.primary.SetPropVal(0x0197, new EshTablePropVal<EshGradientStop>);
    c.primary.SetProperty(0x019D, EshOpt::KindInteger, 1u);
    fill.Clear();
    EXPECT_EQ(c.primary.GetPropertyCount(), 3);  // the stroke's two and 0x019D stay
    EXPECT_TRUE(c.primary.HasProperty(0x019D));
    stroke.Clear();
    EXPECT_EQ(c.primary.GetPropertyCount(), 1);
}

TEST(EshPropertyGroups, ChildRectangleThroughTheGroupRecord) {
    EshContentRecordSet c;
    EshGroupProperties group(&c);
    EXPECT_THROW(group.SetChildRect(CsRect<int32_t>(1, 2, 3, 4)), CsException);
    EshSpgr spgr;
    group.SetChildRectRecord(&spgr);
    group.SetChildRect(CsRect<int32_t>(1, 2, 3, 4));
    EXPECT_EQ(spgr.rect.bottom(), 4);
    EXPECT_EQ(group.GetChildRect().left(), 1);
}

TEST(EshPropertyGroups, CopyRecordSet) {
    EshContentRecordSet a, b;
    EshFill fillA(&a), fillB(&b);
    EshColor red;
    red.SetRGB(255, 0, 0);
    fillA.SetFillColor(red);
    a.anchor[1] = 7;
    fillB.CopyRecordSet(fillA);
    EXPECT_TRUE(fillB.HasFillColor());
    EXPECT_EQ(b.anchor[1], 7);
    EXPECT_EQ(b.tertiary.GetType(), 0xF122);
}

TEST(EshGeometryProperties, DefaultsAndKeptIdentifiers) {
    EshGeometryProperties g;
    EXPECT_EQ(g.geoRight, 21600);
    EXPECT_EQ(g.xLimo, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(g.SetValue(0x0142, 1000), 1);
    EXPECT_EQ(g.SetValue(0x0150, 9), 1);
    EXPECT_EQ(g.adjustValues[9], 9);
    EXPECT_EQ(g.SetValue(0x0180, 9), 0);
    EXPECT_EQ(g.SetFlag(0x017D, true), 1);
    EXPECT_EQ(g.SetTable(0x0156, new EshTablePropVal<EshFormula>), 1);
    EXPECT_EQ(g.SetTable(0x0999, new EshRawPropVal), 0);          // deleted, not leaked
    EXPECT_EQ(g.SetTable(0x0145, new EshTablePropVal<long>), 0);  // wrong class
    EXPECT_NE(g.GetGuides(), nullptr);
    EXPECT_EQ(g.Reset(), 1);
    EXPECT_EQ(g.geoRight, 21600);
    EXPECT_EQ(g.fGtextOK, 0);
    EXPECT_EQ(g.GetGuides(), nullptr);
    EXPECT_EQ(g.GetSegments(), nullptr);
}

TEST(EshGeometryProperties, SegmentsBuiltFromThePathKind) {
    struct Case {
        int32_t path;
        uint32_t coordinates;
        std::vector<std::pair<uint32_t, uint16_t>> built;  // type, count
    } cases[] = {
        {0, 8, {{2, 1}, {0, 3}, {4, 1}}},
        {1, 8, {{2, 1}, {0, 3}, {3, 1}, {4, 1}}},
        {2, 8, {{2, 1}, {1, 1}, {4, 1}}},
        {3, 14, {{2, 1}, {1, 2}, {3, 1}, {4, 1}}},
        {1, 0, {{2, 1}, {0, 0}, {3, 1}, {4, 1}}},
    };
    for (const Case& k : cases) {
        EshGeometryProperties g;
        g.SetValue(0x0144, k.path);
        auto* vertices = new EshPathParamTable;
        vertices->Resize(k.coordinates);
        g.SetTable(0x0145, vertices);
        EshTablePropVal<EshPathCommand>* segments = g.GetSegments();
        ASSERT_NE(segments, nullptr);
        ASSERT_EQ(segments->GetCount(), k.built.size()) << k.path;
        for (uint32_t i = 0; i < k.built.size(); ++i) {
            EXPECT_EQ(segments->At(i).type, k.built[i].first) << k.path << " " << i;
            EXPECT_EQ(segments->At(i).count, k.built[i].second) << k.path << " " << i;
        }
        EXPECT_EQ(g.GetSegments(), segments);
    }
    EshGeometryProperties complex;
    complex.SetValue(0x0144, 4);
    complex.SetTable(0x0145, new EshPathParamTable);
    try {
        complex.GetSegments();
        FAIL() << "no exception";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, EshError::MalformedGeometry);
    }
}
