// The limits of the workbook model and its edits, each with its reason; reaching
// one is a defined result (an error code or a refused change), never a crash.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VRN::TL_Engine {

// Sheet names: the file formats store at most 31 characters.
constexpr uint32_t kMaxSheetNameLength = 31;

// Undo and redo steps kept; older transactions are deleted, which bounds the
// memory the history holds.
constexpr size_t kUndoHistoryLimit = 15;

// Entries of the formula parser's state and value stacks; deeper nesting ends
// the parse (result 2) instead of growing memory.
constexpr int kFormulaParserStackSize = 200;

// Highest index a colour pool is padded up to: palette and theme indexes come
// from files, and padding to a wild index would allocate without bound.
// Palettes hold 64 entries and themes 12.
constexpr int32_t kMaxRefCountPoolSetIndex = 0xFFFF;

}  // namespace VRN::TL_Engine
