// MD5 message digests: the one implementation in the program. The picture pool
// keys shared picture data by these digests; the password routines build on it.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t state[4];   // chaining values A, B, C, D
    uint32_t count[2];   // bits processed, low word first
    uint8_t buffer[64];  // the incomplete block
};
static_assert(sizeof(Md5Context) == 88, "Md5Context is laid out as 88 bytes");

constexpr size_t kMd5DigestSize = 16;

void Md5Init(Md5Context* context);
// Adds bytes; each completed 64-byte block goes through Md5Transform. Null bytes
// with length 0 are accepted.
void Md5Update(Md5Context* context, const uint8_t* bytes, size_t length);
// Runs one 64-byte block into the chaining values; the count is not touched.
void Md5Transform(Md5Context* context, const uint8_t block[64]);
// Pads, writes the 16-byte digest and wipes the whole context to zero bytes;
// the context must be initialised again before reuse.
void Md5Final(uint8_t digest[16], Md5Context* context);
