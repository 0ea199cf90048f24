// The workbook's formula-text entry points: the formula bar's text in the
// current locale, and the locale-neutral text that file filters read and write.
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/formula/FormulaParser.h"
#include "sheet/formula/FormulaStream.h"
#include "sheet/formula/FormulaStringifier.h"

namespace VRN::TL_Engine {

using namespace FormulaEvaluation;

namespace {

CsString* FormulaText(const TCellFormula& formula, EvaluationContext& context, NumberTextForm form) {
    FormulaStringifierVisitor printer(&context, form);
    ReadFormulaTokens(formula, printer, RegistryOf(context));
    std::unique_ptr<CsString> text(new CsString("="));
    text->Append(printer.GetResult());
    return text.release();
}

}  // namespace

CsString* GetCellFormulaText(const TCellFormula& formula, EvaluationContext& context) {
    return FormulaText(formula, context, NumberTextForm::Display);
}

CsString* GetCellFormulaFileText(const TCellFormula& formula, EvaluationContext& context) {
    return FormulaText(formula, context, NumberTextForm::File);
}

void SetCellFormulaText(TCellFormula& formula, const CsString& text, EvaluationContext& context) {
    ParseFormulaInto(formula, text, context, NumberTextForm::Display);
}

void SetCellFormulaFileText(TCellFormula& formula, const CsString& text, EvaluationContext& context) {
    ParseFormulaInto(formula, text, context, NumberTextForm::File);
}

}  // namespace VRN::TL_Engine
