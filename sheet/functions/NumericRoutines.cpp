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

bool ComputeMoments(const double* values, int32_t n, Moments& out) {
    if (n < 2) return false;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += values[i];
    const double mean = sum / n;
    double absolute = 0, s1 = 0, s2 = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double e = values[i] - mean;
        absolute += std::fabs(e);
        s1 += e;
        s2 += e * e;
    }
    const double c = s2 - s1 * s1 / n;
    out.mean = mean;
    out.averageDeviation = absolute / n;
    out.sampleVariance = c / (n - 1);
    out.populationVariance = c / n;
    if (out.sampleVariance < 0 || out.populationVariance < 0) return false;
    out.sampleDeviation = std::sqrt(out.sampleVariance);
    out.populationDeviation = std::sqrt(out.populationVariance);
    return true;
}

double SkewnessOf(const double* values, int32_t n, double mean, double deviation) {
    double cubes = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double z = (values[i] - mean) / deviation;
        cubes += z * z * z;
    }
    const double dn = n;
    return dn / ((dn - 1) * (dn - 2)) * cubes;
}

double KurtosisOf(const double* values, int32_t n, double mean, double deviation) {
    double fourths = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double z = (values[i] - mean) / deviation;
        fourths += z * z * z * z;
    }
    const double dn = n;
    return dn * (dn + 1) / ((dn - 1) * (dn - 2) * (dn - 3)) * fourths - 3 * (dn - 1) * (dn - 1) / ((dn - 2) * (dn - 3));
}

double DiscountedSum(double rate, const std::vector<double>& values) {
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double power = std::pow(1 + rate, static_cast<double>(i + 1));
        if (power != 0) sum += values[i] * (1 / power);
    }
    return sum;
}

namespace {

// r·h(r) and r²·h'(r) of the annuity equation h; at r = 0, h(0) and h'(0).
double RateFunction(double r, const RateEquation& q) {
    if (r == 0) return q.payment * q.periods + q.presentValue + q.futureValue;
    const double g = std::pow(1 + r, q.periods);
    return q.presentValue * r * g + q.payment * (g - 1) * (q.timing * r + 1) + q.futureValue * r;
}

double RateDerivative(double r, const RateEquation& q) {
    const double n = q.periods, t = q.timing;
    if (r == 0) return q.presentValue * n + q.payment * (n * (n - 1) / 2 + n * t);
    const double e = std::pow(1 + r, n - 1);
    const double c = n * e;
    const double e1 = e * (1 + r) - 1;
    return r * r * q.presentValue * c + q.payment * r * (e1 * t + c * (t * r + 1)) - q.payment * e1 * (t * r + 1);
}

}  // namespace

bool SolveRate(double& guess, const RateEquation& equation) {
    double change = HUGE_VAL;
    for (int step = 0; step < 150; ++step) {
        const double a = guess;
        const double b = RateFunction(a, equation) / RateDerivative(a, equation);
        guess = a != 0 ? a * (1 - b) : a - b;
        change = std::fabs(guess - a);
        if (!(change > 1e-7)) break;
    }
    return change < 1e-7;
}

bool InternalRateOfReturn(const std::vector<double>& values, double guess, double& rate) {
    auto negative = [&](double r) { return DiscountedSum(r, values) < 0; };
    double low = 0, high = 0;
    bool bracketed = false;
    double lastDown = guess, lastUp = guess;
    const bool atGuess = negative(guess);
    bool signDown = atGuess, signUp = atGuess;
    for (int step = 1; step <= 25 && !bracketed; ++step) {
        const double offset = 0.1 * ((step + 1) / 2);
        if (step % 2 == 1) {
            const double r = guess - offset;
            const bool s = negative(r);
            if (s != signDown) {
                low = r;
                high = lastDown;
                bracketed = true;
            }
            lastDown = r;
            signDown = s;
        } else {
            const double r = guess + offset;
            const bool s = negative(r);
            if (s != signUp) {
                low = lastUp;
                high = r;
                bracketed = true;
            }
            lastUp = r;
            signUp = s;
        }
    }
    if (!bracketed) return false;
    // Halve the bracket until it holds no double between its ends (or the sum
    // is exactly 0): about 60 halvings from a bracket of 0.1. The midpoint is the
    // rate only where the sum is near zero there, not at a pole of the sum.
    const bool lowNegative = negative(low);
    double mid = (low + high) / 2;
    double sum = DiscountedSum(mid, values);
    for (int i = 0; i < 1100 && sum != 0; ++i) {
        if ((sum < 0) == lowNegative)
            low = mid;
        else
            high = mid;
        const double next = (low + high) / 2;
        if (next == low || next == high) break;
        mid = next;
        sum = DiscountedSum(mid, values);
    }
    double scale = 0;
    for (double v : values) scale += std::fabs(v);
    if (!(std::fabs(sum) < 0.025 || std::fabs(sum) <= 1e-9 * scale)) return false;
    rate = mid;
    return true;
}

double NextRandom() {
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard<std::mutex> hold(lock);
    return std::generate_canonical<double, 53>(generator) ;
}

}  // namespace VRN::TL_Engine
