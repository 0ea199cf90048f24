// Newton iteration as the path solvers use it, and the non-finite test.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "base/core/CsMath.h"

namespace {

// f(x) = x^2 - c, counting evaluations and checking the derivative comes first.
class Square final : public CsMath::NewtonRootFinder {
public:
    explicit Square(double c) : c_(c) {}
    double Function(double x) override {
        EXPECT_TRUE(derivativeFirst_);
        derivativeFirst_ = false;
        ++steps;
        return x * x - c_;
    }
    double Derivative(double x) override {
        derivativeFirst_ = true;
        return 2 * x;
    }
    int steps = 0;

private:
    double c_;
    bool derivativeFirst_ = false;
};

}  // namespace

TEST(Newton, SolveConvergesOnSquareRoot) {
    Square f(2);
    const double x = f.Solve(1, 1e-12);
    EXPECT_NEAR(x, 1.4142135623731, 1e-12);
    EXPECT_LE(f.steps, 8);
}

TEST(Newton, SolveStopsAfterOneHundredSteps) {
    Square noRoot(-1);  // x^2 + 1 has no real root
    noRoot.Solve(0.5, 1e-12);
    EXPECT_EQ(noRoot.steps, 100);
    Square zeroDerivative(2);  // starts where f' = 0: the step is non-finite
    const double x = zeroDerivative.Solve(0, 0.01);
    EXPECT_EQ(zeroDerivative.steps, 100);
    EXPECT_TRUE(ChIsNonFinite(x));
}

TEST(Newton, SolveToleranceIsStrict) {
    Square f(4);  // from 2 the step moves exactly 0: not below a tolerance of 0
    EXPECT_EQ(f.Solve(2, 0), 2);
    EXPECT_EQ(f.steps, 100);
}

TEST(Newton, IterateTakesExactlyNSteps) {
    Square f(2);
    EXPECT_EQ(f.Iterate(3, 0), 3);
    EXPECT_EQ(f.steps, 0);
    EXPECT_DOUBLE_EQ(f.Iterate(1, 1), 1.5);
    EXPECT_DOUBLE_EQ(f.Iterate(1, 2), 1.5 - (1.5 * 1.5 - 2) / 3);
    EXPECT_EQ(f.steps, 3);
}

TEST(Newton, NonFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(ChIsNonFinite(std::nan("")));
    EXPECT_TRUE(ChIsNonFinite(inf));
    EXPECT_TRUE(ChIsNonFinite(-inf));
    EXPECT_FALSE(ChIsNonFinite(std::numeric_limits<double>::max()));
    EXPECT_FALSE(ChIsNonFinite(-std::numeric_limits<double>::denorm_min()));
    EXPECT_FALSE(ChIsNonFinite(0.0));
}
