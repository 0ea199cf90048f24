// Lookups over the registry's description table, searched in array order.
#include "sheet/formula/FunctionDescriptions.h"

#include "base/core/CsException.h"
#include "sheet/engine/SheetErrors.h"

namespace VRN::TL_Engine {
namespace {

const BuiltInFunctionDescription* Find(uint32_t nameIndex) {
    size_t count = 0;
    const BuiltInFunctionDescription* table = BuiltInFunctionDescriptions(count);
    for (size_t i = 0; table && i < count; ++i)
        if (table[i].nameIndex == nameIndex) return &table[i];
    return nullptr;
}

}  // namespace

void GetBuiltInFunctionIds(uint32_t nameIndex, int32_t& index, int32_t& count) {
    const BuiltInFunctionDescription* e = Find(nameIndex);
    if (!e) {
        count = -1;
        return;
    }
    index = e->biffIndex;
    count = e->minArgs == e->maxArgs ? e->minArgs : -1;
}

const BuiltInFunctionDescription& GetBuiltInFunctionEntry(uint32_t nameIndex) {
    const BuiltInFunctionDescription* e = Find(nameIndex);
    if (!e) throw CsException(SheetError::BadIndex);
    return *e;
}

int32_t DescriptionArgumentClass(const BuiltInFunctionDescription& entry, int32_t argument) {
    int32_t last = 0;
    for (int32_t k = 0; k <= argument && k < 10; ++k) {
        int32_t group = static_cast<int32_t>((entry.classWord >> (3 * (k + 1))) & 7);
        if (group != 0) last = group;
    }
    return last;
}

}  // namespace VRN::TL_Engine
