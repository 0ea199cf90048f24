// Depreciation (SLN, SYD, DDB) and cash flows (NPV, IRR, RATE): fixed numeric
// arguments read into a vector, value lists gathered by the collecting accumulator.
#include <cmath>
#include <memory>
#include <vector>

#include "sheet/engine/SheetErrors.h"
#include "sheet/functions/FunctionArguments.h"
#include "sheet/functions/NumericRoutines.h"

namespace VRN::TL_Engine {
namespace FunctionBodies {

using namespace FormulaEvaluation;

// Reads count arguments with rule set A (0 where the arguments run out). An
// error met while reading is stored in error and gives false.
bool ReadNumberArguments(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c,
                         std::unique_ptr<OperandToken>& error, std::vector<double>& out, size_t count) {
    out.assign(count, 0);
    try {
        for (size_t i = 0; i < count; ++i)
            if (const OperandToken* t = ArgAt(b, e, i)) out[i] = ToNumberA(*t, c);
    } catch (const CsException& x) {
        if (x.code < 22529 || x.code > 22537) throw;
        ReplaceOwnedToken(error, MakeErrorToken(x.code));
        return false;
    }
    return true;
}

namespace {

template <class Body>
OperandToken* WithNumbers(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, size_t count,
                          Body body) {
    std::unique_ptr<OperandToken> error;
    std::vector<double> v;
    if (!ReadNumberArguments(b, e, c, error, v, count)) return error.release();
    return GuardErrors([&] { return body(v); });
}

}  // namespace

OperandToken* Fn_SLN(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return WithNumbers(b, e, c, 3, [](const std::vector<double>& v) -> OperandToken* {
        if (v[2] == 0) return new tErr(kErrDiv0);
        return NumberResult((v[0] - v[1]) / v[2]);
    });
}

OperandToken* Fn_SYD(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return WithNumbers(b, e, c, 4, [](const std::vector<double>& v) -> OperandToken* {
        const double cost = v[0], salvage = v[1], life = v[2], period = v[3];
        if (life <= 0 || period <= 0 || salvage < 0 || life < period) return new tErr(kErrNum);
        return NumberResult((life - period + 1) * (cost - salvage) * 2 / (life * (life + 1)));
    });
}

OperandToken* Fn_DDB(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    const OperandToken* factorArg = ArgAt(b, e, 4);
    return WithNumbers(b, e, c, 5, [&](std::vector<double> v) -> OperandToken* {
        if (!factorArg) v[4] = 2;
        const double cost = v[0], salvage = v[1], life = v[2], period = v[3], factor = v[4];
        if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || factor <= 0 || period > life)
            return new tErr(kErrNum);
        if (cost == 0) return new tInt(0);
        const double rate = factor / life;
        const double last = std::ceil(period);  // the period whose depreciation is asked for
        double total = 0, d = 0;
        if (last <= 100000) {
            for (double k = 1; k <= last; ++k) {
                d = std::min(rate * (cost - total), (cost - salvage) - total);
                total += d;
            }
            return NumberResult(d);
        }
        // So many periods: the declining balance in closed form (rate is below 1
        // here, since life >= period), then the floor of the salvage value.
        const double before = cost * (1 - std::pow(1 - rate, last - 1));
        d = std::min(cost * rate * std::pow(1 - rate, last - 1), (cost - salvage) - before);
        return NumberResult(std::max(d, 0.0));
    });
}

OperandToken* Fn_NPV(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const double rate = ToNumberA(*b[0], c);
        CollectOptions options;
        options.missingAsZero = true;  // a left-out value is a period of no cash
        CollectingAccumulator collector(c, options);
        collector.CollectAll(b + 1, e);
        if (collector.Error()) return collector.Error()->Clone();
        return NumberResult(DiscountedSum(rate, collector.Values()));  // an overflow is #NUM!
    });
}

namespace {

// IRR's cash flows come only from ranges, arrays and reference lists; any
// single value is an error of its own.
class IRRFirstArgExpander : public OperandVisitor {
public:
    explicit IRRFirstArgExpander(EvaluationContext& context) : m_collector(context, Options()) {}
    void Visit(const tMissArg&) override { Fail(kErrValue); }
    void Visit(const tStr&) override { Fail(kErrValue); }
    void Visit(const tBool&) override { Fail(kErrValue); }
    void Visit(const tErr& t) override { Fail(t.m_value); }
    void Visit(const tInt&) override { Fail(kErrNum); }
    void Visit(const tNum&) override { Fail(kErrNum); }
    void Visit(const tRef&) override { Fail(kErrNum); }
    void Visit(const tRef3d&) override { Fail(kErrNum); }
    void Visit(const tArray& t) override { t.AcceptOperand(static_cast<AccumulatorVisitor&>(m_collector)); }
    void Visit(const tArea& t) override { t.AcceptOperand(static_cast<AccumulatorVisitor&>(m_collector)); }
    void Visit(const tArea3d& t) override { t.AcceptOperand(static_cast<AccumulatorVisitor&>(m_collector)); }
    void Visit(const tRefList& t) override { t.AcceptOperand(static_cast<AccumulatorVisitor&>(m_collector)); }

    // The expander's own error, else #VALUE! for an error among the values, else null.
    OperandToken* ArgumentError() const {
        if (m_error) return m_error->Clone();
        if (m_collector.Error()) return new tErr(kErrValue);
        return nullptr;
    }
    const std::vector<double>& Values() { return m_collector.Values(); }

private:
    static CollectOptions Options() {
        CollectOptions o;
        o.literalValues = false;
        return o;
    }
    void Fail(uint8_t error) { ReplaceOwnedToken(m_error, new tErr(error)); }
    std::unique_ptr<OperandToken> m_error;
    CollectingAccumulator m_collector;
};

}  // namespace

OperandToken* Fn_IRR(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        IRRFirstArgExpander expander(c);
        b[0]->AcceptOperand(expander);
        if (OperandToken* error = expander.ArgumentError()) return error;
        const OperandToken* guessArg = ArgAt(b, e, 1);
        const double guess = guessArg ? ToNumberA(*guessArg, c) : 0.1;
        if (guess < -1) return new tErr(kErrValue);
        if (expander.Values().size() < 2) return new tErr(kErrNum);
        double rate;
        if (!InternalRateOfReturn(expander.Values(), guess, rate)) return new tErr(kErrNum);
        return NumberResult(rate);
    });
}

OperandToken* Fn_RATE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    const bool guessGiven = ArgAt(b, e, 5) != nullptr;
    return WithNumbers(b, e, c, 6, [&](std::vector<double> v) -> OperandToken* {
        if (!guessGiven) v[5] = 0.1;
        const RateEquation equation{v[0], v[1], v[2], v[3], std::trunc(v[4]) != 0 ? 1.0 : 0.0};
        double rate = v[5];
        const bool solved = SolveRate(rate, equation);
        if (v[5] == 0 && std::fabs(rate) < 1e-7) rate = 0;
        if (!solved) return new tErr(kErrNum);
        return NumberResult(rate);
    });
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
