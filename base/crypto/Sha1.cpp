// SHA-1 compression and padding; the message schedule lives in a 16-word ring
// so one block needs no more than 64 bytes of scratch.
#include "base/crypto/Sha1.h"

#include <cstring>

#include "base/crypto/CryptoWipe.h"

namespace {

inline uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t ReadBE32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void Sha1Transform(uint32_t state[5], const uint8_t block[64]) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = ReadBE32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    auto next = [&w](int t) {
        if (t >= 16) w[t & 15] = Rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        return w[t & 15];
    };
    auto step = [&](uint32_t f, uint32_t k, uint32_t wt) {
        uint32_t temp = Rotl(a, 5) + f + e + k + wt;
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = temp;
    };
    for (int t = 0; t < 20; ++t) step((b & c) | (~b & d), 0x5A827999, next(t));
    for (int t = 20; t < 40; ++t) step(b ^ c ^ d, 0x6ED9EBA1, next(t));
    for (int t = 40; t < 60; ++t) step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, next(t));
    for (int t = 60; t < 80; ++t) step(b ^ c ^ d, 0xCA62C1D6, next(t));
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    CryptoWipe(w, sizeof w);
}

}  // namespace

void Sha1Init(Sha1Context* context) {
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    context->state[4] = 0xC3D2E1F0;
    context->count[0] = context->count[1] = 0;
}

void Sha1Update(Sha1Context* context, const uint8_t* bytes, size_t n) {
    if (n == 0) return;
    size_t used = (context->count[0] >> 3) & 63;
    uint64_t bits = (static_cast<uint64_t>(context->count[1]) << 32) | context->count[0];
    bits += static_cast<uint64_t>(n) << 3;
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);
    if (used) {
        size_t take = 64 - used;
        if (n < take) {
            std::memcpy(context->buffer + used, bytes, n);
            return;
        }
        std::memcpy(context->buffer + used, bytes, take);
        Sha1Transform(context->state, context->buffer);
        bytes += take;
        n -= take;
    }
    for (; n >= 64; bytes += 64, n -= 64) Sha1Transform(context->state, bytes);
    if (n) std::memcpy(context->buffer, bytes, n);
}

void Sha1Final(Sha1Context* context, uint8_t digest[kSha1DigestSize]) {
    uint8_t length[8];
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<uint8_t>(context->count[1] >> (24 - 8 * i));
        length[4 + i] = static_cast<uint8_t>(context->count[0] >> (24 - 8 * i));
    }
    static const uint8_t kPad[64] = {0x80};
    size_t used = (context->count[0] >> 3) & 63;
    Sha1Update(context, kPad, used < 56 ? 56 - used : 120 - used);
    Sha1Update(context, length, 8);
    for (int i = 0; i < 5; ++i) {
        digest[4 * i] = static_cast<uint8_t>(context->state[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(context->state[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(context->state[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(context->state[i]);
    }
    CryptoWipe(context->buffer, sizeof context->buffer);
    Sha1Init(context);
}

void Sha1Short(const uint8_t* bytes, size_t n, uint8_t digest[kSha1DigestSize]) {
    if (n > 55) {
        Sha1Context context;
        Sha1Init(&context);
        Sha1Update(&context, bytes, n);
        Sha1Final(&context, digest);
        return;
    }
    uint8_t block[64] = {};
    if (n) std::memcpy(block, bytes, n);
    block[n] = 0x80;
    const uint32_t bits = static_cast<uint32_t>(n) * 8;
    block[62] = static_cast<uint8_t>(bits >> 8);
    block[63] = static_cast<uint8_t>(bits);
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    Sha1Transform(state, block);
    for (int i = 0; i < 5; ++i) {
        digest[4 * i] = static_cast<uint8_t>(state[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(state[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(state[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(state[i]);
    }
    CryptoWipe(block, sizeof block);
    CryptoWipe(state, sizeof state);
}
