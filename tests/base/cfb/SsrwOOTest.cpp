// The storage and stream classes: library results thrown as CsException codes,
// the memory stream's bounds, and closing that never cuts a stream.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CfbTestSupport.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/ChByteOrder.h"

using namespace cfbtest;

namespace {

int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

std::string WriteSample() {
    std::string path = TempPath("oo_sample.cfb");
    void* h = FileOps_fopen(path.c_str(), "w+b");
    {
        SsrwOORootStorage root;
        root.Create(h);
        std::unique_ptr<SsrwOOStorageStream> st(root.CreateStream("DATA"));
        for (uint32_t i = 0; i < 1000; ++i) st->WriteUInt32(i);
        st->WriteDouble(0x400921FB54442D18ULL);  // pi
        st->WriteWChar(u'Z');
        uint32_t n = 3;
        st->WriteWString(u"ab\0", n);
        std::unique_ptr<SsrwOOStorage> sub(root.CreateStorage(u"Sub"));
        uint32_t len = 5;
        sub->PutStream(u"five", "12345", len);
        // Written, sought back to 0 and deleted: the close keeps the whole length.
        std::unique_ptr<SsrwOOStorageStream> rewound(root.CreateStream(u"rewound"));
        uint32_t m = 8;
        rewound->Write("abcdefgh", m);
        rewound->Seek(0, 0);
        rewound.reset();
        st.reset();
        sub.reset();
        root.Close(false);
    }
    FileOps_fclose(h);
    return path;
}

}  // namespace

TEST(SsrwOO, StorageStreamReadsAndThrowsLibraryCodes) {
    std::string path = WriteSample();
    void* h = FileOps_fopen(path.c_str(), "rb");
    SsrwOORootStorage root;
    root.Open(h, SSRW_READ);
    ASSERT_TRUE(root.IsOpen());
    EXPECT_FALSE(root.Contains(u"data"));
    EXPECT_TRUE(root.Contains(u"DATA"));
    {
        std::unique_ptr<SsrwOOStorageStream> st(root.OpenStream(u"data"));
        EXPECT_EQ(st->ReadUInt32(), 0u);
        st->Seek(999 * 4, 0);
        EXPECT_EQ(st->ReadUInt32(), 999u);
        EXPECT_DOUBLE_EQ(st->ReadDouble(), 3.141592653589793);
        EXPECT_EQ(st->ReadWChar(), u'Z');
        char16_t text[8];
        uint32_t count = 8;
        st->ReadWString(count, text);
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(std::u16string(text), u"ab");
        EXPECT_EQ(st->Remaining(), 0u);
        uint8_t buf[10];
        uint32_t n = 10;
        EXPECT_EQ(CodeOf([&] { st->Read(buf, n); }), SSRW_END_OF_STREAM);
        st->Seek(-4, 2);
        n = 10;
        st->Read(buf, n);
        EXPECT_EQ(n, 4u);
        EXPECT_EQ(CodeOf([&] { st->WriteUInt8(1); }), SSRW_INVALID);
        std::unique_ptr<SsrwOOStatInfo> stat(st->GetStat());
        EXPECT_TRUE(stat->IsStream());
        EXPECT_STREQ(stat->GetName(), "DATA");
    }
    {
        std::unique_ptr<SsrwOOStorageStream> st(root.OpenStream("rewound"));
        EXPECT_EQ(st->Remaining(), 8u);
    }
    int32_t count = 0;
    std::unique_ptr<SsrwOOStatInfo[]> list(root.Enumerate(count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(CodeOf([&] { delete root.OpenStream("absent"); }), SSRW_NOT_FOUND);
    EXPECT_EQ(CodeOf([&] { delete root.OpenStorage("DATA"); }), SSRW_NOT_STORAGE);
    EXPECT_EQ(CodeOf([&] { delete root.OpenStream("a name of thirty-six bytes or more..."); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { root.CreateStream(u"new"); }), SSRW_INVALID);
    std::unique_ptr<SsrwOOStorage> sub(root.OpenStorage("Sub"));
    std::unique_ptr<SsrwOOStorageStream> five(sub->OpenStream("five"));
    char text[8] = {};
    uint32_t n = 5;
    five->ReadString(n, text);
    EXPECT_EQ(std::string(text, n), "12345");
    five->Seek(0, 0);
    n = 8;  // more than the stream holds: the byte after the end throws
    EXPECT_EQ(CodeOf([&] { five->ReadString(n, text); }), SSRW_END_OF_STREAM);
    five.reset();
    sub.reset();
    root.Close(false);
    EXPECT_FALSE(root.IsOpen());
    FileOps_fclose(h);
}

TEST(SsrwOO, OpeningSomethingElseThrowsNotACompoundFile) {
    InstallDefaultFileOps();
    void* h = FileOps_fopen("fixtures/malformed/bad_cfb_magic.doc", "rb");
    ASSERT_NE(h, nullptr);
    SsrwOORootStorage root;
    EXPECT_EQ(CodeOf([&] { root.Open(h, SSRW_READ); }), SSRW_NOT_CFB);
    EXPECT_FALSE(root.IsOpen());
    FileOps_fclose(h);
}

TEST(SsrwOO, OpenMemoryReadsADocument) {
    InstallDefaultFileOps();
    auto bytes = FileBytes("fixtures/word/word_styles.doc");
    uint8_t* holder = bytes.data();
    SsrwOORootStorage root;
    root.OpenMemory(&holder, uint32_t(bytes.size()));
    std::unique_ptr<SsrwOOStorageStream> st(root.OpenStream("WordDocument"));
    EXPECT_EQ(st->ReadUInt16(), 0xA5EC);  // the Word file information block's identifier
}

TEST(SsrwOO, MemoryStreamBounds) {
    std::vector<uint8_t> data = {1, 0, 0, 0, 0xFF, 0xFF, 0x41, 0, 0};
    uint8_t* buffer = data.data();
    std::unique_ptr<SsrwOOMemoryStream> m(SsrwOOMemoryStream::Create(buffer, uint32_t(data.size())));
    EXPECT_EQ(m->ReadUInt32(), 1u);
    EXPECT_EQ(m->ReadInt16(), -1);
    EXPECT_EQ(m->ReadWChar(), u'A');
    EXPECT_EQ(m->Tell(), 8u);
    EXPECT_EQ(CodeOf([&] { m->ReadUInt32(); }), SSRW_END_OF_STREAM);
    EXPECT_EQ(m->Tell(), 8u);  // a failed read leaves the position
    m->Seek(100, 0);
    EXPECT_EQ(m->Tell(), 9u);
    m->Seek(-3, 2);
    EXPECT_EQ(m->Tell(), 6u);
    uint8_t out[4];
    uint32_t n = 4;
    m->Read(out, n);
    EXPECT_EQ(n, 3u);
    m->Seek(0, 0);
    n = 20;
    uint8_t big[20] = {};
    m->Write(big, n);  // never grows the buffer
    EXPECT_EQ(n, 9u);
    EXPECT_EQ(data, std::vector<uint8_t>(9, 0));
}

TEST(SsrwOO, MemoryAndStorageStreamsReadFloatingValuesAlike) {
    // 1.5 as a double and 2.25 as a float, little-endian IEEE bits.
    std::vector<uint8_t> data = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0x10, 0x40};
    uint8_t* buffer = data.data();
    std::unique_ptr<SsrwOOMemoryStream> m(SsrwOOMemoryStream::Create(buffer, uint32_t(data.size())));
    EXPECT_EQ(m->ReadDouble(), 1.5);
    EXPECT_EQ(m->ReadFloat(), 2.25f);
}

TEST(SsrwOO, MemoryStreamTypedWritesStoreTheirValues) {
    std::vector<uint8_t> data(20, 0xEE);
    uint8_t* buffer = data.data();
    std::unique_ptr<SsrwOOMemoryStream> m(SsrwOOMemoryStream::Create(buffer, uint32_t(data.size())));
    m->WriteUInt8(0x12);
    m->WriteInt16(-2);
    m->WriteUInt32(0xA1B2C3D4u);
    m->WriteDouble(0x0102030405060708ull);
    const char16_t text[] = u"Hi";
    uint32_t units = 2;
    m->WriteWString(text, units);
    EXPECT_EQ(units, 2u);
    EXPECT_EQ(m->Tell(), 19u);
    EXPECT_EQ(data, (std::vector<uint8_t>{0x12, 0xFE, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 8, 7, 6, 5, 4, 3, 2, 1, 'H', 0,
                                          'i', 0, 0xEE}));
    // What no longer fits is refused whole, never cut.
    EXPECT_EQ(CodeOf([&] { m->WriteUInt16(0x3344); }), SSRW_END_OF_STREAM);
    EXPECT_EQ(m->Tell(), 19u);
    EXPECT_EQ(data[19], 0xEE);
    m->Seek(0, 0);
    EXPECT_EQ(m->ReadUInt8(), 0x12);
    EXPECT_EQ(m->ReadInt16(), -2);
    EXPECT_EQ(m->ReadUInt32(), 0xA1B2C3D4u);
}

// The stream's own decryption gives, read by read, the bytes that one pass of
// the same decryptor over the whole stream gives.
TEST(SsrwOO, DecryptingReadsMatchOnePassOverTheStream) {
    InstallDefaultFileOps();
    void* h = FileOps_fopen("fixtures/word/word_styles.doc", "rb");
    SsrwOORootStorage root;
    root.Open(h, SSRW_READ);
    std::unique_ptr<SsrwOOStorageStream> raw(root.OpenStream("1Table"));
    uint32_t size = raw->Remaining();
    ASSERT_GT(size, 2000u);
    std::vector<uint8_t> plain(size);
    uint32_t n = size;
    raw->Read(plain.data(), n);
    const uint8_t key[16] = {7, 1, 200, 3, 4, 55, 6, 9, 18, 99, 10, 11, 12, 13, 14, 15};
    for (int mode : {int(SsrwDecryptState::kRc4Position), int(SsrwDecryptState::kXorSkip)}) {
        std::vector<uint8_t> expected = plain;
        {
            SsrwDecryptState whole;
            whole.SetKey(key, mode, 0);
            whole.SetRange(100, size, 0);
            whole.AfterRead(expected.data(), size, size);
        }
        std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream("1Table"));
        s->SetDecryptionKey(key, mode, 0);
        s->SetDecryptionRange(100, size, 0);
        s->Seek(98, 0);
        EXPECT_EQ(s->ReadUInt16(), ChReadUInt16LE(expected.data() + 98)) << mode;  // straddles the range start
        EXPECT_EQ(s->ReadUInt32(), ChReadUInt32LE(expected.data() + 100)) << mode;
        EXPECT_EQ(s->ReadUInt8(), expected[104]) << mode;
        uint64_t bits = ChReadUInt64LE(expected.data() + 105);
        double d;
        std::memcpy(&d, &bits, 8);
        double got = s->ReadDouble();
        EXPECT_EQ(std::memcmp(&got, &d, 8), 0) << mode;
        s->Seek(600, 0);
        std::vector<uint8_t> block(1000);
        uint32_t count = 1000;
        s->Read(block.data(), count);
        EXPECT_EQ(block, std::vector<uint8_t>(expected.begin() + 600, expected.begin() + 1600)) << mode;
        s->Seek(-1000, 1);
        EXPECT_EQ(s->ReadWChar(), ChReadUInt16LE(expected.data() + 600)) << mode;
    }
}
