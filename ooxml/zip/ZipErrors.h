// Error codes of the zip layer, thrown as CsException by the entry reader, the
// entry streams and the package rewrite; the package archive above passes them on.
#pragma once

#include <cstdint>

#include "base/core/CsException.h"

namespace ZipError {
constexpr int32_t CannotRead = 0x6C00;   // 27648: not a zip, unreadable directory or entry, bad data or CRC
constexpr int32_t NoEntry = 0x6C01;      // 27649: no entry of that name
constexpr int32_t OutOfMemory = 0x6C02;  // 27650: no memory for a buffer or the decompressor
constexpr int32_t CannotWrite = 0x6C03;  // 27651: the new archive or a replacement file failed
}  // namespace ZipError
