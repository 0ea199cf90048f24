// The two visitor interfaces over formula tokens: TokenVisitor sees every kind
// (a whole formula is walked with it), OperandVisitor only the operand kinds.
#pragma once

#include <memory>
#include <vector>

#include "sheet/formula/FormulaTokens.h"

namespace VRN::TL_Engine::FormulaEvaluation {

#define LM_FORMULA_ALL_TOKENS(X)                                                                                  \
    X(tUplus) X(tUminus) X(tPercent) X(tAdd) X(tSub) X(tMul) X(tDiv) X(tPower) X(tConcat) X(tLT) X(tLE) X(tEQ)   \
    X(tGE) X(tGT) X(tNE) X(tIsect) X(tList) X(tRange) X(tFunc) X(tFuncVar) X(tFuncCE) X(tMissArg) X(tStr)         \
    X(tErr) X(tBool) X(tInt) X(tNum) X(tArray) X(tName) X(tRef) X(tArea) X(tMemArea) X(tMemErr) X(tMemNoMem)      \
    X(tMemFunc) X(tRefErr) X(tAreaErr) X(tRefN) X(tAreaN) X(tMemAreaN) X(tMemNoMemN) X(tNameX) X(tRef3d)         \
    X(tArea3d) X(tRefErr3d) X(tAreaErr3d) X(tRefList) X(tExp) X(tTbl) X(tParen) X(tExtended) X(tAttrVolatile)    \
    X(tAttrIf) X(tAttrChoose) X(tAttrSkip) X(tAttrSum) X(tAttrAssign) X(tAttrSpace) X(tAttrSpaceVolatile)

class TokenVisitor {
public:
#define LM_VISIT_SLOT(T) virtual void Visit(const T& token) = 0;
    LM_FORMULA_ALL_TOKENS(LM_VISIT_SLOT)
#undef LM_VISIT_SLOT
    virtual ~TokenVisitor() = default;
};

// Every Visit does nothing: the base for visitors that care about a few kinds.
class IgnoringTokenVisitor : public TokenVisitor {
public:
#define LM_VISIT_SLOT(T) void Visit(const T&) override {}
    LM_FORMULA_ALL_TOKENS(LM_VISIT_SLOT)
#undef LM_VISIT_SLOT
};

class OperandVisitor {
public:
    virtual void Visit(const tMissArg& token) = 0;
    virtual void Visit(const tStr& token) = 0;
    virtual void Visit(const tErr& token) = 0;
    virtual void Visit(const tBool& token) = 0;
    virtual void Visit(const tInt& token) = 0;
    virtual void Visit(const tNum& token) = 0;
    virtual void Visit(const tArray& token) = 0;
    virtual void Visit(const tRef& token) = 0;
    virtual void Visit(const tArea& token) = 0;
    virtual void Visit(const tRef3d& token) = 0;
    virtual void Visit(const tArea3d& token) = 0;
    virtual void Visit(const tRefList& token) = 0;
    virtual ~OperandVisitor() = default;
};

// Applies a visitor to each token of a list, in order.
template <class Ptr>
void AcceptAll(const std::vector<Ptr>& tokens, TokenVisitor& visitor) {
    for (const auto& t : tokens) t->Accept(visitor);
}
template <class Ptr>
void AcceptAllOperands(const std::vector<Ptr>& tokens, OperandVisitor& visitor) {
    for (const auto& t : tokens) t->AcceptOperand(visitor);
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
