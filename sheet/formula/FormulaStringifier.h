// Formula text output: a token visitor that prints a stored formula in A1
// notation, for the formula bar (current locale) or for files (locale-neutral),
// and the reference-to-text helpers the file filters share.
#pragma once

#include <memory>
#include <vector>

#include "sheet/formula/FormulaUtilities.h"
#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine {

void AppendColumnLetters(CsString& text, int32_t column, bool absolute);
void AppendRowNumber(CsString& text, int32_t row, bool absolute);
void AppendCellRefText(CsString& text, int32_t row, bool rowAbsolute, int32_t column, bool columnAbsolute);
void AppendAreaText(CsString& text, int32_t firstRow, bool firstRowAbsolute, int32_t firstColumn,
                    bool firstColumnAbsolute, int32_t lastRow, bool lastRowAbsolute, int32_t lastColumn,
                    bool lastColumnAbsolute, bool fullForm);
// (row, column) of an A1 address, 0-based; row -1 when the text is none.
void ParseCellRefText(const CsString& text, int32_t& row, int32_t& column);
// The sheet part of a 3-D reference with its "!", or "#REF!" when it does not resolve.
void AppendSheetPrefix(CsString& text, int32_t externalSheetIndex, EvaluationContext& context);
bool SheetNameNeedsQuotes(const CsString& name);
CsString QuoteSheetName(const CsString& name, bool force);

}  // namespace VRN::TL_Engine

namespace VRN::TL_Engine::FormulaEvaluation {

class FormulaStringifierVisitor : public TokenVisitor {
public:
    explicit FormulaStringifierVisitor(EvaluationContext* context, NumberTextForm form = NumberTextForm::Display)
        : m_context(context), m_form(form) {}

#define LM_VISIT_SLOT(T) void Visit(const T& token) override;
    LM_FORMULA_ALL_TOKENS(LM_VISIT_SLOT)
#undef LM_VISIT_SLOT

    // The whole formula (without "="); owned by the visitor. Empty when nothing was printed.
    const CsString& GetResult();

private:
    struct StringifiedPart {
        CsString text;
        bool parenthesized = false;
    };
    void PushText(CsString text) { m_stack.push_back(StringifiedPart{std::move(text), false}); }
    StringifiedPart Pop();
    static void AppendPart(CsString& out, const StringifiedPart& part);
    void Prefix(unsigned literal);
    void Postfix(unsigned literal);
    void Infix(unsigned literal);
    void Function(uint16_t index, int32_t argCount);
    void Operand(const OperandToken& token);
    char16_t ArgumentSeparator() const;
    void Throw() const;

    EvaluationContext* m_context;
    NumberTextForm m_form;
    std::vector<StringifiedPart> m_stack;
    CsString m_result;
};

}  // namespace VRN::TL_Engine::FormulaEvaluation
