// Base64 encoding and decoding over one alphabet table and its reverse map.
#include "base/crypto/Base64.h"

#include <array>
#include <type_traits>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> MakeReverse() {
    std::array<uint8_t, 256> r{};
    for (int i = 0; i < 64; ++i) r[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return r;
}

constexpr std::array<uint8_t, 256> kReverse = MakeReverse();

template <typename Unit>
int Encode(const uint8_t* bytes, size_t n, Unit* out) {
    for (; n >= 3; bytes += 3, n -= 3, out += 4) {
        uint32_t v = (static_cast<uint32_t>(bytes[0]) << 16) | (bytes[1] << 8) | bytes[2];
        out[0] = static_cast<Unit>(kAlphabet[v >> 18]);
        out[1] = static_cast<Unit>(kAlphabet[(v >> 12) & 63]);
        out[2] = static_cast<Unit>(kAlphabet[(v >> 6) & 63]);
        out[3] = static_cast<Unit>(kAlphabet[v & 63]);
    }
    if (n) {
        uint32_t v = (static_cast<uint32_t>(bytes[0]) << 16) | (n == 2 ? bytes[1] << 8 : 0);
        out[0] = static_cast<Unit>(kAlphabet[v >> 18]);
        out[1] = static_cast<Unit>(kAlphabet[(v >> 12) & 63]);
        out[2] = static_cast<Unit>(n == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out[3] = static_cast<Unit>('=');
    }
    return 0;
}

template <typename Unit>
inline uint32_t Value(Unit c) {
    auto u = static_cast<std::make_unsigned_t<Unit>>(c);
    return u < 256 ? kReverse[u] : 0;
}

template <typename Unit>
int Decode(const Unit* text, size_t n, uint8_t* out) {
    if (n % 4 != 0) return -1;
    for (; n; text += 4, n -= 4) {
        uint32_t v = (Value(text[0]) << 18) | (Value(text[1]) << 12) | (Value(text[2]) << 6) | Value(text[3]);
        *out++ = static_cast<uint8_t>(v >> 16);
        if (text[2] == '=') continue;
        *out++ = static_cast<uint8_t>(v >> 8);
        if (text[3] == '=') continue;
        *out++ = static_cast<uint8_t>(v);
    }
    return 0;
}

}  // namespace

int Base64Encode(const uint8_t* bytes, size_t n, char* out) { return Encode(bytes, n, out); }
int Base64Encode(const uint8_t* bytes, size_t n, char16_t* out) { return Encode(bytes, n, out); }
int Base64Decode(const char* text, size_t n, uint8_t* out) { return Decode(text, n, out); }
int Base64Decode(const char16_t* text, size_t n, uint8_t* out) { return Decode(text, n, out); }
