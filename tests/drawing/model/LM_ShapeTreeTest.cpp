// Group records of the shape tree: what a new group holds, the difference between
// an unset and a false flag, the child space apart from the transform, and opaque
// data that stays with the object it was read into.
#include <gtest/gtest.h>

#include <memory>

#include "drawing/model/LM_GroupShape.h"

using namespace VRN::LM_DOM;

namespace {

struct Member {};

struct Marker : LM_OpaqueData {};

// A copyable model record that carries opaque data.
struct Record : LM_OpaqueDataHolder {
    int value = 0;
};

TEST(LM_GroupShape, NewGroupHoldsDefaults) {
    LM_GroupShape<Member> group;
    EXPECT_TRUE(group.children.empty());
    EXPECT_EQ(group.GetGroupExtension(), nullptr);

    const LM_GroupShapeNvProps& nv = group.nvGrpSpPr;
    EXPECT_EQ(nv.id.Get(), 0xFFFFFFFFu);
    EXPECT_TRUE(nv.name.empty());
    EXPECT_TRUE(nv.descr.empty());
    EXPECT_FALSE(nv.hidden);
    EXPECT_EQ(nv.hlinkClick, nullptr);
    EXPECT_EQ(nv.hlinkHover, nullptr);
    EXPECT_EQ(nv.grpSpLocks, nullptr);
    EXPECT_EQ(nv.GetOpaqueData(), nullptr);

    const LM_GroupShapeProps& sp = group.grpSpPr;
    EXPECT_FALSE(sp.bwMode.IsSet());
    EXPECT_FALSE(sp.ext.IsSet());
    EXPECT_FALSE(sp.off.IsSet());
    EXPECT_FALSE(sp.rot.IsSet());
    EXPECT_FALSE(sp.flipH.IsSet());
    EXPECT_FALSE(sp.flipV.IsSet());
    EXPECT_FALSE(sp.chExt.IsSet());
    EXPECT_FALSE(sp.chOff.IsSet());
    EXPECT_FALSE(sp.HasTransform());
    EXPECT_EQ(sp.fill, nullptr);
    EXPECT_EQ(sp.effects, nullptr);
    EXPECT_EQ(sp.scene3d, nullptr);
}

TEST(LM_GroupLocking, AllUnsetAndCopied) {
    LM_GroupLocking locks;
    for (const auto* flag : {&locks.noChangeAspect, &locks.noGrp, &locks.noMove, &locks.noResize, &locks.noRot,
                             &locks.noSelect, &locks.noUngrp})
        EXPECT_EQ(flag->Get(), nullptr);
    locks.noUngrp = true;
    locks.noMove = false;
    LM_GroupLocking copy(locks);
    ASSERT_NE(copy.noUngrp.Get(), nullptr);
    EXPECT_TRUE(*copy.noUngrp.Get());
    ASSERT_NE(copy.noMove.Get(), nullptr);
    EXPECT_FALSE(*copy.noMove.Get());
    EXPECT_EQ(copy.noGrp.Get(), nullptr);
}

TEST(LM_CommonShapeProps, FalseFlipIsNotUnset) {
    LM_GroupShapeProps unset, no, yes;
    no.flipH = false;
    yes.flipH = true;
    EXPECT_EQ(unset.flipH.Get(), nullptr);
    ASSERT_NE(no.flipH.Get(), nullptr);
    ASSERT_NE(yes.flipH.Get(), nullptr);
    EXPECT_FALSE(*no.flipH.Get());
    EXPECT_TRUE(*yes.flipH.Get());
    EXPECT_TRUE(no.HasTransform());
}

TEST(LM_GroupShapeProps, ChildSpaceWithoutTransform) {
    LM_GroupShapeProps sp;
    sp.chOff = LM_Point2D{LM_Coordinate(-100), LM_Coordinate(200)};
    sp.chExt = LM_PositiveSize2D{LM_PositiveCoordinate(914400), LM_PositiveCoordinate(457200)};
    EXPECT_FALSE(sp.HasTransform());
    EXPECT_FALSE(sp.off.IsSet());
    EXPECT_FALSE(sp.ext.IsSet());
    EXPECT_EQ(sp.chOff.Value().x.Get(), -100);
    EXPECT_EQ(sp.chExt.Value().cy.Get(), 457200ULL);
}

TEST(LM_OpaqueDataHolder, StaysWithTheObjectItWasReadInto) {
    auto data = std::make_shared<Marker>();
    Record source;
    source.value = 7;
    source.SetOpaqueData(data);

    Record copy(source);
    EXPECT_EQ(copy.value, 7);
    EXPECT_EQ(copy.GetOpaqueData(), nullptr);

    auto own = std::make_shared<Marker>();
    Record target;
    target.SetOpaqueData(own);
    target = source;
    EXPECT_EQ(target.value, 7);
    EXPECT_EQ(target.GetOpaqueData(), own);
    EXPECT_EQ(source.GetOpaqueData(), data);
}

TEST(LM_OpaqueDataHolder, ReleasedWithTheObject) {
    std::weak_ptr<LM_OpaqueData> watch;
    {
        LM_GroupShapeNvProps nv;
        auto data = std::make_shared<Marker>();
        watch = data;
        nv.SetOpaqueData(data);
    }
    EXPECT_TRUE(watch.expired());
}

}  // namespace
