// The function registry: the twenty argument shapes, the registrations of the
// generated table, lookups by BIFF index and the function names for formula text.
#include <algorithm>
#include <iterator>

#include "base/core/CsException.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/functions/BuiltInFunction.h"

namespace VRN::TL_Engine {



namespace {

struct BuiltInFunctionRegistration {
    int32_t biffIndex;
    int32_t shapeIndex;
    uint16_t nameIndex;
    FunctionCallback callback;
};

struct BuiltInFunctionNameMapping {
    int32_t biffIndex;
    uint16_t nameIndex;
};

}  // namespace

namespace FunctionBodies {
#include "sheet/functions/BuiltInFunctionTable.inc"
}  // namespace FunctionBodies

ArgumentSpec MakeArgumentSpec(int32_t shapeIndex) {
    struct G {
        int32_t kind;
        uint16_t min, max;
        bool optional;
    };
    static const std::vector<G> kShapes[kArgumentSpecCount] = {
        {},
        {{1, 1, 1, false}},
        {{1, 2, 2, false}},
        {{1, 3, 3, false}},
        {{1, 4, 4, false}},
        {{1, 1, 2, false}},
        {{1, 2, 3, false}},
        {{1, 2, 5, false}},
        {{1, 3, 5, false}},
        {{1, 3, 6, false}},
        {{1, 4, 5, false}},
        {{1, 4, 6, false}},
        {{2, 1, 1, false}},
        {{2, 1, 1, false}, {1, 1, 1, false}},
        {{2, 1, 1, false}, {1, 1, 1, true}},
        {{1, 1, 1, false}, {2, 1, 2, false}},
        {{2, 1, 1, false}, {1, 1, 3, false}},
        {{1, 1, 1, false}, {2, 1, 1, false}, {1, 1, 2, false}},
        {{2, 1, 30, false}},
        {{1, 1, 1, false}, {2, 1, 29, false}},
    };
    ArgumentSpec shape;
    if (shapeIndex >= 0 && shapeIndex < kArgumentSpecCount)
        for (const G& g : kShapes[shapeIndex]) shape.push_back({g.kind, g.min, g.max, g.optional});
    shape.push_back({-1, 0, 0, false});
    return shape;
}

int SpecMinArgs(const ArgumentSpec& shape) {
    int total = 0;
    for (const ArgumentGroup& g : shape) {
        if (g.kind == -1 || g.optionalFromHere) break;
        total += g.minCount;
    }
    return total;
}

int SpecMaxArgs(const ArgumentSpec& shape) {
    int total = 0;
    for (const ArgumentGroup& g : shape) {
        if (g.kind == -1) break;
        total += g.maxCount;
    }
    return total;
}

bool SpecAcceptsArgCount(const ArgumentSpec& shape, size_t count) {
    size_t g = 0;
    uint32_t used = 0;
    for (;;) {
        if (g >= shape.size() || shape[g].kind == -1) return count == 0;
        if (count == 0) {
            if (shape[g].optionalFromHere) return true;
            return used >= shape[g].minCount && (g + 1 >= shape.size() || shape[g + 1].kind == -1);
        }
        --count;
        if (used + 1 >= shape[g].maxCount) {
            ++g;
            used = 0;
        } else {
            ++used;
        }
    }
}

OperandToken* UnsupportedFunction::Evaluate(OperandToken* const*, OperandToken* const*, EvaluationContext&) {
    throw CsException(SheetError::BadIndex);
}

BuiltInFunctionRegistry::BuiltInFunctionRegistry() {
    for (int32_t i = kArgumentSpecCount - 1; i >= 0; --i) m_specs[i] = new ArgumentSpec(MakeArgumentSpec(i));
    RegisterAllBuiltInFunctions(*this);
}

BuiltInFunctionRegistry::~BuiltInFunctionRegistry() {
    for (auto& [index, function] : m_functions) delete function;
    m_functions.clear();
    for (auto& [index, shape] : m_specs) delete shape;
}

bool BuiltInFunctionRegistry::Register(int32_t index, BuiltInFunction* function) {
    if (!function) return false;
    if (m_functions.count(index)) {
        delete function;
        return false;
    }
    m_functions.emplace(index, function);
    return true;
}

BuiltInFunction* BuiltInFunctionRegistry::Lookup(int32_t index) const {
    auto it = m_functions.lower_bound(index);
    if (it != m_functions.end() && it->first == index) return it->second;
    return &m_unsupported;
}

const ArgumentSpec* BuiltInFunctionRegistry::GetSpec(int32_t shapeIndex) const {
    auto it = m_specs.find(shapeIndex);
    return it == m_specs.end() ? nullptr : it->second;
}

void RegisterAllBuiltInFunctions(BuiltInFunctionRegistry& registry) {
    for (const auto& r : FunctionBodies::kBuiltInFunctionRegistrations)
        registry.Register(r.biffIndex, new BuiltInFunctionExtImpl(r.callback, registry.GetSpec(r.shapeIndex)));
}

CsString* GetBuiltInFunctionName(int32_t biffIndex, IWorkbookStrings& strings) {
    const auto* first = std::begin(FunctionBodies::kBuiltInFunctionNameMap);
    const auto* last = std::end(FunctionBodies::kBuiltInFunctionNameMap);
    const auto* it = std::lower_bound(first, last, biffIndex,
                                      [](const BuiltInFunctionNameMapping& m, int32_t i) { return m.biffIndex < i; });
    if (it == last || it->biffIndex != biffIndex) return nullptr;
    return strings.GetFunctionName(it->nameIndex);
}

const char* BuiltInFunctionNameAt(uint32_t nameIndex) {
    return nameIndex < kBuiltInFunctionNameCount ? FunctionBodies::kBuiltInFunctionNameTable[nameIndex] : nullptr;
}

const BuiltInFunctionDescription* BuiltInFunctionDescriptions(size_t& count) {
    count = std::size(FunctionBodies::kBuiltInFunctionDescriptionTable);
    return FunctionBodies::kBuiltInFunctionDescriptionTable;
}

}  // namespace VRN::TL_Engine
