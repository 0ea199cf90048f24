// The formula evaluator, a postfix machine over the tokens of one stored
// formula, with defined names evaluated by a nested evaluator, and the entry
// points through which the workbook evaluates, prints and sets cell formulas.
#pragma once

#include <memory>
#include <vector>

#include "sheet/engine/CellFormula.h"
#include "sheet/engine/CellRef.h"
#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine {
class BuiltInFunctionRegistry;
class CWorkbook;
}

namespace VRN::TL_Engine::FormulaEvaluation {

class FormulaEvaluatorVisitor : public TokenVisitor {
public:
    explicit FormulaEvaluatorVisitor(EvaluationContext* context) : m_context(context) {}
    ~FormulaEvaluatorVisitor() override = default;

#define LM_VISIT_SLOT(T) void Visit(const T& token) override;
    LM_FORMULA_ALL_TOKENS(LM_VISIT_SLOT)
#undef LM_VISIT_SLOT

    // The bottom entry converted to a cell value; empty when the stack is.
    void GetResult(TCellValue& out);
    // The bottom entry, null when the stack is empty.
    const OperandToken* Bottom() const { return m_operands.empty() ? nullptr : m_operands.front().get(); }
    size_t Depth() const { return m_operands.size(); }

private:
    void Push(OperandToken* token) { m_operands.emplace_back(token); }
    std::unique_ptr<OperandToken> Pop();
    void Unary(int32_t kind);
    void Binary(int32_t index);
    void Reference(int32_t kind);
    void Call(BuiltInFunction* function, uint16_t index, int32_t argCount);

    EvaluationContext* m_context;
    std::vector<std::unique_ptr<OperandToken>> m_operands;
};

// Evaluates defined name nameIndex (1-based) on the context and lets the one
// result token accept visitor. A name without a formula, or one that refers to
// itself (directly or through other names), gives #NAME?.
void EvaluateDefinedName(const CWorkbook& workbook, int32_t nameIndex, TokenVisitor& visitor,
                         EvaluationContext& context);
// The name's text, owned by the caller.
CsString* GetDefinedNameText(const CWorkbook& workbook, int32_t nameIndex);

// The document's registry reached through the context's sheet (null without one).
BuiltInFunctionRegistry* RegistryOf(const EvaluationContext& context);

}  // namespace VRN::TL_Engine::FormulaEvaluation

namespace VRN::TL_Engine {

// Evaluates the record for the cell; every exception becomes "#ERR" (cell error 0)
// and a cell of an array formula "#VALUE!".
void EvaluateCellFormula(const TCellFormula& formula, ISpreadSheet* sheet, const TCellRef& cell, TCellValue& out);
// "=" and the formula text as the user sees it (current locale).
CsString* GetCellFormulaText(const TCellFormula& formula, EvaluationContext& context);
// The formula text for files: locale-neutral, "," between arguments, "." in numbers.
CsString* GetCellFormulaFileText(const TCellFormula& formula, EvaluationContext& context);
// Parses typed text (with its "=") into the record; 22538 for text that does not
// parse, with the record unchanged.
void SetCellFormulaText(TCellFormula& formula, const CsString& text, EvaluationContext& context);
// The same for formula text read from a file (locale-neutral).
void SetCellFormulaFileText(TCellFormula& formula, const CsString& text, EvaluationContext& context);
// True when the formula calls a function that has no implementation.
bool FormulaCallsUnsupportedFunction(const TCellFormula& formula, const BuiltInFunctionRegistry* registry);

}  // namespace VRN::TL_Engine
