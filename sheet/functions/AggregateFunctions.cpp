// SUM, PRODUCT, MIN, MAX, AND, OR and the counting functions: accumulators that
// fold values, ranges and arrays; the first error or literal text decides.
#include <memory>

#include "sheet/functions/FunctionArguments.h"

namespace VRN::TL_Engine {
namespace FunctionBodies {

using namespace FormulaEvaluation;

namespace {

bool IsLiteral(const OperandToken& t) { return !CameFromCell(t) && !CameFromArray(t); }

// Running value, the first error, and whether anything contributed.
class FoldAccumulator : public AccumulatorVisitor {
public:
    FoldAccumulator(EvaluationContext& context, double start) : AccumulatorVisitor(context), m_value(start) {}
    using AccumulatorVisitor::Visit;
    bool ShouldContinue() const override { return !m_error; }
    void Visit(const tStr& t) override {
        if (IsLiteral(t)) ReplaceOwnedToken(m_error, new tErr(kErrValue));
    }
    void Visit(const tErr& t) override { ReplaceOwnedToken(m_error, new tErr(t.m_value)); }
    void Visit(const tInt& t) override { Number(t.m_value); }
    void Visit(const tNum& t) override { Number(t.m_value); }
    virtual void Number(double v) = 0;

protected:
    std::unique_ptr<OperandToken> m_error;
    double m_value;
    bool m_seen = false;
};

class SumAccumulator : public FoldAccumulator {
public:
    explicit SumAccumulator(EvaluationContext& c) : FoldAccumulator(c, 0) {}
    using FoldAccumulator::Visit;
    void Visit(const tMissArg&) override {}
    void Visit(const tBool& t) override {
        if (IsLiteral(t)) Number(t.m_value ? 1 : 0);
    }
    void Number(double v) override { m_value += v; }
    OperandToken* Result() override { return m_error ? m_error->Clone() : NumberResult(m_value); }
};

class ProductAccumulator : public FoldAccumulator {
public:
    explicit ProductAccumulator(EvaluationContext& c) : FoldAccumulator(c, 1) {}
    using FoldAccumulator::Visit;
    void Visit(const tMissArg&) override {}
    void Visit(const tBool& t) override {
        if (IsLiteral(t)) Number(t.m_value ? 1 : 0);
    }
    void Number(double v) override {
        m_value *= v;
        m_seen = true;
    }
    OperandToken* Result() override { return m_error ? m_error->Clone() : NumberResult(m_seen ? m_value : 0); }
};

template <bool kMax>
class MinMaxAccumulator : public FoldAccumulator {
public:
    explicit MinMaxAccumulator(EvaluationContext& c) : FoldAccumulator(c, 0) {}
    using FoldAccumulator::Visit;
    void Visit(const tMissArg& t) override {
        if (t.m_origin.m_bFromCell) return;
        m_value = kMax ? std::max(m_value, 0.0) : std::min(m_value, 0.0);
        m_seen = true;
    }
    void Visit(const tBool& t) override {
        if (IsLiteral(t)) Number(t.m_value ? 1 : 0);
    }
    void Number(double v) override {
        m_value = !m_seen ? v : (kMax ? std::max(m_value, v) : std::min(m_value, v));
        m_seen = true;
    }
    OperandToken* Result() override { return m_error ? m_error->Clone() : NumberResult(m_value); }
};

template <bool kAnd>
class LogicAccumulator : public FoldAccumulator {
public:
    explicit LogicAccumulator(EvaluationContext& c) : FoldAccumulator(c, kAnd ? 1 : 0) {}
    using FoldAccumulator::Visit;
    void Visit(const tMissArg& t) override {
        if (t.m_origin.m_bFromCell) return;
        if (kAnd) m_value = 0;
        m_seen = true;
    }
    void Visit(const tBool& t) override { Number(t.m_value ? 1 : 0); }
    void Number(double v) override {
        const bool b = v != 0;
        m_value = kAnd ? (m_value != 0 && b) : (m_value != 0 || b);
        m_seen = true;
    }
    OperandToken* Result() override {
        if (m_error) return m_error->Clone();
        if (!m_seen) return new tErr(kErrValue);
        return new tBool(m_value != 0);
    }
};

enum class CountKind { kNumbers, kNonEmpty, kBlank };

template <CountKind kKind>
class CountAccumulator : public AccumulatorVisitor {
public:
    using AccumulatorVisitor::AccumulatorVisitor;
    using AccumulatorVisitor::Visit;
    bool ShouldContinue() const override { return true; }
    void Visit(const tMissArg& t) override {
        if (IsLiteral(t) || kKind == CountKind::kBlank) ++m_count;
    }
    void Visit(const tStr& t) override {
        if (kKind == CountKind::kNonEmpty || (kKind == CountKind::kBlank && t.m_text.GetLength() == 0)) ++m_count;
    }
    void Visit(const tErr&) override {
        if (kKind == CountKind::kNonEmpty) ++m_count;
    }
    void Visit(const tBool& t) override {
        if (kKind == CountKind::kNonEmpty || (kKind == CountKind::kNumbers && IsLiteral(t))) ++m_count;
    }
    void Visit(const tInt&) override { Number(); }
    void Visit(const tNum&) override { Number(); }
    OperandToken* Result() override { return new tNum(m_count); }

private:
    void Number() {
        if (kKind != CountKind::kBlank) ++m_count;
    }
    double m_count = 0;
};

template <class Accumulator>
OperandToken* Fold(OperandToken* const* begin, OperandToken* const* end, EvaluationContext& context) {
    Accumulator acc(context);
    for (OperandToken* const* a = begin; a != end && acc.ShouldContinue(); ++a) (*a)->AcceptOperand(acc);
    return acc.Result();
}

}  // namespace

OperandToken* Fn_SUM(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) { return Fold<SumAccumulator>(b, e, c); }
OperandToken* Fn_PRODUCT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Fold<ProductAccumulator>(b, e, c);
}
OperandToken* Fn_MIN(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Fold<MinMaxAccumulator<false>>(b, e, c);
}
OperandToken* Fn_MAX(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Fold<MinMaxAccumulator<true>>(b, e, c);
}
OperandToken* Fn_AND(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Fold<LogicAccumulator<true>>(b, e, c);
}
OperandToken* Fn_OR(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Fold<LogicAccumulator<false>>(b, e, c);
}
OperandToken* Fn_COUNT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Fold<CountAccumulator<CountKind::kNumbers>>(b, e, c);
}
OperandToken* Fn_COUNTA(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Fold<CountAccumulator<CountKind::kNonEmpty>>(b, e, c);
}
OperandToken* Fn_COUNTBLANK(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return Fold<CountAccumulator<CountKind::kBlank>>(b, e, c);
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
