// Each binary operation runs in three steps: the first error wins; each operand
// is classified as a number, a text or an array through a proxy; the pair of
// classes picks the strategy's computation. Arrays are paired by shape below.
#include "sheet/formula/ValueOperators.h"

#include <algorithm>
#include <cmath>

#include "base/core/CsException.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/formula/FormulaArray.h"

namespace VRN::TL_Engine::FormulaEvaluation {

// ---- strategies --------------------------------------------------------------

class BinaryOpStrategy {
public:
    BinaryOpStrategy(EvaluationContext& c, int32_t index) : m_context(c), m_index(index) {}
    virtual ~BinaryOpStrategy() = default;
    virtual bool ConvertsText() const = 0;
    virtual OperandToken* NumNum(double a, double b) = 0;
    virtual OperandToken* NumStr(double, const tStr&) { return new tErr(kErrValue); }
    virtual OperandToken* StrNum(const tStr&, double) { return new tErr(kErrValue); }
    virtual OperandToken* StrStr(const tStr&, const tStr&) { return new tErr(kErrValue); }
    virtual OperandToken* NumArr(double a, const tArray& b) { return ApplyArrayOp(tArray(a), b, m_index, m_context); }
    virtual OperandToken* StrArr(const tStr&, const tArray&) { return new tErr(kErrValue); }
    virtual OperandToken* ArrNum(const tArray& a, double b) { return ApplyArrayOp(a, tArray(b), m_index, m_context); }
    virtual OperandToken* ArrStr(const tArray&, const tStr&) { return new tErr(kErrValue); }
    virtual OperandToken* ArrArr(const tArray& a, const tArray& b) { return ApplyArrayOp(a, b, m_index, m_context); }

protected:
    EvaluationContext& m_context;
    int32_t m_index;
};

namespace {

class ArithmeticStrategy : public BinaryOpStrategy {
public:
    using BinaryOpStrategy::BinaryOpStrategy;
    bool ConvertsText() const override { return true; }
    OperandToken* NumNum(double a, double b) override {
        // A result beyond the doubles (or no number at all) is #NUM!, so no cell
        // ever holds an infinity.
        auto finite = [](double v) -> OperandToken* {
            return std::isfinite(v) ? static_cast<OperandToken*>(new tNum(v)) : new tErr(kErrNum);
        };
        switch (m_index) {
            case 0: return finite(a + b);
            case 1: return finite(a - b);
            case 2: return finite(a * b);
            case 3: return b == 0 ? static_cast<OperandToken*>(new tErr(kErrDiv0)) : finite(a / b);
            default: return finite(std::pow(a, b));
        }
    }
    OperandToken* ArrNum(const tArray& a, double b) override {
        // Add and multiply take the number to the left; the others keep the order.
        if (m_index == 0 || m_index == 2) return ApplyArrayOp(tArray(b), a, m_index, m_context);
        return ApplyArrayOp(a, tArray(b), m_index, m_context);
    }
};

class ComparisonStrategy : public BinaryOpStrategy {
public:
    ComparisonStrategy(EvaluationContext& c, int32_t kind) : BinaryOpStrategy(c, 5 + kind), m_kind(kind) {}
    bool ConvertsText() const override { return false; }
    OperandToken* NumNum(double a, double b) override {
        switch (m_kind) {
            case 0: return new tBool(a < b);
            case 1: return new tBool(a <= b);
            case 2: return new tBool(a == b);
            case 3: return new tBool(a >= b);
            case 4: return new tBool(a > b);
            default: return new tBool(a != b);
        }
    }
    OperandToken* NumStr(double, const tStr&) override { return new tBool(m_kind == 0 || m_kind == 1 || m_kind == 5); }
    OperandToken* StrNum(const tStr&, double) override { return new tBool(m_kind == 3 || m_kind == 4 || m_kind == 5); }
    OperandToken* StrStr(const tStr& a, const tStr& b) override {
        int c = CompareTextLoosely(a.m_text, b.m_text);
        switch (m_kind) {
            case 0: return new tBool(c < 0);
            case 1: return new tBool(c <= 0);
            case 2: return new tBool(c == 0);
            case 3: return new tBool(c >= 0);
            case 4: return new tBool(c > 0);
            default: return new tBool(c != 0);
        }
    }
    OperandToken* ArrNum(const tArray& a, double b) override {
        static const int32_t kMirror[] = {4, 3, 2, 1, 0, 5};
        return ApplyArrayOp(tArray(b), a, 5 + kMirror[m_kind], m_context);
    }

private:
    int32_t m_kind;
};

// ---- proxies -------------------------------------------------------------------

class ArgProxy {
public:
    explicit ArgProxy(BinaryOpStrategy& s) : m_strategy(s) {}
    virtual ~ArgProxy() = default;
    virtual OperandToken* Dispatch(ArgProxy& right) = 0;
    virtual OperandToken* WithNumber(double left) = 0;
    virtual OperandToken* WithString(const tStr& left) = 0;
    virtual OperandToken* WithArray(const tArray& left) = 0;

protected:
    BinaryOpStrategy& m_strategy;
};

class NumberProxy : public ArgProxy {
public:
    NumberProxy(BinaryOpStrategy& s, double v) : ArgProxy(s), m_value(v) {}
    OperandToken* Dispatch(ArgProxy& right) override { return right.WithNumber(m_value); }
    OperandToken* WithNumber(double l) override { return m_strategy.NumNum(l, m_value); }
    OperandToken* WithString(const tStr& l) override { return m_strategy.StrNum(l, m_value); }
    OperandToken* WithArray(const tArray& l) override { return m_strategy.ArrNum(l, m_value); }
    double m_value;
};

class StringProxy : public ArgProxy {
public:
    StringProxy(BinaryOpStrategy& s, const tStr& t) : ArgProxy(s), m_text(t) {}
    OperandToken* Dispatch(ArgProxy& right) override { return right.WithString(m_text); }
    OperandToken* WithNumber(double l) override { return m_strategy.NumStr(l, m_text); }
    OperandToken* WithString(const tStr& l) override { return m_strategy.StrStr(l, m_text); }
    OperandToken* WithArray(const tArray& l) override { return m_strategy.ArrStr(l, m_text); }
    tStr m_text;
};

class ArrayProxy : public ArgProxy {
public:
    ArrayProxy(BinaryOpStrategy& s, const tArray& a) : ArgProxy(s), m_array(a) {}
    OperandToken* Dispatch(ArgProxy& right) override { return right.WithArray(m_array); }
    OperandToken* WithNumber(double l) override { return m_strategy.NumArr(l, m_array); }
    OperandToken* WithString(const tStr& l) override { return m_strategy.StrArr(l, m_array); }
    OperandToken* WithArray(const tArray& l) override { return m_strategy.ArrArr(l, m_array); }
    const tArray& m_array;
};

class CreateArgProxy : public ResolvingVisitor {
public:
    CreateArgProxy(EvaluationContext& c, BinaryOpStrategy& s) : ResolvingVisitor(c), m_strategy(s) {}
    using ResolvingVisitor::Visit;
    void Visit(const tMissArg&) override { m_proxy.reset(new NumberProxy(m_strategy, 0)); }
    void Visit(const tStr& t) override {
        double v = 0;
        if (m_strategy.ConvertsText() && ParseNumberText(t.m_text, v)) m_proxy.reset(new NumberProxy(m_strategy, v));
        else m_proxy.reset(new StringProxy(m_strategy, t));
    }
    void Visit(const tErr&) override {}
    void Visit(const tBool& t) override { m_proxy.reset(new NumberProxy(m_strategy, t.m_value ? 1 : 0)); }
    void Visit(const tInt& t) override { m_proxy.reset(new NumberProxy(m_strategy, t.m_value)); }
    void Visit(const tNum& t) override { m_proxy.reset(new NumberProxy(m_strategy, t.m_value)); }
    void Visit(const tArray& t) override {
        // The array must outlive the proxy: resolved references hand over a temporary.
        m_keep.reset(new tArray(t));
        m_proxy.reset(new ArrayProxy(m_strategy, *m_keep));
    }
    std::unique_ptr<ArgProxy> m_proxy;
    std::unique_ptr<tArray> m_keep;

private:
    BinaryOpStrategy& m_strategy;
};

class BinaryOpUsingProxies : public BinaryOpFunctor {
public:
    BinaryOpUsingProxies(BinaryOpStrategy* s, EvaluationContext& c) : m_strategy(s), m_context(c) {}
    OperandToken* Apply(const OperandToken& left, const OperandToken& right) override {
        std::unique_ptr<ConstantOperandToken> error;
        if (FindFirstError(left, right, error, m_context)) return error.release();
        CreateArgProxy l(m_context, *m_strategy), r(m_context, *m_strategy);
        left.AcceptOperand(l);
        right.AcceptOperand(r);
        if (!l.m_proxy || !r.m_proxy) return new tErr(kErrValue);
        return l.m_proxy->Dispatch(*r.m_proxy);
    }

private:
    std::unique_ptr<BinaryOpStrategy> m_strategy;
    EvaluationContext& m_context;
};

// Concatenation: texts of any kind, arrays element by element.
class ConcatFunctor : public BinaryOpFunctor {
public:
    explicit ConcatFunctor(EvaluationContext& c) : m_context(c) {}
    OperandToken* Apply(const OperandToken& left, const OperandToken& right) override;

private:
    EvaluationContext& m_context;
};

class CreateStringifierArgProxy : public ResolvingVisitor {
public:
    explicit CreateStringifierArgProxy(EvaluationContext& c) : ResolvingVisitor(c) {}
    using ResolvingVisitor::Visit;
    void Text(const OperandToken& t) {
        StringifyOperandToken s(m_context);
        t.AcceptOperand(s);
        m_text.reset(new CsString(s.m_output));
    }
    void Visit(const tMissArg& t) override { Text(t); }
    void Visit(const tStr& t) override { Text(t); }
    void Visit(const tErr& t) override { Text(t); }
    void Visit(const tBool& t) override { Text(t); }
    void Visit(const tInt& t) override { Text(t); }
    void Visit(const tNum& t) override { Text(t); }
    void Visit(const tArray& t) override { m_array.reset(new tArray(t)); }
    std::unique_ptr<CsString> m_text;
    std::unique_ptr<tArray> m_array;
};

OperandToken* ConcatFunctor::Apply(const OperandToken& left, const OperandToken& right) {
    std::unique_ptr<ConstantOperandToken> error;
    if (FindFirstError(left, right, error, m_context)) return error.release();
    CreateStringifierArgProxy l(m_context), r(m_context);
    left.AcceptOperand(l);
    right.AcceptOperand(r);
    if (l.m_text && r.m_text) {
        CsString joined(*l.m_text);
        joined.Append(*r.m_text);
        return new tStr(joined);
    }
    if (l.m_text && r.m_array) return ApplyArrayOp(tArray(*l.m_text), *r.m_array, 11, m_context);
    if (l.m_array && r.m_text) return ApplyArrayOp(*l.m_array, tArray(*r.m_text), 11, m_context);
    if (l.m_array && r.m_array) return ApplyArrayOp(*l.m_array, *r.m_array, 11, m_context);
    return new tErr(kErrValue);
}

}  // namespace

BinaryOpFunctor* CreateBinaryOpFunctor(int32_t index, EvaluationContext& context) {
    if (index == 11) return new ConcatFunctor(context);
    if (index >= 0 && index <= 4) return new BinaryOpUsingProxies(new ArithmeticStrategy(context, index), context);
    if (index >= 5 && index <= 10) return new BinaryOpUsingProxies(new ComparisonStrategy(context, index - 5), context);
    return nullptr;
}

bool FindFirstError(const OperandToken& left, const OperandToken& right,
                    std::unique_ptr<ConstantOperandToken>& error, EvaluationContext& context) {
    LookForErrors l(context);
    left.AcceptOperand(l);
    if (l.m_error) {
        error = std::move(l.m_error);
        return true;
    }
    LookForErrors r(context);
    right.AcceptOperand(r);
    if (r.m_error) {
        error = std::move(r.m_error);
        return true;
    }
    return false;
}

// ---- unary ---------------------------------------------------------------------

void UnaryOp::Number(double x) {
    if (m_kind == 1) m_result.reset(new tNum(-x));
    else if (m_kind == 2) m_result.reset(new tNum(x / 100));
    else m_result.reset(new tNum(x));
}
void UnaryOp::Visit(const tMissArg&) { m_kind == 1 ? m_result.reset(new tNum(-0.0)) : m_result.reset(new tNum(0)); }
void UnaryOp::Visit(const tStr& t) {
    if (m_kind == 0) m_result.reset(new tStr(t.m_text));
    else m_result.reset(new tErr(kErrValue));
}
void UnaryOp::Visit(const tErr& t) { m_result.reset(new tErr(t.m_value)); }
void UnaryOp::Visit(const tBool& t) {
    if (m_kind == 0) m_result.reset(new tBool(t.m_value));
    else Number(t.m_value ? 1 : 0);
}
void UnaryOp::Visit(const tInt& t) { Number(t.m_value); }
void UnaryOp::Visit(const tNum& t) { Number(t.m_value); }
void UnaryOp::Visit(const tArray& t) {
    if (m_kind == 0) m_result.reset(new tArray(t));
    else if (m_kind == 1) m_result.reset(ApplyArrayOp(t, tArray(-1.0), 2, m_context));
    else m_result.reset(ApplyArrayOp(t, tArray(100.0), 3, m_context));
}

// ---- array pairing -------------------------------------------------------------

namespace {

using TokenList = std::vector<std::unique_ptr<ConstantOperandToken>>;

// Applies the element function and keeps the result as a constant.
void Push(TokenList& out, BinaryOpFunctor& f, const OperandToken& a, const OperandToken& b) {
    std::unique_ptr<OperandToken> r(f.Apply(a, b));
    ConstantOperandToken* c = dynamic_cast<ConstantOperandToken*>(r.get());
    if (c) {
        r.release();
        out.emplace_back(c);
    } else if (const tInt* i = dynamic_cast<const tInt*>(r.get())) {
        out.emplace_back(new tNum(i->m_value));
    } else {
        out.emplace_back(new tErr(kErrValue));
    }
}

class StrategyBase : public ArrayOpStrategy {
public:
    StrategyBase(BinaryOpFunctor* f) : m_f(f) {}

protected:
    std::unique_ptr<BinaryOpFunctor> m_f;
};

class ApplyOpOverSameSizeArrays : public StrategyBase {
public:
    ApplyOpOverSameSizeArrays(BinaryOpFunctor* f, const tArray& l, const tArray& r) : StrategyBase(f), m_l(l), m_r(r) {}
    tArray* Apply() override {
        TokenList out;
        for (auto a = m_l.begin(), b = m_r.begin(); a != m_l.end() && b != m_r.end(); ++a, ++b)
            if (a.get() && b.get()) Push(out, *m_f, *a, *b);
        return MakeArray(out, m_r.m_cols);
    }
    const tArray& m_l;
    const tArray& m_r;
};

class ApplyArrayToValue : public StrategyBase {
public:
    ApplyArrayToValue(BinaryOpFunctor* f, ConstantOperandToken* v, const tArray& r) : StrategyBase(f), m_v(v), m_r(r) {}
    tArray* Apply() override {
        TokenList out;
        for (auto b = m_r.begin(); b != m_r.end(); ++b)
            if (b.get()) Push(out, *m_f, *m_v, *b);
        return MakeArray(out, m_r.m_cols);
    }
    std::unique_ptr<ConstantOperandToken> m_v;
    const tArray& m_r;
};

class ScaleArrayByValue : public StrategyBase {
public:
    ScaleArrayByValue(BinaryOpFunctor* f, const tArray& l, ConstantOperandToken* v) : StrategyBase(f), m_l(l), m_v(v) {}
    tArray* Apply() override {
        TokenList out;
        for (auto a = m_l.begin(); a != m_l.end(); ++a)
            if (a.get()) Push(out, *m_f, *a, *m_v);
        return MakeArray(out, m_l.m_cols);
    }
    const tArray& m_l;
    std::unique_ptr<ConstantOperandToken> m_v;
};

class ApplyArrayColAndOpAcrossArray : public StrategyBase {
public:
    ApplyArrayColAndOpAcrossArray(BinaryOpFunctor* f, const tArray& col, const tArray& other, bool swapped)
        : StrategyBase(f), m_col(col), m_other(other), m_swapped(swapped) {}
    tArray* Apply() override {
        TokenList out;
        auto c = m_col.begin();
        for (auto m = m_other.begin(); m != m_other.end(); ++m) {
            if (m.m_col == 0 && m.m_row > 0) ++c;
            if (!m.get() || !c.get()) continue;
            if (m_swapped) Push(out, *m_f, *m, *c);
            else Push(out, *m_f, *c, *m);
        }
        return MakeArray(out, m_other.m_cols);
    }
    const tArray& m_col;
    const tArray& m_other;
    bool m_swapped;
};

class ApplyArrayRowAndOpAcrossArray : public StrategyBase {
public:
    ApplyArrayRowAndOpAcrossArray(BinaryOpFunctor* f, const tArray& row, const tArray& other, bool swapped)
        : StrategyBase(f), m_row(row), m_other(other), m_swapped(swapped) {}
    tArray* Apply() override {
        TokenList rowElements;
        for (auto r = m_row.begin(); r != m_row.end() && static_cast<int32_t>(rowElements.size()) < m_row.m_cols; ++r)
            if (r.get()) rowElements.emplace_back(r->CloneConstant());
        TokenList out;
        auto m = m_other.begin();
        while (m != m_other.end()) {
            for (size_t i = 0; i < rowElements.size() && m != m_other.end(); ++i, ++m) {
                if (!m.get()) continue;
                if (m_swapped) Push(out, *m_f, *m, *rowElements[i]);
                else Push(out, *m_f, *rowElements[i], *m);
            }
            if (rowElements.empty()) break;
        }
        return MakeArray(out, m_other.m_cols);
    }
    const tArray& m_row;
    const tArray& m_other;
    bool m_swapped;
};

class ApplyOpToMismatchingArrays : public StrategyBase {
public:
    ApplyOpToMismatchingArrays(BinaryOpFunctor* f, const tArray& l, const tArray& r) : StrategyBase(f), m_l(l), m_r(r) {}
    tArray* Apply() override {
        int32_t rows = std::max(m_l.m_rows, m_r.m_rows), cols = std::max(m_l.m_cols, m_r.m_cols);
        int32_t minRows = std::min(m_l.m_rows, m_r.m_rows), minCols = std::min(m_l.m_cols, m_r.m_cols);
        TokenList out;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) {
                if (r < minRows && c < minCols) {
                    std::unique_ptr<ConstantOperandToken> a(m_l.ElementAt(r, c)), b(m_r.ElementAt(r, c));
                    if (a && b) {
                        Push(out, *m_f, *a, *b);
                        continue;
                    }
                }
                out.emplace_back(new tErr(kErrNA));
            }
        return MakeArray(out, cols);
    }
    const tArray& m_l;
    const tArray& m_r;
};

}  // namespace

ArrayOpStrategy* MakeArrayOpStrategy(const tArray& a, const tArray& b, int32_t index, EvaluationContext& context) {
    BinaryOpFunctor* f = CreateBinaryOpFunctor(index, context);
    if (!f) throw CsException(SheetError::BadIndex);
    if (a.m_rows == b.m_rows && a.m_cols == b.m_cols) return new ApplyOpOverSameSizeArrays(f, a, b);
    if (a.m_rows == 1 && a.m_cols == 1) return new ApplyArrayToValue(f, a.GetElement(0, 0), b);
    if (b.m_rows == 1 && b.m_cols == 1) return new ScaleArrayByValue(f, a, b.GetElement(0, 0));
    if (a.m_cols == 1 && a.m_rows == b.m_rows) return new ApplyArrayColAndOpAcrossArray(f, a, b, false);
    if (b.m_cols == 1 && a.m_rows == b.m_rows) return new ApplyArrayColAndOpAcrossArray(f, b, a, true);
    if (a.m_rows == 1 && a.m_cols == b.m_cols) return new ApplyArrayRowAndOpAcrossArray(f, a, b, false);
    if (b.m_rows == 1 && a.m_cols == b.m_cols) return new ApplyArrayRowAndOpAcrossArray(f, b, a, true);
    return new ApplyOpToMismatchingArrays(f, a, b);
}

tArray* ApplyArrayOp(const tArray& left, const tArray& right, int32_t index, EvaluationContext& context) {
    std::unique_ptr<ArrayOpStrategy> s(MakeArrayOpStrategy(left, right, index, context));
    return s->Apply();
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
