// Worksheet functions as the formula engine sees them: one object per function,
// found by its BIFF function index in the document's registry, with argument
// shapes that fix how many arguments a call may pass.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sheet/formula/EvaluationContext.h"
#include "sheet/formula/FormulaTokens.h"

namespace VRN::TL_Engine {

using FormulaEvaluation::OperandToken;

// A run of arguments of one kind; kind -1 ends a spec.
struct ArgumentGroup {
    int32_t kind;  // 1 a single value, 2 a reference, array or value passed on; -1 end
    uint16_t minCount;
    uint16_t maxCount;
    bool optionalFromHere;
};
using ArgumentSpec = std::vector<ArgumentGroup>;  // closed by a kind -1 group

// (first argument, one past the last, context) -> a new operand token the caller owns.
using BuiltInFunctionCallback = OperandToken* (*)(OperandToken* const* argsBegin, OperandToken* const* argsEnd,
                                                  EvaluationContext& context);
using FunctionCallback = BuiltInFunctionCallback;

class BuiltInFunction {
public:
    virtual bool IsSupported() const = 0;
    virtual OperandToken* Evaluate(OperandToken* const* argsBegin, OperandToken* const* argsEnd,
                                   EvaluationContext& context) = 0;
    virtual int MaxArgCount() const = 0;
    virtual int MinArgCount() const = 0;
    virtual bool AcceptsArgCount(OperandToken* const* argsBegin, OperandToken* const* argsEnd) const = 0;
    virtual ~BuiltInFunction() = default;

    int MaxArgs() const { return MaxArgCount(); }
    int MinArgs() const { return MinArgCount(); }
};

// The document's function table: BIFF index -> function, with the shared specs.
// Every lookup of an index without an entry gives the one unsupported function.
class BuiltInFunctionRegistry {
public:
    BuiltInFunctionRegistry();
    ~BuiltInFunctionRegistry();
    BuiltInFunctionRegistry(const BuiltInFunctionRegistry&) = delete;
    BuiltInFunctionRegistry& operator=(const BuiltInFunctionRegistry&) = delete;

    // Takes ownership when added; an existing index is never replaced.
    bool Register(int32_t index, BuiltInFunction* function);
    BuiltInFunction* Lookup(int32_t index) const;
    const ArgumentSpec* GetSpec(int32_t specIndex) const;
};

}  // namespace VRN::TL_Engine
