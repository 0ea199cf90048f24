// The value operators: arithmetic, comparison, concatenation and the unary
// operators on single values, and their element-by-element application to arrays.
#pragma once

#include <memory>

#include "sheet/formula/OperandConversions.h"

namespace VRN::TL_Engine::FormulaEvaluation {

// Binary operator index: 0 add, 1 subtract, 2 multiply, 3 divide, 4 power, 5 less,
// 6 less-or-equal, 7 equal, 8 greater-or-equal, 9 greater, 10 not-equal, 11 concatenate.
class BinaryOpFunctor {
public:
    virtual ~BinaryOpFunctor() = default;
    // A new token the caller owns; operands are only read.
    virtual OperandToken* Apply(const OperandToken& left, const OperandToken& right) = 0;
};

// Null for an index outside 0-11.
BinaryOpFunctor* CreateBinaryOpFunctor(int32_t index, EvaluationContext& context);

// The left operand's error, else the right one's; true when one was found.
bool FindFirstError(const OperandToken& left, const OperandToken& right,
                    std::unique_ptr<ConstantOperandToken>& error, EvaluationContext& context);

// Unary operator kinds: 0 plus, 1 minus, 2 percent.
class UnaryOp : public ResolvingVisitor {
public:
    UnaryOp(EvaluationContext& context, int32_t kind, std::unique_ptr<OperandToken>& result)
        : ResolvingVisitor(context), m_kind(kind), m_result(result) {}
    using ResolvingVisitor::Visit;
    void Visit(const tMissArg& token) override;
    void Visit(const tStr& token) override;
    void Visit(const tErr& token) override;
    void Visit(const tBool& token) override;
    void Visit(const tInt& token) override;
    void Visit(const tNum& token) override;
    void Visit(const tArray& token) override;

private:
    void Number(double x);
    int32_t m_kind;
    std::unique_ptr<OperandToken>& m_result;
};

// Pairs the elements of two arrays by shape and applies the operator to each pair.
class ArrayOpStrategy {
public:
    virtual ~ArrayOpStrategy() = default;
    virtual tArray* Apply() = 0;
};
ArrayOpStrategy* MakeArrayOpStrategy(const tArray& left, const tArray& right, int32_t index,
                                     EvaluationContext& context);
tArray* ApplyArrayOp(const tArray& left, const tArray& right, int32_t index, EvaluationContext& context);

}  // namespace VRN::TL_Engine::FormulaEvaluation
