// Tests of the geometry values and the colour value: defaults, coordinate order,
// bounds-checked access, the plane through three points.
#include "base/core/CsGeometry.h"

#include <gtest/gtest.h>

#include "base/core/ChVector.h"
#include "base/core/CsColour.h"

namespace {

TEST(FixedSizeArray, ZeroByDefaultAndIndexChecked) {
    FixedSizeArray<int, 3> a;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a[i], 0);
    a[2] = 7;
    EXPECT_EQ(a.At(2), 7);
    try {
        a.At(3);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
    CsRect<double> r;
    EXPECT_EQ(r.left() + r.top() + r.right() + r.bottom(), 0.0);
}

TEST(CsGeometry, ValuesSitInMemberOrder) {
    CsRect<long> r(1, 2, 3, 4);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r[i], static_cast<long>(i + 1));
    CsPoint<short> p(-5, 6);
    EXPECT_EQ(p[0], -5);
    EXPECT_EQ(p[1], 6);
    CsSize<unsigned short> s(640, 480);
    EXPECT_EQ(s[0], 640);
    EXPECT_EQ(s.height(), 480);
    CsPoint3D<double> q(1, 2, 3);
    EXPECT_EQ(q[2], 3.0);
}

TEST(CsGeometry, RectanglesAreNotNormalised) {
    CsRect<long> r(10, 20, 4, 5);
    EXPECT_EQ(r.Width(), -6);
    EXPECT_EQ(r.Height(), -15);
    CsRect<long> n = r.Normalized();
    EXPECT_EQ(n, CsRect<long>(4, 5, 10, 20));
    EXPECT_TRUE(n.Contains(CsPoint<long>(4, 5)));
    EXPECT_FALSE(n.Contains(CsPoint<long>(10, 5)));
    n.Offset(1, -1);
    EXPECT_EQ(n, CsRect<long>(5, 4, 11, 19));
}

TEST(CsGeometry, PointEqualityAndArithmetic) {
    CsPoint<double> a(1.0, 2.0), b(1.0 + 1e-10, 2.0);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(CsPoint<double>(1.0 + 1e-8, 2.0)));
    EXPECT_EQ(a + CsPoint<double>(2, 3), CsPoint<double>(3, 5));
    EXPECT_EQ(a - CsPoint<double>(2, 3), CsPoint<double>(-1, -1));
}

TEST(CsPlane, ThroughThreePoints) {
    struct Case {
        CsPoint3D<double> p1, p2, p3;
        double a, b, c, d;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0, 0, 1, 0},
        {{0, 0, 5}, {2, 0, 5}, {2, 3, 5}, 0, 0, 1, 5},
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0, 0, -1, 0},
        {{3, 0, 0}, {3, 1, 0}, {3, 1, 1}, 1, 0, 0, 3},
        {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, 0, 0, 0, 0},  // normal stays (0, 0, 0)
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0, 0, 0, 0},  // collinear
    };
    for (const Case& c : cases) {
        CsPlane p(c.p1, c.p2, c.p3);
        EXPECT_NEAR(p.a(), c.a, 1e-12);
        EXPECT_NEAR(p.b(), c.b, 1e-12);
        EXPECT_NEAR(p.c(), c.c, 1e-12);
        EXPECT_NEAR(p.d(), c.d, 1e-12);
    }
    CsPlane tilted(CsPoint3D<double>(1, 0, 0), CsPoint3D<double>(0, 1, 0), CsPoint3D<double>(0, 0, 1));
    double s = 1 / std::sqrt(3.0);
    EXPECT_NEAR(tilted.a(), s, 1e-12);
    EXPECT_NEAR(tilted.d(), s, 1e-12);
    EXPECT_NEAR(tilted.Distance(CsPoint3D<double>(1, 1, 1)), 2 * s, 1e-12);
    EXPECT_NEAR(tilted.Distance(CsPoint3D<double>(0, 0, 1)), 0, 1e-12);
}

TEST(CsColour, DefaultIsOpaqueBlackAndVectorsFillWithIt) {
    CsColour c;
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 0);
    ChVector<CsColour> palette;
    palette.Append(CsColour(128, 1, 2, 3));
    palette.SetCount(3);
    EXPECT_EQ(palette.At(0), CsColour(128, 1, 2, 3));
    EXPECT_EQ(palette.At(2), CsColour());
}

}  // namespace
