// The shared routines; the random fraction draws from one generator seeded once
// from the clock, so cells recalculated within a second still differ.
#include "sheet/formula/SharedRoutines.h"

#include <chrono>
#include <cmath>
#include <random>
#include <string>

#include "platform/foundation/Locale.h"

namespace VRN::TL_Engine {

bool IsInfinite(double x) { return std::isinf(x); }
bool IsNotANumber(double x) { return x != x; }
bool IsZero(double x) { return std::fpclassify(x) == FP_ZERO; }

double RoundToDecimals(double x, int32_t digits) {
    double p = std::pow(10.0, static_cast<double>(digits));
    if (p == 0) return 0;
    return std::round(x * p) / p;
}

double RandomFraction() {
    static std::mt19937 generator(static_cast<uint32_t>(
        std::chrono::system_clock::now().time_since_epoch().count() & 0xFFFFFFFF));
    return static_cast<double>(generator() & 0x7FFFFFFF) / 2147483647.0;
}

int CompareText(bool caseSensitive, const char16_t* a, uint32_t na, const char16_t* b, uint32_t nb) {
    std::u16string x(a ? a : u"", a ? na : 0), y(b ? b : u"", b ? nb : 0);
    int c;
    if (caseSensitive) c = x.compare(y);
    else c = platform::foundation::Locale::compareIgnoringCase(x, y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

double SkewnessSum(const double* begin, const double* end, const MomentStatistics& s) {
    double n = static_cast<double>(end - begin);
    if (n == 0) return 0;
    double sum = 0;
    for (const double* v = begin; v != end; ++v) sum += std::pow((*v - s.mean) / s.deviation, 3);
    return n / ((n - 1) * (n - 2)) * sum;
}

double KurtosisSum(const double* begin, const double* end, const MomentStatistics& s) {
    double n = static_cast<double>(end - begin);
    double sum = 0;
    for (const double* v = begin; v != end; ++v) sum += std::pow((*v - s.mean) / s.deviation, 4);
    return n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * sum - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
}

}  // namespace VRN::TL_Engine
