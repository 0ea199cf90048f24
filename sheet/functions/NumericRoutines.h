// Arithmetic the worksheet functions share: decimal rounding at a digit,
// factorials and the annuity formulas; plain doubles in and out, value errors
// thrown as the engine's codes.
#pragma once

#include <cstdint>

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

// A fresh pseudo-random value in [0, 1); the generator is seeded once.
double NextRandom();

}  // namespace VRN::TL_Engine
