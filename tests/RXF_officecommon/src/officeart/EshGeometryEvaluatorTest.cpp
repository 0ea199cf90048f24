// Geometry evaluation: each formula operation, operands by kind and their
// errors, the stretch limits, mapping into the device rectangle (zero-sized
// rectangles included) and references out of range.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshGeometryEvaluator.h"
#include "RXF_officecommon/src/officeart/EshPropertyGroups.h"
#include "base/core/CsException.h"

namespace {

EshFormula::Operand Lit(uint16_t v) { return {EshFormula::Literal, v}; }

EshFormula F(uint32_t op, EshFormula::Operand a, EshFormula::Operand b = {}, EshFormula::Operand c = {}) {
    EshFormula f;
    f.operation = op;
    f.operands[0] = a;
    f.operands[1] = b;
    f.operands[2] = c;
    return f;
}

// Evaluates one formula over the default geometry space.
long One(const EshFormula& f) {
    EshGeometryProperties g;
    auto* guides = new EshTablePropVal<EshFormula>;
    guides->Append(f);
    g.SetTable(0x0156, guides);
    EshGeometryEvaluator e;
    e.Init(&g, CsRect<long>(0, 0, 100, 100), CsRect<long>(0, 0, 21600, 21600));
    e.Prepare();
    return e.GetResults()[0];
}

int CodeOf(auto&& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

}  // namespace

TEST(EshGeometryEvaluator, Operations) {
    struct Case {
        EshFormula f;
        long result;
    } cases[] = {
        {F(0, Lit(10), Lit(5), Lit(3)), 12},
        {F(1, Lit(7), Lit(6), Lit(0)), 42},
        {F(1, Lit(7), Lit(6), Lit(4)), 10},
        {F(2, Lit(7), Lit(8)), 7},
        {F(4, Lit(7), Lit(8)), 7},
        {F(5, Lit(7), Lit(8)), 8},
        {F(6, Lit(0), Lit(1), Lit(2)), 2},
        {F(6, Lit(3), Lit(1), Lit(2)), 1},
        {F(7, Lit(3), Lit(4)), 5},
        {F(8, Lit(1), Lit(1)), 45 * 65536},
        {F(8, Lit(2), Lit(1)), 26 * 65536},
        {F(11, Lit(1000), Lit(1), Lit(0)), 1000},
        {F(12, Lit(1000), Lit(0), Lit(1)), 1000},
        {F(13, Lit(81)), 9},
        {F(14, Lit(5), Lit(2), Lit(1)), 5 + 65536},
        {F(15, Lit(0), Lit(10), Lit(300)), 300},
        {F(15, Lit(20), Lit(10), Lit(300)), 0},
        {F(15, Lit(5), Lit(0), Lit(300)), 0},
        {F(17, Lit(5)), 0},
        {F(1, Lit(0xFFFF), Lit(0xFFFF), Lit(0)), 2147483647},  // saturates instead of wrapping
        {F(0, {EshFormula::Special, 0x0142}), 21600},
        {F(0, {EshFormula::Special, 0x0140}), 10800},
        {F(0, {EshFormula::Special, 0x0153}), static_cast<int32_t>(0x80000000u)},
        {F(0, {EshFormula::Special, 0x0999}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(One(c.f), c.result) << c.f.operation;
}

TEST(EshGeometryEvaluator, AnglesFromGuides) {
    // 90 degrees and 45 degrees less one unit are built by earlier formulas.
    EshGeometryProperties g;
    auto* guides = new EshTablePropVal<EshFormula>;
    guides->Append(F(14, Lit(0), Lit(90), Lit(0)));                      // 0: 90 degrees
    guides->Append(F(9, Lit(1000), {EshFormula::Guide, 0}));             // 1: sin
    guides->Append(F(10, Lit(1000), {EshFormula::Guide, 0}));            // 2: cos
    guides->Append(F(14, Lit(0xFFFF), Lit(44), Lit(0)));                 // 3: 45 degrees - 1
    guides->Append(F(16, Lit(1000), {EshFormula::Guide, 3}));            // 4: tan of 44 degrees
    guides->Append(F(0, {EshFormula::Guide, 6}, Lit(1)));                // 5: a forward reference
    guides->Append(F(0, Lit(3)));                                        // 6
    g.SetTable(0x0156, guides);
    EshGeometryEvaluator e;
    e.Init(&g, CsRect<long>(0, 0, 100, 100), CsRect<long>(0, 0, 21600, 21600));
    e.Prepare();
    EXPECT_EQ(e.GetResults()[1], 1000);
    EXPECT_EQ(e.GetResults()[2], 0);
    EXPECT_EQ(e.GetResults()[4], static_cast<long>(1000 * std::tan(44 / 180.0 * 3.141592653589793)));
    EXPECT_EQ(e.GetResults()[5], 1);  // the later slot read 0
}

TEST(EshGeometryEvaluator, OperandErrors) {
    EXPECT_EQ(CodeOf([] { One(F(0, {EshFormula::AdjustValue, 10})); }), EshError::MalformedGeometry);
    EXPECT_EQ(CodeOf([] { One(F(0, {EshFormula::Guide, 1})); }), EshError::MalformedGeometry);
    EshGeometryProperties g;
    g.adjustValues[9] = 77;
    auto* guides = new EshTablePropVal<EshFormula>;
    guides->Append(F(0, {EshFormula::AdjustValue, 9}));
    g.SetTable(0x0156, guides);
    EshGeometryEvaluator e;
    e.Init(&g, CsRect<long>(0, 0, 1, 1), CsRect<long>(0, 0, 1, 1));
    e.Prepare();
    EXPECT_EQ(e.GetResults()[0], 77);
}

TEST(EshGeometryEvaluator, StretchAndMapping) {
    EshGeometryProperties g;
    g.xLimo = 10800;
    auto* vertices = new EshPathParamTable;
    for (int32_t v : {20000, 0, 10800, 21600}) vertices->Append(EshComputedValue{0, v});
    vertices->Append(EshComputedValue{1, 0});  // the width guide
    vertices->Append(EshComputedValue{1, -1});
    vertices->Append(EshComputedValue{1, 5});
    g.SetTable(0x0145, vertices);
    auto* guides = new EshTablePropVal<EshFormula>;
    guides->Append(F(0, {EshFormula::Special, 0x0142}));
    g.SetTable(0x0156, guides);
    EshGeometryEvaluator e;
    e.Init(&g, CsRect<long>(0, 0, 200, 100), CsRect<long>(0, 0, 21600, 21600));
    ASSERT_EQ(e.Prepare(), vertices);
    EXPECT_EQ(e.GetXStretch(), 21600);
    EXPECT_EQ(e.GetYStretch(), 0);
    EXPECT_EQ(e.GetSpace().right(), 43200);
    EXPECT_EQ(e.GetResults()[0], 43200);
    EXPECT_EQ(e.NextCoordinate(true), 41600);  // x beyond xLimo
    EXPECT_EQ(e.NextCoordinate(true), 0);
    EXPECT_EQ(e.NextCoordinate(true), 10800);  // x at xLimo stays
    EXPECT_EQ(e.NextCoordinate(true), 21600);  // y: no yLimo
    EXPECT_EQ(e.NextCoordinate(true), 43200);
    EXPECT_EQ(e.NextCoordinate(true), 0);      // negative formula index
    EXPECT_EQ(e.NextCoordinate(true), 0);      // beyond the formulas
    EXPECT_EQ(CodeOf([&] { e.NextCoordinate(true); }), CsError::IndexOutOfRange);
}

TEST(EshGeometryEvaluator, MappingIntoTheTarget) {
    EshGeometryProperties g;
    auto* vertices = new EshPathParamTable;
    for (int32_t v : {10800, 21600, 0, 0, 21600, 10800}) vertices->Append(EshComputedValue{0, v});
    g.SetTable(0x0145, vertices);
    EshGeometryEvaluator e;
    e.Init(&g, CsRect<long>(100, 50, 300, 150), CsRect<long>(0, 0, 21600, 21600));
    e.Prepare();
    CsPoint<double> p = e.NextPoint();
    EXPECT_EQ(p.x(), 200);
    EXPECT_EQ(p.y(), 150);
    CsRect<long> r = e.NextRect();
    EXPECT_EQ(r.left(), 100);
    EXPECT_EQ(r.top(), 50);
    EXPECT_EQ(r.right(), 300);
    EXPECT_EQ(r.bottom(), 100);
}

TEST(EshGeometryEvaluator, ZeroExtentsDoNotDivide) {
    struct Case {
        CsRect<long> target, space;
    } cases[] = {
        {CsRect<long>(5, 7, 5, 7), CsRect<long>(0, 0, 21600, 21600)},
        {CsRect<long>(0, 0, 100, 100), CsRect<long>(0, 0, 0, 0)},
        {CsRect<long>(0, 0, 100, 0), CsRect<long>(0, 0, 21600, 0)},
    };
    for (const Case& c : cases) {
        EshGeometryProperties g;
        g.xLimo = 10;
        g.yLimo = 10;
        auto* vertices = new EshPathParamTable;
        for (int32_t v : {100, 200}) vertices->Append(EshComputedValue{0, v});
        g.SetTable(0x0145, vertices);
        EshGeometryEvaluator e;
        e.Init(&g, c.target, c.space);
        e.Prepare();
        EXPECT_EQ(e.GetXStretch(), 0);
        EXPECT_EQ(e.GetYStretch(), 0);
        CsPoint<double> p = e.NextPoint();
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        if (c.target.Width() == 0) EXPECT_EQ(p.x(), c.target.left());
        if (c.space.Height() == 0) EXPECT_EQ(p.y(), c.target.top());
    }
}

TEST(EshGeometryEvaluator, TruncationSaturates) {
    EXPECT_EQ(EshTruncToInt32(1e20), 2147483647);
    EXPECT_EQ(EshTruncToInt32(-1e20), -2147483647 - 1);
    EXPECT_EQ(EshTruncToInt32(std::nan("")), 0);
    EXPECT_EQ(EshTruncToInt32(-2.9), -2);
}
