// Bounded DrawingML numbers: range limits, unbounded instances, floating values
// truncated toward zero, and values that do not fit the value type at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "drawing/model/LM_PrimitiveType.h"

using namespace VRN;
using VRN::LM_DOM::LM_Coordinate;
using VRN::LM_DOM::LM_PositiveCoordinate;

namespace {

using Percent = LM_PrimitiveType<unsigned int, 0U, 100000U>;
using UnboundedU = LM_PrimitiveType<unsigned int, 0U, 0U>;
using UnboundedI = LM_PrimitiveType<int, 0, 0>;
using Columns = LM_PrimitiveType<unsigned int, 1U, 16U>;

int CodeOf(const std::function<void()>& make) {
    try {
        make();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

struct Case {
    const char* what;
    std::function<long double()> make;  // the stored value
    bool accepted;
    long double expected;
};

TEST(LM_PrimitiveType, RangesAndConversions) {
    const long double kBound = 27273042316900.0L;
    const Case cases[] = {
        {"percent 0", [] { return Percent(0).Get(); }, true, 0},
        {"percent 100000", [] { return Percent(100000).Get(); }, true, 100000},
        {"percent 100001", [] { return Percent(100001).Get(); }, false, 0},
        {"percent 4294967295", [] { return Percent(4294967295U).Get(); }, false, 0},
        {"percent -1 as int", [] { return Percent(-1).Get(); }, false, 0},
        {"percent 2.9", [] { return Percent(2.9).Get(); }, true, 2},
        {"percent -0.5", [] { return Percent(-0.5).Get(); }, false, 0},
        {"percent NaN", [] { return Percent(std::nan("")).Get(); }, false, 0},
        {"coordinate low bound", [] { return (long double)LM_Coordinate(-27273042316900LL).Get(); }, true, -kBound},
        {"coordinate high bound", [] { return (long double)LM_Coordinate(27273042316900LL).Get(); }, true, kBound},
        {"coordinate past high", [] { return (long double)LM_Coordinate(27273042316901LL).Get(); }, false, 0},
        {"coordinate past low", [] { return (long double)LM_Coordinate(-27273042316901LL).Get(); }, false, 0},
        {"extent negative", [] { return (long double)LM_PositiveCoordinate(-1).Get(); }, false, 0},
        {"extent high bound", [] { return (long double)LM_PositiveCoordinate(27273042316900ULL).Get(); }, true, kBound},
        {"unbounded unsigned max", [] { return UnboundedU(4294967295U).Get(); }, true, 4294967295.0L},
        {"unbounded int min", [] { return UnboundedI(std::numeric_limits<int>::min()).Get(); }, true, -2147483648.0L},
        {"unbounded int from too wide", [] { return UnboundedI(1LL << 40).Get(); }, false, 0},
        {"unbounded unsigned from -1", [] { return UnboundedU(-1).Get(); }, false, 0},
        {"unbounded int from 1e20", [] { return UnboundedI(1e20).Get(); }, false, 0},
        {"unbounded int -2.9", [] { return UnboundedI(-2.9).Get(); }, true, -2},
        {"columns 0", [] { return Columns(0).Get(); }, false, 0},
        {"columns 16", [] { return Columns(16).Get(); }, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        long double got = -12345;
        const int code = CodeOf([&] { got = c.make(); });
        if (c.accepted) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(got, c.expected);
        } else {
            EXPECT_EQ(code, CsError::OutOfRange);
        }
    }
}

TEST(LM_PrimitiveType, FailedAssignmentKeepsValue) {
    Percent p(500);
    EXPECT_EQ(CodeOf([&] { p = 100001; }), CsError::OutOfRange);
    EXPECT_EQ(p.Get(), 500U);
    p = 99999.99;
    EXPECT_EQ(p.Get(), 99999U);
}

TEST(LM_GenericPointSize, DefaultZeroAndCompare) {
    LM_DOM::LM_Point2D a;
    EXPECT_EQ(a.x.Get(), 0);
    EXPECT_EQ(a.y.Get(), 0);
    LM_DOM::LM_Point2D b{LM_Coordinate(5), LM_Coordinate(-7)};
    EXPECT_FALSE(a == b);
    a.x = 5;
    a.y = -7;
    EXPECT_TRUE(a == b);
    LM_DOM::LM_PositiveSize2D s{LM_PositiveCoordinate(914400), LM_PositiveCoordinate(0)};
    EXPECT_EQ(s.cx.Get(), 914400ULL);
}

}  // namespace
