// Operand visitors of the evaluator and the operators: looking for an error
// among operands, turning a formula's final operand into a cell value, and
// writing an operand as text. References are resolved to the values they stand for.
#pragma once

#include <memory>

#include "sheet/engine/CellRef.h"
#include "sheet/formula/FormulaUtilities.h"
#include "sheet/functions/FunctionArguments.h"

namespace VRN::TL_Engine::FormulaEvaluation {

// A new tErr for a value-error code 22529-22537; any other code is thrown again.
tErr* ErrorTokenFromException(int32_t code);

// The shared reference resolution with 3-D references resolved through the
// workbook's external sheets and a reference list read as #VALUE!.
class ResolvingVisitor : public AutoResolveRefsVisitor {
public:
    using AutoResolveRefsVisitor::AutoResolveRefsVisitor;
    using AutoResolveRefsVisitor::Visit;
    void Visit(const tRef3d& token) override;
    void Visit(const tArea3d& token) override;
    void Visit(const tRefList& token) override;
};

class LookForErrors : public ResolvingVisitor {
public:
    using ResolvingVisitor::ResolvingVisitor;
    using ResolvingVisitor::Visit;
    void Visit(const tMissArg&) override {}
    void Visit(const tStr&) override {}
    void Visit(const tErr& token) override { m_error.reset(token.CloneConstant()); }
    void Visit(const tBool&) override {}
    void Visit(const tInt&) override {}
    void Visit(const tNum&) override {}
    void Visit(const tArray&) override {}
    std::unique_ptr<ConstantOperandToken> m_error;
};

class ConvertToTCellData : public ResolvingVisitor {
public:
    ConvertToTCellData(EvaluationContext& context, TCellValue& out) : ResolvingVisitor(context), m_out(out) {}
    using ResolvingVisitor::Visit;
    void Visit(const tMissArg& token) override;
    void Visit(const tStr& token) override;
    void Visit(const tErr& token) override;
    void Visit(const tBool& token) override;
    void Visit(const tInt& token) override;
    void Visit(const tNum& token) override;
    void Visit(const tArray& token) override;

private:
    TCellValue& m_out;
};

class StringifyOperandToken : public ResolvingVisitor {
public:
    StringifyOperandToken(EvaluationContext& context, bool errorsRaise = false, bool missingAsZero = false,
                          int32_t elementRow = 0, int32_t elementColumn = 0,
                          NumberTextForm form = NumberTextForm::Display)
        : ResolvingVisitor(context), m_errorsRaise(errorsRaise), m_missingAsZero(missingAsZero),
          m_elementRow(elementRow), m_elementColumn(elementColumn), m_form(form) {}
    using ResolvingVisitor::Visit;
    void Visit(const tMissArg& token) override;
    void Visit(const tStr& token) override;
    void Visit(const tErr& token) override;
    void Visit(const tBool& token) override;
    void Visit(const tInt& token) override;
    void Visit(const tNum& token) override;
    void Visit(const tArray& token) override;

    CsString m_output;

private:
    void AppendLiteral(unsigned index);
    bool m_errorsRaise;
    bool m_missingAsZero;
    int32_t m_elementRow;
    int32_t m_elementColumn;
    NumberTextForm m_form;
};

// Literal index of an error value's text: "#NULL!" 9, "#DIV/0!" 3, ... "#ERR" 2.
unsigned ErrorLiteralIndex(uint8_t value);

}  // namespace VRN::TL_Engine::FormulaEvaluation
