// SHA-1 as published: the hash of the password checks, block keys and the
// write-protection hash. Finishing a digest leaves the context ready for reuse.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSha1DigestSize = 20;

struct Sha1Context {
    uint32_t state[5];
    uint32_t count[2];  // bits processed, low word first
    uint8_t buffer[64];
};

void Sha1Init(Sha1Context* context);
// Null bytes with n 0 are accepted.
void Sha1Update(Sha1Context* context, const uint8_t* bytes, size_t n);
// Pads, writes the digest and resets the context to the initial state (the
// block buffer is cleared, so no message bytes stay behind).
void Sha1Final(Sha1Context* context, uint8_t digest[kSha1DigestSize]);

// The digest of a message of at most 55 bytes, which fits one block with its
// padding: the inner step of the iterated key derivations.
void Sha1Short(const uint8_t* bytes, size_t n, uint8_t digest[kSha1DigestSize]);
