// Rounding at a decimal digit, factorials, the annuity formulas and the random
// generator behind the worksheet functions.
#include "sheet/functions/NumericRoutines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include "base/core/CsException.h"
#include "sheet/engine/SheetErrors.h"

namespace VRN::TL_Engine {

namespace {

// The scaled value as it reads at 15 significant digits: removes the binary
// noise of the scaling (0.6 × 10 stays 6, 2.001 × 100 stays 200.1).
double AtFifteenDigits(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::strtod(buf, nullptr);
}

}  // namespace

double RoundToDigits(double x, double digits, RoundingMode mode) {
    if (!std::isfinite(x) || x == 0) return x;
    const double d = std::trunc(digits);
    if (d > 300) return x;
    const double scale = std::pow(10.0, std::fabs(d));
    if (scale == 0 || !std::isfinite(scale)) return d < 0 ? 0 : x;
    double v = d >= 0 ? x * scale : x / scale;
    if (!std::isfinite(v)) return x;
    v = AtFifteenDigits(v);
    const double a = std::fabs(v);
    double r;
    switch (mode) {
        case RoundingMode::kHalfAwayFromZero: r = std::floor(a + 0.5); break;
        case RoundingMode::kAwayFromZero: r = std::ceil(a); break;
        default: r = std::floor(a); break;
    }
    r = std::copysign(r, v);
    return d >= 0 ? r / scale : r * scale;
}

double Factorial(double x) {
    if (x < 0) throw CsException(SheetError::Num);
    const double n = std::trunc(x);
    if (n > 170) return HUGE_VAL;
    double f = 1;
    for (int i = 2; i <= static_cast<int>(n); ++i) f *= i;
    return f;
}

double AnnuityPayment(double r, double n, double v, double f, double t) {
    const double timing = t != 0 ? 1 : 0;
    if (r != 0) {
        const double g = std::pow(1 + r, n);
        const double divisor = (1 + r * timing) * (g - 1) / r;
        if (divisor == 0) throw CsException(SheetError::DivZero);
        return (-f - v * g) / divisor;
    }
    if (n == 0) throw CsException(SheetError::DivZero);
    return (-v - f) / n;
}

double AnnuityFutureValue(double r, double n, double p, double v, double t) {
    const double timing = t != 0 ? 1 : 0;
    if (r != 0) {
        const double g = std::pow(1 + r, n);
        return -p * (1 + r * timing) * (g - 1) / r - v * g;
    }
    return -(p * n) - v;
}

double AnnuityPresentValue(double r, double n, double p, double f, double t) {
    const double timing = t != 0 ? 1 : 0;
    if (r != 0) {
        const double g = std::pow(1 + r, n);
        return (-p * (1 + r * timing) * (g - 1) / r - f) / g;
    }
    return -f - p * n;
}

double AnnuityPeriods(double r, double p, double v, double f, double t) {
    const double timing = t != 0 ? 1 : 0;
    if (r < 0) throw CsException(SheetError::Num);
    if (r > 0) {
        const double a = p * (1 + r * timing);
        if (a + v * r == 0) throw CsException(SheetError::Num);
        const double q = (a - f * r) / (a + v * r);
        if (!(q > 0)) throw CsException(SheetError::Num);
        return std::log(q) / std::log(1 + r);
    }
    if (p == 0) throw CsException(SheetError::DivZero);
    return (-v - f) / p;
}

double AnnuityPaymentPart(double r, double k, double n, double v, double f, double t, bool wantPrincipal) {
    if (k <= 0 || n <= 0 || k > n) throw CsException(SheetError::Num);
    const double payment = AnnuityPayment(r, n, v, f, t);
    double principal;
    if (t != 0 && k == 1) {
        principal = payment;
    } else {
        auto fv = [&](double j) { return AnnuityFutureValue(r, j, payment, v, t); };
        principal = t == 0 ? fv(k - 1) - fv(k) : fv(k - 2) - fv(k - 1);
    }
    return wantPrincipal ? principal : payment - principal;
}

double NextRandom() {
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard<std::mutex> hold(lock);
    return std::generate_canonical<double, 53>(generator) ;
}

}  // namespace VRN::TL_Engine
