// Built-in function descriptions by function-name index, over the registry's
// table of the implemented functions: BIFF index, fixed argument count and the
// operand class of each argument.
#pragma once

#include <cstdint>

#include "sheet/functions/BuiltInFunction.h"

namespace VRN::TL_Engine {

// Sets index and, for a fixed argument count, count (else -1). A name index
// without an entry sets count to -1 and leaves index as it was.
void GetBuiltInFunctionIds(uint32_t nameIndex, int32_t& index, int32_t& count);
// The entry of a name index; 22541 when there is none.
const BuiltInFunctionDescription& GetBuiltInFunctionEntry(uint32_t nameIndex);
// Class of argument k: its 3-bit group; a group of 0 repeats the last non-zero
// argument group before it; at most ten groups are examined.
int32_t DescriptionArgumentClass(const BuiltInFunctionDescription& entry, int32_t argument);

}  // namespace VRN::TL_Engine
