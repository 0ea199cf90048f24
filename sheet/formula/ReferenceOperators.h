// The reference operators: range (":"), intersection (" ") and union (","),
// each giving a new reference, a reference list or an error token.
#pragma once

#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine::FormulaEvaluation {

class ReferenceBinaryOpFunctor {
public:
    virtual ~ReferenceBinaryOpFunctor() = default;
    // A new token the caller owns. A value or error where a reference must stand
    // raises #VALUE! or that error's code.
    virtual OperandToken* Apply(const OperandToken& left, const OperandToken& right) = 0;
};

// Kind 0 range, 1 intersection, 2 union; null for any other kind.
ReferenceBinaryOpFunctor* CreateReferenceBinaryOp(int32_t kind, EvaluationContext& context);

// Adds the operand to a copy of the list: a reference joins it, a value gives
// #VALUE!, an error itself, a list on other sheets #VALUE!.
OperandToken* UnionIntoRefList(const tRefList& list, const OperandToken& operand, EvaluationContext& context);

}  // namespace VRN::TL_Engine::FormulaEvaluation
