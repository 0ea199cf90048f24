// Prints a formula like an evaluator that computes text: each operand pushes a
// text, each operator or function pops its operands and pushes the joined text.
// tParen marks the top text so it is written in parentheses where it is used.
#include "sheet/formula/FormulaStringifier.h"

#include "base/core/CsException.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/formula/FormulaFunctionTable.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/formula/OperandConversions.h"

namespace VRN::TL_Engine {

void AppendColumnLetters(CsString& text, int32_t column, bool absolute) {
    if (absolute) text.Append(u'$');
    char16_t letters[8];
    int n = 0;
    int64_t c = column < 0 ? 0 : column;
    while (true) {
        letters[n++] = static_cast<char16_t>(u'A' + c % 26);
        if (c < 26) break;
        c = c / 26 - 1;
    }
    while (n > 0) text.Append(letters[--n]);
}

void AppendRowNumber(CsString& text, int32_t row, bool absolute) {
    if (absolute) text.Append(u'$');
    FormatInteger(text, row + 1);
}

void AppendCellRefText(CsString& text, int32_t row, bool rowAbsolute, int32_t column, bool columnAbsolute) {
    AppendColumnLetters(text, column, columnAbsolute);
    AppendRowNumber(text, row, rowAbsolute);
}

void AppendAreaText(CsString& text, int32_t firstRow, bool firstRowAbsolute, int32_t firstColumn,
                    bool firstColumnAbsolute, int32_t lastRow, bool lastRowAbsolute, int32_t lastColumn,
                    bool lastColumnAbsolute, bool fullForm) {
    if (!fullForm && firstRow == 0 && lastRow == 65535) {
        AppendColumnLetters(text, firstColumn, firstColumnAbsolute);
        text.Append(u':');
        AppendColumnLetters(text, lastColumn, lastColumnAbsolute);
    } else if (!fullForm && firstColumn == 0 && lastColumn == 255) {
        AppendRowNumber(text, firstRow, firstRowAbsolute);
        text.Append(u':');
        AppendRowNumber(text, lastRow, lastRowAbsolute);
    } else {
        AppendCellRefText(text, firstRow, firstRowAbsolute, firstColumn, firstColumnAbsolute);
        text.Append(u':');
        AppendCellRefText(text, lastRow, lastRowAbsolute, lastColumn, lastColumnAbsolute);
    }
}

bool SheetNameNeedsQuotes(const CsString& name) {
    static const char16_t kSpecial[] = u" !\"#$%&'()+,-;<=>@^`{|}~";
    for (uint32_t i = 0; i < name.GetLength(); ++i)
        for (const char16_t* s = kSpecial; *s; ++s)
            if (name.At(i) == *s) return true;
    return false;
}

CsString QuoteSheetName(const CsString& name, bool force) {
    if (!force && !SheetNameNeedsQuotes(name)) return name;
    CsString out;
    out.Append(u'\'');
    for (uint32_t i = 0; i < name.GetLength(); ++i) {
        if (name.At(i) == u'\'') out.Append(u'\'');
        out.Append(name.At(i));
    }
    out.Append(u'\'');
    return out;
}

void AppendSheetPrefix(CsString& text, int32_t externalSheetIndex, EvaluationContext& context) {
    int32_t first = -1, last = -1;
    if (context.sheet) {
        try {
            GetSheetRangeOfXti(*context.sheet, externalSheetIndex, first, last);
        } catch (const CsException&) {
            first = last = -1;
        }
    }
    if (first < 0 || last < 0) {
        text.Append("#REF!");
        return;
    }
    CWorkbook* wb = context.sheet->GetWorkbook();
    const CsString& a = wb->GetSheet(first)->GetName();
    text.Append(QuoteSheetName(a, SheetNameNeedsQuotes(a)));
    if (last != first) {
        const CsString& b = wb->GetSheet(last)->GetName();
        text.Append(u':');
        text.Append(QuoteSheetName(b, SheetNameNeedsQuotes(b)));
    }
    text.Append(u'!');
}

}  // namespace VRN::TL_Engine

namespace VRN::TL_Engine::FormulaEvaluation {
namespace {

const char* const kFixedLiterals[] = {
    "TRUE", "FALSE", "#ERR", "#DIV/0!", "#NUM!", "#VALUE!", "#NAME?", "#REF!", "#N/A", "#NULL!", "", "", "", "", "",
    "", "", "", "", "", "", "", "+", "+", "-", "-", "*", "/", "^", "<", "<=", "=", ">=", ">", "<>", ":", " ", "%",
    "&", ",",
};

}  // namespace

char16_t FormulaStringifierVisitor::ArgumentSeparator() const {
    return m_form == NumberTextForm::File ? u',' : GetArgumentSeparator();
}

void FormulaStringifierVisitor::Throw() const { throw CsException(SheetError::Unsupported); }

FormulaStringifierVisitor::StringifiedPart FormulaStringifierVisitor::Pop() {
    if (m_stack.empty()) throw CsException(SheetError::BadIndex);
    StringifiedPart p = std::move(m_stack.back());
    m_stack.pop_back();
    return p;
}

void FormulaStringifierVisitor::AppendPart(CsString& out, const StringifiedPart& part) {
    if (part.parenthesized) out.Append(u'(');
    out.Append(part.text);
    if (part.parenthesized) out.Append(u')');
}

namespace {
CsString Literal(EvaluationContext* context, NumberTextForm form, unsigned index) {
    if (form == NumberTextForm::Display && context && context->sheet && context->sheet->GetWorkbook()) {
        if (IWorkbookStrings* s = context->sheet->GetWorkbook()->GetWorkbookStrings()) {
            std::unique_ptr<CsString> t(s->GetLiteral(index));
            if (t) return *t;
        }
    }
    return CsString(index < sizeof kFixedLiterals / sizeof *kFixedLiterals ? kFixedLiterals[index] : "");
}
}  // namespace

void FormulaStringifierVisitor::Prefix(unsigned literal) {
    StringifiedPart a = Pop();
    CsString t = Literal(m_context, m_form, literal);
    AppendPart(t, a);
    PushText(std::move(t));
}

void FormulaStringifierVisitor::Postfix(unsigned literal) {
    StringifiedPart a = Pop();
    CsString t;
    AppendPart(t, a);
    t.Append(Literal(m_context, m_form, literal));
    PushText(std::move(t));
}

void FormulaStringifierVisitor::Infix(unsigned literal) {
    StringifiedPart b = Pop();
    StringifiedPart a = Pop();
    CsString t;
    AppendPart(t, a);
    t.Append(Literal(m_context, m_form, literal));
    AppendPart(t, b);
    PushText(std::move(t));
}

void FormulaStringifierVisitor::Function(uint16_t index, int32_t argCount) {
    if (argCount < 0 || static_cast<size_t>(argCount) > m_stack.size()) throw CsException(SheetError::BadIndex);
    const FormulaFunctionInfo* info = FindFunctionByIndex(index);
    size_t first = m_stack.size() - static_cast<size_t>(argCount);
    size_t from = first;
    CsString t(info ? info->name : "#NAME?");
    if (index == kExternalFunctionIndex && argCount >= 1) {
        // An add-in call: its first operand is the function's name.
        t = m_stack[first].text;
        from = first + 1;
    }
    t.Append(u'(');
    for (size_t i = from; i < m_stack.size(); ++i) {
        if (i > from) t.Append(ArgumentSeparator());
        AppendPart(t, m_stack[i]);
    }
    t.Append(u')');
    m_stack.resize(first);
    PushText(std::move(t));
}

void FormulaStringifierVisitor::Operand(const OperandToken& token) {
    if (m_form == NumberTextForm::File) {
        // Fixed English texts for booleans and errors in files.
        if (auto* b = dynamic_cast<const tBool*>(&token)) {
            PushText(CsString(b->m_value ? "TRUE" : "FALSE"));
            return;
        }
        if (auto* e = dynamic_cast<const tErr*>(&token)) {
            PushText(CsString(kFixedLiterals[ErrorLiteralIndex(e->m_value)]));
            return;
        }
    }
    StringifyOperandToken s(*m_context, false, false, 0, 0, m_form);
    token.AcceptOperand(s);
    PushText(std::move(s.m_output));
}

void FormulaStringifierVisitor::Visit(const tUplus&) { Prefix(23); }
void FormulaStringifierVisitor::Visit(const tUminus&) { Prefix(25); }
void FormulaStringifierVisitor::Visit(const tPercent&) { Postfix(37); }
void FormulaStringifierVisitor::Visit(const tAdd&) { Infix(22); }
void FormulaStringifierVisitor::Visit(const tSub&) { Infix(24); }
void FormulaStringifierVisitor::Visit(const tMul&) { Infix(26); }
void FormulaStringifierVisitor::Visit(const tDiv&) { Infix(27); }
void FormulaStringifierVisitor::Visit(const tPower&) { Infix(28); }
void FormulaStringifierVisitor::Visit(const tConcat&) { Infix(38); }
void FormulaStringifierVisitor::Visit(const tLT&) { Infix(29); }
void FormulaStringifierVisitor::Visit(const tLE&) { Infix(30); }
void FormulaStringifierVisitor::Visit(const tEQ&) { Infix(31); }
void FormulaStringifierVisitor::Visit(const tGE&) { Infix(32); }
void FormulaStringifierVisitor::Visit(const tGT&) { Infix(33); }
void FormulaStringifierVisitor::Visit(const tNE&) { Infix(34); }
void FormulaStringifierVisitor::Visit(const tIsect&) { Infix(36); }
void FormulaStringifierVisitor::Visit(const tList&) {
    StringifiedPart b = Pop();
    StringifiedPart a = Pop();
    CsString t;
    AppendPart(t, a);
    t.Append(ArgumentSeparator());
    AppendPart(t, b);
    PushText(std::move(t));
}
void FormulaStringifierVisitor::Visit(const tRange&) { Infix(35); }
void FormulaStringifierVisitor::Visit(const tFunc& t) { Function(t.m_index, t.m_argCount); }
void FormulaStringifierVisitor::Visit(const tFuncVar& t) { Function(t.m_index, t.m_argCount); }
void FormulaStringifierVisitor::Visit(const tFuncCE&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tMissArg&) { PushText(CsString()); }
void FormulaStringifierVisitor::Visit(const tStr& t) {
    CsString s;
    s.Append(u'"');
    for (uint32_t i = 0; i < t.m_text.GetLength(); ++i) {
        if (t.m_text.At(i) == u'"') s.Append(u'"');
        s.Append(t.m_text.At(i));
    }
    s.Append(u'"');
    PushText(std::move(s));
}
void FormulaStringifierVisitor::Visit(const tErr& t) { Operand(t); }
void FormulaStringifierVisitor::Visit(const tBool& t) { Operand(t); }
void FormulaStringifierVisitor::Visit(const tInt& t) { Operand(t); }
void FormulaStringifierVisitor::Visit(const tNum& t) { Operand(t); }

namespace {

// Writes an array constant: rows split by ";", elements by the column separator.
class CreateFlattenedArrayString : public OperandVisitor {
public:
    CreateFlattenedArrayString(EvaluationContext& c, int32_t columns, NumberTextForm form)
        : m_context(c), m_columns(columns), m_form(form) {}
    void Separator() {
        if (m_first) {
            if (m_form == NumberTextForm::Display) m_output.Append(u' ');
            m_first = false;
        } else if (m_count == m_columns) {
            m_output.Append(u';');
            m_count = 0;
        } else {
            m_output.Append(m_form == NumberTextForm::File ? u',' : GetArrayColumnSeparator());
        }
        ++m_count;
    }
    void Value(const OperandToken& t) {
        Separator();
        StringifyOperandToken s(m_context, false, false, 0, 0, m_form);
        t.AcceptOperand(s);
        m_output.Append(s.m_output);
    }
    void Visit(const tMissArg&) override { Separator(); }
    void Visit(const tStr& t) override {
        Separator();
        m_output.Append(u'"');
        for (uint32_t i = 0; i < t.m_text.GetLength(); ++i) {
            if (t.m_text.At(i) == u'"') m_output.Append(u'"');
            m_output.Append(t.m_text.At(i));
        }
        m_output.Append(u'"');
    }
    void Visit(const tErr& t) override {
        Separator();
        m_output.Append(kFixedLiterals[ErrorLiteralIndex(t.m_value)]);
    }
    void Visit(const tBool& t) override {
        Separator();
        m_output.Append(t.m_value ? "TRUE" : "FALSE");
    }
    void Visit(const tInt& t) override { Value(t); }
    void Visit(const tNum& t) override { Value(t); }
    void Visit(const tArray&) override {}
    void Visit(const tRef&) override {}
    void Visit(const tArea&) override {}
    void Visit(const tRef3d&) override {}
    void Visit(const tArea3d&) override {}
    void Visit(const tRefList&) override {}
    CsString m_output;

private:
    EvaluationContext& m_context;
    int32_t m_columns;
    NumberTextForm m_form;
    int32_t m_count = 0;
    bool m_first = true;
};

}  // namespace

void FormulaStringifierVisitor::Visit(const tArray& t) {
    CreateFlattenedArrayString a(*m_context, t.m_cols, m_form);
    a.m_output.Append(u'{');
    t.VisitAll(a);
    a.m_output.Append(u'}');
    PushText(std::move(a.m_output));
}

void FormulaStringifierVisitor::Visit(const tName& t) {
    const CWorkbook* wb = m_context->sheet ? m_context->sheet->GetWorkbook() : nullptr;
    if (!wb) throw CsException(SheetError::BadIndex);
    std::unique_ptr<CsString> name(GetDefinedNameText(*wb, t.m_index));
    PushText(std::move(*name));
}

void FormulaStringifierVisitor::Visit(const tRef& t) {
    CsString s;
    AppendCellRefText(s, t.Row(), t.IsRowAbsolute(), t.Column(), t.IsColumnAbsolute());
    PushText(std::move(s));
}

namespace {
void AreaText(CsString& s, const tRef& a, const tRef& b) {
    AppendAreaText(s, a.Row(), a.IsRowAbsolute(), a.Column(), a.IsColumnAbsolute(), b.Row(), b.IsRowAbsolute(),
                   b.Column(), b.IsColumnAbsolute(), false);
}
}  // namespace

void FormulaStringifierVisitor::Visit(const tArea& t) {
    CsString s;
    AreaText(s, t.m_first, t.m_last);
    PushText(std::move(s));
}
void FormulaStringifierVisitor::Visit(const tMemArea&) {}
void FormulaStringifierVisitor::Visit(const tMemErr&) {}
void FormulaStringifierVisitor::Visit(const tMemNoMem&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tMemFunc&) {}
void FormulaStringifierVisitor::Visit(const tRefErr&) { PushText(CsString("#REF!")); }
void FormulaStringifierVisitor::Visit(const tAreaErr&) { PushText(CsString("#REF!")); }
void FormulaStringifierVisitor::Visit(const tRefN&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tAreaN&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tMemAreaN&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tMemNoMemN&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tNameX& t) {
    const FormulaLinkServices* services = GetFormulaLinkServices();
    const CWorkbook* wb = m_context->sheet ? m_context->sheet->GetWorkbook() : nullptr;
    CsString name;
    if (!services || !services->externalNameText || !wb || !services->externalNameText(*wb, t.m_xti, t.m_index, name))
        Throw();
    PushText(std::move(name));
}
void FormulaStringifierVisitor::Visit(const tRef3d& t) {
    CsString s;
    AppendSheetPrefix(s, t.GetXti(), *m_context);
    AppendCellRefText(s, t.Row(), t.IsRowAbsolute(), t.Column(), t.IsColumnAbsolute());
    PushText(std::move(s));
}
void FormulaStringifierVisitor::Visit(const tArea3d& t) {
    CsString s;
    AppendSheetPrefix(s, t.GetXti(), *m_context);
    AreaText(s, t.m_first, t.m_last);
    PushText(std::move(s));
}
void FormulaStringifierVisitor::Visit(const tRefErr3d& t) {
    CsString s;
    AppendSheetPrefix(s, t.m_xti, *m_context);
    s.Append("#REF!");
    PushText(std::move(s));
}
void FormulaStringifierVisitor::Visit(const tAreaErr3d& t) {
    CsString s;
    AppendSheetPrefix(s, t.m_xti, *m_context);
    s.Append("#REF!");
    PushText(std::move(s));
}
void FormulaStringifierVisitor::Visit(const tRefList&) {}
void FormulaStringifierVisitor::Visit(const tExp&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tTbl&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tParen&) {
    if (!m_stack.empty()) m_stack.back().parenthesized = true;
}
void FormulaStringifierVisitor::Visit(const tExtended&) { Throw(); }
void FormulaStringifierVisitor::Visit(const tAttrVolatile&) {}
void FormulaStringifierVisitor::Visit(const tAttrIf&) {}
void FormulaStringifierVisitor::Visit(const tAttrChoose&) {}
void FormulaStringifierVisitor::Visit(const tAttrSkip&) {}
void FormulaStringifierVisitor::Visit(const tAttrSum&) { Function(4, 1); }
void FormulaStringifierVisitor::Visit(const tAttrAssign&) {}
void FormulaStringifierVisitor::Visit(const tAttrSpace&) {}
void FormulaStringifierVisitor::Visit(const tAttrSpaceVolatile&) {}

const CsString& FormulaStringifierVisitor::GetResult() {
    m_result.Empty();
    if (!m_stack.empty()) AppendPart(m_result, m_stack.front());
    return m_result;
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
