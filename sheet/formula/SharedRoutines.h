// Small numeric and text routines the worksheet functions, cell input and the
// workbook share: double tests, rounding to decimals, the random fraction,
// locale-aware text comparison, and the skewness and kurtosis sums.
#pragma once

#include <cstdint>

namespace VRN::TL_Engine {

bool IsInfinite(double x);
bool IsNotANumber(double x);
bool IsZero(double x);
// Halves away from zero; 0 when 10^digits underflows.
double RoundToDecimals(double x, int32_t digits);
// A pseudo-random double from 0 to 1.
double RandomFraction();
// -1, 0 or 1; caseSensitive false compares ignoring letter case.
int CompareText(bool caseSensitive, const char16_t* a, uint32_t na, const char16_t* b, uint32_t nb);

struct MomentStatistics {
    double mean;
    double unused;
    double deviation;
};
double SkewnessSum(const double* begin, const double* end, const MomentStatistics& stats);
double KurtosisSum(const double* begin, const double* end, const MomentStatistics& stats);

}  // namespace VRN::TL_Engine
