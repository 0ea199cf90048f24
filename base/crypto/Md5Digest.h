// The password routines' view of the program's one MD5 (base/core/Md5.h): a
// finish that hands the digest back and leaves the context ready for reuse, and
// a finish for callers that have put the padding into their own bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/core/Md5.h"

using Md5Digest = std::array<uint8_t, kMd5DigestSize>;

// Adds the bytes when given, pads as published and returns the digest; the
// context is initialised again afterwards.
Md5Digest Md5Final(Md5Context* context, const uint8_t* bytes, size_t n);
// Adds the bytes when given and returns the chaining values as the digest, with
// no padding added: the caller's bytes already end in the published padding and
// bit count, so the whole message is complete blocks. Bytes of an incomplete
// last block are not hashed. The context is initialised again afterwards.
Md5Digest Md5FinishPadded(Md5Context* context, const uint8_t* bytes, size_t n);
