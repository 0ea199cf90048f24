// Newton's method over a function and derivative given by a subclass (the
// OfficeArt path solvers derive from it), and the test for non-finite doubles.
#pragma once

#include <cstdint>

namespace CsMath {

class NewtonRootFinder {
public:
    virtual double Function(double x) = 0;
    virtual double Derivative(double x) = 0;

    // n steps from x0; no guard against a zero derivative (the result is then
    // non-finite, see ChIsNonFinite).
    double Iterate(double x0, uint16_t n);
    // Steps until one moves less than tolerance, at most 100 steps.
    double Solve(double x0, double tolerance);

protected:
    // Solvers are held by value, never deleted through this base.
    ~NewtonRootFinder() = default;

private:
    double Step(double x);
};

}  // namespace CsMath

bool ChIsNonFinite(double x);
