// Newton steps for the path solvers: derivative first, then the function.
#include "base/core/CsMath.h"

#include <cmath>

namespace CsMath {

double NewtonRootFinder::Step(double x) {
    const double d = Derivative(x);
    const double f = Function(x);
    return x - f / d;
}

double NewtonRootFinder::Iterate(double x0, uint16_t n) {
    double x = x0;
    for (uint16_t i = 0; i < n; ++i) x = Step(x);
    return x;
}

double NewtonRootFinder::Solve(double x0, double tolerance) {
    constexpr int kMaxSteps = 100;
    double x = x0;
    for (int i = 0; i < kMaxSteps; ++i) {
        const double next = Step(x);
        if (std::fabs(next - x) < tolerance || i == kMaxSteps - 1) return next;
        x = next;
    }
    return x;
}

}  // namespace CsMath

bool ChIsNonFinite(double x) { return std::isnan(x) || std::isinf(x); }
