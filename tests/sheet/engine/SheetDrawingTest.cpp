// A worksheet's drawing root: the empty group every sheet starts with, its life
// beyond the sheet while shared, visits of the group and shape attachments.
#include <gtest/gtest.h>

#include <memory>

#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/SheetDrawingRoots.h"

using namespace VRN::TL_Engine;

namespace {

std::unique_ptr<CSpreadSheet> NewSheet() {
    return std::unique_ptr<CSpreadSheet>(
        static_cast<CSpreadSheet*>(CreateSheet(nullptr, CsString("S"), 0, kSheetRows, kSheetColumns)));
}

struct Counted : TL_ShapeAttachment {
    explicit Counted(int& alive) : m_alive(alive) { ++m_alive; }
    ~Counted() override { --m_alive; }
    int& m_alive;
};

struct Marker : VRN::LM_DOM::LM_OpaqueData {};

// Records which operation each visit reached.
struct Recorder : TL_ShapeVisitor {
    void Visit(TL_ShapeBase&) override { ++fallback; }
    void Visit(TL_GroupShape& g) override { groups.push_back(&g); }
    int fallback = 0;
    std::vector<TL_GroupShape*> groups;
};

struct ConstRecorder : TL_ShapeConstVisitor {
    void Visit(const TL_ShapeBase&) override { ++fallback; }
    void Visit(const TL_GroupShape& g) override { groups.push_back(&g); }
    int fallback = 0;
    std::vector<const TL_GroupShape*> groups;
};

}  // namespace

TEST(SheetDrawing, NewSheetHasEmptyGroup) {
    auto sheet = NewSheet();
    const ISpreadSheet& constSheet = *sheet;
    TL_GroupShape& group = sheet->GetDrawing();
    EXPECT_EQ(&constSheet.GetDrawing(), &group);
    EXPECT_TRUE(group.children.empty());
    EXPECT_EQ(group.GetAttachment(), nullptr);
    EXPECT_EQ(group.GetOpaqueData(), nullptr);
    EXPECT_EQ(group.GetGroupExtension(), nullptr);
    EXPECT_EQ(group.nvGrpSpPr.id.Get(), 0xFFFFFFFFu);
    EXPECT_FALSE(group.grpSpPr.HasTransform());
    EXPECT_FALSE(group.grpSpPr.chOff.IsSet());
    EXPECT_FALSE(group.grpSpPr.chExt.IsSet());
    // Each sheet has a group of its own.
    auto other = NewSheet();
    EXPECT_NE(&other->GetDrawing(), &group);
}

TEST(SheetDrawing, SharedGroupOutlivesSheet) {
    int alive = 0;
    std::shared_ptr<TL_GroupShape> kept;
    std::weak_ptr<TL_GroupShape> watch;
    {
        auto sheet = NewSheet();
        kept = sheet->GetSharedDrawing();
        watch = kept;
        ASSERT_EQ(kept.get(), &sheet->GetDrawing());
        auto child = std::make_shared<TL_GroupShape>();
        child->SetAttachment(std::make_shared<Counted>(alive));
        sheet->GetDrawing().children.push_back(child);
        sheet->GetDrawing().nvGrpSpPr.name = u"Root";
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(kept->nvGrpSpPr.name, u"Root");
    ASSERT_EQ(kept->children.size(), 1u);
    EXPECT_EQ(alive, 1);
    kept.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(alive, 0);  // children go with the last holder of the group
}

TEST(SheetDrawing, UnsharedGroupGoesWithSheet) {
    std::weak_ptr<TL_GroupShape> watch;
    {
        auto sheet = NewSheet();
        watch = sheet->GetSharedDrawing();
    }
    EXPECT_TRUE(watch.expired());
}

TEST(SheetDrawing, GroupVisitsReachGroupOperation) {
    TL_GroupShape group;
    auto nested = std::make_shared<TL_GroupShape>();
    group.children.push_back(nested);

    Recorder recorder;
    TL_ShapeBase& asShape = *group.children.front();
    asShape.Accept(recorder);
    group.Accept(recorder);
    ASSERT_EQ(recorder.groups.size(), 2u);
    EXPECT_EQ(recorder.groups[0], nested.get());
    EXPECT_EQ(recorder.groups[1], &group);
    EXPECT_EQ(recorder.fallback, 0);

    ConstRecorder constRecorder;
    const TL_ShapeBase& constShape = group;
    constShape.Accept(constRecorder);
    ASSERT_EQ(constRecorder.groups.size(), 1u);
    EXPECT_EQ(constRecorder.groups[0], &group);
    EXPECT_EQ(constRecorder.fallback, 0);
}

TEST(SheetDrawing, AttachmentAndOpaqueDataReleased) {
    int alive = 0;
    std::weak_ptr<VRN::LM_DOM::LM_OpaqueData> opaque;
    {
        TL_GroupShape group;
        auto first = std::make_shared<Counted>(alive);
        group.SetAttachment(first);
        EXPECT_EQ(group.GetAttachment(), first.get());
        group.SetAttachment(std::make_shared<Counted>(alive));
        first.reset();
        EXPECT_EQ(alive, 1);  // the replaced attachment is dropped
        auto data = std::make_shared<Marker>();
        opaque = data;
        group.SetOpaqueData(data);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(opaque.expired());
}
