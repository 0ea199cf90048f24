// Arithmetic the worksheet functions share: decimal rounding at a digit,
// factorials and the annuity formulas; plain doubles in and out, value errors
// thrown as the engine's codes.
#pragma once

#include <cstdint>
#include <vector>

namespace VRN::TL_Engine {

enum class RoundingMode { kHalfAwayFromZero, kAwayFromZero, kTowardZero };

// x rounded at `digits` decimal places (negative: to the left of the point),
// digits truncated toward zero. The scaled value is first read at 15 significant
// digits, so 0.6 with one digit stays 0.6 in every mode and 1.005 rounds to 1.01.
double RoundToDigits(double x, double digits, RoundingMode mode);

// trunc(x)!; #NUM! (22535) for x below 0, infinity past 170.
double Factorial(double x);

// The time-value-of-money formulas: rate r, n periods, payment p, present value
// v, future value f, timing t (1 at the start of the period when not 0).
double AnnuityPayment(double r, double n, double v, double f, double t);
double AnnuityFutureValue(double r, double n, double p, double v, double t);
double AnnuityPresentValue(double r, double n, double p, double f, double t);
double AnnuityPeriods(double r, double p, double v, double f, double t);
// Principal (wantPrincipal) or interest part of the payment of period k.
double AnnuityPaymentPart(double r, double k, double n, double v, double f, double t, bool wantPrincipal);

// Mean, mean absolute deviation, the sample and population variances and their
// square roots of n values. False when n is below 2 (nothing written) or a
// variance comes out negative (standard deviations not written).
struct Moments {
    double mean = 0;
    double averageDeviation = 0;
    double sampleVariance = 0;
    double populationVariance = 0;
    double sampleDeviation = 0;
    double populationDeviation = 0;
};
bool ComputeMoments(const double* values, int32_t n, Moments& out);
// Sample skewness and excess kurtosis from the mean and sample deviation.
double SkewnessOf(const double* values, int32_t n, double mean, double deviation);
double KurtosisOf(const double* values, int32_t n, double mean, double deviation);

// Sum of c_i / (1 + rate)^i for i from 1; a power that is exactly 0 adds nothing.
double DiscountedSum(double rate, const std::vector<double>& values);

// Newton's method on the annuity equation for the rate: from guess, until a
// step changes the rate by no more than 1e-7 or 150 steps are taken. The last
// rate is left in guess; true when the last change was below 1e-7.
struct RateEquation {
    double periods, payment, presentValue, futureValue, timing;
};
bool SolveRate(double& guess, const RateEquation& equation);

// The root of the discounted sum near guess: a bracket found in steps of 0.1
// either side, then halved down to the last double. False when no bracket is
// found or the sum is not near 0 there (a pole, not a root).
bool InternalRateOfReturn(const std::vector<double>& values, double guess, double& rate);

// A fresh pseudo-random value in [0, 1); the generator is seeded once.
double NextRandom();

}  // namespace VRN::TL_Engine
