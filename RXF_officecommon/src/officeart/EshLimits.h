// Limits of the OfficeArt records, each with the reason it exists. Counts read
// from a file are never limited here: they are checked against the bytes the
// stream still holds before anything is sized for them.
#pragma once

#include <cstdint>

namespace EshLimits {

// Colour references of a shape point at its eight own colours (0xF0 to 0xF7);
// a chain longer than that must pass one colour twice and can never end in a
// colour, so resolution stops there with CsException 1010.
constexpr uint32_t MaxColorReferenceDepth = 8;

// A property table's entry count travels in the 12-bit record instance; a table
// with more entries cannot be written and is refused (1005) rather than cut.
constexpr uint32_t MaxPropertyTableEntries = 0x0FFF;

// Containers nest a handful of levels in real drawings (drawing, group shapes,
// shape, client data); walks keep an explicit stack, and nesting deeper than this
// is refused as a structural error (7013) rather than followed.
constexpr uint32_t MaxRecordDepth = 64;

}  // namespace EshLimits
