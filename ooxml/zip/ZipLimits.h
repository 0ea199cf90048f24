// Limits of the zip layer: how much of an entry is ever held in memory at once.
// Entry data is streamed in fixed chunks; only the utility layer's whole-entry
// reads materialise an entry, and they stop at a fixed ceiling.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZipLimits {

// Chunk of the raw copy and of adding a file to an archive during a rewrite:
// memory stays constant whatever sizes an archive claims.
constexpr size_t kCopyChunk = 64 * 1024;

// Bytes of an entry name kept in the entry table; longer names are cut (the
// lookup then matches the first 255 bytes). The NUL makes the buffer 256.
constexpr size_t kTableNameBytes = 255;

// Ceiling of a whole-entry read into a byte vector (the utility classes). A part
// larger than this is streamed by its reader instead; a claimed size above it is
// refused before any byte is read, and the data may not grow past it either.
constexpr uint64_t kMaxEntryBytesInMemory = 128ull * 1024 * 1024;

// Chunk of a whole-entry read.
constexpr size_t kReadChunk = 8192;

}  // namespace ZipLimits
