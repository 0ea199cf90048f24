// The drawing tree: root headers, semantic dispatch, fill and line answers by
// shape type and placeholder, and colour references of shapes and backgrounds,
// including references that lead back to themselves.
#include <gtest/gtest.h>

#include <string>

#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshVisitor.h"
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

EshColor Ref(uint8_t index, uint8_t type = 0, uint8_t parameter = 0) {
    EshColor c;
    c.SetKindAndPayload(EshColor::ShapeColorRef, 0);
    c.SetShapeColorRef(index, type, parameter, false, false, false);
    return c;
}

EshColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
    EshColor c;
    c.SetRGB(r, g, b);
    return c;
}

class Recorder : public EshSemanticVisitor {
public:
    std::string seen;
    bool VisitShape(EshShape& s) override {
        seen = "shape";
        return EshSemanticVisitor::VisitShape(s);
    }
    bool VisitGroup(EshGroup&) override {
        seen = "group";
        return true;
    }
    bool VisitObject(EshObject&) override {
        if (seen.empty()) seen = "object";
        return true;
    }
};

class DataModelOnly : public EshDataModelVisitor {
public:
    std::string seen;
    bool VisitObject(EshObject&) override {
        seen = "object";
        return true;
    }
};

}  // namespace

TEST(EshRoot, ChildHeaders) {
    EshRoot root;
    EXPECT_EQ(root.GetKind(), EshObjectKind::Root);
    EXPECT_EQ(root.GetChildCount(), 0u);
    EXPECT_EQ(CodeOf([&] { root.GetChildType(0); }), CsError::IndexOutOfRange);
    root.SetChildType(3, 0xF002);
    ASSERT_EQ(root.GetChildCount(), 4u);
    EXPECT_TRUE(root.GetChildHeader(2)->IsEmpty());
    EXPECT_EQ(root.GetChildType(3), 0xF002);
    EXPECT_EQ(root.GetChildVersion(3), 0);
    root.SetChildCount(1);
    EXPECT_EQ(root.GetChildCount(), 1u);
    EshRoot other;
    EXPECT_EQ(other.AddChild(0xF002, 15), 1u);
    EshShape shape;
    other.AddChild(shape);
    EXPECT_EQ(other.GetChildType(1), 7);
    EXPECT_EQ(other.GetChildHeader(1)->length, 0u);
    other.DeleteChildren();
    EXPECT_EQ(other.GetChildCount(), 0u);
}

TEST(EshRoot, SearchWithoutInstances) {
    EshRoot root;
    root.AddChild(0xF002, 15);
    EXPECT_EQ(root.FindChild(0, 0xF002, 0xFFFF), 0u);
    EXPECT_EQ(CodeOf([&] { root.FindChild(0, 0xF002, 0); }), CsError::IndexOutOfRange);
    EXPECT_EQ(root.FindChild(0, 0xF003, 0), EshNoChild);
}

TEST(EshDrawing, SemanticDispatch) {
    EshShape shape;
    EshGroup group;
    EshBackground background;
    EshPatriarch patriarch;
    EshShapeDefaults defaults;
    Recorder semantic;
    shape.Accept(semantic);
    EXPECT_EQ(semantic.seen, "shape");
    group.Accept(semantic);
    EXPECT_EQ(semantic.seen, "group");
    semantic.seen.clear();
    EXPECT_TRUE(background.Accept(semantic));
    EXPECT_EQ(semantic.seen, "object");
    EXPECT_TRUE(patriarch.Accept(semantic));
    EXPECT_TRUE(defaults.Accept(semantic));
    EshSp sp;
    EXPECT_TRUE(sp.Accept(semantic));
    DataModelOnly dataModel;
    shape.Accept(dataModel);
    EXPECT_EQ(dataModel.seen, "object");
}

TEST(EshGroup, ChildRectangleStartsAtZero) {
    EshGroup group;
    EXPECT_EQ(group.GetKind(), EshObjectKind::Group);
    group.CreateChildRect();
    CsRect<int32_t> r = group.GetProperties().GetChildRect();
    EXPECT_EQ(r.left(), 0);
    EXPECT_EQ(r.bottom(), 0);
    group.GetProperties().SetChildRect(CsRect<int32_t>(0, 0, 100, 50));
    EXPECT_EQ(group.GetChildRectRecord()->rect.right(), 100);
    EshContent& content = group;
    EXPECT_EQ(&content.GetProperties(), &group.GetProperties());
}

TEST(EshShape, FilledAndStrokedByTypeAndPlaceholder) {
    struct Case {
        int type;
        bool filled, stroked;
    } cases[] = {{75, false, false}, {20, false, true},  {202, false, true}, {150, true, true},
                 {300, true, true},  {1, true, true},    {33, false, true},  {19, false, true}};
    for (const Case& c : cases) {
        EshShape s;
        s.GetProperties().SetShapeType(c.type);
        EXPECT_EQ(s.IsFilled(), c.filled) << c.type;
        EXPECT_EQ(s.IsStroked(), c.stroked) << c.type;
    }
    EshShape frame;
    frame.GetProperties().SetShapeType(75);
    frame.GetFill().SetFFilled(true);
    EXPECT_TRUE(frame.IsFilled());
    EshShape placeholder;
    placeholder.GetProperties().SetShapeType(1);
    placeholder.SetPlaceholder(true);
    EXPECT_FALSE(placeholder.IsFilled());
    EXPECT_FALSE(placeholder.IsStroked());
    placeholder.GetFill().SetFFilled(true);
    EXPECT_TRUE(placeholder.IsFilled());
}

TEST(EshShape, TypeTests) {
    EshShape s;
    s.GetProperties().SetShapeType(45);
    EXPECT_TRUE(s.IsCallout());
    s.GetProperties().SetShapeType(180);
    EXPECT_TRUE(s.IsCallout());
    s.GetProperties().SetShapeType(140);
    EXPECT_TRUE(s.IsTextEffect());
    s.GetProperties().SetShapeType(201);
    EXPECT_TRUE(s.IsHostControl());
    EXPECT_FALSE(s.IsShadowed());
    s.GetShadow().GetContent()->primary.SetProperty(0x023E, EshOpt::KindFlag, 1u);
    EXPECT_TRUE(s.IsShadowed());
}

TEST(EshShape, ColourReferences) {
    EshColorSources sources;
    CsColour out;
    EshShape s;
    s.GetFill().SetFFilled(false);
    s.ResolveShapeColor(out, Ref(0xF7), sources, nullptr);
    EXPECT_EQ(out, CsColour(255, 0, 0, 0));  // the line colour's default black
    EshShape t;
    t.ResolveShapeColor(out, Ref(0xF7), sources, nullptr);
    EXPECT_EQ(out, CsColour(255, 255, 255, 255));  // the fill colour's default white
    t.ResolveShapeColor(out, Ref(0xF5), sources, nullptr);
    EXPECT_EQ(out, CsColour(255, 203, 203, 203));
    t.ResolveShapeColor(out, Ref(0xF5, 1, 128), sources, nullptr);  // darker by half
    EXPECT_EQ(out, CsColour(255, 101, 101, 101));
    EXPECT_EQ(CodeOf([&] { t.ResolveShapeColor(out, Ref(0xF4), sources, nullptr); }), CsError::NotSupported);
    t.GetStroke().SetLineColor(Rgb(0, 0, 200));
    t.ResolveShapeColor(out, Ref(0xF1), sources, nullptr);
    EXPECT_EQ(out.blue, 200);
    t.GetShadow().SetShadowColor(Rgb(9, 8, 7));
    t.ResolveShapeColor(out, Ref(0xF3), sources, nullptr);
    EXPECT_EQ(out.red, 9);
    EshShape other;
    other.GetFill().SetFillColor(Rgb(1, 2, 3));
    t.ResolveShapeColor(out, Ref(0xF0), sources, &other.GetFill());
    EXPECT_EQ(out, CsColour(255, 1, 2, 3));
}

TEST(EshShape, ChainedAndSelfReferences) {
    EshColorSources sources;
    CsColour out;
    EshShape s;
    s.GetFill().SetFillColor(Ref(0xF2, 2, 128));  // the fill is the lightened line colour
    s.GetStroke().SetLineColor(Rgb(0, 100, 255));
    s.ResolveShapeColor(out, Ref(0xF0), sources, nullptr);
    EXPECT_EQ(out, CsColour(255, 127, 177, 255));
    EshShape self;
    self.GetFill().SetFillColor(Ref(0xF0));
    EXPECT_EQ(CodeOf([&] { self.ResolveShapeColor(out, Ref(0xF7), sources, nullptr); }), CsError::NotSupported);
    EshShape loop;
    loop.GetFill().SetFillColor(Ref(0xF2));
    loop.GetStroke().SetLineColor(Ref(0xF0));
    EXPECT_EQ(CodeOf([&] { loop.ResolveShapeColor(out, Ref(0xF0), sources, nullptr); }), CsError::NotSupported);
}

TEST(EshBackground, ColourReferences) {
    EshColorSources sources;
    CsColour out;
    EshBackground b;
    EXPECT_EQ(b.GetKind(), EshObjectKind::Background);
    b.ResolveColor(out, Ref(0xF0), sources);
    EXPECT_EQ(out, CsColour(255, 255, 255, 255));
    EXPECT_EQ(CodeOf([&] { b.ResolveColor(out, Ref(0xF5), sources); }), CsError::NotSupported);
    b.GetFill().GetContent()->primary.SetColor(0x0183, Rgb(10, 20, 30));
    b.ResolveColor(out, Ref(0xF5), sources);
    EXPECT_EQ(out.green, 20);
    b.GetFill().SetFFilled(false);
    EXPECT_EQ(CodeOf([&] { b.ResolveColor(out, Ref(0xF7), sources); }), CsError::NotSupported);
    EXPECT_EQ(CodeOf([&] { b.ResolveColor(out, Ref(0xF2), sources); }), CsError::NotSupported);
    b.GetFill().SetFillColor(Ref(0xF0));
    EXPECT_EQ(CodeOf([&] { b.ResolveColor(out, Ref(0xF0), sources); }), CsError::NotSupported);
    b.ResolveColor(out, Rgb(4, 5, 6), sources);
    EXPECT_EQ(out.blue, 6);
}

TEST(EshContentBase, CopyProperties) {
    EshShape a, b;
    a.GetFill().SetFillColor(Rgb(1, 1, 1));
    a.GetRecords().anchor[2] = 99;
    a.GetProperties().SetShapeType(202);
    b.CopyProperties(a);
    EXPECT_TRUE(b.GetFill().HasFillColor());
    EXPECT_EQ(b.GetRecords().anchor[2], 99);
    EXPECT_TRUE(b.IsTextBox());
}

TEST(EshShapeDefaults, PropertiesThroughBothViews) {
    EshShapeDefaults d;
    EXPECT_EQ(d.GetKind(), EshObjectKind::ShapeDefaults);
    EshShapeDefaultsProperties& props = d.GetDefaultsProperties();
    EshBackgroundProperties& bw = props;
    bw.SetBWMode(2);
    EXPECT_TRUE(props.HasBWMode());
    props.SetBorderTopColor(Rgb(7, 7, 7));
    EXPECT_EQ(props.GetBorderTopColor().GetRed(), 7);
    props.ClearBlackWhiteAndBorders();
    EXPECT_FALSE(bw.HasBWMode());
    EXPECT_FALSE(props.HasBorderTopColor());
    d.GetImageData().SetPibName(new CsString("a"));
    d.GetImageData().SetPibName(new CsString("b"));  // the first is destroyed (LeakSanitizer)
    EXPECT_EQ(d.GetRecords().primary.GetPropertyCount(), 1);
}
