// Password verification and key derivation for RC4, XOR obfuscation and write
// protection. Every buffer here that holds password bytes, hashes or RC4 state is
// wiped before the function returns.
#include "base/crypto/PasswordVerifier.h"

#include <algorithm>
#include <cstring>

#include "base/core/ChByteOrder.h"
#include "base/crypto/Base64.h"
#include "base/crypto/CryptoWipe.h"
#include "base/crypto/Md5Digest.h"
#include "base/crypto/Rc4.h"
#include "base/crypto/Sha1.h"

namespace {

constexpr size_t kLegacyMaxBytes = 15;
constexpr size_t kRc4MaxUnits = 27;
constexpr uint32_t kWriteProtectionSpinCount = 50000;

constexpr uint16_t kInitialCode[kLegacyMaxBytes] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                    0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};

// Seven rows for each of the 15 byte positions, bit 0 first.
constexpr uint16_t kXorMatrix[kLegacyMaxBytes * 7] = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
    0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
    0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
    0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
    0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
    0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
    0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4,
};

// Feeds units to a hash as UTF-16LE bytes through a small buffer that is wiped.
template <typename Update>
void FeedUtf16LE(const char16_t* units, size_t count, Update update) {
    uint8_t chunk[64];
    while (count) {
        size_t take = std::min<size_t>(count, sizeof chunk / 2);
        for (size_t k = 0; k < take; ++k) ChWriteUInt16LE(static_cast<uint16_t>(units[k]), chunk + 2 * k);
        update(chunk, 2 * take);
        units += take;
        count -= take;
    }
    CryptoWipe(chunk, sizeof chunk);
}

// Every byte compared, so the time taken does not tell where they differ.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    uint8_t diff = 0;
    for (size_t k = 0; k < n; ++k) diff |= static_cast<uint8_t>(a[k] ^ b[k]);
    return diff == 0;
}

}  // namespace

uint32_t ComputePasswordVerifier(const char16_t* password, size_t unitCount) {
    const size_t length = std::min(unitCount, kLegacyMaxBytes);
    if (length == 0 || !password) return 0;
    uint8_t bytes[kLegacyMaxBytes];
    for (size_t k = 0; k < length; ++k) {
        uint16_t unit = static_cast<uint16_t>(password[k]);
        bytes[k] = static_cast<uint8_t>((unit & 0xFF) ? unit & 0xFF : unit >> 8);
    }

    uint16_t key = kInitialCode[length - 1];
    for (size_t k = 0; k < length; ++k) {
        const uint16_t* rows = kXorMatrix + (kLegacyMaxBytes - length + k) * 7;
        for (int bit = 0; bit < 7; ++bit)
            if (bytes[k] & (1u << bit)) key ^= rows[bit];
    }

    // The bytes from last to first, then the length, through a 15-bit rotation.
    uint16_t verifier = 0;
    auto step = [&verifier](uint8_t b) {
        verifier = static_cast<uint16_t>((((verifier >> 14) & 1) | ((verifier << 1) & 0x7FFF)) ^ b);
    };
    for (size_t k = length; k-- > 0;) step(bytes[k]);
    step(static_cast<uint8_t>(length));
    verifier ^= 0xCE4B;

    CryptoWipe(bytes, sizeof bytes);
    return (static_cast<uint32_t>(key) << 16) | verifier;
}

void Rc4BlockKey(const uint8_t* keyMaterial, uint32_t block, uint32_t variant, uint8_t key[kRc4BlockKeySize]) {
    uint8_t message[kRc4KeyMaterialSize + 4];
    if (variant == kRc4VariantSha1) {
        std::memcpy(message, keyMaterial, kRc4KeyMaterialSize);
        ChWriteUInt32LE(block, message + kRc4KeyMaterialSize);
        uint8_t digest[kSha1DigestSize];
        Sha1Short(message, sizeof message, digest);
        std::memcpy(key, digest, kRc4BlockKeySize);
        CryptoWipe(digest, sizeof digest);
    } else {
        std::memcpy(message, keyMaterial, kRc4BaseKeySize);
        ChWriteUInt32LE(block, message + kRc4BaseKeySize);
        Md5Context context;
        Md5Init(&context);
        Md5Digest digest = Md5Final(&context, message, kRc4BaseKeySize + 4);
        std::memcpy(key, digest.data(), kRc4BlockKeySize);
        CryptoWipe(digest.data(), digest.size());
    }
    CryptoWipe(message, sizeof message);
}

int VerifyRc4Password(const uint8_t salt[kRc4SaltSize], const uint8_t encryptedVerifier[16],
                      const uint8_t encryptedVerifierHash[16], const char16_t* password, size_t unitCount,
                      uint8_t baseKey[kRc4BaseKeySize]) {
    if (!password) unitCount = 0;
    Md5Context context;
    Md5Init(&context);
    FeedUtf16LE(password, std::min(unitCount, kRc4MaxUnits),
                [&context](const uint8_t* b, size_t n) { Md5Update(&context, b, n); });
    Md5Digest h0 = Md5Final(&context, nullptr, 0);

    // 16 repetitions of the truncated hash and the salt: 336 bytes.
    uint8_t round[kRc4BaseKeySize + kRc4SaltSize];
    std::memcpy(round, h0.data(), kRc4BaseKeySize);
    std::memcpy(round + kRc4BaseKeySize, salt, kRc4SaltSize);
    for (int k = 0; k < 16; ++k) Md5Update(&context, round, sizeof round);
    Md5Digest h1 = Md5Final(&context, nullptr, 0);
    std::memcpy(baseKey, h1.data(), kRc4BaseKeySize);

    uint8_t key[kRc4BlockKeySize];
    Rc4BlockKey(baseKey, 0, 0, key);
    Rc4State rc4;
    Rc4Init(&rc4, key, sizeof key);
    uint8_t verifier[16], verifierHash[16];
    std::memcpy(verifier, encryptedVerifier, 16);
    std::memcpy(verifierHash, encryptedVerifierHash, 16);
    Rc4Crypt(&rc4, verifier, 16);
    Rc4Crypt(&rc4, verifierHash, 16);
    Md5Digest computed = Md5Final(&context, verifier, 16);
    const bool right = SameBytes(computed.data(), verifierHash, 16);

    CryptoWipe(h0.data(), h0.size());
    CryptoWipe(h1.data(), h1.size());
    CryptoWipe(round, sizeof round);
    CryptoWipe(key, sizeof key);
    CryptoWipe(&rc4, sizeof rc4);
    CryptoWipe(verifier, sizeof verifier);
    CryptoWipe(verifierHash, sizeof verifierHash);
    CryptoWipe(computed.data(), computed.size());
    CryptoWipe(&context, sizeof context);
    return right ? 0 : 1;
}

int VerifyRc4CryptoApiPassword(const uint8_t salt[kRc4SaltSize], const uint8_t encryptedVerifier[16],
                               const uint8_t encryptedVerifierHash[20], const char16_t* password,
                               size_t unitCount, uint8_t keyMaterial[kRc4KeyMaterialSize]) {
    if (!password) unitCount = 0;
    Sha1Context context;
    Sha1Init(&context);
    Sha1Update(&context, salt, kRc4SaltSize);
    FeedUtf16LE(password, unitCount, [&context](const uint8_t* b, size_t n) { Sha1Update(&context, b, n); });
    Sha1Final(&context, keyMaterial);

    uint8_t key[kRc4BlockKeySize];
    Rc4BlockKey(keyMaterial, 0, kRc4VariantSha1, key);
    Rc4State rc4;
    Rc4Init(&rc4, key, sizeof key);
    uint8_t verifier[16], verifierHash[kSha1DigestSize];
    std::memcpy(verifier, encryptedVerifier, 16);
    std::memcpy(verifierHash, encryptedVerifierHash, kSha1DigestSize);
    Rc4Crypt(&rc4, verifier, 16);
    Rc4Crypt(&rc4, verifierHash, kSha1DigestSize);
    uint8_t computed[kSha1DigestSize];
    Sha1Short(verifier, 16, computed);
    const bool right = SameBytes(computed, verifierHash, kSha1DigestSize);

    CryptoWipe(key, sizeof key);
    CryptoWipe(&rc4, sizeof rc4);
    CryptoWipe(verifier, sizeof verifier);
    CryptoWipe(verifierHash, sizeof verifierHash);
    CryptoWipe(computed, sizeof computed);
    return right ? 0 : 1;
}

int ComputeWriteProtectionHash(const char16_t* password, size_t unitCount, const char16_t* saltText,
                               size_t saltLength, char16_t hashText[kWriteProtectionHashChars]) {
    if (!saltText || saltLength < kWriteProtectionSaltChars) return -1;
    if (!password) unitCount = 0;
    uint8_t salt[kWriteProtectionSaltChars / 4 * 3];
    Base64Decode(saltText, kWriteProtectionSaltChars, salt);

    Sha1Context context;
    Sha1Init(&context);
    Sha1Update(&context, salt, kRc4SaltSize);
    FeedUtf16LE(password, unitCount, [&context](const uint8_t* b, size_t n) { Sha1Update(&context, b, n); });
    uint8_t message[kSha1DigestSize + 4];
    Sha1Final(&context, message);
    for (uint32_t i = 0; i < kWriteProtectionSpinCount; ++i) {
        ChWriteUInt32LE(i, message + kSha1DigestSize);
        Sha1Short(message, sizeof message, message);
    }
    Base64Encode(message, kSha1DigestSize, hashText);

    CryptoWipe(salt, sizeof salt);
    CryptoWipe(message, sizeof message);
    return 0;
}
