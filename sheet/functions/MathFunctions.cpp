// Mathematical functions and the rounding family: one number in, one number out,
// with the domain errors of each; ROUND, ROUNDUP, ROUNDDOWN and TRUNC round in
// decimal at the requested digit.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sheet/engine/SheetErrors.h"
#include "sheet/functions/FunctionArguments.h"
#include "sheet/functions/NumericRoutines.h"

namespace VRN::TL_Engine {
namespace FunctionBodies {

using namespace FormulaEvaluation;

namespace {

constexpr double kPi = 3.141592653589793;

double Arg(OperandToken* const* b, OperandToken* const* e, size_t i, EvaluationContext& c, double d = 0) {
    const OperandToken* t = ArgAt(b, e, i);
    return t ? ToNumberA(*t, c, d) : d;
}

// One argument; f returns the result or throws a value-error code.
template <class F>
OperandToken* Unary(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, F f) {
    return GuardErrors([&] { return NumberResult(f(Arg(b, e, 0, c))); });
}

template <class F>
OperandToken* Binary(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, F f) {
    return GuardErrors([&] {
        const double x = Arg(b, e, 0, c);
        const double y = Arg(b, e, 1, c);
        return NumberResult(f(x, y));
    });
}

double NumError() { throw CsException(SheetError::Num); }
double DivError() { throw CsException(SheetError::DivZero); }

}  // namespace

#define LM_UNARY(NAME, EXPR) \
    OperandToken* Fn_##NAME(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) { \
        return Unary(b, e, c, [](double x) { return EXPR; });                                   \
    }

LM_UNARY(SIN, std::sin(x))
LM_UNARY(COS, std::cos(x))
LM_UNARY(TAN, std::tan(x))
LM_UNARY(ATAN, std::atan(x))
LM_UNARY(SQRT, x < 0 ? NumError() : std::sqrt(x))
LM_UNARY(EXP, std::exp(x))
LM_UNARY(LN, x <= 0 ? NumError() : std::log(x))
LM_UNARY(LOG10, x <= 0 ? NumError() : std::log10(x))
LM_UNARY(ABS, std::fabs(x))
LM_UNARY(INT, std::floor(x))
LM_UNARY(ASIN, std::fabs(x) > 1 ? NumError() : std::asin(x))
LM_UNARY(ACOS, std::fabs(x) > 1 ? NumError() : std::acos(x))
LM_UNARY(SINH, std::sinh(x))
LM_UNARY(COSH, std::cosh(x))
LM_UNARY(TANH, std::tanh(x))
LM_UNARY(ASINH, std::asinh(x))
LM_UNARY(ACOSH, x < 1 ? NumError() : std::acosh(x))
LM_UNARY(ATANH, std::fabs(x) >= 1 ? NumError() : std::atanh(x))
LM_UNARY(RADIANS, x * kPi / 180)
LM_UNARY(DEGREES, x * 180 / kPi)
LM_UNARY(FACT, x > 64 ? NumError() : Factorial(x))  // factorials up to 64! only
#undef LM_UNARY

OperandToken* Fn_MOD(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Binary(b, e, c, [](double x, double y) {
        if (y == 0) return DivError();
        const double r = x - y * std::floor(x / y);
        return r;
    });
}

OperandToken* Fn_POWER(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Binary(b, e, c, [](double x, double y) {
        // A zero base to a negative power, or a base near zero to a power so
        // negative that it leaves the double range, divides by zero; 0^0 is 1.
        if ((x == 0 && y < 0) || (x > -1 && x < 1 && y < -1022)) return DivError();
        return std::pow(x, y);
    });
}

OperandToken* Fn_ATAN2(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    // A negative zero y is taken as zero, so the angle stays within (-pi, pi].
    return Binary(b, e, c, [](double x, double y) { return x == 0 && y == 0 ? DivError() : std::atan2(y + 0.0, x); });
}

OperandToken* Fn_LOG(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] {
        const double x = ToNumberE(*b[0], c);
        const OperandToken* baseArg = ArgAt(b, e, 1);
        const double base = baseArg ? ToNumberE(*baseArg, c) : 10;
        if (x <= 0 || base <= 0) return NumberResult(NumError());
        if (base == 1) return NumberResult(DivError());
        return NumberResult(std::log10(x) / std::log10(base));
    });
}

OperandToken* Fn_ROUND(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Binary(b, e, c, [](double x, double d) { return RoundToDigits(x, d, RoundingMode::kHalfAwayFromZero); });
}
OperandToken* Fn_ROUNDUP(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Binary(b, e, c, [](double x, double d) { return RoundToDigits(x, d, RoundingMode::kAwayFromZero); });
}
// TRUNC (digits optional) and ROUNDDOWN share this body.
OperandToken* Fn_TRUNC(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Binary(b, e, c, [](double x, double d) { return RoundToDigits(x, d, RoundingMode::kTowardZero); });
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
