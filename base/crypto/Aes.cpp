// AES over tables built at compile time from the field arithmetic (S-box and its
// inverse, four column tables each way), so no constant is copied by hand.
#include "base/crypto/Aes.h"

#include <utility>


namespace {

constexpr uint8_t XTime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

constexpr uint8_t GfInverse(uint8_t x) {
    if (x == 0) return 0;
    // x^254 = x^-1 in GF(2^8).
    uint8_t r = 1, base = x;
    for (int e = 254; e; e >>= 1) {
        if (e & 1) r = GfMul(r, base);
        base = GfMul(base, base);
    }
    return r;
}

constexpr uint8_t Rotl8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

struct Tables {
    uint8_t sbox[256];
    uint8_t inverse[256];
    uint32_t enc[4][256];  // S-box then MixColumns, one table per byte position
    uint32_t dec[4][256];  // inverse S-box then InvMixColumns
};

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return (static_cast<uint32_t>(b0) << 24) | (static_cast<uint32_t>(b1) << 16) | (static_cast<uint32_t>(b2) << 8) |
           b3;
}

constexpr uint32_t Ror8(uint32_t x) { return (x >> 8) | (x << 24); }

constexpr Tables MakeTables() {
    Tables t{};
    for (int i = 0; i < 256; ++i) {
        uint8_t b = GfInverse(static_cast<uint8_t>(i));
        uint8_t s = static_cast<uint8_t>(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
        t.sbox[i] = s;
        t.inverse[s] = static_cast<uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        uint8_t s = t.sbox[i];
        uint32_t e = Word(GfMul(s, 2), s, s, GfMul(s, 3));
        uint8_t v = t.inverse[i];
        uint32_t d = Word(GfMul(v, 14), GfMul(v, 9), GfMul(v, 13), GfMul(v, 11));
        for (int k = 0; k < 4; ++k) {
            t.enc[k][i] = e;
            t.dec[k][i] = d;
            e = Ror8(e);
            d = Ror8(d);
        }
    }
    return t;
}

constexpr Tables kTables = MakeTables();

inline uint32_t ReadBE32(const uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }
inline void WriteBE32(uint32_t v, uint8_t* p) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline uint32_t SubWord(uint32_t w) {
    return Word(kTables.sbox[w >> 24], kTables.sbox[(w >> 16) & 0xFF], kTables.sbox[(w >> 8) & 0xFF],
                kTables.sbox[w & 0xFF]);
}

int ExpandKey(AesKeySchedule* schedule, const uint8_t* key, int bits) {
    if (!key) return -1;
    if (bits != 128 && bits != 192 && bits != 256) return -2;
    const int nk = bits / 32;
    schedule->rounds = nk + 6;
    const int total = 4 * (schedule->rounds + 1);
    uint32_t* w = schedule->roundKeys;
    for (int i = 0; i < nk; ++i) w[i] = ReadBE32(key + 4 * i);
    uint8_t rcon = 1;
    for (int i = nk; i < total; ++i) {
        uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (static_cast<uint32_t>(rcon) << 24);
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }
    return 0;
}

// InvMixColumns of a round-key word, for the equivalent inverse cipher.
inline uint32_t InvMixWord(uint32_t w) {
    const auto& s = kTables.sbox;
    const auto& d = kTables.dec;
    return d[0][s[w >> 24]] ^ d[1][s[(w >> 16) & 0xFF]] ^ d[2][s[(w >> 8) & 0xFF]] ^ d[3][s[w & 0xFF]];
}

}  // namespace

int AesSetEncryptKey(AesKeySchedule* schedule, const uint8_t* key, int bits) {
    return ExpandKey(schedule, key, bits);
}

int AesSetDecryptKey(AesKeySchedule* schedule, const uint8_t* key, int bits) {
    int result = ExpandKey(schedule, key, bits);
    if (result != 0) return result;
    // Round keys in reverse order, the inner ones passed through InvMixColumns.
    uint32_t* w = schedule->roundKeys;
    const int r = schedule->rounds;
    for (int i = 0, j = 4 * r; i < j; i += 4, j -= 4)
        for (int k = 0; k < 4; ++k) std::swap(w[i + k], w[j + k]);
    for (int i = 4; i < 4 * r; ++i) w[i] = InvMixWord(w[i]);
    return 0;
}

void AesEncrypt(const AesKeySchedule* schedule, const uint8_t in[16], uint8_t out[16]) {
    const uint32_t* rk = schedule->roundKeys;
    const auto& e = kTables.enc;
    const auto& s = kTables.sbox;
    uint32_t s0 = ReadBE32(in) ^ rk[0], s1 = ReadBE32(in + 4) ^ rk[1];
    uint32_t s2 = ReadBE32(in + 8) ^ rk[2], s3 = ReadBE32(in + 12) ^ rk[3];
    for (int round = 1; round < schedule->rounds; ++round) {
        rk += 4;
        uint32_t t0 = e[0][s0 >> 24] ^ e[1][(s1 >> 16) & 0xFF] ^ e[2][(s2 >> 8) & 0xFF] ^ e[3][s3 & 0xFF] ^ rk[0];
        uint32_t t1 = e[0][s1 >> 24] ^ e[1][(s2 >> 16) & 0xFF] ^ e[2][(s3 >> 8) & 0xFF] ^ e[3][s0 & 0xFF] ^ rk[1];
        uint32_t t2 = e[0][s2 >> 24] ^ e[1][(s3 >> 16) & 0xFF] ^ e[2][(s0 >> 8) & 0xFF] ^ e[3][s1 & 0xFF] ^ rk[2];
        uint32_t t3 = e[0][s3 >> 24] ^ e[1][(s0 >> 16) & 0xFF] ^ e[2][(s1 >> 8) & 0xFF] ^ e[3][s2 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    WriteBE32(Word(s[s0 >> 24], s[(s1 >> 16) & 0xFF], s[(s2 >> 8) & 0xFF], s[s3 & 0xFF]) ^ rk[0], out);
    WriteBE32(Word(s[s1 >> 24], s[(s2 >> 16) & 0xFF], s[(s3 >> 8) & 0xFF], s[s0 & 0xFF]) ^ rk[1], out + 4);
    WriteBE32(Word(s[s2 >> 24], s[(s3 >> 16) & 0xFF], s[(s0 >> 8) & 0xFF], s[s1 & 0xFF]) ^ rk[2], out + 8);
    WriteBE32(Word(s[s3 >> 24], s[(s0 >> 16) & 0xFF], s[(s1 >> 8) & 0xFF], s[s2 & 0xFF]) ^ rk[3], out + 12);
}

void AesDecrypt(const AesKeySchedule* schedule, const uint8_t in[16], uint8_t out[16]) {
    const uint32_t* rk = schedule->roundKeys;
    const auto& d = kTables.dec;
    const auto& v = kTables.inverse;
    uint32_t s0 = ReadBE32(in) ^ rk[0], s1 = ReadBE32(in + 4) ^ rk[1];
    uint32_t s2 = ReadBE32(in + 8) ^ rk[2], s3 = ReadBE32(in + 12) ^ rk[3];
    for (int round = 1; round < schedule->rounds; ++round) {
        rk += 4;
        uint32_t t0 = d[0][s0 >> 24] ^ d[1][(s3 >> 16) & 0xFF] ^ d[2][(s2 >> 8) & 0xFF] ^ d[3][s1 & 0xFF] ^ rk[0];
        uint32_t t1 = d[0][s1 >> 24] ^ d[1][(s0 >> 16) & 0xFF] ^ d[2][(s3 >> 8) & 0xFF] ^ d[3][s2 & 0xFF] ^ rk[1];
        uint32_t t2 = d[0][s2 >> 24] ^ d[1][(s1 >> 16) & 0xFF] ^ d[2][(s0 >> 8) & 0xFF] ^ d[3][s3 & 0xFF] ^ rk[2];
        uint32_t t3 = d[0][s3 >> 24] ^ d[1][(s2 >> 16) & 0xFF] ^ d[2][(s1 >> 8) & 0xFF] ^ d[3][s0 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    WriteBE32(Word(v[s0 >> 24], v[(s3 >> 16) & 0xFF], v[(s2 >> 8) & 0xFF], v[s1 & 0xFF]) ^ rk[0], out);
    WriteBE32(Word(v[s1 >> 24], v[(s0 >> 16) & 0xFF], v[(s3 >> 8) & 0xFF], v[s2 & 0xFF]) ^ rk[1], out + 4);
    WriteBE32(Word(v[s2 >> 24], v[(s1 >> 16) & 0xFF], v[(s0 >> 8) & 0xFF], v[s3 & 0xFF]) ^ rk[2], out + 8);
    WriteBE32(Word(v[s3 >> 24], v[(s2 >> 16) & 0xFF], v[(s1 >> 8) & 0xFF], v[s0 & 0xFF]) ^ rk[3], out + 12);
}
