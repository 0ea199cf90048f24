// Password checks against the verifiers stored in real encrypted documents
// (fixtures/encrypted/verifiers.txt, read out of the documents beside it), block
// keys that decrypt those documents' streams, and the legacy verifier's limits.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/crypto/Md5Digest.h"
#include "base/crypto/PasswordVerifier.h"
#include "base/crypto/Rc4.h"
#include "tests/base/crypto/CryptoTestUtil.h"

namespace {

struct StoredVerifier {
    std::string file;
    std::u16string password;
    std::string scheme;  // "rc4", "capi" or "xor"
    std::vector<std::string> fields;
};

std::vector<StoredVerifier> LoadVerifiers() {
    std::vector<StoredVerifier> rows;
    std::ifstream in("fixtures/encrypted/verifiers.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> parts;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, ';');) parts.push_back(part);
        StoredVerifier row{parts.at(0), FromUtf8(parts.at(1)), parts.at(2), {}};
        row.fields.assign(parts.begin() + 4, parts.end());
        rows.push_back(row);
    }
    return rows;
}

// Decrypts the stored WordDocument excerpt "offset:stored:plain" block by block,
// re-keying RC4 at each 512-byte block, and answers whether it gives the plain bytes.
void ExpectExcerptDecrypts(const std::string& excerpt, const uint8_t* material, uint32_t variant,
                           const std::string& file) {
    const size_t colon1 = excerpt.find(':'), colon2 = excerpt.find(':', colon1 + 1);
    const size_t offset = std::stoul(excerpt.substr(0, colon1));
    std::vector<uint8_t> data = FromHex(excerpt.substr(colon1 + 1, colon2 - colon1 - 1));
    const std::string plain = excerpt.substr(colon2 + 1);
    ASSERT_NE(offset / 512, (offset + data.size() - 1) / 512) << "excerpt should cross a block boundary";
    for (size_t at = 0; at < data.size();) {
        const size_t position = offset + at, inBlock = position % 512;
        uint8_t key[kRc4BlockKeySize];
        Rc4BlockKey(material, static_cast<uint32_t>(position / 512), variant, key);
        Rc4State rc4;
        Rc4Init(&rc4, key, sizeof key);
        std::vector<uint8_t> skip(inBlock);
        Rc4Crypt(&rc4, skip.data(), skip.size());
        const size_t n = std::min(data.size() - at, 512 - inBlock);
        Rc4Crypt(&rc4, data.data() + at, n);
        at += n;
    }
    EXPECT_EQ(ToHex(data.data(), data.size()), plain) << file;
}

TEST(PasswordVerifier, FixturesHoldEveryScheme) {
    std::vector<StoredVerifier> rows = LoadVerifiers();
    int rc4 = 0, capi = 0, xorCount = 0;
    for (const auto& r : rows) (r.scheme == "rc4" ? rc4 : r.scheme == "capi" ? capi : xorCount)++;
    EXPECT_GE(rc4, 3);
    EXPECT_GE(capi, 2);
    EXPECT_GE(xorCount, 2);
}

TEST(PasswordVerifier, Rc4PasswordsOfRealDocuments) {
    for (const auto& r : LoadVerifiers()) {
        if (r.scheme != "rc4") continue;
        std::vector<uint8_t> salt = FromHex(r.fields.at(0)), verifier = FromHex(r.fields.at(1)),
                             hash = FromHex(r.fields.at(2));
        uint8_t baseKey[kRc4BaseKeySize];
        EXPECT_EQ(VerifyRc4Password(salt.data(), verifier.data(), hash.data(), r.password.data(), r.password.size(),
                                    baseKey),
                  0)
            << r.file;
        if (r.fields.size() > 3) ExpectExcerptDecrypts(r.fields[3], baseKey, 0, r.file);

        std::u16string wrong = r.password;
        wrong.back() ^= 1;
        uint8_t wrongKey[kRc4BaseKeySize];
        EXPECT_NE(VerifyRc4Password(salt.data(), verifier.data(), hash.data(), wrong.data(), wrong.size(), wrongKey), 0)
            << r.file;
        EXPECT_NE(ToHex(wrongKey, 5), ToHex(baseKey, 5)) << "the base key is written on failure too";
        EXPECT_NE(VerifyRc4Password(salt.data(), verifier.data(), hash.data(), nullptr, 0, wrongKey), 0);
    }
}

TEST(PasswordVerifier, Rc4CryptoApiPasswordsOfRealDocuments) {
    for (const auto& r : LoadVerifiers()) {
        if (r.scheme != "capi") continue;
        std::vector<uint8_t> salt = FromHex(r.fields.at(0)), verifier = FromHex(r.fields.at(1)),
                             hash = FromHex(r.fields.at(2));
        uint8_t material[kRc4KeyMaterialSize];
        EXPECT_EQ(VerifyRc4CryptoApiPassword(salt.data(), verifier.data(), hash.data(), r.password.data(),
                                             r.password.size(), material),
                  0)
            << r.file;
        if (r.fields.size() > 3) ExpectExcerptDecrypts(r.fields[3], material, kRc4VariantSha1, r.file);

        std::u16string wrong = r.password + u"x";
        EXPECT_NE(VerifyRc4CryptoApiPassword(salt.data(), verifier.data(), hash.data(), wrong.data(), wrong.size(),
                                             material),
                  0)
            << r.file;
        // A verifier hash wrong only in its last byte is rejected: all 20 bytes count.
        hash.back() ^= 0x01;
        EXPECT_NE(VerifyRc4CryptoApiPassword(salt.data(), verifier.data(), hash.data(), r.password.data(),
                                             r.password.size(), material),
                  0)
            << r.file;
    }
}

TEST(PasswordVerifier, LegacyVerifierMatchesRealDocuments) {
    for (const auto& r : LoadVerifiers()) {
        if (r.scheme != "xor") continue;
        const uint32_t stored = static_cast<uint32_t>(std::stoul(r.fields.at(0), nullptr, 16));
        EXPECT_EQ(ComputePasswordVerifier(lmstring(r.password)), stored) << r.file;
    }
}

TEST(PasswordVerifier, LegacyVerifierLimitsAndByteChoice) {
    EXPECT_EQ(ComputePasswordVerifier(lmstring(u"")), 0u);
    EXPECT_EQ(ComputePasswordVerifier(nullptr, 4), 0u);
    const lmstring twenty = u"abcdefghijklmnopqrst";
    EXPECT_EQ(ComputePasswordVerifier(twenty), ComputePasswordVerifier(lmstring(twenty.substr(0, 15))));
    EXPECT_NE(ComputePasswordVerifier(lmstring(twenty.substr(0, 15))),
              ComputePasswordVerifier(lmstring(twenty.substr(0, 14))));
    // A unit with a zero low byte counts as its high byte; otherwise the low byte.
    EXPECT_EQ(ComputePasswordVerifier(lmstring(u"a\u0100b")), ComputePasswordVerifier(lmstring(u"a\u0001b")));
    EXPECT_EQ(ComputePasswordVerifier(lmstring(u"\u2061")), ComputePasswordVerifier(lmstring(u"a")));
}

TEST(PasswordVerifier, Rc4PasswordLengths) {
    const std::vector<uint8_t> salt = FromHex("000102030405060708090A0B0C0D0E0F");
    const uint8_t zeros[16] = {};
    uint8_t baseKey[kRc4BaseKeySize];
    // Base keys computed independently with Python's hashlib: the first 5 bytes of
    // MD5(16 x (MD5(UTF-16LE password)[0..5) || salt)).
    const std::u16string sixteen = u"0123456789abcdef";
    VerifyRc4Password(salt.data(), zeros, zeros, sixteen.data(), sixteen.size(), baseKey);
    EXPECT_EQ(ToHex(baseKey, 5), "97D614D982");

    const std::u16string thirty = u"abcdefghijklmnopqrstuvwxyz0123";
    VerifyRc4Password(salt.data(), zeros, zeros, thirty.data(), thirty.size(), baseKey);
    EXPECT_EQ(ToHex(baseKey, 5), "81F0845808");
    uint8_t first27[kRc4BaseKeySize];
    VerifyRc4Password(salt.data(), zeros, zeros, thirty.data(), 27, first27);
    EXPECT_EQ(ToHex(first27, 5), ToHex(baseKey, 5));
}

TEST(PasswordVerifier, BlockKeys) {
    uint8_t material[kRc4KeyMaterialSize];
    for (int i = 0; i < 20; ++i) material[i] = static_cast<uint8_t>(i);
    uint8_t key0[kRc4BlockKeySize], key1[kRc4BlockKeySize];
    // Expected values from Python's hashlib over material || block (32-bit LE).
    Rc4BlockKey(material, 0, kRc4VariantSha1, key0);
    Rc4BlockKey(material, 1, kRc4VariantSha1, key1);
    EXPECT_EQ(ToHex(key0, 16), "028553D821DB1E8D1BC66BA574C0E310");
    EXPECT_EQ(ToHex(key1, 16), "44EC8406C3EE31B352BDCC47237AA6A3");

    Rc4BlockKey(material, 0, 0, key0);
    EXPECT_EQ(ToHex(key0, 16), "E29AF9D70032CD605C3307596F9F9C81");
    Rc4BlockKey(material, 7, 0, key1);
    EXPECT_EQ(ToHex(key1, 16), "00C491591A5B574A027B2996A32CF5D0");
    // Only the first five bytes of the material feed the MD5 variant.
    material[5] ^= 0xFF;
    material[19] ^= 0xFF;
    Rc4BlockKey(material, 7, 0x6801, key0);
    EXPECT_EQ(ToHex(key0, 16), ToHex(key1, 16));
}

TEST(PasswordVerifier, WriteProtectionHash) {
    // Expected values computed independently with Python's hashlib and base64.
    const std::u16string salt = u"ZmVkY2JhOTg3NjU0MzIxMA==";
    const struct {
        std::u16string password;
        const char16_t* hash;
    } cases[] = {{u"Lumora1", u"o96LmqNOjaMa1fWoUXWfUdqqj+Q="}, {u"", u"Thrh2x2OGWUeMXZTH6ii6mFhdc8="}};
    for (const auto& c : cases) {
        char16_t hash[kWriteProtectionHashChars + 1];
        hash[kWriteProtectionHashChars] = u'#';
        ASSERT_EQ(ComputeWriteProtectionHash(c.password.data(), c.password.size(), salt.data(), salt.size(), hash), 0);
        EXPECT_EQ(std::u16string(hash, kWriteProtectionHashChars), c.hash);
        EXPECT_EQ(hash[kWriteProtectionHashChars], u'#') << "not terminated, nothing past 28 units";
    }
    // Characters past the 24th are not part of the salt.
    char16_t hash[kWriteProtectionHashChars], longer[kWriteProtectionHashChars];
    const std::u16string pw = u"Lumora1", extended = salt + u"trailing";
    ComputeWriteProtectionHash(pw.data(), pw.size(), salt.data(), salt.size(), hash);
    ComputeWriteProtectionHash(pw.data(), pw.size(), extended.data(), extended.size(), longer);
    EXPECT_EQ(std::u16string(hash, 28), std::u16string(longer, 28));
}

TEST(PasswordVerifier, WriteProtectionHashRefusesAShortSalt) {
    // A salt read from a document may be cut short: nothing past it is read.
    const std::u16string pw = u"Lumora1";
    const std::u16string shortSalt = u"ZmVkY2JhOTg3NjU0";
    char16_t hash[kWriteProtectionHashChars] = {u'#'};
    EXPECT_EQ(ComputeWriteProtectionHash(pw.data(), pw.size(), shortSalt.data(), shortSalt.size(), hash), -1);
    EXPECT_EQ(hash[0], u'#');
    EXPECT_EQ(ComputeWriteProtectionHash(pw.data(), pw.size(), nullptr, 24, hash), -1);
}

}  // namespace
