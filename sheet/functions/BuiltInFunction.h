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

class IWorkbookStrings;
using FormulaEvaluation::OperandToken;

// A run of arguments of one kind; kind -1 ends a shape.
struct ArgumentGroup {
    int32_t kind;  // 1 a single value, 2 a reference, array or value passed on; -1 end
    uint16_t minCount;
    uint16_t maxCount;
    bool optionalFromHere;
};
using ArgumentSpec = std::vector<ArgumentGroup>;  // closed by a kind -1 group

constexpr int32_t kArgumentSpecCount = 20;
// The argument shape of a shape number 0-19 (anything else gives shape 0).
ArgumentSpec MakeArgumentSpec(int32_t shapeIndex);
int SpecMinArgs(const ArgumentSpec& shape);
int SpecMaxArgs(const ArgumentSpec& shape);
bool SpecAcceptsArgCount(const ArgumentSpec& shape, size_t count);

// (first argument, one past the last, context) -> a new operand token the caller owns.
using FunctionCallback = OperandToken* (*)(OperandToken* const* argsBegin, OperandToken* const* argsEnd,
                                           EvaluationContext& context);
using BuiltInFunctionCallback = FunctionCallback;

class BuiltInFunction {
public:
    virtual bool IsSupported() const = 0;
    virtual OperandToken* Evaluate(OperandToken* const* argsBegin, OperandToken* const* argsEnd,
                                   EvaluationContext& context) = 0;
    virtual int MaxArgs() const = 0;
    virtual int MinArgs() const = 0;
    virtual bool AcceptsArgCount(OperandToken* const* argsBegin, OperandToken* const* argsEnd) const = 0;
    virtual ~BuiltInFunction() = default;

    int MaxArgCount() const { return MaxArgs(); }
    int MinArgCount() const { return MinArgs(); }
};

class BuiltInFunctionExtImpl : public BuiltInFunction {
public:
    // shape is the registry's shared shape; not owned.
    BuiltInFunctionExtImpl(FunctionCallback callback, const ArgumentSpec* shape) : m_callback(callback), m_spec(shape) {}
    bool IsSupported() const override { return true; }
    // Fewer arguments than the shape needs (a function token of a damaged file)
    // give #VALUE! without calling the body, which reads its required ones unchecked.
    OperandToken* Evaluate(OperandToken* const* argsBegin, OperandToken* const* argsEnd,
                           EvaluationContext& context) override {
        if (argsEnd - argsBegin < MinArgs()) return new FormulaEvaluation::tErr(FormulaEvaluation::kErrValue);
        return m_callback(argsBegin, argsEnd, context);
    }
    int MaxArgs() const override { return SpecMaxArgs(*m_spec); }
    int MinArgs() const override { return SpecMinArgs(*m_spec); }
    bool AcceptsArgCount(OperandToken* const* argsBegin, OperandToken* const* argsEnd) const override {
        return SpecAcceptsArgCount(*m_spec, static_cast<size_t>(argsEnd - argsBegin));
    }
    FunctionCallback GetCallback() const { return m_callback; }

private:
    FunctionCallback m_callback;
    const ArgumentSpec* m_spec;
};

// Stands for every function index without an implementation: takes no argument
// and refuses to evaluate (22541).
class UnsupportedFunction : public BuiltInFunction {
public:
    UnsupportedFunction() : m_spec(MakeArgumentSpec(0)) {}
    bool IsSupported() const override { return false; }
    OperandToken* Evaluate(OperandToken* const*, OperandToken* const*, EvaluationContext&) override;
    int MaxArgs() const override { return SpecMaxArgs(m_spec); }
    int MinArgs() const override { return SpecMinArgs(m_spec); }
    bool AcceptsArgCount(OperandToken* const* argsBegin, OperandToken* const* argsEnd) const override {
        return SpecAcceptsArgCount(m_spec, static_cast<size_t>(argsEnd - argsBegin));
    }

private:
    ArgumentSpec m_spec;
};

// The document's function table: BIFF index -> function, with the shared shapes.
// Every lookup of an index without an entry gives the one unsupported function.
class BuiltInFunctionRegistry {
public:
    BuiltInFunctionRegistry();
    ~BuiltInFunctionRegistry();
    BuiltInFunctionRegistry(const BuiltInFunctionRegistry&) = delete;
    BuiltInFunctionRegistry& operator=(const BuiltInFunctionRegistry&) = delete;

    // Takes ownership when added; an existing index is never replaced (the
    // function passed is then deleted).
    bool Register(int32_t index, BuiltInFunction* function);
    BuiltInFunction* Lookup(int32_t index) const;
    BuiltInFunction& GetFunction(int32_t index) const { return *Lookup(index); }
    const ArgumentSpec* GetSpec(int32_t shapeIndex) const;
    size_t GetCount() const { return m_functions.size(); }

private:
    std::map<int32_t, ArgumentSpec*> m_specs;
    std::map<int32_t, BuiltInFunction*> m_functions;
    mutable UnsupportedFunction m_unsupported;
};

// Runs the registrations of every implemented function, in their fixed order.
void RegisterAllBuiltInFunctions(BuiltInFunctionRegistry& registry);

// A new copy of the function's name for one of the registered BIFF indices,
// null for any other index (strings is then not called).
CsString* GetBuiltInFunctionName(int32_t biffIndex, IWorkbookStrings& strings);

// The 122 names of the function-name table, by name index.
const char* BuiltInFunctionNameAt(uint32_t nameIndex);
constexpr uint32_t kBuiltInFunctionNameCount = 122;

// One built-in function as formula text describes it.
struct BuiltInFunctionDescription {
    uint16_t nameIndex;
    uint16_t biffIndex;
    uint32_t classWord;  // 3 bits each, result first, then the arguments
    uint8_t minArgs;
    uint8_t maxArgs;
};
// The 120 descriptions, ordered by name index.
const BuiltInFunctionDescription* BuiltInFunctionDescriptions(size_t& count);

}  // namespace VRN::TL_Engine
