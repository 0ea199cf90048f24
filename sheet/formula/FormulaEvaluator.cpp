// Operand tokens are pushed as copies; operators and functions pop their
// operands and push one new result. Names run in a nested evaluator on the same
// context, guarded against names that refer to themselves.
#include "sheet/formula/FormulaEvaluator.h"

#include <algorithm>

#include "base/core/CsException.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaFunctionTable.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/formula/FormulaStream.h"
#include "sheet/formula/OperandConversions.h"
#include "sheet/formula/ReferenceOperators.h"
#include "sheet/formula/ValueOperators.h"
#include "sheet/functions/BuiltInFunction.h"

namespace VRN::TL_Engine::FormulaEvaluation {

namespace {
[[noreturn]] void Unsupported() { throw CsException(SheetError::Unsupported); }
}  // namespace

BuiltInFunctionRegistry* RegistryOf(const EvaluationContext& context) {
    if (!context.sheet) return nullptr;
    CWorkbook* wb = context.sheet->GetWorkbook();
    return wb ? wb->GetFunctionRegistry() : nullptr;
}

std::unique_ptr<OperandToken> FormulaEvaluatorVisitor::Pop() {
    // A stream whose operators find too few operands is malformed.
    if (m_operands.empty()) throw CsException(SheetError::BadIndex);
    std::unique_ptr<OperandToken> t = std::move(m_operands.back());
    m_operands.pop_back();
    return t;
}

void FormulaEvaluatorVisitor::Unary(int32_t kind) {
    std::unique_ptr<OperandToken> operand = Pop();
    std::unique_ptr<OperandToken> result;
    UnaryOp op(*m_context, kind, result);
    operand->AcceptOperand(op);
    Push(result ? result.release() : new tErr(kErrValue));
}

void FormulaEvaluatorVisitor::Binary(int32_t index) {
    std::unique_ptr<BinaryOpFunctor> op(CreateBinaryOpFunctor(index, *m_context));
    std::unique_ptr<OperandToken> right = Pop();
    std::unique_ptr<OperandToken> left = Pop();
    Push(op->Apply(*left, *right));
}

void FormulaEvaluatorVisitor::Reference(int32_t kind) {
    std::unique_ptr<ReferenceBinaryOpFunctor> op(CreateReferenceBinaryOp(kind, *m_context));
    std::unique_ptr<OperandToken> right = Pop();
    std::unique_ptr<OperandToken> left = Pop();
    Push(op->Apply(*left, *right));
}

void FormulaEvaluatorVisitor::Call(BuiltInFunction* function, uint16_t index, int32_t argCount) {
    if (argCount < 0 || static_cast<size_t>(argCount) > m_operands.size()) throw CsException(SheetError::BadIndex);
    size_t first = m_operands.size() - static_cast<size_t>(argCount);
    OperandToken* result = nullptr;
    if (!function || !function->IsSupported()) {
        // A call the engine cannot compute is kept in the formula and gives #NAME?.
        (void)index;
        result = new tErr(kErrName);
    } else {
        std::vector<OperandToken*> args;
        args.reserve(static_cast<size_t>(argCount));
        for (size_t i = first; i < m_operands.size(); ++i) args.push_back(m_operands[i].get());
        try {
            result = function->Evaluate(args.data(), args.data() + args.size(), *m_context);
        } catch (const CsException& e) {
            // A value error that escapes a function body is still that error value.
            if (CodeToErrorValue(e.code) < 0) throw;
            result = MakeErrorToken(e.code);
        }
    }
    m_operands.resize(first);
    Push(result ? result : new tErr(kErrValue));
}

void FormulaEvaluatorVisitor::Visit(const tUplus&) { Unary(0); }
void FormulaEvaluatorVisitor::Visit(const tUminus&) { Unary(1); }
void FormulaEvaluatorVisitor::Visit(const tPercent&) { Unary(2); }
void FormulaEvaluatorVisitor::Visit(const tAdd&) { Binary(0); }
void FormulaEvaluatorVisitor::Visit(const tSub&) { Binary(1); }
void FormulaEvaluatorVisitor::Visit(const tMul&) { Binary(2); }
void FormulaEvaluatorVisitor::Visit(const tDiv&) { Binary(3); }
void FormulaEvaluatorVisitor::Visit(const tPower&) { Binary(4); }
void FormulaEvaluatorVisitor::Visit(const tConcat&) { Binary(11); }
void FormulaEvaluatorVisitor::Visit(const tLT&) { Binary(5); }
void FormulaEvaluatorVisitor::Visit(const tLE&) { Binary(6); }
void FormulaEvaluatorVisitor::Visit(const tEQ&) { Binary(7); }
void FormulaEvaluatorVisitor::Visit(const tGE&) { Binary(8); }
void FormulaEvaluatorVisitor::Visit(const tGT&) { Binary(9); }
void FormulaEvaluatorVisitor::Visit(const tNE&) { Binary(10); }
void FormulaEvaluatorVisitor::Visit(const tIsect&) { Reference(1); }
void FormulaEvaluatorVisitor::Visit(const tList&) { Reference(2); }
void FormulaEvaluatorVisitor::Visit(const tRange&) { Reference(0); }
void FormulaEvaluatorVisitor::Visit(const tFunc& t) { Call(t.m_pFunction, t.m_index, t.m_argCount); }
void FormulaEvaluatorVisitor::Visit(const tFuncVar& t) { Call(t.m_pFunction, t.m_index, t.m_argCount); }
void FormulaEvaluatorVisitor::Visit(const tFuncCE&) { Unsupported(); }
void FormulaEvaluatorVisitor::Visit(const tMissArg& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tStr& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tErr& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tBool& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tInt& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tNum& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tArray& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tName& t) {
    const CWorkbook* wb = m_context->sheet ? m_context->sheet->GetWorkbook() : nullptr;
    if (!wb) throw CsException(SheetError::BadIndex);
    EvaluateDefinedName(*wb, t.m_index, *this, *m_context);
}
void FormulaEvaluatorVisitor::Visit(const tRef& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tArea& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tMemArea&) {}
void FormulaEvaluatorVisitor::Visit(const tMemErr&) {}
void FormulaEvaluatorVisitor::Visit(const tMemNoMem&) { Unsupported(); }
void FormulaEvaluatorVisitor::Visit(const tMemFunc&) {}
void FormulaEvaluatorVisitor::Visit(const tRefErr&) { Push(new tErr(kErrRef)); }
void FormulaEvaluatorVisitor::Visit(const tAreaErr&) { Push(new tErr(kErrRef)); }
void FormulaEvaluatorVisitor::Visit(const tRefN&) { Unsupported(); }
void FormulaEvaluatorVisitor::Visit(const tAreaN&) { Unsupported(); }
void FormulaEvaluatorVisitor::Visit(const tMemAreaN&) { Unsupported(); }
void FormulaEvaluatorVisitor::Visit(const tMemNoMemN&) { Unsupported(); }
// An external name (an add-in function's name before its call) is a name the
// engine cannot resolve.
void FormulaEvaluatorVisitor::Visit(const tNameX&) { Push(new tErr(kErrName)); }
void FormulaEvaluatorVisitor::Visit(const tRef3d& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tArea3d& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tRefErr3d&) { Push(new tErr(kErrRef)); }
void FormulaEvaluatorVisitor::Visit(const tAreaErr3d&) { Push(new tErr(kErrRef)); }
void FormulaEvaluatorVisitor::Visit(const tRefList& t) { Push(t.Clone()); }
void FormulaEvaluatorVisitor::Visit(const tExp&) { Unsupported(); }
void FormulaEvaluatorVisitor::Visit(const tTbl&) { Unsupported(); }
void FormulaEvaluatorVisitor::Visit(const tParen&) {}
void FormulaEvaluatorVisitor::Visit(const tExtended&) { Unsupported(); }
void FormulaEvaluatorVisitor::Visit(const tAttrVolatile&) {}
void FormulaEvaluatorVisitor::Visit(const tAttrIf&) {}
void FormulaEvaluatorVisitor::Visit(const tAttrChoose&) {}
void FormulaEvaluatorVisitor::Visit(const tAttrSkip&) {}
void FormulaEvaluatorVisitor::Visit(const tAttrSum&) {
    BuiltInFunctionRegistry* registry = RegistryOf(*m_context);
    Call(registry ? registry->Lookup(4) : nullptr, 4, 1);
}
void FormulaEvaluatorVisitor::Visit(const tAttrAssign&) {}
void FormulaEvaluatorVisitor::Visit(const tAttrSpace&) {}
void FormulaEvaluatorVisitor::Visit(const tAttrSpaceVolatile&) {}

void FormulaEvaluatorVisitor::GetResult(TCellValue& out) {
    out = TCellValue();
    if (m_operands.empty()) return;
    ConvertToTCellData convert(*m_context, out);
    m_operands.front()->AcceptOperand(convert);
}

// ---- defined names -------------------------------------------------------------

namespace {

// Names being evaluated on this thread, innermost last.
constexpr size_t kMaxNameNesting = 64;
thread_local std::vector<int32_t> t_namesInProgress;

class NameGuard {
public:
    explicit NameGuard(int32_t index) { t_namesInProgress.push_back(index); }
    ~NameGuard() { t_namesInProgress.pop_back(); }
};

}  // namespace

void EvaluateDefinedName(const CWorkbook& workbook, int32_t nameIndex, TokenVisitor& visitor,
                         EvaluationContext& context) {
    const FormulaLinkServices* services = GetFormulaLinkServices();
    if (!services || !services->nameFormula) throw CsException(SheetError::BadIndex);
    bool cycle = t_namesInProgress.size() >= kMaxNameNesting ||
                 std::find(t_namesInProgress.begin(), t_namesInProgress.end(), nameIndex) != t_namesInProgress.end();
    ByteVector tokens, extra;
    if (!cycle) services->nameFormula(workbook, nameIndex, tokens, extra);
    if (cycle || tokens.empty()) {
        visitor.Visit(tErr(kErrName));
        return;
    }
    NameGuard guard(nameIndex);
    FormulaEvaluatorVisitor nested(&context);
    ReadFormulaTokens(tokens, extra, nested, RegistryOf(context));
    if (!nested.Bottom()) {
        visitor.Visit(tErr(kErrName));
        return;
    }
    nested.Bottom()->Accept(visitor);
}

CsString* GetDefinedNameText(const CWorkbook& workbook, int32_t nameIndex) {
    const FormulaLinkServices* services = GetFormulaLinkServices();
    if (!services || !services->nameText) throw CsException(CsError::MissingObject);
    std::unique_ptr<CsString> text(new CsString());
    services->nameText(workbook, nameIndex, *text);
    return text.release();
}

}  // namespace VRN::TL_Engine::FormulaEvaluation

namespace VRN::TL_Engine {

using namespace FormulaEvaluation;

void EvaluateCellFormula(const TCellFormula& formula, ISpreadSheet* sheet, const TCellRef& cell, TCellValue& out) {
    // Evaluated cell by cell, an array formula would give each cell the
    // implicit intersection of its ranges: a wrong number rather than an error.
    if (formula.IsArrayFormula()) {
        out = TCellValue::Error(kCellErrValue);
        return;
    }
    try {
        EvaluationContext context(&cell, sheet);
        FormulaEvaluatorVisitor evaluator(&context);
        ReadFormulaTokens(formula, evaluator, RegistryOf(context));
        evaluator.GetResult(out);
    } catch (...) {
        out = TCellValue::Error(kCellErrGeneric);
    }
}

namespace {

class UnsupportedFinder : public IgnoringTokenVisitor {
public:
    using IgnoringTokenVisitor::Visit;
    void Visit(const tFunc& t) override { Check(t.m_pFunction); }
    void Visit(const tFuncVar& t) override { Check(t.m_pFunction); }
    void Check(const BuiltInFunction* f) {
        if (!f || !f->IsSupported()) m_found = true;
    }
    bool m_found = false;
};

}  // namespace

bool FormulaCallsUnsupportedFunction(const TCellFormula& formula, const BuiltInFunctionRegistry* registry) {
    UnsupportedFinder finder;
    try {
        ReadFormulaTokens(formula, finder, registry);
    } catch (const CsException&) {
        return false;
    }
    return finder.m_found;
}

}  // namespace VRN::TL_Engine
