// The drawing writer: containers closed by their child counts, shape containers
// of shapes, groups, backgrounds and patriarchs with the flags the writer sets,
// and a written drawing read back by the record reader.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshBinaryReader.h"
#include "RXF_officecommon/src/officeart/EshBinaryWriter.h"
#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "EshTestStream.h"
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

// Answers that shapes lie in a group below the patriarch while told so.
class ChildAwareWriter : public EshBinaryWriter {
public:
    bool child = false;
    bool IsChildShape() override { return child; }
    bool IsChildGroup() override { return child; }
};

}  // namespace

TEST(EshBinaryWriter, ContainersCloseAfterTheirChildren) {
    EshTestStream s(4096u);
    EshBinaryWriter w;
    w.Attach(&*s);
    EshContainer c(0xF005);
    for (int i = 0; i < 3; ++i) c.AddChildHeader(EshHeader());
    w.WriteObject(c);
    EshArcRule a, b;
    EshCalloutRule d;
    w.WriteObject(a);
    w.WriteObject(b);
    EXPECT_EQ(w.GetOpenContainerCount(), 1u);
    EXPECT_EQ(CodeOf([&] { w.Reset(); }), EshError::WriterResetOpen);
    w.WriteObject(d);
    EXPECT_EQ(w.GetOpenContainerCount(), 0u);
    auto out = s.Bytes(s->Tell());
    EXPECT_EQ(Get16(out, 0), 0x000F);
    EXPECT_EQ(Get32(out, 4), 48u);
    EshContainer empty(0xF001);
    w.WriteObject(empty);
    out = s.Bytes(s->Tell());
    ASSERT_EQ(out.size(), 64u);
    EXPECT_EQ(Get16(out, 58), 0xF001);
    EXPECT_EQ(Get32(out, 60), 0u);
    EshObject odd(2);
    EXPECT_EQ(CodeOf([&] { w.WriteObject(odd); }), CsError::OutOfRange);
    EXPECT_EQ(CodeOf([&] { w.EndContainer(); }), CsError::NoElement);
    w.Reset();
    EXPECT_FALSE(w.IsAttached());
    EXPECT_EQ(CodeOf([&] { w.Attach(nullptr); }), EshError::NoStream);
}

TEST(EshBinaryWriter, ChildShapeContainer) {
    EshTestStream s(4096u);
    ChildAwareWriter w;
    w.child = true;
    w.Attach(&*s);
    EshShape shape;
    shape.GetProperties().SetShapeType(1);
    shape.GetFill().SetFFilled(true);
    shape.GetRecords().anchor[2] = 500;
    w.WriteObject(shape);
    auto out = s.Bytes(s->Tell());
    EXPECT_EQ(Get16(out, 2), 0xF004);
    EXPECT_EQ(Get16(out, 8 + 2), 0xF00A);
    EXPECT_EQ(Get32(out, 8 + 12) & 0x202u, 0x202u);  // fChild and fHaveAnchor
    EXPECT_EQ(Get16(out, 24 + 2), 0xF00B);
    const size_t anchorAt = 24 + 8 + Get32(out, 24 + 4);
    EXPECT_EQ(Get16(out, anchorAt + 2), 0xF00F);
    EXPECT_EQ(Get32(out, anchorAt + 16), 500u);
    EXPECT_EQ(out.size(), anchorAt + 24);
}

TEST(EshBinaryWriter, BackgroundFlags) {
    EshTestStream s(4096u);
    EshBinaryWriter w;
    w.Attach(&*s);
    EshBackground background;
    w.WriteObject(background);
    auto out = s.Bytes(s->Tell());
    EXPECT_EQ(Get16(out, 8), 0x0012);  // shape type 1, version 2
    EXPECT_EQ(Get32(out, 8 + 12) & 0xC00u, 0xC00u);
    // Primary table entries: 0x01FF (use bit 19, value bit 3 clear) and 0x033F.
    const size_t table = 24;
    EXPECT_EQ(Get16(out, table + 8), 0x01FF);
    EXPECT_EQ(Get32(out, table + 10), 0x00080000u);
    EXPECT_EQ(Get16(out, table + 14), 0x033F);
    EXPECT_EQ(Get32(out, table + 16), 0x00010001u);
}

TEST(EshBinaryWriter, DrawingReadsBack) {
    EshTestStream s(8192u);
    ChildAwareWriter w;
    w.Attach(&*s);
    EshContainer dgContainer(0xF002), groupContainer(0xF003), nested(0xF003);
    EshDg dg;
    dg.SetInstance(1);
    dg.shapeCount = 4;
    EshPatriarch patriarch;
    patriarch.shapeId = 0x400;
    EshShape rectangle, ellipse, textBox;
    rectangle.GetProperties().SetShapeType(1);
    rectangle.GetProperties().SetShapeId(0x401);
    ellipse.GetProperties().SetShapeType(3);
    ellipse.GetProperties().SetShapeId(0x404);
    ellipse.GetRecords().anchor[0] = 10;
    textBox.GetProperties().SetShapeType(202);
    textBox.GetProperties().SetShapeId(0x405);
    EshGroup group;
    group.CreateChildRect();
    group.GetProperties().SetChildRect(CsRect<int32_t>(0, 0, 100, 100));
    group.GetProperties().SetShapeId(0x403);
    EshBackground background;
    background.GetProperties().SetBWMode(1);
    background.GetRecords().shape.shapeId = 0x406;
    dgContainer.AddChild(dg);
    dgContainer.AddChild(groupContainer);
    dgContainer.AddChild(background);
    for (EshObject* o : std::initializer_list<EshObject*>{&patriarch, &rectangle, &nested, &textBox})
        groupContainer.AddChild(*o);
    nested.AddChild(group);
    nested.AddChild(ellipse);

    w.WriteObject(dgContainer);
    w.WriteObject(dg);
    w.WriteObject(groupContainer);
    w.WriteObject(patriarch);
    w.WriteObject(rectangle);
    w.WriteObject(nested);
    w.child = true;
    w.WriteObject(group);
    w.WriteObject(ellipse);
    w.child = false;
    w.WriteObject(textBox);
    w.WriteObject(background);
    EXPECT_EQ(w.GetOpenContainerCount(), 0u);
    const uint32_t size = s->Tell();
    auto bytes = s.Bytes(size);
    EXPECT_EQ(Get32(bytes, 4), size - 8);

    EshTestStream in(bytes);
    EshBinaryReader r;
    r.Attach(&*in);
    EshReaderState start;
    r.SaveState(start);
    EshPatriarch readPatriarch;
    r.ReadObject(readPatriarch);
    EXPECT_EQ(readPatriarch.shapeId, 0x400u);
    std::vector<uint16_t> types;
    for (;;) {
        EshShape shape;
        if (CodeOf([&] { r.ReadObject(shape); }) == EshError::NoObjectOfKind) break;
        types.push_back(shape.GetShapeType());
        if (shape.GetShapeType() == 3) {
            EXPECT_EQ(shape.GetRecords().anchor[0], 10);
            EXPECT_EQ(shape.GetRecords().shape.fChild, 1);
        }
    }
    EXPECT_EQ(types, (std::vector<uint16_t>{1, 3, 202}));
    r.RestoreState(start);
    EshGroup readGroup;
    r.ReadObject(readGroup);
    EXPECT_EQ(readGroup.GetProperties().GetChildRect().bottom(), 100);
    EXPECT_EQ(readGroup.GetRecords().shape.fGroup, 1);
    r.RestoreState(start);
    EshBackground readBackground;
    r.ReadObject(readBackground);
    EXPECT_EQ(readBackground.GetProperties().GetBWMode(), 1);
    EXPECT_TRUE(r.AtEnd());
}
