// Lookups in the BIFF8 built-in function table, which tools/gen_function_table.py
// generates, ordered by index, from the same data as the registry's table.
#include "sheet/formula/FormulaFunctionTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace VRN::TL_Engine {
namespace {

#include "sheet/formula/FormulaFunctionTable.inc"

int32_t ClassOf(char c) { return c == 'R' ? 2 : c == 'A' ? 4 : 1; }

}  // namespace

const FormulaFunctionInfo* FindFunctionByIndex(int32_t index) {
    auto it = std::lower_bound(std::begin(kFunctions), std::end(kFunctions), index,
                               [](const FormulaFunctionInfo& f, int32_t i) { return f.index < i; });
    return it != std::end(kFunctions) && it->index == index ? it : nullptr;
}

const FormulaFunctionInfo* FindFunctionByName(const CsString& text) {
    uint32_t n = text.GetLength();
    for (const FormulaFunctionInfo& f : kFunctions) {
        if (std::strlen(f.name) != n) continue;
        bool same = true;
        for (uint32_t i = 0; i < n && same; ++i) {
            char16_t u = text.At(i);
            if (u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - 32);
            same = u == static_cast<char16_t>(static_cast<unsigned char>(f.name[i]));
        }
        if (same) return &f;
    }
    return nullptr;
}

int32_t FunctionReturnClass(const FormulaFunctionInfo& info) { return ClassOf(info.classes[0]); }

int32_t FunctionArgumentClass(const FormulaFunctionInfo& info, int32_t argument) {
    size_t n = std::strlen(info.classes);
    if (n < 2) return 1;
    size_t at = std::min(static_cast<size_t>(argument) + 1, n - 1);
    return ClassOf(info.classes[at]);
}

}  // namespace VRN::TL_Engine
