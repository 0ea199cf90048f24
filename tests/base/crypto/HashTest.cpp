// SHA-1 and the MD5 finishes against their published test suites, fed whole and
// in pieces, and the contexts' reuse after a digest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/crypto/Md5Digest.h"
#include "base/crypto/Sha1.h"
#include "tests/base/crypto/CryptoTestUtil.h"

namespace {

std::string Sha1Hex(const std::string& message, size_t piece) {
    Sha1Context context;
    Sha1Init(&context);
    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    for (size_t at = 0; at < message.size(); at += piece)
        Sha1Update(&context, bytes + at, std::min(piece, message.size() - at));
    uint8_t digest[kSha1DigestSize];
    Sha1Final(&context, digest);
    return ToHex(digest, sizeof digest);
}

const struct {
    std::string message;
    const char* digest;
} kSha1Cases[] = {
    {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "A49B2446A02C645BF419F995B67091253A04A259"},
    {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
};

TEST(Sha1, PublishedVectorsWholeAndInPieces) {
    for (const auto& c : kSha1Cases) {
        for (size_t piece : {size_t{1000000}, size_t{1}, size_t{63}, size_t{64}, size_t{65}}) {
            if (piece == 1 && c.message.size() > 1000) continue;
            EXPECT_EQ(Sha1Hex(c.message, piece), c.digest) << c.message.substr(0, 20) << " piece " << piece;
        }
    }
}

TEST(Sha1, ContextIsReadyAgainAfterADigest) {
    Sha1Context context;
    Sha1Init(&context);
    uint8_t first[kSha1DigestSize], second[kSha1DigestSize];
    Sha1Update(&context, reinterpret_cast<const uint8_t*>("junk before"), 11);
    Sha1Final(&context, first);
    Sha1Update(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    Sha1Final(&context, second);
    EXPECT_EQ(ToHex(second, sizeof second), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    for (uint8_t b : context.buffer) ASSERT_EQ(b, 0);
}

TEST(Sha1, ShortMessagesMatchTheStreamingHash) {
    uint8_t message[64];
    for (int i = 0; i < 64; ++i) message[i] = static_cast<uint8_t>(i * 37 + 1);
    for (size_t n = 0; n <= 64; ++n) {
        uint8_t expected[kSha1DigestSize], got[kSha1DigestSize];
        Sha1Context context;
        Sha1Init(&context);
        Sha1Update(&context, message, n);
        Sha1Final(&context, expected);
        Sha1Short(message, n, got);
        EXPECT_EQ(ToHex(got, sizeof got), ToHex(expected, sizeof expected)) << n;
    }
}

const struct {
    std::string message;
    const char* digest;
} kMd5Cases[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

TEST(Md5Digest, FinalMatchesTheRfcSuiteAndResetsTheContext) {
    Md5Context context;
    Md5Init(&context);
    for (const auto& c : kMd5Cases) {
        // The same context serves every case: each finish leaves it initialised.
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.message.data());
        const size_t half = c.message.size() / 2;
        Md5Update(&context, bytes, half);
        Md5Digest digest = Md5Final(&context, c.message.size() > half ? bytes + half : nullptr,
                                    c.message.size() - half);
        EXPECT_EQ(ToHex(digest.data(), digest.size()), c.digest) << c.message;
    }
}

TEST(Md5Digest, FinishPaddedTakesTheCallersPadding) {
    for (const auto& c : kMd5Cases) {
        // The published padding by hand: 0x80, zeros to 56 mod 64, the bit count.
        std::string padded = c.message;
        padded.push_back('\x80');
        while (padded.size() % 64 != 56) padded.push_back('\0');
        uint64_t bits = static_cast<uint64_t>(c.message.size()) * 8;
        for (int i = 0; i < 8; ++i) padded.push_back(static_cast<char>(bits >> (8 * i)));
        Md5Context context;
        Md5Init(&context);
        Md5Digest digest =
            Md5FinishPadded(&context, reinterpret_cast<const uint8_t*>(padded.data()), padded.size());
        EXPECT_EQ(ToHex(digest.data(), digest.size()), c.digest) << c.message;
        Md5Digest again = Md5Final(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
        EXPECT_EQ(ToHex(again.data(), again.size()), "900150983CD24FB0D6963F7D28E17F72");
    }
}

}  // namespace
