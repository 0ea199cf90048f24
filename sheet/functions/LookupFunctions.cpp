// Lookup and reference functions: VLOOKUP and HLOOKUP (a linear search down the
// first column or along the first row, then an index into the table), INDEX,
// CHOOSE, ROWS, COLUMNS and ADDRESS.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "sheet/engine/SheetErrors.h"
#include "sheet/formula/FormulaStringifier.h"
#include "sheet/formula/ValueOperators.h"
#include "sheet/functions/FunctionArguments.h"

namespace VRN::TL_Engine {
namespace FormulaEvaluation {
namespace InfoAndLookupFunctions {

namespace {

// What one table element is, for the matchers.
struct Element {
    enum Kind { kMissing, kText, kError, kBoolean, kNumber, kOther } kind = kOther;
    double number = 0;
    bool boolean = false;
    const CsString* text = nullptr;
};

class ElementReader : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg&) override { m_element.kind = Element::kMissing; }
    void Visit(const tStr& t) override {
        m_element.kind = Element::kText;
        m_text = t.m_text;
        m_element.text = &m_text;
    }
    void Visit(const tErr&) override { m_element.kind = Element::kError; }
    void Visit(const tBool& t) override {
        m_element.kind = Element::kBoolean;
        m_element.boolean = t.m_value;
    }
    void Visit(const tInt& t) override {
        m_element.kind = Element::kNumber;
        m_element.number = t.m_value;
    }
    void Visit(const tNum& t) override {
        m_element.kind = Element::kNumber;
        m_element.number = t.m_value;
    }
    void Visit(const tArray&) override {}
    Element m_element;
    CsString m_text;
};

// Code-unit order; a proper prefix sorts first.
int CompareTextUnits(const CsString& a, const CsString& b) {
    const uint32_t n = std::min(a.GetLength(), b.GetLength());
    for (uint32_t i = 0; i < n; ++i)
        if (a.At(i) != b.At(i)) return a.At(i) < b.At(i) ? -1 : 1;
    return a.GetLength() == b.GetLength() ? 0 : (a.GetLength() < b.GetLength() ? -1 : 1);
}

}  // namespace

// The value looked for, with its three questions about a table element.
class LookupValue {
public:
    explicit LookupValue(EvaluationContext& context) : m_context(context) {}
    virtual ~LookupValue() = default;
    bool IsExactMatch(const OperandToken& element) { return Exact(Read(element)); }
    bool IsEndPoint(const OperandToken& element) { return EndPoint(Read(element)); }
    bool IsApproxMatch(const OperandToken& element, const OperandToken* best) {
        ElementReader e(m_context);
        element.AcceptOperand(e);
        return Approx(e.m_element, element, best);
    }

protected:
    virtual bool Exact(const Element& e) = 0;
    virtual bool EndPoint(const Element& e) = 0;
    virtual bool Approx(const Element& e, const OperandToken& element, const OperandToken* best) = 0;
    // The >= operator of formulas between the element and the best so far.
    bool NotBelowBest(const OperandToken& element, const OperandToken* best) {
        if (!best) return true;
        std::unique_ptr<BinaryOpFunctor> ge(CreateBinaryOpFunctor(8, m_context));
        std::unique_ptr<OperandToken> r(ge->Apply(element, *best));
        auto* b = dynamic_cast<const tBool*>(r.get());
        return b && b->m_value;
    }
    EvaluationContext& m_context;

private:
    Element Read(const OperandToken& element) {
        ElementReader e(m_context);
        element.AcceptOperand(e);
        m_text = e.m_text;
        Element out = e.m_element;
        if (out.text) out.text = &m_text;
        return out;
    }
    CsString m_text;
};

namespace {

class NumberLookupValue : public LookupValue {
public:
    NumberLookupValue(EvaluationContext& c, double v) : LookupValue(c), m_value(v) {}

protected:
    bool Exact(const Element& e) override { return e.kind == Element::kNumber && e.number == m_value; }
    bool EndPoint(const Element& e) override { return e.kind != Element::kNumber && e.kind != Element::kOther; }
    bool Approx(const Element& e, const OperandToken&, const OperandToken* best) override {
        if (e.kind != Element::kNumber || e.number > m_value) return false;
        if (!best) return true;
        ElementReader b(m_context);
        best->AcceptOperand(b);
        return e.number >= b.m_element.number;
    }

private:
    double m_value;
};

class StringLookupValue : public LookupValue {
public:
    StringLookupValue(EvaluationContext& c, const CsString& v) : LookupValue(c), m_value(v) {}

protected:
    bool Exact(const Element& e) override { return e.kind == Element::kText && *e.text == m_value; }
    bool EndPoint(const Element& e) override {
        return e.kind == Element::kMissing || e.kind == Element::kError || e.kind == Element::kBoolean;
    }
    bool Approx(const Element& e, const OperandToken& element, const OperandToken* best) override {
        if (e.kind != Element::kText || CompareTextUnits(*e.text, m_value) > 0) return false;
        return NotBelowBest(element, best);
    }

private:
    CsString m_value;
};

class BoolLookupValue : public LookupValue {
public:
    BoolLookupValue(EvaluationContext& c, bool v) : LookupValue(c), m_value(v) {}

protected:
    bool Exact(const Element& e) override { return e.kind == Element::kBoolean && e.boolean == m_value; }
    bool EndPoint(const Element& e) override {
        return e.kind == Element::kMissing || e.kind == Element::kError ||
               (e.kind == Element::kBoolean && !m_value && e.boolean);
    }
    bool Approx(const Element& e, const OperandToken&, const OperandToken*) override {
        return e.kind == Element::kBoolean && (e.boolean == m_value || (m_value && !e.boolean));
    }

private:
    bool m_value;
};

// Builds the lookup value of VLOOKUP's and HLOOKUP's first argument.
class CreateLookupValueClass : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg&) override { m_result.reset(new NumberLookupValue(m_context, 0)); }
    void Visit(const tStr& t) override { m_result.reset(new StringLookupValue(m_context, t.m_text)); }
    void Visit(const tErr& t) override { ThrowTokenError(t); }
    void Visit(const tBool& t) override { m_result.reset(new BoolLookupValue(m_context, t.m_value)); }
    void Visit(const tInt& t) override { m_result.reset(new NumberLookupValue(m_context, t.m_value)); }
    void Visit(const tNum& t) override { m_result.reset(new NumberLookupValue(m_context, t.m_value)); }
    void Visit(const tArray& t) override { t.VisitElementAt(0, 0, *this); }
    std::unique_ptr<LookupValue> m_result;
};

tArea Ordered(const tArea& a) {
    return tArea(static_cast<uint16_t>(std::min(a.FirstRow(), a.LastRow())),
                 static_cast<uint16_t>(std::min(a.FirstColumn(), a.LastColumn())),
                 static_cast<uint16_t>(std::max(a.FirstRow(), a.LastRow())),
                 static_cast<uint16_t>(std::max(a.FirstColumn(), a.LastColumn())));
}

// The two-pass search over a run of elements; next(i) gives element i or null.
template <class Next>
int32_t SearchRun(LookupValue& value, bool approximate, bool endPoints, int32_t count, Next next) {
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<OperandToken> e(next(i));
        if (!e || !value.IsExactMatch(*e)) continue;
        found = i;
        if (!approximate) return i;
    }
    if (found >= 0) return found;
    if (!approximate) throw CsException(SheetError::NotAvailable);
    std::unique_ptr<OperandToken> best;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<OperandToken> e(next(i));
        if (!e) continue;
        if (endPoints && value.IsEndPoint(*e)) break;
        if (value.IsApproxMatch(*e, best.get())) {
            best = std::move(e);
            found = i;
        }
    }
    if (found < 0) throw CsException(SheetError::NotAvailable);
    return found;
}

}  // namespace

// Searches the first column (byRow) or first row of the table; the 0-based
// offset of the match. No match throws 22536 (#N/A).
template <bool kByRow>
class FindIndex : public OperandVisitor {
public:
    FindIndex(LookupValue& value, int32_t& result, EvaluationContext& context, bool approximate)
        : m_value(value), m_result(result), m_context(context), m_approximate(approximate) {
        m_result = -1;
    }
    void Visit(const tMissArg&) override { NotFound(); }
    void Visit(const tBool&) override { NotFound(); }
    void Visit(const tInt&) override { NotFound(); }
    void Visit(const tNum&) override { NotFound(); }
    void Visit(const tRefList&) override { NotFound(); }
    void Visit(const tStr&) override { throw CsException(SheetError::Value); }
    void Visit(const tErr& t) override { ThrowTokenError(t); }
    void Visit(const tRef& t) override {
        Visit(tArea(static_cast<uint16_t>(t.Row()), static_cast<uint16_t>(t.Column()), static_cast<uint16_t>(t.Row()),
                    static_cast<uint16_t>(t.Column())));
    }
    void Visit(const tRef3d& t) override {
        OnItsSheet(t.GetXti(), tArea(static_cast<uint16_t>(t.Row()), static_cast<uint16_t>(t.Column()),
                                     static_cast<uint16_t>(t.Row()), static_cast<uint16_t>(t.Column())));
    }
    void Visit(const tArea3d& t) override { OnItsSheet(t.GetXti(), t.AsArea()); }
    void Visit(const tArea& given) override {
        const tArea a = Ordered(given);
        const int32_t count = kByRow ? a.Height() : a.Width();
        m_result = SearchRun(m_value, m_approximate, true, count, [&](int32_t i) {
            return kByRow ? EvaluateCell(a.FirstRow() + i, a.FirstColumn(), m_context)
                          : EvaluateCell(a.FirstRow(), a.FirstColumn() + i, m_context);
        });
    }
    void Visit(const tArray& t) override {
        std::unique_ptr<tArray> run(kByRow ? t.ExtractColumn(0) : t.ExtractRow(0));
        std::vector<std::unique_ptr<OperandToken>> elements;
        for (auto it = run->begin(); it != run->end(); ++it) {
            OperandToken* e = it->Clone();
            SetValueOrigin(*e, false, true);
            elements.emplace_back(e);
        }
        m_result = SearchRun(m_value, m_approximate, false, static_cast<int32_t>(elements.size()),
                             [&](int32_t i) { return elements[static_cast<size_t>(i)]->Clone(); });
    }

private:
    [[noreturn]] static void NotFound() { throw CsException(SheetError::NotAvailable); }
    // A 3-D table is searched on its one sheet.
    void OnItsSheet(uint16_t xti, const tArea& area) {
        uint8_t error = kErrRef;
        ISpreadSheet* sheet = SingleSheetOf(xti, m_context, error);
        if (!sheet) throw CsException(error == kErrValue ? SheetError::Value : SheetError::Ref);
        EvaluationContext there(m_context.cell, sheet);
        FindIndex inner(m_value, m_result, there, m_approximate);
        area.AcceptOperand(inner);
    }
    LookupValue& m_value;
    int32_t& m_result;
    EvaluationContext& m_context;
    bool m_approximate;
};

int32_t FindMatchRow(const OperandToken& table, LookupValue& value, EvaluationContext& context, bool approximate) {
    int32_t result;
    FindIndex<true> search(value, result, context, approximate);
    table.AcceptOperand(search);
    return result;
}

int32_t FindMatchColumn(const OperandToken& table, LookupValue& value, EvaluationContext& context, bool approximate) {
    int32_t result;
    FindIndex<false> search(value, result, context, approximate);
    table.AcceptOperand(search);
    return result;
}

namespace {

// The value at a 0-based offset in the table; 22533 (#REF!) outside it.
class IndexIntoTableArray : public OperandVisitor {
public:
    IndexIntoTableArray(int32_t row, int32_t column, std::unique_ptr<OperandToken>& result, EvaluationContext& c)
        : m_row(row), m_column(column), m_result(result), m_context(c) {}
    void Visit(const tMissArg&) override {}
    void Visit(const tStr&) override {}
    void Visit(const tErr&) override {}
    void Visit(const tBool&) override {}
    void Visit(const tInt&) override {}
    void Visit(const tNum&) override {}
    void Visit(const tRefList&) override {}
    void Visit(const tRef3d& t) override {
        OnItsSheet(t.GetXti(), tArea(static_cast<uint16_t>(t.Row()), static_cast<uint16_t>(t.Column()),
                                     static_cast<uint16_t>(t.Row()), static_cast<uint16_t>(t.Column())));
    }
    void Visit(const tArea3d& t) override { OnItsSheet(t.GetXti(), t.AsArea()); }
    void Visit(const tArray& t) override {
        if (m_row >= t.m_rows || m_column >= t.m_cols) throw CsException(SheetError::Ref);
        ReplaceOwnedToken(m_result, t.ElementAt(m_row, m_column));
    }
    void Visit(const tRef& t) override {
        if (m_row != 0 || m_column != 0) throw CsException(SheetError::Ref);
        ReplaceOwnedToken(m_result, EvaluateCell(t.Row(), t.Column(), m_context));
    }
    void Visit(const tArea& given) override {
        const tArea a = Ordered(given);
        if (m_row >= a.Height() || m_column >= a.Width()) throw CsException(SheetError::Ref);
        ReplaceOwnedToken(m_result, EvaluateCell(a.FirstRow() + m_row, a.FirstColumn() + m_column, m_context));
    }

private:
    void OnItsSheet(uint16_t xti, const tArea& area) {
        uint8_t error = kErrRef;
        ISpreadSheet* sheet = SingleSheetOf(xti, m_context, error);
        if (!sheet) throw CsException(error == kErrValue ? SheetError::Value : SheetError::Ref);
        EvaluationContext there(m_context.cell, sheet);
        IndexIntoTableArray inner(m_row, m_column, m_result, there);
        area.AcceptOperand(inner);
    }
    int32_t m_row, m_column;
    std::unique_ptr<OperandToken>& m_result;
    EvaluationContext& m_context;
};

}  // namespace

OperandToken* IndexIntoTable(int32_t row, int32_t column, const OperandToken& table, EvaluationContext& context) {
    if (row < 0 || column < 0) throw CsException(SheetError::Value);
    std::unique_ptr<OperandToken> result;
    IndexIntoTableArray index(row, column, result, context);
    table.AcceptOperand(index);
    return result.release();
}

std::unique_ptr<LookupValue> MakeLookupValue(const OperandToken& token, EvaluationContext& context) {
    CreateLookupValueClass builder(context);
    token.AcceptOperand(builder);
    if (!builder.m_result) throw CsException(SheetError::NotAvailable);
    return std::move(builder.m_result);
}

}  // namespace InfoAndLookupFunctions
}  // namespace FormulaEvaluation

namespace FunctionBodies {

using namespace FormulaEvaluation;
using namespace FormulaEvaluation::InfoAndLookupFunctions;

namespace {

bool IsApproximateLookup(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    const OperandToken* t = ArgAt(b, e, 3);
    return t ? ToBoolean(*t, c, true) : true;
}

OperandToken* TableLookup(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c, bool vertical) {
    return GuardErrors([&]() -> OperandToken* {
        const bool approximate = IsApproximateLookup(b, e, c);
        const double index = std::trunc(ToNumberC(*b[2], c)) - 1;
        std::unique_ptr<LookupValue> value = MakeLookupValue(*b[0], c);
        const int32_t found = vertical ? FindMatchRow(*b[1], *value, c, approximate)
                                       : FindMatchColumn(*b[1], *value, c, approximate);
        if (found < 0 || index < 0) return new tErr(kErrValue);
        const int32_t other = index > 65535 ? 65536 : static_cast<int32_t>(index);
        OperandToken* result = vertical ? IndexIntoTable(found, other, *b[1], c) : IndexIntoTable(other, found, *b[1], c);
        return result ? result : new tErr(kErrNA);
    });
}

}  // namespace

OperandToken* Fn_VLOOKUP(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return TableLookup(b, e, c, true);
}
OperandToken* Fn_HLOOKUP(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return TableLookup(b, e, c, false);
}

namespace {

// A column field at column with the relative flags of the model reference.
uint16_t Field(const tRef& model, int32_t column) {
    return static_cast<uint16_t>((model.m_col & (kRowRelative | kColumnRelative)) | (column & kColumnMask));
}

// INDEX's selection of a cell, a row or a column (row or column 0 takes the
// whole of it) from a reference or an array.
class IndexResultVisitor : public OperandVisitor {
public:
    IndexResultVisitor(int32_t row, int32_t column, int32_t area, EvaluationContext& context)
        : m_row(row), m_column(column), m_area(area), m_context(context) {
        if (row < 0 || column < 0 || area < 1) throw CsException(SheetError::Value);
    }
    void Visit(const tMissArg&) override { ReplaceOwnedToken(m_result, new tErr(kErrValue)); }
    void Visit(const tStr&) override { ReplaceOwnedToken(m_result, new tErr(kErrValue)); }
    void Visit(const tBool&) override { ReplaceOwnedToken(m_result, new tErr(kErrValue)); }
    void Visit(const tErr& t) override { ReplaceOwnedToken(m_result, new tErr(t.m_value)); }
    void Visit(const tInt& t) override { Single(t.m_value); }
    void Visit(const tNum& t) override { Single(t.m_value); }
    void Visit(const tRef& t) override {
        if (m_row <= 1 && m_column <= 1 && m_area == 1)
            ReplaceOwnedToken(m_result, t.Clone());
        else
            ReplaceOwnedToken(m_result, new tErr(kErrRef));
    }
    void Visit(const tArea& given) override {
        const tArea a = Ordered(given);
        if (m_area != 1 || m_row > a.Height() || m_column > a.Width()) {
            ReplaceOwnedToken(m_result, new tErr(kErrRef));
        } else if (m_row == 0 && m_column == 0) {
            ReplaceOwnedToken(m_result, given.Clone());
        } else if (m_column == 0) {
            m_result.reset(new tArea(tRef(tRef::kCode, static_cast<uint16_t>(a.FirstRow() + m_row - 1),
                                          Field(given.m_first, a.FirstColumn())),
                                     tRef(tRef::kCode, static_cast<uint16_t>(a.FirstRow() + m_row - 1),
                                          Field(given.m_last, a.LastColumn()))));
        } else if (m_row == 0) {
            m_result.reset(new tArea(tRef(tRef::kCode, static_cast<uint16_t>(a.FirstRow()),
                                          Field(given.m_first, a.FirstColumn() + m_column - 1)),
                                     tRef(tRef::kCode, static_cast<uint16_t>(a.LastRow()),
                                          Field(given.m_last, a.FirstColumn() + m_column - 1))));
        } else {
            m_result.reset(new tRef(tRef::kCode, static_cast<uint16_t>(a.FirstRow() + m_row - 1),
                                    Field(given.m_first, a.FirstColumn() + m_column - 1)));
        }
    }
    void Visit(const tArray& t) override {
        if (m_area != 1 || m_row > t.m_rows || m_column > t.m_cols) {
            ReplaceOwnedToken(m_result, new tErr(kErrRef));
        } else if (m_row == 0 && m_column == 0) {
            ReplaceOwnedToken(m_result, t.Clone());
        } else if (m_column == 0) {
            ReplaceOwnedToken(m_result, t.ExtractRow(m_row - 1));
        } else if (m_row == 0) {
            ReplaceOwnedToken(m_result, t.ExtractColumn(m_column - 1));
        } else {
            ReplaceOwnedToken(m_result, t.ElementAt(m_row - 1, m_column - 1));
        }
    }
    // A 3-D reference to one sheet is indexed as on that sheet; the result keeps its XTI index.
    void Visit(const tRef3d& t) override {
        OnItsSheet(t.GetXti(), tRef(tRef::kCode, t.m_row, t.m_col));
    }
    void Visit(const tArea3d& t) override { OnItsSheet(t.GetXti(), tArea(t.m_first, t.m_last)); }
    void Visit(const tRefList& t) override {
        if (m_area > static_cast<int32_t>(t.m_members.size())) {
            ReplaceOwnedToken(m_result, new tErr(kErrRef));
            return;
        }
        const int32_t area = m_area;
        m_area = 1;
        t.m_members[static_cast<size_t>(area - 1)]->AcceptOperand(*this);
        m_area = area;
    }
    std::unique_ptr<OperandToken> m_result;

private:
    void OnItsSheet(uint16_t xti, const OperandToken& plain) {
        uint8_t error = kErrRef;
        if (!SingleSheetOf(xti, m_context, error)) {
            ReplaceOwnedToken(m_result, new tErr(error));
            return;
        }
        plain.AcceptOperand(*this);
        if (auto* r = dynamic_cast<const tRef*>(m_result.get()))
            ReplaceOwnedToken(m_result, new tRef3d(tRef3d::kCode, xti, r->m_row, r->m_col));
        else if (auto* a = dynamic_cast<const tArea*>(m_result.get()))
            ReplaceOwnedToken(m_result, new tArea3d(xti, a->m_first.m_row, a->m_first.m_col, a->m_last.m_row, a->m_last.m_col));
    }
    void Single(double v) {
        if (m_row <= 1 && m_column <= 1 && m_area == 1)
            ReplaceOwnedToken(m_result, new tNum(v));
        else
            ReplaceOwnedToken(m_result, new tErr(kErrRef));
    }
    int32_t m_row, m_column, m_area;
    EvaluationContext& m_context;
};

int32_t Clamp32(double v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

}  // namespace

OperandToken* Fn_INDEX(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const double row = std::trunc(ToNumberA(*b[1], c));
        const OperandToken* colArg = ArgAt(b, e, 2);
        const OperandToken* areaArg = ArgAt(b, e, 3);
        const double column = colArg ? std::trunc(ToNumberA(*colArg, c)) : 0;
        const double area = areaArg ? std::trunc(ToNumberA(*areaArg, c)) : 1;
        IndexResultVisitor select(Clamp32(row), Clamp32(column), Clamp32(area), c);
        b[0]->AcceptOperand(select);
        return select.m_result ? select.m_result.release() : new tErr(kErrValue);
    });
}

namespace {

// The rows and columns one CHOOSE value spans.
class FindChooseRowColCount : public OperandVisitor {
public:
    void Visit(const tMissArg&) override { One(); }
    void Visit(const tStr&) override { One(); }
    void Visit(const tErr&) override { One(); }
    void Visit(const tBool&) override { One(); }
    void Visit(const tInt&) override { One(); }
    void Visit(const tNum&) override { One(); }
    void Visit(const tRef&) override { One(); }
    void Visit(const tRef3d&) override { One(); }
    void Visit(const tRefList&) override { One(); }
    void Visit(const tArray& t) override { Grow(t.m_rows, t.m_cols); }
    void Visit(const tArea& t) override { Grow(std::abs(t.LastRow() - t.FirstRow()) + 1, std::abs(t.LastColumn() - t.FirstColumn()) + 1); }
    void Visit(const tArea3d& t) override { Grow(std::abs(t.LastRow() - t.FirstRow()) + 1, std::abs(t.LastColumn() - t.FirstColumn()) + 1); }
    int32_t rows = 0, columns = 0;

private:
    void One() { Grow(1, 1); }
    void Grow(int32_t r, int32_t c) {
        rows = std::max(rows, r);
        columns = std::max(columns, c);
    }
};

// The element (row, column) of one CHOOSE value in an array formula.
class GetTokenForChooseArray : public AutoResolveRefsVisitor {
public:
    GetTokenForChooseArray(EvaluationContext& c, int32_t row, int32_t column)
        : AutoResolveRefsVisitor(c), m_row(row), m_column(column) {}
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg& t) override {
        m_result.reset(t.m_origin.m_bFromCell ? static_cast<ConstantOperandToken*>(new tNum(0)) : new tNum(0));
    }
    void Visit(const tStr& t) override { m_result.reset(new tStr(t.m_text)); }
    void Visit(const tErr& t) override { m_result.reset(new tErr(t.m_value)); }
    void Visit(const tBool& t) override { m_result.reset(new tBool(t.m_value)); }
    void Visit(const tInt& t) override { m_result.reset(new tNum(t.m_value)); }
    void Visit(const tNum& t) override { m_result.reset(new tNum(t.m_value)); }
    void Visit(const tArray& t) override { m_result.reset(t.GetElement(m_row, m_column)); }
    void Visit(const tArea& area) override {
        std::unique_ptr<OperandToken> v(EvaluateAreaElement(area, m_row, m_column, m_context));
        v->AcceptOperand(*this);
    }
    void Visit(const tRef3d&) override { m_result.reset(new tErr(kErrValue)); }
    void Visit(const tArea3d&) override { m_result.reset(new tErr(kErrValue)); }
    void Visit(const tRefList&) override { m_result.reset(new tErr(kErrValue)); }
    std::unique_ptr<ConstantOperandToken> m_result;

private:
    int32_t m_row, m_column;
};

}  // namespace

OperandToken* Fn_CHOOSE(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const int32_t valueCount = static_cast<int32_t>(e - b) - 1;
        if (FormOf(*b[0]) != OperandForm::kArray) {
            const double k = std::trunc(ToNumberB(*b[0], c));
            if (k < 1 || k > 29 || k > valueCount) return new tErr(kErrValue);
            return b[static_cast<size_t>(k)]->Clone();
        }
        CollectOptions options;
        options.arrayLogicals = true;
        CollectingAccumulator indices(c, options);
        indices.CollectAll(b, b + 1);
        const std::vector<double>& k = indices.Values();
        FindChooseRowColCount shape;
        for (OperandToken* const* a = b + 1; a != e; ++a) (*a)->AcceptOperand(shape);
        const int32_t rows = std::max(shape.rows, 1);
        const int32_t columns = std::max<int32_t>(std::max(shape.columns, 1), static_cast<int32_t>(k.size()));
        if (rows > 65536 || columns > 256) return new tErr(kErrValue);
        // Elements go straight into the array's bytes: no token is kept per element.
        std::unique_ptr<tArray> result(new tArray());
        result->m_rows = rows;
        result->m_cols = columns;
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t j = 0; j < columns; ++j) {
                std::unique_ptr<ConstantOperandToken> element;
                const double which = static_cast<size_t>(j) < k.size() ? std::trunc(k[static_cast<size_t>(j)]) : -1;
                if (static_cast<size_t>(j) >= k.size()) {
                    element.reset(new tErr(kErrNA));
                } else if (which < 1 || which > valueCount) {
                    element.reset(new tErr(kErrValue));
                } else {
                    GetTokenForChooseArray pick(c, i, j);
                    b[static_cast<size_t>(which)]->AcceptOperand(pick);
                    element = pick.m_result ? std::move(pick.m_result) : std::unique_ptr<ConstantOperandToken>(new tErr(kErrNA));
                }
                element->SerializeAsArrayElement(result->m_elements);
            }
        return result.release();
    });
}

namespace {

class RowsOrColumns : public OperandVisitor {
public:
    RowsOrColumns(bool rows, EvaluationContext& context) : m_rows(rows), m_context(context) {}
    void Visit(const tMissArg&) override { ReplaceOwnedToken(m_result, new tErr(kErrValue)); }
    void Visit(const tStr&) override { ReplaceOwnedToken(m_result, new tErr(kErrValue)); }
    void Visit(const tBool&) override { ReplaceOwnedToken(m_result, new tErr(kErrValue)); }
    void Visit(const tErr& t) override { ReplaceOwnedToken(m_result, new tErr(t.m_value)); }
    void Visit(const tInt&) override { ReplaceOwnedToken(m_result, new tNum(1)); }
    void Visit(const tNum&) override { ReplaceOwnedToken(m_result, new tNum(1)); }
    void Visit(const tRef&) override { ReplaceOwnedToken(m_result, new tNum(1)); }
    void Visit(const tRef3d& t) override {
        if (OneSheet(t.GetXti())) ReplaceOwnedToken(m_result, new tNum(1));
    }
    void Visit(const tArray& t) override { ReplaceOwnedToken(m_result, new tNum(m_rows ? t.m_rows : t.m_cols)); }
    void Visit(const tArea& t) override { Span(t.FirstRow(), t.LastRow(), t.FirstColumn(), t.LastColumn()); }
    void Visit(const tArea3d& t) override {
        if (OneSheet(t.GetXti())) Span(t.FirstRow(), t.LastRow(), t.FirstColumn(), t.LastColumn());
    }
    void Visit(const tRefList&) override { ReplaceOwnedToken(m_result, new tErr(kErrRef)); }
    std::unique_ptr<OperandToken> m_result;

private:
    // Spanning several sheets is #VALUE!, sheets that do not resolve #REF!.
    bool OneSheet(uint16_t xti) {
        uint8_t error = kErrRef;
        if (SingleSheetOf(xti, m_context, error)) return true;
        ReplaceOwnedToken(m_result, new tErr(error));
        return false;
    }
    void Span(int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
        ReplaceOwnedToken(m_result, new tNum(m_rows ? std::abs(r2 - r1) + 1 : std::abs(c2 - c1) + 1));
    }
    bool m_rows;
    EvaluationContext& m_context;
};

OperandToken* CountRowsOrColumns(OperandToken* const* b, bool rows, EvaluationContext& c) {
    RowsOrColumns v(rows, c);
    b[0]->AcceptOperand(v);
    return v.m_result ? v.m_result.release() : new tErr(kErrValue);
}

}  // namespace

OperandToken* Fn_ROWS(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return CountRowsOrColumns(b, true, c);
}
OperandToken* Fn_COLUMNS(OperandToken* const* b, OperandToken* const*, EvaluationContext& c) {
    return CountRowsOrColumns(b, false, c);
}

namespace {

// Whether an argument is a reference to an empty cell.
class EmptyCellTest : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg& t) override { empty = t.m_origin.m_bFromCell; }
    void Visit(const tStr&) override {}
    void Visit(const tErr&) override {}
    void Visit(const tBool&) override {}
    void Visit(const tInt&) override {}
    void Visit(const tNum&) override {}
    void Visit(const tArray&) override {}
    bool empty = false;
};

void AppendR1C1Part(CsString& text, char16_t letter, double n, bool absolute) {
    text.Append(letter);
    if (n == 0) return;
    if (!absolute) text.Append(u'[');
    FormatFormulaNumber(text, n);
    if (!absolute) text.Append(u']');
}

}  // namespace

OperandToken* Fn_ADDRESS(OperandToken* const* b, OperandToken* const* e, EvaluationContext& c) {
    return GuardErrors([&]() -> OperandToken* {
        const double row = std::trunc(ToNumberC(*b[0], c));
        const double column = std::trunc(ToNumberC(*b[1], c));
        const OperandToken* kindArg = ArgAt(b, e, 2);
        const OperandToken* styleArg = ArgAt(b, e, 3);
        const OperandToken* sheetArg = ArgAt(b, e, 4);
        const double kind = kindArg ? std::trunc(ToNumberC(*kindArg, c, 1)) : 1;
        bool a1 = true;  // an empty cell as the style reads FALSE
        if (styleArg) {
            EmptyCellTest test(c);
            styleArg->AcceptOperand(test);
            a1 = !test.empty && ToBoolean(*styleArg, c, true);
        }
        CsString text;
        if (sheetArg) {
            text = ToText(*sheetArg, c);
            text.Append(u'!');
        }
        const bool bothRelativeR1C1 = !a1 && (kind == 4 || kind == 8);
        if (row < 0 || row > 65536 || column < 0 || column > 256 || kind < 1 ||
            (!bothRelativeR1C1 && (row == 0 || column == 0)))
            return new tErr(kErrValue);
        const int k = kind >= 9 ? 1 : static_cast<int>(kind);
        const bool rowAbsolute = k == 1 || k == 5 || k == 2 || k == 6;
        const bool columnAbsolute = k == 1 || k == 5 || k == 3 || k == 7;
        if (a1) {
            AppendCellRefText(text, static_cast<int32_t>(row) - 1, rowAbsolute, static_cast<int32_t>(column) - 1,
                              columnAbsolute);
        } else {
            AppendR1C1Part(text, u'R', row, rowAbsolute);
            AppendR1C1Part(text, u'C', column, columnAbsolute);
        }
        return TextResult(text);
    });
}

}  // namespace FunctionBodies
}  // namespace VRN::TL_Engine
