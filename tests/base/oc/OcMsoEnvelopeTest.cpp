// The mail envelope: the written envelope read back from a compound-file stream,
// a full envelope of every record shape, every truncation of it, and counts from
// the file that claim more than the stream holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcBinaryReader.h"
#include "base/oc/OcMsoEnvelope.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace {

int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

std::u16string Text(const CsString& s) { return std::u16string(s.GetString(), s.GetLength()); }

// Little-endian bytes of an envelope under construction.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& u16(uint16_t x) { return u8(uint8_t(x)).u8(uint8_t(x >> 8)); }
    Bytes& u32(uint32_t x) { return u16(uint16_t(x)).u16(uint16_t(x >> 16)); }
    Bytes& raw(const std::vector<uint8_t>& b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    Bytes& wide(const std::u16string& s) {
        for (char16_t c : s) u16(c);
        return *this;
    }
    Bytes& narrow(const std::string& s) {
        for (char c : s) u8(uint8_t(c));
        return *this;
    }
};

// Parses bytes held in memory.
void Parse(OcMsoEnvelope& env, std::vector<uint8_t> bytes, uint32_t position, uint32_t length) {
    uint8_t* data = bytes.data();
    std::unique_ptr<SsrwOOMemoryStream> s(SsrwOOMemoryStream::Create(data, uint32_t(bytes.size())));
    OcParser parser;
    parser.ParseMsoEnvelope(&env, s.get(), position, length);
}

// The Word writer's base, as far as the envelope needs it.
class EnvelopeWriter : public OcBinaryWriter {
public:
    void WriteFormatHeader() override {}
    void WriteFormatTrailer() override {}
};

// The envelope start: the mark, fixed bytes up to offset 20, value1, an ignored
// value and value4.
Bytes Start(uint32_t value1, uint32_t value4) {
    Bytes b;
    b.u16(0xF01A).u16(6).u32(0).u32(0xC0).u32(0).u32(0x46000000);
    b.u32(value1).u32(2).u32(value4);
    return b;
}

// Everything after the address entry up to the contact lists, with the texts given.
void Middle(Bytes& b, const std::u16string& text2, const std::u16string& text3, const std::string& text4) {
    b.u16(7);  // nonzero: nothing skipped
    b.u32(0x30303030).u32(0x20202020).u32(0).u32(0).u32(55).u32(66);
    b.u16(uint16_t(text2.size())).wide(text2);
    b.u32(0).u32(3);
    b.u16(uint16_t(text3.size())).wide(text3);
    b.u16(uint16_t(text4.size())).narrow(text4);
}

// An envelope with an address entry, all record shapes in its contacts, two
// attachments and a body with NUL bytes in it.
std::vector<uint8_t> FullEnvelope() {
    Bytes b = Start(0x11111111, 0x44444444);
    b.u16(5).wide(u"Hello");
    // Address entry: flags bit 0 (28 fixed bytes), UTF-16 first text of 6 units.
    std::vector<uint8_t> id(16);
    for (int i = 0; i < 16; ++i) id[i] = uint8_t(0xA0 + i);
    b.u32(28 + 12).u32(0xDEAD).raw(id).u16(0x0001).u16(0x1000).u32(0xBEEF).wide(u"Sender");
    b.u16(3).wide(u"s@x");
    Middle(b, u"To", u"Cc", "Topic");
    // contactsA: one contact with every record shape.
    b.u32(0).u32(0).u32(1);
    b.u32(8).u32(0);
    b.u8(3).u8(0).u16(0x3001).u32(123456);
    b.u8(64).u8(0).u16(0x0040).u32(7).u32(8);
    b.u8(11).u8(0).u16(0x000B).u16(0x55AA);
    b.u8(4).u8(0).u16(0x0004).raw(std::vector<uint8_t>(12, 0x0C)).raw(std::vector<uint8_t>(16, 0x10));
    b.u8(2).u8(0).u16(0x300B).u16(4).narrow(std::string("abc\0", 4));
    b.u8(31).u8(0).u16(0x3003).u16(8).wide(std::u16string(u"xyz\0", 4));
    b.u8(2).u8(0).u16(0x0FFF).u16(3).u8(1).u8(0).u8(2);
    b.u8(0).u8(0).u16(0).u16(0xFFFF);  // an empty slot, 2 bytes skipped
    // contactsC: two contacts of one record each.
    b.u32(0).u32(0).u32(2);
    b.u32(1).u32(0).u8(10).u8(0).u16(0x0E07).u32(9);
    b.u32(1).u32(0).u8(10).u8(0).u16(0x0E08).u32(10);
    // contactsB: none.
    b.u32(0).u32(0).u32(0);
    // Attachments: one named with its own count, one with a 16-bit count.
    b.u32(2);
    b.u32(0).u8(4).wide(u"a.tx").u32(3).u32(0).u8(1).u8(2).u8(3);
    b.u32(0).u8(0).u16(2).wide(u"bb").u32(0).u32(0);
    // Body of 5 bytes with a NUL inside.
    b.u32(5).u8('h').u8(0).u8('i').u8(0xFF).u8('!');
    return b.v;
}

TEST(OcMsoEnvelope, ZeroLengthMarksAbsentAndReadsNothing) {
    OcMsoEnvelope env;
    env.present = true;
    std::vector<uint8_t> bytes(4, 0xEE);
    uint8_t* data = bytes.data();
    std::unique_ptr<SsrwOOMemoryStream> s(SsrwOOMemoryStream::Create(data, 4));
    s->Seek(1, 0);
    OcParser parser;
    parser.ParseMsoEnvelope(&env, s.get(), 0, 0);
    EXPECT_FALSE(env.present);
    EXPECT_EQ(s->Tell(), 1u);
    EXPECT_EQ(env.value1, OcMsoEnvelope::kUnsetValue);
    EXPECT_EQ(env.value7, 1u);
    // Nothing to read into or from: 1003.
    EnvelopeWriter writer;
    EXPECT_EQ(CodeOf([&] { parser.ParseMsoEnvelope(nullptr, s.get(), 0, 4); }), CsError::MissingObject);
    EXPECT_EQ(CodeOf([&] { parser.ParseMsoEnvelope(&env, nullptr, 0, 4); }), CsError::MissingObject);
    EXPECT_EQ(CodeOf([&] { writer.WriteMsoEnvelopeData(nullptr, s.get()); }), CsError::MissingObject);
}

TEST(OcMsoEnvelope, WrongMarkThrows8010) {
    Bytes b = Start(1, 2);
    b.v[0] = 0x1B;
    OcMsoEnvelope env;
    EXPECT_EQ(CodeOf([&] { Parse(env, b.v, 0, uint32_t(b.v.size())); }), 8010);
    EXPECT_TRUE(env.present);
}

// Written into a real compound-file stream behind other bytes, read back at its position.
TEST(OcMsoEnvelope, WrittenEnvelopeReadsBackFromADocumentStream) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
    std::string path = FileOps_PathToUtf8(FileOps_TemporaryFileNamed(lmstring("lumora_oc_envelope.cfb")));
    OcMsoEnvelope written;
    written.value1 = 0x01020304;
    written.value4 = 77;  // not written: only value1 reaches the file
    written.text1 = u"ignored";
    uint32_t start = 0, length = 0;
    {
        void* h = FileOps_fopen(path.c_str(), "w+b");
        SsrwOORootStorage root;
        root.Create(h);
        std::unique_ptr<SsrwOOStorageStream> table(root.CreateStream(u"1Table"));
        uint8_t prefix[37] = {};
        uint32_t n = sizeof prefix;
        table->Write(prefix, n);
        start = table->Tell();
        EnvelopeWriter writer;
        writer.WriteMsoEnvelopeData(&written, table.get());
        length = table->Tell() - start;
        table->Close(false);
        root.Close(false);
        FileOps_fclose(h);
    }
    EXPECT_EQ(length, 144u);

    void* h = FileOps_fopen(path.c_str(), "rb");
    SsrwOORootStorage root;
    root.Open(h, SSRW_READ);
    std::unique_ptr<SsrwOOStorageStream> table(root.OpenStream(u"1Table"));
    EXPECT_EQ(table->Remaining(), 37u + 144u);
    table->Seek(int32_t(start), 0);
    uint8_t head[20];
    uint32_t n = 20;
    table->Read(head, n);
    const uint8_t expectedHead[20] = {0x1A, 0xF0, 0x06, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46, 8, 0, 0, 0};
    EXPECT_EQ(std::memcmp(head, expectedHead, 20), 0);

    OcMsoEnvelope env;
    OcParser parser;
    parser.ParseMsoEnvelope(&env, table.get(), start, length);
    EXPECT_EQ(table->Remaining(), 0u);  // the parse ends exactly at the envelope's end
    EXPECT_TRUE(env.present);
    EXPECT_EQ(env.value1, 0x01020304u);
    EXPECT_EQ(env.value2, OcMsoEnvelope::kUnsetValue);
    EXPECT_EQ(env.value3, OcMsoEnvelope::kUnsetValue);
    EXPECT_EQ(env.value4, OcMsoEnvelope::kUnsetValue);
    EXPECT_EQ(Text(env.text1), u"Follow up");
    EXPECT_EQ(env.value5, 0u);
    EXPECT_EQ(env.value6, 0u);
    EXPECT_EQ(env.value7, 1u);
    EXPECT_TRUE(env.text2.IsEmpty() && env.text3.IsEmpty() && env.text4.IsEmpty() && env.body.IsEmpty());
    EXPECT_TRUE(env.addressEntry.firstText.IsEmpty());
    EXPECT_EQ(env.contactsA.GetCount() + env.contactsB.GetCount() + env.contactsC.GetCount(), 0u);
    EXPECT_EQ(env.attachments.GetCount(), 0u);
    table.reset();
    root.Close(false);
    FileOps_fclose(h);
}

TEST(OcMsoEnvelope, FullEnvelopeReadsEveryPart) {
    std::vector<uint8_t> bytes(11, 0x77);
    std::vector<uint8_t> env8 = FullEnvelope();
    bytes.insert(bytes.end(), env8.begin(), env8.end());
    OcMsoEnvelope env;
    Parse(env, bytes, 11, uint32_t(env8.size()));

    EXPECT_EQ(env.value1, 0x11111111u);
    EXPECT_EQ(env.value4, 0x44444444u);
    EXPECT_EQ(Text(env.text1), u"Hello");
    EXPECT_EQ(env.addressEntry.flags, 1);
    EXPECT_EQ(env.addressEntry.flags2, 0x1000);
    EXPECT_EQ(env.addressEntry.identifier[0], 0xA0);
    EXPECT_EQ(env.addressEntry.identifier[15], 0xAF);
    EXPECT_EQ(Text(env.addressEntry.firstText), u"Sender");
    EXPECT_EQ(Text(env.addressEntry.secondText), u"s@x");
    EXPECT_EQ(env.value3, 0x30303030u);
    EXPECT_EQ(env.value2, 0x20202020u);
    EXPECT_EQ(env.value5, 55u);
    EXPECT_EQ(env.value6, 66u);
    EXPECT_EQ(Text(env.text2), u"To");
    EXPECT_EQ(env.value7, 3u);
    EXPECT_EQ(Text(env.text3), u"Cc");
    EXPECT_EQ(Text(env.text4), u"Topic");

    ASSERT_EQ(env.contactsA.GetCount(), 1u);
    ChVector<OcMailRecord*>& r = env.contactsA[0]->records;
    ASSERT_EQ(r.GetCount(), 8u);
    auto* r1 = dynamic_cast<MR_1*>(r[0]);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->value, 123456u);
    EXPECT_EQ(r1->tag, 0x3001);
    auto* r2 = dynamic_cast<MR_2*>(r[1]);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->low, 7u);
    EXPECT_EQ(r2->high, 8u);
    auto* r3 = dynamic_cast<MR_3*>(r[2]);
    ASSERT_NE(r3, nullptr);
    EXPECT_EQ(r3->value, 0x55AA);
    auto* r4 = dynamic_cast<MR_4*>(r[3]);
    ASSERT_NE(r4, nullptr);
    EXPECT_EQ(r4->first[11], 0x0C);
    EXPECT_EQ(r4->second[15], 0x10);
    auto* ascii = dynamic_cast<MR_Ascii*>(r[4]);
    ASSERT_NE(ascii, nullptr);
    EXPECT_STREQ(ascii->text, "abc");
    auto* uni = dynamic_cast<MR_Unicode*>(r[5]);
    ASSERT_NE(uni, nullptr);
    EXPECT_EQ(std::u16string(uni->text), u"xyz");
    auto* blob = dynamic_cast<MR_Blob*>(r[6]);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->tag, 0x0FFF);
    ASSERT_EQ(blob->count, 3);
    EXPECT_EQ(blob->bytes[0], 1);
    EXPECT_EQ(blob->bytes[2], 2);
    EXPECT_EQ(r[7], nullptr);

    ASSERT_EQ(env.contactsC.GetCount(), 2u);
    EXPECT_EQ(dynamic_cast<MR_1*>(env.contactsC[1]->records[0])->value, 10u);
    EXPECT_EQ(env.contactsB.GetCount(), 0u);

    ASSERT_EQ(env.attachments.GetCount(), 2u);
    EXPECT_EQ(Text(env.attachments[0]->name), u"a.tx");
    ASSERT_EQ(env.attachments[0]->size, 3u);
    EXPECT_EQ(env.attachments[0]->data[2], 3);
    EXPECT_EQ(Text(env.attachments[1]->name), u"bb");
    EXPECT_EQ(env.attachments[1]->size, 0u);

    EXPECT_EQ(Text(env.body), std::u16string(u"h\0i\u00FF!", 5));
}

// Every envelope cut short ends with the stream's end-of-data code, never a crash.
TEST(OcMsoEnvelope, EveryTruncationThrowsEndOfStream) {
    std::vector<uint8_t> full = FullEnvelope();
    for (size_t cut = 2; cut < full.size(); ++cut) {
        std::vector<uint8_t> part(full.begin(), full.begin() + cut);
        OcMsoEnvelope env;
        EXPECT_EQ(CodeOf([&] { Parse(env, part, 0, uint32_t(full.size())); }), SSRW_END_OF_STREAM) << cut;
    }
}

TEST(OcMsoEnvelope, RecordFactory) {
    struct Case {
        uint8_t type;
        uint16_t tag;
        const char* kind;
    };
    const Case cases[] = {{2, 0x300B, "ascii"}, {2, 0x0FFF, "blob"}, {3, 1, "1"},  {10, 1, "1"},
                          {4, 1, "4"},          {11, 1, "3"},       {31, 1, "u"}, {64, 1, "2"},
                          {0, 0, nullptr},      {5, 1, nullptr},    {30, 1, nullptr}};
    for (const Case& c : cases) {
        std::unique_ptr<OcMailRecord> r(OcCreateMailRecord(c.type, c.tag));
        std::string kind = !r                                ? ""
                           : dynamic_cast<MR_Ascii*>(r.get())   ? "ascii"
                           : dynamic_cast<MR_Blob*>(r.get())    ? "blob"
                           : dynamic_cast<MR_1*>(r.get())       ? "1"
                           : dynamic_cast<MR_2*>(r.get())       ? "2"
                           : dynamic_cast<MR_3*>(r.get())       ? "3"
                           : dynamic_cast<MR_4*>(r.get())       ? "4"
                           : dynamic_cast<MR_Unicode*>(r.get()) ? "u"
                                                                : "?";
        EXPECT_EQ(kind, c.kind ? c.kind : "") << int(c.type);
        if (r) {
            EXPECT_EQ(r->type, c.type);
        }
    }
}

// The common part up to the contact lists, no address entry.
Bytes Plain() {
    Bytes b = Start(1, 2);
    b.u16(0);          // text1: no units
    b.u32(0).u16(0);   // no address entry
    Middle(b, u"", u"", "");
    return b;
}

TEST(OcMsoEnvelope, UnknownRecordTypeStopsTheParse) {
    Bytes b = Plain();
    b.u32(0).u32(0).u32(1).u32(2).u32(0);
    b.u8(99).u8(0).u16(1).u32(5);
    b.u8(3).u8(0).u16(1).u32(6);
    b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    OcMsoEnvelope env;
    EXPECT_EQ(CodeOf([&] { Parse(env, b.v, 0, uint32_t(b.v.size())); }), 8010);
    ASSERT_EQ(env.contactsA.GetCount(), 1u);
    EXPECT_EQ(env.contactsA[0]->records.GetCount(), 1u);
}

TEST(OcMsoEnvelope, EightBitTopicOfFiveCharacters) {
    Bytes b = Start(1, 2);
    b.u16(0).u32(0).u16(0);
    Middle(b, u"", u"", "Hello");
    for (int i = 0; i < 9; ++i) b.u32(0);
    b.u32(0).u32(0);
    OcMsoEnvelope env;
    Parse(env, b.v, 0, uint32_t(b.v.size()));
    EXPECT_EQ(env.text4.GetLength(), 5u);
    EXPECT_EQ(Text(env.text4), u"Hello");
}

// Counts read from the file are measured against what the stream still holds:
// a claim beyond it ends with 15 instead of a buffer of the claimed size.
TEST(OcMsoEnvelope, ClaimedSizesBeyondTheStreamThrowWithoutAllocating) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> tail;
        int32_t code;
    };
    auto contactsNone = [](Bytes& b) {
        for (int i = 0; i < 3; ++i) b.u32(0).u32(0).u32(0);
    };
    const Case cases[] = {
        {"attachment size", [&](Bytes& b) { contactsNone(b); b.u32(1).u32(0).u8(1).u16('n').u32(0xFFFFFFF0u).u32(0).u8(1); }, 15},
        {"body size", [&](Bytes& b) { contactsNone(b); b.u32(0).u32(0xFFFFFFF0u).u8(1); }, 15},
        {"attachment count", [&](Bytes& b) { contactsNone(b); b.u32(0xFFFFFFFFu).u32(0); }, 15},
        {"contact count", [](Bytes& b) { b.u32(0).u32(0).u32(0xFFFFFFFFu).u32(0).u32(0); }, 15},
        {"blob count", [](Bytes& b) { b.u32(0).u32(0).u32(1).u32(1).u32(0).u8(2).u8(0).u16(0x0FFF).u16(0xFFFF).u8(1); }, 15},
    };
    for (const Case& c : cases) {
        Bytes b = Plain();
        c.tail(b);
        OcMsoEnvelope env;
        EXPECT_EQ(CodeOf([&] { Parse(env, b.v, 0, uint32_t(b.v.size())); }), c.code) << c.what;
    }
}

TEST(OcMsoEnvelope, AddressEntryLengths) {
    struct Case {
        uint32_t length;
        uint16_t flags, flags2;
        int32_t code;
        const char16_t* first;
    };
    const Case cases[] = {
        {24 + 3, 0, 0, 0, u"abc"},             // 8-bit text of L - 24 characters
        {28 + 6, 1, 0x1000, 0, u"abc"},        // UTF-16 text of (L - 28) / 2 units
        {20, 0, 0, 8010, u""},                 // shorter than its fixed part
        {27, 1, 0, 8010, u""},
    };
    for (const Case& c : cases) {
        Bytes b = Start(1, 2);
        b.u16(0);
        b.u32(c.length).u32(0).raw(std::vector<uint8_t>(16, 1)).u16(c.flags).u16(c.flags2);
        if (c.flags & 1) b.u32(0);
        if (c.flags2 & 0x1000)
            b.wide(u"abc");
        else
            b.narrow("abc");
        b.u16(0);
        Middle(b, u"", u"", "");
        for (int i = 0; i < 9; ++i) b.u32(0);
        b.u32(0).u32(0);
        OcMsoEnvelope env;
        EXPECT_EQ(CodeOf([&] { Parse(env, b.v, 0, uint32_t(b.v.size())); }), c.code) << c.length;
        if (c.code == 0) {
            EXPECT_EQ(Text(env.addressEntry.firstText), c.first);
        }
    }

    // A text length far beyond the stream: read up to the end, then 15.
    Bytes b = Start(1, 2);
    b.u16(0);
    b.u32(0xFFFFFF00u).u32(0).raw(std::vector<uint8_t>(16, 1)).u16(0).u16(0).narrow("abcdef");
    OcMsoEnvelope env;
    EXPECT_EQ(CodeOf([&] { Parse(env, b.v, 0, uint32_t(b.v.size())); }), 15);
}

}  // namespace
