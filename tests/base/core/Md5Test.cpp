// MD5 digests against the published test suite, piecewise feeding, the wipe at
// the end, and byte-blob copies and equality.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/core/ByteBlob.h"
#include "base/core/Md5.h"

namespace {

std::string Hex(const uint8_t* d, size_t n) {
    static const char* kDigits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[d[i] >> 4];
        s += kDigits[d[i] & 15];
    }
    return s;
}

std::string DigestOf(const std::string& message) {
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, reinterpret_cast<const uint8_t*>(message.data()), message.size());
    uint8_t digest[16];
    Md5Final(digest, &context);
    return Hex(digest, 16);
}

}  // namespace

TEST(Md5, MatchesPublishedTestSuite) {
    struct Case {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(DigestOf(c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5, PaddingBoundariesAgreeWithByteAtATimeFeeding) {
    // Lengths around 56 and 64 take the one-block and two-block padding paths.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u}) {
        std::string message(length, '\0');
        for (size_t i = 0; i < length; ++i) message[i] = static_cast<char>(i * 7 + 3);
        Md5Context context;
        Md5Init(&context);
        for (char ch : message) {
            const uint8_t byte = static_cast<uint8_t>(ch);
            Md5Update(&context, &byte, 1);
        }
        uint8_t digest[16];
        Md5Final(digest, &context);
        EXPECT_EQ(Hex(digest, 16), DigestOf(message)) << length;
    }
    // A known digest past one block: 64 'a's.
    EXPECT_EQ(DigestOf(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(Md5, PiecewiseFeedingGivesTheSameDigest) {
    uint8_t message[100];
    for (int i = 0; i < 100; ++i) message[i] = static_cast<uint8_t>(i * 13 + 1);
    Md5Context whole, pieces;
    Md5Init(&whole);
    Md5Update(&whole, message, 100);
    Md5Init(&pieces);
    Md5Update(&pieces, message, 1);
    Md5Update(&pieces, message + 1, 63);
    Md5Update(&pieces, nullptr, 0);
    Md5Update(&pieces, message + 64, 36);
    uint8_t a[16], b[16];
    Md5Final(a, &whole);
    Md5Final(b, &pieces);
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
}

TEST(Md5, FinalWipesTheContextAndReinitRestarts) {
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    uint8_t digest[16];
    Md5Final(digest, &context);
    const Md5Context zero{};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof(Md5Context)), 0);
    Md5Init(&context);
    Md5Update(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    Md5Final(digest, &context);
    EXPECT_EQ(Hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, TransformOfAHandPaddedBlockGivesTheDigest) {
    // "abc" padded by hand: callers that pad for themselves use the transform.
    uint8_t block[64] = {'a', 'b', 'c', 0x80};
    block[56] = 24;
    Md5Context context;
    Md5Init(&context);
    Md5Transform(&context, block);
    uint8_t digest[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(context.state[i] >> (8 * j));
    EXPECT_EQ(Hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(context.count[0], 0u);
}

TEST(ByteBlob, AssignCopiesAndEmptyInputsLeaveItEmpty) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    ByteBlob blob;
    blob.Assign(bytes, 4);
    ASSERT_EQ(blob.Length(), 4u);
    EXPECT_NE(blob.Data(), bytes);
    EXPECT_EQ(std::memcmp(blob.Data(), bytes, 4), 0);

    blob.Assign(blob.Data(), 2);  // its own pointer: nothing happens
    EXPECT_EQ(blob.Length(), 4u);
    EXPECT_EQ(blob.Data()[3], 4);

    blob.Assign(nullptr, 4);
    EXPECT_EQ(blob.Length(), 0u);
    EXPECT_EQ(blob.Data(), nullptr);
    blob.Assign(bytes, 4);
    blob.Assign(bytes, 0);
    EXPECT_EQ(blob.Length(), 0u);
    EXPECT_EQ(blob.Data(), nullptr);
}

TEST(ByteBlob, AssignFromInsideItsOwnDataCopiesBeforeReleasing) {
    const uint8_t bytes[] = {9, 8, 7, 6, 5};
    ByteBlob blob(bytes, 5);
    blob.Assign(blob.Data() + 2, 3);
    ASSERT_EQ(blob.Length(), 3u);
    EXPECT_EQ(blob.Data()[0], 7);
    EXPECT_EQ(blob.Data()[2], 5);
}

TEST(ByteBlob, EqualityComparesLengthAndBytes) {
    const uint8_t x[] = {1, 2, 3};
    const uint8_t y[] = {1, 2, 4};
    ByteBlob a(x, 3), b(x, 3), c(y, 3), d(x, 2), empty1, empty2;
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == d);
    EXPECT_TRUE(empty1 == empty2);
    EXPECT_FALSE(empty1 == a);

    ByteBlob copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_NE(copy.Data(), a.Data());
    copy = c;
    EXPECT_TRUE(copy == c);
    ByteBlob moved(std::move(copy));
    EXPECT_TRUE(moved == c);
}
