// A stored formula's way into the formula engine: reading its tokens, printing,
// evaluating and parsing it for a cell of a sheet.
#include <memory>

#include "sheet/engine/CellFormula.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/EvaluationContext.h"
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/formula/FormulaStream.h"

namespace VRN::TL_Engine {

void TCellFormula::Visit(FormulaEvaluation::TokenVisitor& visitor, const BuiltInFunctionRegistry* registry) const {
    FormulaEvaluation::ReadFormulaTokens(*this, visitor, registry);
}

CsString* TCellFormula::GetText(ISpreadSheet* sheet, const TCellRef& cell) const {
    EvaluationContext context(&cell, sheet);
    return GetCellFormulaText(*this, context);
}

void TCellFormula::Evaluate(ISpreadSheet* sheet, const TCellRef& cell, TCellValue& out) const {
    EvaluateCellFormula(*this, sheet, cell, out);
}

void TCellFormula::Parse(const CsString& text, ISpreadSheet* sheet) {
    TCellRef origin(0, 0);
    EvaluationContext context(&origin, sheet);
    SetCellFormulaText(*this, text, context);
}

}  // namespace VRN::TL_Engine
