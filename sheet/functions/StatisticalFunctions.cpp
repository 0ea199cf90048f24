// AVERAGE, AVEDEV, the standard deviations and variances, SKEW and KURT over one
// collected list of numbers, and SMALL and LARGE, which sort their first argument.
#include <algorithm>
#include <cmath>
#include <functional>

#include "sheet/functions/FunctionArguments.h"
#include "sheet/functions/NumericRoutines.h"

namespace VRN::TL_Engine {
namespace FunctionBodies {

using namespace FormulaEvaluation;

namespace {

enum StatisticMode : int32_t {
    kAverage = 0, kAveDev = 1, kStDev = 2, kVar = 3, kSkew = 4, kKurt = 5, kStDevP = 6, kVarP = 7,
    kVarA = 8, kVarPA = 9, kStDevA = 10, kStDevPA = 11,
};

}  // namespace

// One statistic of the numbers of all arguments; the first error is the result.
OperandToken* DescriptiveStatistic(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c,
                                   int32_t mode) {
    return GuardErrors([&]() -> OperandToken* {
        // A left-out argument is the number 0 (AVERAGE(1,,3) is 4/3), as other
        // spreadsheets count it; texts in cells are passed over.
        CollectOptions options;
        options.missingAsZero = true;
        options.cellLogicals = options.arrayLogicals = mode >= kVarA;
        CollectingAccumulator collector(c, options);
        collector.CollectAll(b, e);
        if (collector.Error()) return collector.Error()->Clone();
        const std::vector<double>& v = collector.Values();
        const int32_t n = static_cast<int32_t>(std::min<size_t>(v.size(), INT32_MAX));
        if (n == 0) return new tErr(mode == kAveDev ? kErrNum : kErrDiv0);
        if (n == 1) {
            switch (mode) {
                case kAverage: return NumberResult(v[0]);
                case kAveDev: case kStDevP: case kVarP: case kVarPA: case kStDevPA: return new tNum(0);
                default: return new tErr(kErrDiv0);
            }
        }
        Moments m;
        // Values so large that the squared deviations overflow have no statistic.
        if (!ComputeMoments(v.data(), n, m)) return new tErr(kErrNum);
        if (mode != kAverage && mode != kAveDev && !std::isfinite(m.sampleVariance)) return new tErr(kErrNum);
        switch (mode) {
            case kAverage: return NumberResult(m.mean);
            case kAveDev: return NumberResult(m.averageDeviation);
            case kStDev: case kStDevA: return NumberResult(m.sampleDeviation);
            case kVar: case kVarA: return NumberResult(m.sampleVariance);
            case kStDevP: case kStDevPA: return NumberResult(m.populationDeviation);
            case kVarP: case kVarPA: return NumberResult(m.populationVariance);
            case kSkew:
                if (n < 3 || m.sampleDeviation == 0) return new tErr(kErrDiv0);
                return NumberResult(SkewnessOf(v.data(), n, m.mean, m.sampleDeviation));
            case kKurt:
                if (n < 4 || m.sampleDeviation == 0) return new tErr(kErrDiv0);
                return NumberResult(KurtosisOf(v.data(), n, m.mean, m.sampleDeviation));
            default: return new tErr(kErrValue);
        }
    });
}

#define LM_STATISTIC(NAME, MODE)                                                                     \
    OperandToken* Fn_##NAME(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) { \
        return DescriptiveStatistic(b, e, c, MODE);                                                  \
    }
LM_STATISTIC(AVERAGE, kAverage)
LM_STATISTIC(AVEDEV, kAveDev)
LM_STATISTIC(STDEV, kStDev)
LM_STATISTIC(VAR, kVar)
LM_STATISTIC(SKEW, kSkew)
LM_STATISTIC(KURT, kKurt)
LM_STATISTIC(STDEVP, kStDevP)
LM_STATISTIC(VARP, kVarP)
LM_STATISTIC(VARA, kVarA)
LM_STATISTIC(VARPA, kVarPA)
LM_STATISTIC(STDEVA, kStDevA)
LM_STATISTIC(STDEVPA, kStDevPA)
#undef LM_STATISTIC

namespace {

// The k-th value of the sorted list, #NUM! when k is outside 1..count.
ConstantOperandToken* KthValue(const std::vector<double>& sorted, double k) {
    const double index = std::trunc(k) - 1;
    if (!(index >= 0) || sorted.empty() || index >= static_cast<double>(sorted.size())) return new tErr(kErrNum);
    return new tNum(sorted[static_cast<size_t>(index)]);
}

// Turns each element of a k array into the k-th value.
class IndexTransformation : public tArray::TransformFunctor {
public:
    explicit IndexTransformation(const std::vector<double>& sorted) : m_sorted(sorted) {}
    ConstantOperandToken* Number(const tNum& k) override { return KthValue(m_sorted, k.m_value); }
    ConstantOperandToken* Boolean(const tBool& k) override {
        return k.m_value ? KthValue(m_sorted, 1) : new tErr(kErrNum);
    }
    ConstantOperandToken* String(const tStr&) override { return new tErr(kErrValue); }
    ConstantOperandToken* Error(const tErr& k) override { return new tErr(k.m_value); }
    ConstantOperandToken* Empty(const tMissArg&) override { return new tErr(kErrValue); }

private:
    const std::vector<double>& m_sorted;
};

OperandToken* KthOfSorted(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, bool largest) {
    return GuardErrors([&]() -> OperandToken* {
        CollectOptions options;
        options.missingAsZero = true;
        CollectingAccumulator collector(c, options);
        collector.CollectAll(b, b + 1);
        if (collector.Error()) return collector.Error()->Clone();
        std::vector<double>& v = collector.Values();
        if (largest)
            std::sort(v.begin(), v.end(), std::greater<double>());
        else
            std::sort(v.begin(), v.end());
        const OperandToken* kArg = ArgAt(b, e, 1);
        if (!kArg) return new tErr(kErrNum);
        if (const auto* array = dynamic_cast<const tArray*>(kArg)) {
            IndexTransformation transform(v);
            return array->Transform(transform);
        }
        return KthValue(v, ToNumberA(*kArg, c));
    });
}

}  // namespace

OperandToken* Fn_SMALL(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return KthOfSorted(b, e, c, false);
}
OperandToken* Fn_LARGE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return KthOfSorted(b, e, c, true);
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
