// The BIFF8 worksheet-function table: every built-in function index a stored
// formula can name, with its text name, argument counts and operand classes. The
// registry holds the implementations; this table lets formulas that call other
// functions be read, printed, parsed and written back unchanged.
#pragma once

#include <cstdint>

#include "base/core/CsString.h"

namespace VRN::TL_Engine {

// The function index of a call to an add-in or later function, whose name is the
// call's first operand (an external name).
constexpr int32_t kExternalFunctionIndex = 255;
// A tokenizer function value that stands for an external name: the flag, the XTI
// index in bits 16-29 and the name index in bits 0-15.
constexpr int32_t kExternalFunctionFlag = 0x40000000;

struct FormulaFunctionInfo {
    uint16_t index;       // BIFF function index
    const char* name;     // English name, upper case
    uint8_t minArgs;
    uint8_t maxArgs;
    const char* classes;  // return class, then one per argument; the last repeats (V value, R reference, A array)
};

// The entry of a BIFF function index, null when the table has none.
const FormulaFunctionInfo* FindFunctionByIndex(int32_t index);
// The entry whose name equals text ignoring ASCII letter case, null when none.
const FormulaFunctionInfo* FindFunctionByName(const CsString& text);
// Operand class of argument i (0-based): 1 value, 2 reference, 4 array; 0 for the return.
int32_t FunctionArgumentClass(const FormulaFunctionInfo& info, int32_t argument);
int32_t FunctionReturnClass(const FormulaFunctionInfo& info);

}  // namespace VRN::TL_Engine
