// IF, NOT, TRUE, FALSE, PI, RAND and the information functions (the IS family,
// TYPE, N and ERROR.TYPE).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "sheet/functions/FunctionArguments.h"
#include "sheet/functions/NumericRoutines.h"

namespace VRN::TL_Engine {
namespace FunctionBodies {

using namespace FormulaEvaluation;

OperandToken* Fn_IF(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        if (ToBoolean(*b[0], c, false)) return b[1]->Clone();
        const OperandToken* otherwise = ArgAt(b, e, 2);
        return otherwise ? otherwise->Clone() : new tBool(false);
    });
}

OperandToken* Fn_NOT(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return GuardErrors([&] { return new tBool(!ToBoolean(*b[0], c, false)); });
}

OperandToken* Fn_TRUE(OperandToken* const*, OperandToken* const*, EvaluationContext&) { return new tBool(true); }
OperandToken* Fn_FALSE(OperandToken* const*, OperandToken* const*, EvaluationContext&) { return new tBool(false); }
OperandToken* Fn_PI(OperandToken* const*, OperandToken* const*, EvaluationContext&) { return new tNum(3.141592653589793); }
OperandToken* Fn_RAND(OperandToken* const*, OperandToken* const*, EvaluationContext&) { return new tNum(NextRandom()); }

namespace {

// What one resolved argument is; references are resolved first (ISREF aside).
enum class ValueKind { kMissing, kText, kError, kBoolean, kNumber, kArray, kOther };

class KindVisitor : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg&) override { kind = ValueKind::kMissing; }
    void Visit(const tStr& t) override {
        kind = ValueKind::kText;
        text = t.m_text;
    }
    void Visit(const tErr& t) override {
        kind = ValueKind::kError;
        error = t.m_value;
    }
    void Visit(const tBool& t) override {
        kind = ValueKind::kBoolean;
        number = t.m_value ? 1 : 0;
    }
    void Visit(const tInt& t) override {
        kind = ValueKind::kNumber;
        number = t.m_value;
    }
    void Visit(const tNum& t) override {
        kind = ValueKind::kNumber;
        number = t.m_value;
    }
    void Visit(const tArray& t) override {
        kind = ValueKind::kArray;
        t.VisitElementAt(0, 0, *this);
        arrayKind = kind;
        kind = ValueKind::kArray;
    }
    ValueKind kind = ValueKind::kOther;
    ValueKind arrayKind = ValueKind::kOther;
    uint8_t error = 0;
    double number = 0;
    CsString text;
};

KindVisitor KindOf(const OperandToken& t, EvaluationContext& c) {
    KindVisitor v(c);
    t.AcceptOperand(v);
    return v;
}

// Arrays answer for their first element.
ValueKind ScalarKind(const KindVisitor& v) { return v.kind == ValueKind::kArray ? v.arrayKind : v.kind; }

template <class Test>
OperandToken* Is(OperandToken* const* b, EvaluationContext& c, Test test) {
    const KindVisitor v = KindOf(*b[0], c);
    return new tBool(test(ScalarKind(v), v));
}

}  // namespace

OperandToken* Fn_ISNA(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return Is(b, c, [](ValueKind k, const KindVisitor& v) { return k == ValueKind::kError && v.error == kErrNA; });
}
OperandToken* Fn_ISERROR(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return Is(b, c, [](ValueKind k, const KindVisitor&) { return k == ValueKind::kError; });
}
OperandToken* Fn_ISERR(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return Is(b, c, [](ValueKind k, const KindVisitor& v) { return k == ValueKind::kError && v.error != kErrNA; });
}
OperandToken* Fn_ISTEXT(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return Is(b, c, [](ValueKind k, const KindVisitor&) { return k == ValueKind::kText; });
}
OperandToken* Fn_ISNONTEXT(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return Is(b, c, [](ValueKind k, const KindVisitor&) { return k != ValueKind::kText; });
}
OperandToken* Fn_ISNUMBER(OperandToken* const* b, OperandToken* const*, EvaluationContext& c);
OperandToken* Fn_ISLOGICAL(OperandToken* const* b, OperandToken* const*, EvaluationContext& c);
OperandToken* Fn_ISBLANK(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return Is(b, c, [](ValueKind k, const KindVisitor&) { return k == ValueKind::kMissing; });
}
OperandToken* Fn_ISREF(OperandToken* const* b, OperandToken* const*, EvaluationContext&) {
    return new tBool(IsReferenceOperand(*b[0]));
}

// TYPE: 1 number (and blank), 2 text, 4 boolean, 16 error, 64 array.
OperandToken* Fn_TYPE(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    const KindVisitor v = KindOf(*b[0], c);
    switch (v.kind) {
        case ValueKind::kText: return new tNum(2);
        case ValueKind::kBoolean: return new tNum(4);
        case ValueKind::kError: return new tNum(16);
        case ValueKind::kArray: return new tNum(64);
        default: return new tNum(1);
    }
}

// N: numbers as they are, TRUE 1, errors themselves, everything else 0.
namespace {

// Element converters: N keeps numbers and errors, booleans 1 or 0, the rest 0;
// ISNUMBER and ISLOGICAL answer per element.
class NElements : public tArray::TransformFunctor {
public:
    ConstantOperandToken* Number(const tNum& v) override { return new tNum(v.m_value); }
    ConstantOperandToken* Boolean(const tBool& v) override { return new tNum(v.m_value ? 1 : 0); }
    ConstantOperandToken* String(const tStr&) override { return new tNum(0); }
    ConstantOperandToken* Error(const tErr& v) override { return new tErr(v.m_value); }
    ConstantOperandToken* Empty(const tMissArg&) override { return new tNum(0); }
};

template <bool kNumbers>
class KindElements : public tArray::TransformFunctor {
public:
    ConstantOperandToken* Number(const tNum&) override { return new tBool(kNumbers); }
    ConstantOperandToken* Boolean(const tBool&) override { return new tBool(!kNumbers); }
    ConstantOperandToken* String(const tStr&) override { return new tBool(false); }
    ConstantOperandToken* Error(const tErr&) override { return new tBool(false); }
    ConstantOperandToken* Empty(const tMissArg&) override { return new tBool(false); }
};

// The array argument itself (not resolved from a reference), or null.
class ArrayArgument : public OperandVisitor {
public:
    void Visit(const tMissArg&) override {}
    void Visit(const tStr&) override {}
    void Visit(const tErr&) override {}
    void Visit(const tBool&) override {}
    void Visit(const tInt&) override {}
    void Visit(const tNum&) override {}
    void Visit(const tArray& t) override { array = &t; }
    void Visit(const tRef&) override {}
    void Visit(const tArea&) override {}
    void Visit(const tRef3d&) override {}
    void Visit(const tArea3d&) override {}
    void Visit(const tRefList&) override {}
    const tArray* array = nullptr;
};

const tArray* AsArray(const OperandToken& t) {
    ArrayArgument a;
    t.AcceptOperand(a);
    return a.array;
}

// N of an area reads the area's first cell, whatever the formula's row; an
// area over every row or every column reads 0.
class NOfArea : public OperandVisitor {
public:
    explicit NOfArea(EvaluationContext& c) : m_context(c) {}
    void Visit(const tMissArg&) override {}
    void Visit(const tStr&) override {}
    void Visit(const tErr&) override {}
    void Visit(const tBool&) override {}
    void Visit(const tInt&) override {}
    void Visit(const tNum&) override {}
    void Visit(const tArray&) override {}
    void Visit(const tRef&) override {}
    void Visit(const tArea& t) override {
        const int32_t rows = std::abs(t.LastRow() - t.FirstRow()) + 1;
        const int32_t cols = std::abs(t.LastColumn() - t.FirstColumn()) + 1;
        if (rows >= 65536 || cols >= 256) {
            first.reset(new tNum(0));
            return;
        }
        first.reset(EvaluateCell(std::min(t.FirstRow(), t.LastRow()), std::min(t.FirstColumn(), t.LastColumn()),
                                 m_context));
    }
    void Visit(const tRef3d&) override {}
    void Visit(const tArea3d&) override {}
    void Visit(const tRefList&) override {}
    std::unique_ptr<OperandToken> first;

private:
    EvaluationContext& m_context;
};

}  // namespace

// N: numbers as they are, TRUE 1, errors themselves, everything else 0.
OperandToken* Fn_N(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    if (const tArray* array = AsArray(*b[0])) {
        NElements convert;
        return array->Transform(convert);
    }
    NOfArea area(c);
    b[0]->AcceptOperand(area);
    const KindVisitor v = KindOf(area.first ? *area.first : *b[0], c);
    switch (ScalarKind(v)) {
        case ValueKind::kNumber: case ValueKind::kBoolean: return new tNum(v.number);
        case ValueKind::kError: return new tErr(v.error);
        default: return new tNum(0);
    }
}

// ISNUMBER and ISLOGICAL of an array answer element by element.
OperandToken* Fn_ISNUMBER(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    if (const tArray* array = AsArray(*b[0])) {
        KindElements<true> convert;
        return array->Transform(convert);
    }
    return Is(b, c, [](ValueKind k, const KindVisitor&) { return k == ValueKind::kNumber; });
}
OperandToken* Fn_ISLOGICAL(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    if (const tArray* array = AsArray(*b[0])) {
        KindElements<false> convert;
        return array->Transform(convert);
    }
    return Is(b, c, [](ValueKind k, const KindVisitor&) { return k == ValueKind::kBoolean; });
}

// ERROR.TYPE: 1 #NULL! to 7 #N/A; a value that is not an error, or an error
// outside that list, gives #N/A.
OperandToken* Fn_ERROR_TYPE(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    const KindVisitor v = KindOf(*b[0], c);
    if (ScalarKind(v) != ValueKind::kError) return new tErr(kErrNA);
    static const uint8_t kOrder[7] = {kErrNull, kErrDiv0, kErrValue, kErrRef, kErrName, kErrNum, kErrNA};
    for (int i = 0; i < 7; ++i)
        if (kOrder[i] == v.error) return new tNum(i + 1);
    return new tErr(kErrNA);
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
