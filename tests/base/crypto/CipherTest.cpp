// AES, RC4 and Base64 against their published test vectors, with the error
// results of key setup and decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/crypto/Aes.h"
#include "base/crypto/Base64.h"
#include "base/crypto/Rc4.h"
#include "tests/base/crypto/CryptoTestUtil.h"

namespace {

const struct {
    const char* key;
    const char* plain;
    const char* cipher;
} kAesCases[] = {
    // The cipher example and the three example vectors of the AES standard.
    {"2B7E151628AED2A6ABF7158809CF4F3C", "3243F6A8885A308D313198A2E0370734", "3925841D02DC09FBDC118597196A0B32"},
    {"000102030405060708090A0B0C0D0E0F", "00112233445566778899AABBCCDDEEFF", "69C4E0D86A7B0430D8CDB78070B4C55A"},
    {"000102030405060708090A0B0C0D0E0F1011121314151617", "00112233445566778899AABBCCDDEEFF",
     "DDA97CA4864CDFE06EAF70A0EC0D7191"},
    {"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F", "00112233445566778899AABBCCDDEEFF",
     "8EA2B7CA516745BFEAFC49904B496089"},
};

TEST(Aes, PublishedVectorsBothWays) {
    for (const auto& c : kAesCases) {
        std::vector<uint8_t> key = FromHex(c.key), plain = FromHex(c.plain), cipher = FromHex(c.cipher);
        const int bits = static_cast<int>(key.size() * 8);
        AesKeySchedule schedule;
        ASSERT_EQ(AesSetEncryptKey(&schedule, key.data(), bits), 0);
        EXPECT_EQ(schedule.rounds, bits / 32 + 6);
        uint8_t out[16];
        AesEncrypt(&schedule, plain.data(), out);
        EXPECT_EQ(ToHex(out, 16), c.cipher) << bits;
        ASSERT_EQ(AesSetDecryptKey(&schedule, key.data(), bits), 0);
        AesDecrypt(&schedule, cipher.data(), out);
        EXPECT_EQ(ToHex(out, 16), c.plain) << bits;
        // In place, as package decryption runs it.
        AesDecrypt(&schedule, out, out);
        AesSetEncryptKey(&schedule, key.data(), bits);
        AesEncrypt(&schedule, out, out);
        EXPECT_EQ(ToHex(out, 16), c.plain);
    }
}

TEST(Aes, KeySetupRejectsNullKeysAndOtherSizes) {
    AesKeySchedule schedule;
    const uint8_t key[32] = {};
    EXPECT_EQ(AesSetDecryptKey(&schedule, nullptr, 128), -1);
    EXPECT_EQ(AesSetEncryptKey(&schedule, nullptr, 256), -1);
    for (int bits : {0, 64, 100, 129, 512}) {
        EXPECT_EQ(AesSetDecryptKey(&schedule, key, bits), -2) << bits;
        EXPECT_EQ(AesSetEncryptKey(&schedule, key, bits), -2) << bits;
    }
}

TEST(Rc4, KeyStreamMatchesPublishedOffsets) {
    const struct {
        const char* key;
        size_t offset;
        const char* stream;
    } cases[] = {
        {"0102030405", 0, "B2396305F03DC027CCC3524A0A1118A8"},
        {"0102030405", 16, "6982944F18FC82D589C403A47A0D0919"},
        {"0102030405", 240, "28CB1132C96CE286421DCAADB8B69EAE"},
        {"0102030405", 4096, "FF25B58995996707E51FBDF08B34D875"},
        {"0102030405060708090A0B0C0D0E0F10", 0, "9AC7CC9A609D1EF7B2932899CDE41B97"},
        {"0102030405060708090A0B0C0D0E0F10", 256, "D39D566BC6BCE3010768151549F3873F"},
        {"0102030405060708090A0B0C0D0E0F10", 4080, "FF38265C1642C1ABE8D3C2FE5E572BF8"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> key = FromHex(c.key);
        Rc4State state;
        Rc4Init(&state, key.data(), key.size());
        // Uneven pieces: i and j carry over from call to call.
        std::vector<uint8_t> skip(c.offset);
        for (size_t at = 0; at < skip.size(); at += 7) Rc4Crypt(&state, skip.data() + at, std::min<size_t>(7, skip.size() - at));
        uint8_t block[16] = {};
        Rc4Crypt(&state, block, 5);
        Rc4Crypt(&state, block + 5, 11);
        EXPECT_EQ(ToHex(block, 16), c.stream) << c.key << " @" << c.offset;
    }
}

TEST(Base64, RfcVectorsEncodeAndDecode) {
    const struct {
        const char* plain;
        const char* text;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        const std::string plain = c.plain, text = c.text;
        std::string encoded(text.size() + 4, '#');
        ASSERT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), encoded.data()), 0);
        EXPECT_EQ(encoded.substr(0, text.size()), text);
        EXPECT_EQ(encoded[text.size()], '#') << "wrote past the text";

        std::u16string wide(text.size(), u'#');
        Base64Encode(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), wide.data());
        EXPECT_EQ(wide, std::u16string(text.begin(), text.end()));

        std::string decoded(plain.size() + 4, '#');
        ASSERT_EQ(Base64Decode(text.data(), text.size(), reinterpret_cast<uint8_t*>(decoded.data())), 0);
        EXPECT_EQ(decoded.substr(0, plain.size()), plain);
        EXPECT_EQ(decoded[plain.size()], '#') << "wrote past the bytes of " << text;
        std::string fromWide(plain.size(), '#');
        ASSERT_EQ(Base64Decode(wide.data(), wide.size(), reinterpret_cast<uint8_t*>(fromWide.data())), 0);
        EXPECT_EQ(fromWide, plain);
    }
}

TEST(Base64, AllByteValuesRoundTrip) {
    uint8_t bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(255 - i);
    std::string text(4 * ((256 + 2) / 3), '\0');
    Base64Encode(bytes, 256, text.data());
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    uint8_t back[258];
    ASSERT_EQ(Base64Decode(text.data(), text.size(), back), 0);
    EXPECT_EQ(ToHex(back, 256), ToHex(bytes, 256));
}

TEST(Base64, DecodeRejectsPartialGroupsAndToleratesForeignCharacters) {
    uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(Base64Decode("Zm9vYg", 6, out), -1);
    EXPECT_EQ(out[0], 0xEE) << "nothing written on -1";
    // Outside the alphabet (including units above 0xFF) decodes as 0, without checks.
    const char16_t foreign[] = {u'\u4E2D', u'!', u'A', u'A'};
    ASSERT_EQ(Base64Decode(foreign, 4, out), 0);
    EXPECT_EQ(ToHex(out, 3), "000000");
    std::fill(out, out + 8, 0xEE);
    ASSERT_EQ(Base64Decode("QQ=A", 4, out), 0);  // a third "=" ends the group at one byte
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(out[1], 0xEE);
}

}  // namespace
