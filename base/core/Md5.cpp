// MD5 as published: standard constants, padding and little-endian output.
// Callers that pad for themselves drive Md5Transform directly.
#include "base/core/Md5.h"

#include <cstring>

#include "base/core/ChByteOrder.h"

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr uint8_t kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t Rotate(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void Md5Init(Md5Context* context) {
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->count[0] = 0;
    context->count[1] = 0;
}

void Md5Transform(Md5Context* context, const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = ChReadUInt32LE(block + 4 * i);
    uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) & 15; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) & 15; break;
            default: f = c ^ (b | ~d); g = (7 * i) & 15; break;
        }
        const uint32_t next = b + Rotate(a + f + kSine[i] + x[g], kShift[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
}

void Md5Update(Md5Context* context, const uint8_t* bytes, size_t length) {
    if (length == 0) return;
    size_t used = (context->count[0] >> 3) & 63;
    const uint64_t bits = (static_cast<uint64_t>(context->count[1]) << 32 | context->count[0]) +
                          (static_cast<uint64_t>(length) << 3);
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);
    if (used != 0) {
        const size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(context->buffer + used, bytes, take);
        bytes += take;
        length -= take;
        used += take;
        if (used < 64) return;
        Md5Transform(context, context->buffer);
    }
    for (; length >= 64; bytes += 64, length -= 64) Md5Transform(context, bytes);
    if (length) std::memcpy(context->buffer, bytes, length);
}

void Md5Final(uint8_t digest[16], Md5Context* context) {
    uint8_t bitCount[8];
    ChWriteUInt32LE(context->count[0], bitCount);
    ChWriteUInt32LE(context->count[1], bitCount + 4);
    const size_t used = (context->count[0] >> 3) & 63;
    static const uint8_t kPadding[64] = {0x80};
    Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5Update(context, bitCount, 8);
    for (int i = 0; i < 4; ++i) ChWriteUInt32LE(context->state[i], digest + 4 * i);
    std::memset(context, 0, sizeof(*context));
}
