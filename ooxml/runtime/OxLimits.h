// Limits of the OOXML binding runtime: how far input may drive the reader states
// and the name registry. Reaching one is a defined error, never a crash or a hang.
#pragma once

#include <cstddef>

namespace VRN::OfficeOpenXML {

// Reader states alive at once in one parse (the root state included). Each open
// element that a state reads costs one heap state, and preserved XML becomes a
// node tree that is written back and destroyed by recursion over its depth, so
// the depth of states is what keeps those recursions inside a worker thread's
// stack. Real documents stay far below it (nested tables, group shapes and
// preserved extension markup reach a few dozen levels). Skipped subtrees cost a
// counter, not a state, and are not limited here. Exceeding it fails the parse
// with CsException 1.
#ifndef LUMORA_OOXML_MAX_OPEN_STATES
#define LUMORA_OOXML_MAX_OPEN_STATES 1024
#endif
constexpr size_t kMaxOpenStates = LUMORA_OOXML_MAX_OPEN_STATES;

// Distinct unfamiliar names the process-wide registry keeps. The registry is never
// pruned, so without a ceiling a stream of documents full of invented names would
// grow it for the life of the process. Past the ceiling new names are no longer
// recorded; writing such a name back then fails (CsException 1) instead of
// writing an empty name.
#ifndef LUMORA_OOXML_MAX_REGISTERED_NAMES
#define LUMORA_OOXML_MAX_REGISTERED_NAMES (1u << 18)
#endif
constexpr size_t kMaxRegisteredNames = LUMORA_OOXML_MAX_REGISTERED_NAMES;

// Longest name text the registry records (UTF-16 units); a longer name is hashed
// but not recorded. Real namespace URIs and names are far below this.
constexpr size_t kMaxRegisteredNameLength = 4096;

// Total UTF-16 units of all recorded names (16 MB), so that the count and length
// ceilings together cannot pin gigabytes for the life of the process.
#ifndef LUMORA_OOXML_MAX_REGISTERED_UNITS
#define LUMORA_OOXML_MAX_REGISTERED_UNITS (8u << 20)
#endif
constexpr size_t kMaxRegisteredUnits = LUMORA_OOXML_MAX_REGISTERED_UNITS;

}  // namespace VRN::OfficeOpenXML
