// Password checks and key derivations of the binary documents' protection: the
// legacy 16-bit verifier and XOR key, RC4 with MD5 and RC4 through the
// cryptographic API with SHA-1, the per-block RC4 keys that decrypting stream
// reads and package decryption use, and the write-protection hash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/core/lmstring.h"

constexpr size_t kRc4SaltSize = 16;
constexpr size_t kRc4BaseKeySize = 5;          // what VerifyRc4Password hands out
constexpr size_t kRc4KeyMaterialSize = 20;     // what VerifyRc4CryptoApiPassword hands out
constexpr size_t kRc4BlockKeySize = 16;
constexpr uint32_t kRc4VariantSha1 = 0x8004;   // hash algorithm identifier of SHA-1
constexpr size_t kWriteProtectionSaltChars = 24;
constexpr size_t kWriteProtectionHashChars = 28;

// The XOR obfuscation key in the high half and the 16-bit password verifier in
// the low half. Each unit counts as one byte (its low byte, or its high byte
// when the low one is 0); only the first 15 count. An empty password gives 0.
uint32_t ComputePasswordVerifier(const char16_t* password, size_t unitCount);
inline uint32_t ComputePasswordVerifier(const lmstring& password) {
    return ComputePasswordVerifier(password.data(), password.size());
}

// RC4 with MD5 (version 1.1). 0 when the password is right, nonzero otherwise;
// the 5-byte base key is written either way. Only the first 27 units count.
int VerifyRc4Password(const uint8_t salt[kRc4SaltSize], const uint8_t encryptedVerifier[16],
                      const uint8_t encryptedVerifierHash[16], const char16_t* password, size_t unitCount,
                      uint8_t baseKey[kRc4BaseKeySize]);

// RC4 through the cryptographic API with SHA-1, always with 128-bit keys. 0 when
// the password is right, nonzero otherwise; the 20-byte key material is written
// either way.
int VerifyRc4CryptoApiPassword(const uint8_t salt[kRc4SaltSize], const uint8_t encryptedVerifier[16],
                               const uint8_t encryptedVerifierHash[20], const char16_t* password,
                               size_t unitCount, uint8_t keyMaterial[kRc4KeyMaterialSize]);

// The RC4 key of block `block`: for variant kRc4VariantSha1 the first 16 bytes of
// SHA-1(20 bytes of key material, block); for any other variant MD5(5 bytes of
// key material, block).
void Rc4BlockKey(const uint8_t* keyMaterial, uint32_t block, uint32_t variant, uint8_t key[kRc4BlockKeySize]);

// The word processor's write-protection hash: SHA-1 over the salt (the first 24
// characters of saltText, Base64) and the password, iterated 50000 times, as 28
// Base64 characters (not terminated). 0; -1 when the salt text is shorter than
// 24 characters (hashText is then not written).
int ComputeWriteProtectionHash(const char16_t* password, size_t unitCount, const char16_t* saltText,
                               size_t saltLength, char16_t hashText[kWriteProtectionHashChars]);
