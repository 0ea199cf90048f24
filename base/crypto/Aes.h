// AES block cipher as published, with 128-, 192- and 256-bit keys. Encrypted
// packages are decrypted block by block (ECB) through AesDecrypt.
#pragma once

#include <cstdint>

struct AesKeySchedule {
    uint32_t roundKeys[60];  // up to 15 round keys of four words
    int rounds;              // 10, 12 or 14
};

// 0; -1 for a null key; -2 for a key size other than 128, 192 or 256 bits.
int AesSetEncryptKey(AesKeySchedule* schedule, const uint8_t* key, int bits);
int AesSetDecryptKey(AesKeySchedule* schedule, const uint8_t* key, int bits);
// One 16-byte block; in and out may be the same buffer.
void AesEncrypt(const AesKeySchedule* schedule, const uint8_t in[16], uint8_t out[16]);
void AesDecrypt(const AesKeySchedule* schedule, const uint8_t in[16], uint8_t out[16]);
