// Text functions: VALUE, FIND, REPT, REPLACE, MID, EXACT, CONCATENATE, T, LEN,
// CODE, CHAR, LEFT, RIGHT and the case and spacing functions UPPER, LOWER,
// PROPER and TRIM. Lengths and positions count UTF-16 units from 1.
#include <cmath>
#include <cwctype>
#include <memory>
#include <vector>

#include "platform/foundation/Locale.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/formula/FormulaUtilities.h"
#include "sheet/formula/ValueOperators.h"
#include "sheet/functions/DateText.h"
#include "sheet/functions/FunctionArguments.h"

namespace VRN::TL_Engine {

namespace TextFunctions {

using FormulaEvaluation::OperandToken;

// Case maps letters beyond ASCII too (A-grave to a-grave), one unit at a time.
char16_t UpperUnit(char16_t u) { return platform::foundation::Locale::upperCaseUnit(u); }
char16_t LowerUnit(char16_t u) { return platform::foundation::Locale::lowerCaseUnit(u); }

OperandToken* Upper(const CsString& text) {
    CsString out;
    out.Reserve(text.GetLength());
    for (uint32_t i = 0; i < text.GetLength(); ++i) out.Append(UpperUnit(text.At(i)));
    return FormulaEvaluation::TextResult(out);
}

OperandToken* Lower(const CsString& text) {
    CsString out;
    out.Reserve(text.GetLength());
    for (uint32_t i = 0; i < text.GetLength(); ++i) out.Append(LowerUnit(text.At(i)));
    return FormulaEvaluation::TextResult(out);
}

// A unit after a letter goes to lower case, any other unit to upper case.
OperandToken* Proper(const CsString& text) {
    CsString out;
    out.Reserve(text.GetLength());
    bool afterLetter = false;
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t u = afterLetter ? LowerUnit(text.At(i)) : UpperUnit(text.At(i));
        out.Append(u);
        afterLetter = IsLetter(u);
    }
    return FormulaEvaluation::TextResult(out);
}

// Leading and trailing white space dropped, each inner run kept as its first unit.
OperandToken* Trim(const CsString& text) {
    CsString out;
    bool previousWhite = true;
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t u = text.At(i);
        const bool white = IsWhiteSpace(u);
        if (!white || !previousWhite) out.Append(u);
        previousWhite = white;
    }
    if (out.GetLength() > 0 && IsWhiteSpace(out.At(out.GetLength() - 1))) out.SetLength(out.GetLength() - 1);
    return FormulaEvaluation::TextResult(out);
}

}  // namespace TextFunctions

namespace FunctionBodies {

using namespace FormulaEvaluation;

namespace {

CsString TextArg(OperandToken* const* b, OperandToken* const* e, size_t i, EvaluationContext& c) {
    const OperandToken* t = ArgAt(b, e, i);
    return t ? ToText(*t, c) : CsString();
}

// A count or position: rule set A, cut toward zero.
double IntArg(OperandToken* const* b, OperandToken* const* e, size_t i, EvaluationContext& c, double absent = 0) {
    const OperandToken* t = ArgAt(b, e, i);
    return t ? std::trunc(ToNumberA(*t, c)) : absent;
}

CsString Slice(const CsString& text, uint32_t start, uint32_t count) {
    if (start >= text.GetLength()) return CsString();
    const uint32_t n = std::min(count, text.GetLength() - start);
    return CsString(text.GetString() + start, n);
}

template <class Step>
OperandToken* OneText(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, Step step) {
    return GuardErrors([&] { return step(TextArg(b, e, 0, c)); });
}

}  // namespace

OperandToken* Fn_UPPER(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return OneText(b, e, c, TextFunctions::Upper);
}
OperandToken* Fn_LOWER(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return OneText(b, e, c, TextFunctions::Lower);
}
OperandToken* Fn_PROPER(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return OneText(b, e, c, TextFunctions::Proper);
}
OperandToken* Fn_TRIM(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return OneText(b, e, c, TextFunctions::Trim);
}

OperandToken* Fn_VALUE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const OperandToken* t = ArgAt(b, e, 0);
        if (!t) return new tNum(0);
        StringifyOperandToken reader(c, true, true, 0, 0);
        ResolvedValue(*t, c)->AcceptOperand(reader);
        double v;
        if (TextToNumber(reader.m_output, v)) return NumberResult(v);
        if (TextToDateSerial(reader.m_output, DateSystemOf(c), v)) return NumberResult(v);
        return new tErr(kErrValue);
    });
}

OperandToken* Fn_FIND(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const CsString find = TextArg(b, e, 0, c);
        const CsString within = TextArg(b, e, 1, c);
        const OperandToken* startArg = ArgAt(b, e, 2);
        const double start = startArg ? std::trunc(ToNumberC(*startArg, c)) : 1;
        if (start < 1) return new tErr(kErrValue);
        if (find.GetLength() == 0)
            return start <= within.GetLength() + 1.0 ? static_cast<OperandToken*>(new tNum(start))
                                                     : new tErr(kErrValue);
        if (within.GetLength() == 0 || start > within.GetLength()) return new tErr(kErrValue);
        const uint32_t from = static_cast<uint32_t>(start) - 1;
        const CsString tail(within.GetString() + from, within.GetLength() - from);
        const auto match = FindTextExact(tail, find);
        if (!match) return new tErr(kErrValue);
        return new tNum(start + match->start);
    });
}

OperandToken* Fn_REPT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const CsString text = TextArg(b, e, 0, c);
        const double count = IntArg(b, e, 1, c);
        if (count < 0 || count * text.GetLength() >= 32768) return new tErr(kErrValue);
        CsString out;
        if (text.GetLength() == 0) return TextResult(out);
        out.Reserve(static_cast<uint32_t>(count) * text.GetLength());
        for (int32_t i = 0; i < static_cast<int32_t>(count); ++i) out.Append(text);
        return TextResult(out);
    });
}

OperandToken* Fn_REPLACE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const CsString old = TextArg(b, e, 0, c);
        const double start = IntArg(b, e, 1, c);
        const double count = IntArg(b, e, 2, c);
        const CsString replacement = TextArg(b, e, 3, c);
        if (start < 1 || count < 0) return new tErr(kErrValue);
        CsString out;
        if (start - 1 < old.GetLength()) {
            const uint32_t head = static_cast<uint32_t>(start) - 1;
            out = Slice(old, 0, head);
            out.Append(replacement);
            const double rest = head + count;
            if (rest < old.GetLength()) out.Append(Slice(old, static_cast<uint32_t>(rest), old.GetLength()));
        } else {
            out = old;
            out.Append(replacement);
        }
        return TextResult(out);
    });
}

OperandToken* Fn_MID(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const CsString text = TextArg(b, e, 0, c);
        const double start = IntArg(b, e, 1, c);
        const double count = IntArg(b, e, 2, c);
        if (count < 0 || start < 1) return new tErr(kErrValue);
        if (count > 0 && start <= text.GetLength())
            return TextResult(Slice(text, static_cast<uint32_t>(start) - 1,
                                    static_cast<uint32_t>(std::min<double>(count, text.GetLength()))));
        return TextResult(CsString());
    });
}

namespace {

OperandToken* TextEnd(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, bool fromLeft) {
    return GuardErrors([&]() -> OperandToken* {
        const CsString text = TextArg(b, e, 0, c);
        const double n = IntArg(b, e, 1, c, 1);
        if (n < 0) return new tErr(kErrValue);
        if (n >= text.GetLength()) return TextResult(text);
        const uint32_t k = static_cast<uint32_t>(n);
        return TextResult(fromLeft ? Slice(text, 0, k) : Slice(text, text.GetLength() - k, k));
    });
}

}  // namespace

OperandToken* Fn_LEFT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return TextEnd(b, e, c, true);
}
OperandToken* Fn_RIGHT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return TextEnd(b, e, c, false);
}

OperandToken* Fn_EXACT(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] { return new tBool(TextArg(b, e, 0, c) == TextArg(b, e, 1, c)); });
}

// Joins the arguments with the & operator, so ranges and arrays join element by element.
OperandToken* Fn_CONCATENATE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        std::unique_ptr<BinaryOpFunctor> join(CreateBinaryOpFunctor(11, c));
        if (b == e) return TextResult(CsString());
        // 3-D references are joined as the value they stand for.
        std::vector<std::unique_ptr<OperandToken>> resolved;
        auto argument = [&](OperandToken* a) -> const OperandToken& {
            if (!IsThreeDimensional(*a)) return *a;
            resolved.push_back(ResolvedValue(*a, c));
            return *resolved.back();
        };
        if (e - b == 1) {
            tMissArg missing;
            return join->Apply(argument(b[0]), missing);
        }
        std::unique_ptr<OperandToken> result(argument(b[0]).Clone());
        for (OperandToken* const* a = b + 1; a != e; ++a) result.reset(join->Apply(*result, argument(*a)));
        return result.release();
    });
}

namespace {

// Resolves one value: a text or an error is kept, anything else reads as empty text.
class TextOrError : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg&) override {}
    void Visit(const tStr& t) override { ReplaceOwnedToken(m_result, new tStr(t.m_text)); }
    void Visit(const tErr& t) override { ReplaceOwnedToken(m_result, new tErr(t.m_value)); }
    void Visit(const tBool&) override {}
    void Visit(const tInt&) override {}
    void Visit(const tNum&) override {}
    void Visit(const tArray& t) override { t.VisitElementAt(0, 0, *this); }
    std::unique_ptr<OperandToken> m_result;
};

}  // namespace

OperandToken* Fn_T(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const OperandToken* t = ArgAt(b, e, 0);
        TextOrError v(c);
        if (t) t->AcceptOperand(v);
        return v.m_result ? v.m_result.release() : TextResult(CsString());
    });
}

OperandToken* Fn_LEN(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&] { return new tNum(TextArg(b, e, 0, c).GetLength()); });
}

OperandToken* Fn_CODE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const CsString text = TextArg(b, e, 0, c);
        if (text.GetLength() == 0) return new tErr(kErrValue);
        return new tNum(text.At(0));
    });
}

OperandToken* Fn_CHAR(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const OperandToken* t = ArgAt(b, e, 0);
        const double n = t ? std::trunc(ToNumberB(*t, c)) : 0;
        if (n < 1 || n > 255) return new tErr(kErrValue);
        const char16_t unit = static_cast<char16_t>(n);
        return TextResult(CsString(&unit, 1));
    });
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
