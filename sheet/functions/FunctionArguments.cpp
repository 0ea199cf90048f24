// Argument reading for the worksheet functions: cell values as tokens, implicit
// intersection, the range and array walks of the accumulators, and numbers read
// under the argument rule sets.
#include "sheet/functions/FunctionArguments.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/formula/OperandConversions.h"
#include "sheet/numberformat/NumberText.h"

namespace VRN::TL_Engine::FormulaEvaluation {

OperandToken* MakeTokenFromCellValue(const TCellValue& value, ISpreadSheet* sheet, bool fromCell) {
    switch (value.m_nType) {
        case kValueEmpty:
        case kValueReadsEmpty: {
            auto* t = new tMissArg();
            t->m_origin.m_bFromCell = fromCell;
            return t;
        }
        case kValueNumber: {
            auto* t = new tNum(value.m_dNumber);
            t->m_origin.m_bFromCell = fromCell;
            return t;
        }
        case kValueBoolean: {
            auto* t = new tBool(value.m_bBoolean);
            t->m_origin.m_bFromCell = fromCell;
            return t;
        }
        case kValueString: {
            const CsString* text = nullptr;
            if (sheet && sheet->GetWorkbook()) text = sheet->GetWorkbook()->GetStringTable().GetString(value.m_nString);
            auto* t = text ? new tStr(*text) : new tStr();
            t->m_origin.m_bFromCell = fromCell;
            return t;
        }
        case kValueError: {
            static const uint8_t kByCellError[8] = {kErrValue, kErrDiv0, kErrNum, kErrValue,
                                                    kErrName,  kErrRef,  kErrNA,  kErrNull};
            if (value.m_nError < 0 || value.m_nError > 7) return nullptr;
            return new tErr(kByCellError[value.m_nError]);
        }
        default: return nullptr;
    }
}

OperandToken* EvaluateCell(int32_t row, int32_t column, EvaluationContext& context) {
    TCellData cell(row, column);
    if (context.sheet) context.sheet->GetCell(cell);
    OperandToken* t = MakeTokenFromCellValue(cell.m_value, context.sheet, true);
    return t ? t : new tErr(kErrValue);
}

bool IntersectWithCell(const TCellRef& cell, const tArea& area, TCellRef& out) {
    const bool rowIn = cell.m_nRow >= area.FirstRow() && cell.m_nRow <= area.LastRow();
    const bool colIn = cell.m_nCol >= area.FirstColumn() && cell.m_nCol <= area.LastColumn();
    if (rowIn && colIn) return false;
    if (rowIn) {
        if (area.Width() != 1) return false;
        out.m_nRow = cell.m_nRow;
        out.m_nCol = area.FirstColumn();
        return true;
    }
    if (colIn) {
        if (area.Height() != 1) return false;
        out.m_nRow = area.FirstRow();
        out.m_nCol = cell.m_nCol;
        return true;
    }
    return false;
}

namespace {

tArea Ordered(const tArea& a) {
    const int32_t r1 = std::min(a.FirstRow(), a.LastRow()), r2 = std::max(a.FirstRow(), a.LastRow());
    const int32_t c1 = std::min(a.FirstColumn(), a.LastColumn()), c2 = std::max(a.FirstColumn(), a.LastColumn());
    return tArea(static_cast<uint16_t>(r1), static_cast<uint16_t>(c1), static_cast<uint16_t>(r2),
                 static_cast<uint16_t>(c2));
}

template <class T>
void VisitOwned(OperandToken* token, OperandVisitor& visitor) {
    std::unique_ptr<OperandToken> holder(token);
    holder->AcceptOperand(visitor);
}

}  // namespace

OperandToken* EvaluateArea(const tArea& given, EvaluationContext& context) {
    const tArea area = Ordered(given);
    if (area.Width() == 1 && area.Height() == 1) return EvaluateCell(area.FirstRow(), area.FirstColumn(), context);
    TCellRef meet;
    if (context.cell && IntersectWithCell(*context.cell, area, meet)) return EvaluateCell(meet.m_nRow, meet.m_nCol, context);
    return new tErr(kErrValue);
}

OperandToken* EvaluateAreaElement(const tArea& given, int32_t rowOffset, int32_t columnOffset,
                                  EvaluationContext& context) {
    const tArea area = Ordered(given);
    if (area.Width() == 1 && area.Height() == 1) return EvaluateCell(area.FirstRow(), area.FirstColumn(), context);
    if (rowOffset < 0 || columnOffset < 0 || rowOffset >= area.Height() || columnOffset >= area.Width())
        return new tErr(kErrNA);
    return EvaluateCell(area.FirstRow() + rowOffset, area.FirstColumn() + columnOffset, context);
}

void SetValueOrigin(OperandToken& token, bool fromCell, bool fromArray) {
    ValueOrigin* o = nullptr;
    if (auto* t = dynamic_cast<tMissArg*>(&token)) o = &t->m_origin;
    else if (auto* t = dynamic_cast<tStr*>(&token)) o = &t->m_origin;
    else if (auto* t = dynamic_cast<tBool*>(&token)) o = &t->m_origin;
    else if (auto* t = dynamic_cast<tNum*>(&token)) o = &t->m_origin;
    else if (auto* t = dynamic_cast<tInt*>(&token)) o = &t->m_origin;
    if (o) {
        o->m_bFromCell = fromCell;
        o->m_bFromArray = fromArray;
    }
}

namespace {
const ValueOrigin* OriginOf(const OperandToken& token) {
    if (auto* t = dynamic_cast<const tMissArg*>(&token)) return &t->m_origin;
    if (auto* t = dynamic_cast<const tStr*>(&token)) return &t->m_origin;
    if (auto* t = dynamic_cast<const tBool*>(&token)) return &t->m_origin;
    if (auto* t = dynamic_cast<const tNum*>(&token)) return &t->m_origin;
    if (auto* t = dynamic_cast<const tInt*>(&token)) return &t->m_origin;
    return nullptr;
}
}  // namespace

bool CameFromCell(const OperandToken& token) {
    const ValueOrigin* o = OriginOf(token);
    return o && o->m_bFromCell;
}

bool CameFromArray(const OperandToken& token) {
    const ValueOrigin* o = OriginOf(token);
    return o && o->m_bFromArray;
}

namespace {

// The sheets an XTI index names, as workbook positions; false when it does not
// resolve (no link table, an index outside it, sheets beyond the workbook's).
bool SheetsOf(uint16_t xti, EvaluationContext& context, int32_t& first, int32_t& last) {
    if (!context.sheet || !context.sheet->GetWorkbook()) return false;
    try {
        GetSheetRangeOfXti(*context.sheet, xti, first, last);
    } catch (const CsException&) {
        return false;
    }
    const int32_t count = context.sheet->GetWorkbook()->GetSheetCount();
    return first >= 0 && last >= first && last < count;
}

}  // namespace

ISpreadSheet* SingleSheetOf(uint16_t xti, EvaluationContext& context, uint8_t& error) {
    int32_t first, last;
    if (!SheetsOf(xti, context, first, last)) {
        error = kErrRef;
        return nullptr;
    }
    if (first != last) {
        error = kErrValue;
        return nullptr;
    }
    return context.sheet->GetWorkbook()->GetSheet(first);
}

int32_t SheetCount3d(uint16_t xti, EvaluationContext& context) {
    int32_t first, last;
    return SheetsOf(xti, context, first, last) ? last - first + 1 : 0;
}

void AutoResolveRefsVisitor::Visit(const tRef& token) {
    VisitOwned<OperandToken>(EvaluateCell(token.Row(), token.Column(), m_context), *this);
}
void AutoResolveRefsVisitor::Visit(const tArea& token) { VisitOwned<OperandToken>(EvaluateArea(token, m_context), *this); }
void AutoResolveRefsVisitor::Visit(const tRef3d& token) {
    uint8_t error = kErrRef;
    ISpreadSheet* sheet = SingleSheetOf(token.GetXti(), m_context, error);
    if (!sheet) return VisitOwned<OperandToken>(new tErr(error), *this);
    EvaluationContext there(m_context.cell, sheet);
    VisitOwned<OperandToken>(EvaluateCell(token.Row(), token.Column(), there), *this);
}
void AutoResolveRefsVisitor::Visit(const tArea3d& token) {
    uint8_t error = kErrRef;
    ISpreadSheet* sheet = SingleSheetOf(token.GetXti(), m_context, error);
    if (!sheet) return VisitOwned<OperandToken>(new tErr(error), *this);
    EvaluationContext there(m_context.cell, sheet);
    VisitOwned<OperandToken>(EvaluateArea(token.AsArea(), there), *this);
}

void AccumulatorVisitor::Visit(const tArray& token) {
    for (int32_t r = 0; r < token.m_rows && ShouldContinue(); ++r)
        for (int32_t c = 0; c < token.m_cols && ShouldContinue(); ++c) {
            std::unique_ptr<ConstantOperandToken> e(token.ElementAt(r, c));
            if (!e) continue;
            SetValueOrigin(*e, false, true);
            e->AcceptOperand(*this);
        }
}

void AccumulatorVisitor::Visit(const tRef& token) {
    VisitOwned<OperandToken>(EvaluateCell(token.Row(), token.Column(), m_context), *this);
}

void AccumulatorVisitor::Visit(const tArea& given) {
    const tArea area = Ordered(given);
    for (int32_t r = area.FirstRow(); r <= area.LastRow() && ShouldContinue(); ++r)
        for (int32_t c = area.FirstColumn(); c <= area.LastColumn() && ShouldContinue(); ++c)
            VisitOwned<OperandToken>(EvaluateCell(r, c, m_context), *this);
}

// Sheet by sheet; sheets that do not resolve are one #REF!.
void AccumulatorVisitor::Visit(const tRef3d& token) {
    Visit(tArea3d(token.GetXti(), static_cast<uint16_t>(token.Row()), static_cast<uint16_t>(token.Column()),
                  static_cast<uint16_t>(token.Row()), static_cast<uint16_t>(token.Column())));
}

void AccumulatorVisitor::Visit(const tArea3d& token) {
    int32_t first, last;
    if (!SheetsOf(token.GetXti(), m_context, first, last)) return VisitOwned<OperandToken>(new tErr(kErrRef), *this);
    const tArea area = Ordered(token.AsArea());
    for (int32_t s = first; s <= last && ShouldContinue(); ++s) {
        EvaluationContext there(m_context.cell, m_context.sheet->GetWorkbook()->GetSheet(s));
        for (int32_t r = area.FirstRow(); r <= area.LastRow() && ShouldContinue(); ++r)
            for (int32_t c = area.FirstColumn(); c <= area.LastColumn() && ShouldContinue(); ++c)
                VisitOwned<OperandToken>(EvaluateCell(r, c, there), *this);
    }
}

void AccumulatorVisitor::Visit(const tRefList& token) {
    for (const auto& member : token.m_members) {
        if (!ShouldContinue()) break;
        member->AcceptOperand(*this);
    }
}

bool TextToNumber(const CsString& text, double& out) {
    const uint32_t n = text.GetLength();
    if (n == 0) {
        out = 0;
        return true;
    }
    const char16_t dec = CurrentDecimalSeparator(), group = CurrentGroupingSeparator();
    std::string ascii;
    uint32_t i = 0;
    while (i < n && text.GetString()[i] == u' ') ++i;
    uint32_t end = n;
    while (end > i && text.GetString()[end - 1] == u' ') --end;
    bool sawDigit = false;
    for (; i < end; ++i) {
        const char16_t c = text.GetString()[i];
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(static_cast<char>(c));
            sawDigit = true;
        } else if (c == dec) {
            ascii.push_back('.');
        } else if (c == group && sawDigit) {
            continue;
        } else if (c == u'+' || c == u'-' || c == u'e' || c == u'E') {
            ascii.push_back(static_cast<char>(c));
        } else {
            return false;
        }
    }
    if (!sawDigit) return false;
    char* stop = nullptr;
    const double v = std::strtod(ascii.c_str(), &stop);
    if (!stop || *stop != '\0') return false;
    out = v;
    return true;
}

namespace {

class NumberVisitor : public AutoResolveRefsVisitor {
public:
    NumberVisitor(EvaluationContext& context, double defaultValue, const NumberRules& rules)
        : AutoResolveRefsVisitor(context), m_default(defaultValue), m_rules(rules) {}
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg& t) override {
        const bool rule = t.m_origin.m_bFromCell ? m_rules.emptyCellIsDefault : m_rules.missingIsDefault;
        if (rule) Set(m_default);
    }
    void Visit(const tStr& t) override {
        if (!m_rules.convertCellText && t.m_origin.m_bFromCell) return;
        double v;
        if (!TextToNumber(t.m_text, v)) throw CsException(SheetError::NotANumber);
        Set(v);
    }
    void Visit(const tErr& t) override { ThrowTokenError(t); }
    void Visit(const tBool& t) override {
        if (!m_rules.convertCellBool && t.m_origin.m_bFromCell) return;
        Set(t.m_value ? 1.0 : 0.0);
    }
    void Visit(const tInt& t) override { Set(t.m_value); }
    void Visit(const tNum& t) override { Set(t.m_value); }
    void Visit(const tArray& t) override { t.VisitElementAt(0, 0, *this); }

    double Result() const { return m_has ? m_result : 0; }

private:
    // A number that is not a number (only a damaged file holds one) is #NUM!.
    void Set(double v) {
        if (std::isnan(v)) throw CsException(SheetError::Num);
        m_result = v;
        m_has = true;
    }
    double m_default;
    NumberRules m_rules;
    double m_result = 0;
    bool m_has = false;
};

class BoolVisitor : public AutoResolveRefsVisitor {
public:
    BoolVisitor(EvaluationContext& context, bool defaultValue) : AutoResolveRefsVisitor(context), m_result(defaultValue) {}
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg&) override {}
    void Visit(const tStr&) override { throw CsException(SheetError::Value); }
    void Visit(const tErr& t) override { ThrowTokenError(t); }
    void Visit(const tBool& t) override { m_result = t.m_value; }
    void Visit(const tInt& t) override { m_result = t.m_value != 0; }
    void Visit(const tNum& t) override { m_result = t.m_value != 0; }
    void Visit(const tArray& t) override { t.VisitElementAt(0, 0, *this); }
    bool m_result;
};

}  // namespace

double ToNumber(const OperandToken& token, EvaluationContext& context, double defaultValue, const NumberRules& rules) {
    NumberVisitor v(context, defaultValue, rules);
    token.AcceptOperand(v);
    return v.Result();
}

bool ToBoolean(const OperandToken& token, EvaluationContext& context, bool defaultValue) {
    BoolVisitor v(context, defaultValue);
    token.AcceptOperand(v);
    return v.m_result;
}

NumericLook TextLooksNumeric(const CsString& text) {
    int32_t dots = 0;
    bool slashOrColon = false;
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t u = text.At(i);
        dots += u == u'.';
        slashOrColon = slashOrColon || u == u'/' || u == u':';
    }
    return NumericLook{dots <= 1 && !slashOrColon, dots <= 1};
}

void CollectingAccumulator::Visit(const tMissArg& t) {
    if (m_options.missingAsZero && !t.m_origin.m_bFromCell && !t.m_origin.m_bFromArray) m_values.push_back(0);
}

void CollectingAccumulator::Visit(const tStr& t) {
    if (t.m_origin.m_bFromCell || t.m_origin.m_bFromArray || !m_options.literalValues) return;
    double v;
    if (TextToNumber(t.m_text, v) && t.m_text.GetLength() > 0)
        m_values.push_back(v);
    else
        ReplaceOwnedToken(m_error, new tErr(kErrValue));
}

// A number that is not a number (only a damaged file holds one) is #NUM!.
void CollectingAccumulator::Visit(const tNum& t) {
    if (std::isnan(t.m_value))
        ReplaceOwnedToken(m_error, new tErr(kErrNum));
    else
        m_values.push_back(t.m_value);
}

void CollectingAccumulator::Visit(const tErr& t) { ReplaceOwnedToken(m_error, new tErr(t.m_value)); }

void CollectingAccumulator::Visit(const tBool& t) {
    const bool counts = t.m_origin.m_bFromCell    ? m_options.cellLogicals
                        : t.m_origin.m_bFromArray ? m_options.arrayLogicals
                                                  : m_options.literalValues;
    if (counts) m_values.push_back(t.m_value ? 1 : 0);
}

void CollectingAccumulator::CollectAll(OperandToken* const* begin, OperandToken* const* end) {
    for (OperandToken* const* a = begin; a != end && ShouldContinue(); ++a) (*a)->AcceptOperand(*this);
}

namespace {

// The value a reference stands for (3-D references through this file's sheet
// resolution), or a copy of a value; a reference list stands for #VALUE!.
class ValueOf : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg& t) override { ReplaceOwnedToken(m_value, t.Clone()); }
    void Visit(const tStr& t) override { ReplaceOwnedToken(m_value, t.Clone()); }
    void Visit(const tErr& t) override { ReplaceOwnedToken(m_value, t.Clone()); }
    void Visit(const tBool& t) override { ReplaceOwnedToken(m_value, t.Clone()); }
    void Visit(const tInt& t) override { ReplaceOwnedToken(m_value, t.Clone()); }
    void Visit(const tNum& t) override { ReplaceOwnedToken(m_value, t.Clone()); }
    void Visit(const tArray& t) override { ReplaceOwnedToken(m_value, t.Clone()); }
    void Visit(const tRefList&) override { ReplaceOwnedToken(m_value, new tErr(kErrValue)); }
    std::unique_ptr<OperandToken> m_value;
};

// Whether an argument, references resolved, is something other than text.
class IsNonText : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tMissArg&) override {}
    void Visit(const tStr&) override { m_result = false; }
    void Visit(const tErr&) override {}
    void Visit(const tBool&) override {}
    void Visit(const tInt&) override {}
    void Visit(const tNum&) override {}
    void Visit(const tArray& t) override { t.VisitElementAt(0, 0, *this); }
    bool m_result = true;
};

}  // namespace

std::unique_ptr<OperandToken> ResolvedValue(const OperandToken& token, EvaluationContext& context) {
    ValueOf value(context);
    token.AcceptOperand(value);
    if (!value.m_value) ReplaceOwnedToken(value.m_value, new tErr(kErrValue));
    return std::move(value.m_value);
}

void ReplaceOwnedToken(std::unique_ptr<OperandToken>& slot, OperandToken* token) {
    if (slot.get() != token) slot.reset(token);
}

bool IsBlankArgument(const OperandToken& token, EvaluationContext& context) {
    return dynamic_cast<const tMissArg*>(ResolvedValue(token, context).get()) != nullptr;
}

bool IsNonTextArgument(const OperandToken& token, EvaluationContext& context) {
    IsNonText test(context);
    token.AcceptOperand(test);
    return test.m_result;
}

bool ReadLogicalValue(const OperandToken& token, EvaluationContext& context) {
    if (dynamic_cast<const tArea*>(&token) || dynamic_cast<const tArea3d*>(&token)) return false;
    const std::unique_ptr<OperandToken> resolved = ResolvedValue(token, context);
    const auto* value = dynamic_cast<const tBool*>(resolved.get());
    return value && value->m_value;
}

namespace {
class FormVisitor : public OperandVisitor {
public:
    void Visit(const tMissArg&) override { form = OperandForm::kMissing; }
    void Visit(const tStr&) override { form = OperandForm::kText; }
    void Visit(const tErr&) override { form = OperandForm::kError; }
    void Visit(const tBool&) override { form = OperandForm::kBoolean; }
    void Visit(const tInt&) override { form = OperandForm::kInteger; }
    void Visit(const tNum&) override { form = OperandForm::kNumber; }
    void Visit(const tArray&) override { form = OperandForm::kArray; }
    void Visit(const tRef&) override { form = OperandForm::kRef; }
    void Visit(const tArea&) override { form = OperandForm::kArea; }
    void Visit(const tRef3d&) override { form = OperandForm::kRef3d; }
    void Visit(const tArea3d&) override { form = OperandForm::kArea3d; }
    void Visit(const tRefList&) override { form = OperandForm::kRefList; }
    OperandForm form = OperandForm::kMissing;
};
}  // namespace

OperandForm FormOf(const OperandToken& token) {
    FormVisitor v;
    token.AcceptOperand(v);
    return v.form;
}

bool IsThreeDimensional(const OperandToken& token) {
    const OperandForm f = FormOf(token);
    return f == OperandForm::kRef3d || f == OperandForm::kArea3d || f == OperandForm::kRefList;
}

bool IsReferenceOperand(const OperandToken& token) {
    const OperandForm f = FormOf(token);
    return f == OperandForm::kRef || f == OperandForm::kArea || IsThreeDimensional(token);
}

CsString ToText(const OperandToken& token, EvaluationContext& context) {
    std::unique_ptr<OperandToken> value = ResolvedValue(token, context);
    StringifyOperandToken v(context, true, false, 0, 0);
    value->AcceptOperand(v);
    return v.m_output;
}

OperandToken* TextResult(const CsString& text) { return new tStr(text); }

int32_t DateSystemOf(const EvaluationContext& context) {
    return context.sheet && context.sheet->GetWorkbook() ? context.sheet->GetWorkbook()->GetDateSystem() : 1900;
}

OperandToken* NumberResult(double value) {
    if (!std::isfinite(value)) return new tErr(kErrNum);
    return new tNum(value);
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
