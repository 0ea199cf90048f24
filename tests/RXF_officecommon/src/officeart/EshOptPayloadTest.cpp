// The property table's payload: entries and complex data read from bytes and
// written back, packed flags, strings, colours, old 8-byte entries, damaged
// counts, and unknown properties kept through reading, copying and writing.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "EshTestStream.h"

namespace {

struct Entry {
    uint16_t word;
    uint32_t operand;
};

// A record: header (version, instance = entry count), entries, complex data.
std::vector<uint8_t> Record(std::initializer_list<Entry> entries, std::vector<uint8_t> complex = {},
                            uint8_t version = 3, int instance = -1, int entrySize = 6) {
    std::vector<uint8_t> b;
    uint32_t length = static_cast<uint32_t>(entries.size() * entrySize + complex.size());
    Put16(b, static_cast<uint16_t>(version | ((instance < 0 ? entries.size() : instance) << 4)));
    Put16(b, 0xF00B);
    Put32(b, length);
    for (const Entry& e : entries) {
        Put16(b, e.word);
        if (entrySize == 8) Put16(b, 0xABCD);
        Put32(b, e.operand);
    }
    b.insert(b.end(), complex.begin(), complex.end());
    return b;
}

void ReadTable(EshOpt& t, const std::vector<uint8_t>& bytes, uint32_t* end = nullptr) {
    EshTestStream s(bytes);
    EshHeader h;
    h.SetVersionInstanceWord(s->ReadUInt16());
    h.type = s->ReadUInt16();
    h.length = s->ReadUInt32();
    h.position = 0;
    t.SetHeader(h);
    t.ReadPayload(*s);
    if (end) *end = s->Tell();
}

// The payload as written, after an 8-byte gap standing for the header.
std::vector<uint8_t> WriteTable(EshOpt& t) {
    EshTestStream s(4096u);
    s->Seek(8, 0);
    t.WritePayload(*s);
    auto all = s.Bytes(s->Tell());
    return std::vector<uint8_t>(all.begin() + 8, all.end());
}

std::vector<uint8_t> Units(std::initializer_list<uint16_t> units) {
    std::vector<uint8_t> b;
    for (uint16_t u : units) Put16(b, u);
    return b;
}

}  // namespace

TEST(EshOptPayload, FlagsOfOneGroupAreOneEntry) {
    EshOpt t;
    t.SetProperty(0x1FC, EshOpt::KindFlag, 0u);  // flag 3 of the line group, false
    auto out = WriteTable(t);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(t.GetInstance(), 1);
    EXPECT_EQ(t.GetVersion(), 3);
    EXPECT_EQ(Get16(out, 0), 0x01FF);
    EXPECT_EQ(Get32(out, 2), 0x00080000u);
    t.SetProperty(0x1FF, EshOpt::KindFlag, 1u);
    t.SetProperty(0x1C0, EshOpt::KindColor, 0u, 0u);
    t.SetProperty(0x33F, EshOpt::KindFlag, 1u);
    out = WriteTable(t);
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(Get16(out, 0), 0x01C0);
    EXPECT_EQ(Get16(out, 6), 0x01FF);
    EXPECT_EQ(Get32(out, 8), 0x00090001u);
    EXPECT_EQ(Get16(out, 12), 0x033F);
}

TEST(EshOptPayload, FlagsEntriesExpandWhateverTheirBits) {
    EshOpt t;
    ReadTable(t, Record({{0xC1FF, 0x00090001}, {0x013F, 0x00010000}}));
    EXPECT_EQ(t.GetPropertyCount(), 3);
    EXPECT_EQ(t.GetProperty(0x1FF).first, 1u);
    EXPECT_EQ(t.GetProperty(0x1FC).first, 0u);
    EXPECT_TRUE(t.HasProperty(0x1FC));
    EXPECT_FALSE(t.HasProperty(0x1FE));
    EXPECT_TRUE(t.HasProperty(0x13F));
}

TEST(EshOptPayload, StringsRoundTrip) {
    EshOpt t;
    t.SetString(0x380, new CsString("ab"));
    auto out = WriteTable(t);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(Get16(out, 0), 0xC380);
    EXPECT_EQ(Get32(out, 2), 6u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 6, out.end()), Units({'a', 'b', 0}));
    EshOpt back;
    ReadTable(back, Record({{0xC380, 6}}, Units({'a', 'b', 0})));
    ASSERT_NE(back.GetString(0x380), nullptr);
    EXPECT_TRUE(back.GetString(0x380)->Equals("ab"));
    EXPECT_EQ(back.GetString(0x380)->GetLength(), 2u);
}

TEST(EshOptPayload, StringOperandPastTheDataIsBounded) {
    EshOpt t;
    ReadTable(t, Record({{0xC380, 0xFFFFFFF0}}, Units({'a', 'b'})));
    ASSERT_NE(t.GetString(0x380), nullptr);
    EXPECT_EQ(t.GetString(0x380)->GetLength(), 1u);
    EXPECT_EQ(t.GetString(0x380)->At(0), u'a');
}

TEST(EshOptPayload, PlainKinds) {
    EshOpt t;
    ReadTable(t, Record({{0x0004, 0x00010000},
                         {0x0106, 0x0000000E},       // picture flags: 2, bit 2, bit 3
                         {0x0181, 0x02FF0000},       // fill colour, palette RGB
                         {0x0183, 0x18000000},       // unknown colour type
                         {0x019C, 0x12340009},       // shade type
                         {0x039F, 0x00000005},       // table flags
                         {0x4104, 3}}));             // picture reference
    EXPECT_EQ(t.GetProperty(0x004).first, 0x10000u);
    EXPECT_EQ(t.GetProperty(0x106).first, 2u);
    EXPECT_EQ(t.GetProperty(0x106).second & 0xFFFF, 0x0101u);
    EXPECT_EQ(t.GetColor(0x181).GetKind(), EshColor::RGB);
    EXPECT_EQ(t.GetColor(0x181).GetBlue(), 255);
    EXPECT_EQ(t.GetColor(0x183).GetKind(), EshColor::Unset);
    EXPECT_EQ(t.GetProperty(0x19C).first, 0x1234u | (5u << 16));
    EXPECT_EQ(t.GetProperty(0x39F).first, 0x010001u);
    EXPECT_EQ(t.GetProperty(0x104).first, 3u);
    auto out = WriteTable(t);
    ASSERT_EQ(out.size(), 42u);
    const uint32_t expected[][2] = {{0x0004, 0x00010000}, {0x4104, 3},          {0x0106, 0x0E},
                                    {0x0181, 0x00FF0000}, {0x0183, 0xFFFFFFFF}, {0x019C, 0x12340009},
                                    {0x039F, 0x05}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(Get16(out, 6 * i), expected[i][0]) << i;
        EXPECT_EQ(Get32(out, 6 * i + 2), expected[i][1]) << i;
    }
}

TEST(EshOptPayload, UnknownPropertiesAreKeptAndWrittenBack) {
    std::vector<uint8_t> complex = {0xDE, 0xAD, 0xBE};
    auto bytes = Record({{0x0005, 77},              // index past the transform group's count
                         {0x4112, 0x1234},          // unknown picture property with fBid
                         {0x8302, 3},               // unknown complex property of the shape group
                         {0x3C1, 9}},               // a group without kinds
                        complex);
    EshOpt t;
    ReadTable(t, bytes);
    EXPECT_EQ(t.GetPropertyCount(), 4);
    ASSERT_NE(t.GetGenericValue(0x302), nullptr);
    EXPECT_EQ(t.GetGenericValue(0x302)->data.GetSize(), 3u);
    auto out = WriteTable(t);
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
    EshOpt copy(t);
    EXPECT_EQ(WriteTable(copy), out);
}

TEST(EshOptPayload, AbsentReadWritesNothing) {
    EshOpt t;
    t.SetProperty(0x004, EshOpt::KindFixed, 7u);
    EXPECT_EQ(t.GetProperty(0x005).first, 0u);
    auto out = WriteTable(t);
    EXPECT_EQ(out.size(), 6u);
    EXPECT_EQ(t.GetInstance(), 1);
}

TEST(EshOptPayload, OldEntriesReadAndWrittenAsVersionThree) {
    EshOpt t;
    ReadTable(t, Record({{0x0004, 5}, {0x01FF, 0x00010001}}, {}, 2, -1, 8));
    EXPECT_EQ(t.GetProperty(0x004).first, 5u);
    EXPECT_EQ(t.GetProperty(0x1FF).first, 1u);
    auto out = WriteTable(t);
    EXPECT_EQ(t.GetVersion(), 3);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(Get16(out, 6), 0x01FF);
}

TEST(EshOptPayload, CountIsCutToTheLength) {
    auto bytes = Record({{0x0004, 5}}, {}, 3, 0xFFF);
    bytes.insert(bytes.end(), {0x05, 0x00, 9, 0, 0, 0});  // outside the record
    EshOpt t;
    uint32_t end = 0;
    ReadTable(t, bytes, &end);
    EXPECT_EQ(t.GetPropertyCount(), 1);
    EXPECT_EQ(end, 14u);
}

TEST(EshOptPayload, TableDataDecidesWhereTheNextDataBegins) {
    // The segments' operand leaves out the table header; the string after them
    // is still found right after the last segment.
    std::vector<uint8_t> complex;
    Put16(complex, 2);
    Put16(complex, 2);
    Put16(complex, 2);
    Put16(complex, 0x4000);
    Put16(complex, 0x8000);
    auto text = Units({'x', 0});
    complex.insert(complex.end(), text.begin(), text.end());
    EshOpt t;
    ReadTable(t, Record({{0xC146, 4}, {0xC380, 4}}, complex));
    auto* segments = dynamic_cast<EshTablePropVal<EshPathCommand>*>(t.GetPropVal(0x146));
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->GetCount(), 2u);
    ASSERT_NE(t.GetString(0x380), nullptr);
    EXPECT_TRUE(t.GetString(0x380)->Equals("x"));
}

TEST(EshOptPayload, GeometryRoundTrip) {
    std::vector<uint8_t> complex;
    Put16(complex, 2);
    Put16(complex, 2);
    Put16(complex, 8);
    for (uint32_t v : {0u, 0u, 21600u, 0x80000001u}) Put32(complex, v);
    const uint32_t verticesSize = static_cast<uint32_t>(complex.size());
    Put16(complex, 3);
    Put16(complex, 3);
    Put16(complex, 2);
    for (uint16_t w : {0x4000, 0x0001, 0x8000}) Put16(complex, w);
    const uint32_t segmentsSize = static_cast<uint32_t>(complex.size()) - verticesSize;
    auto bytes = Record({{0x0004, 0x5A0000}, {0xC145, verticesSize}, {0xC146, segmentsSize}, {0x4186, 1},
                         {0x01BF, 0x00100010}},
                        complex);
    EshOpt t;
    ReadTable(t, bytes);
    EXPECT_EQ(WriteTable(t), std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
    EXPECT_EQ(t.GetLength(), bytes.size() - 8);
}

TEST(EshOptPayload, EmbeddedPictureIsDropped) {
    EshOpt t;
    ReadTable(t, Record({{0xC104, 2}, {0x0004, 1}}, {1, 2}));
    EXPECT_FALSE(t.HasProperty(0x104));
    EXPECT_EQ(t.GetProperty(0x004).first, 1u);
}

TEST(EshOptPayload, FlagValueBitsWithoutUseBitsAreWrittenBack) {
    // Value bits 0 and 12 of the geometry flags without use bits, as older
    // writers leave them; and the fill group with one used flag plus residue.
    auto bytes = Record({{0x017F, 0x00001001}, {0x01BF, 0x00100011}});
    EshOpt t;
    ReadTable(t, bytes);
    EXPECT_FALSE(t.HasProperty(0x17F));
    EXPECT_EQ(t.GetProperty(0x1BB).first, 1u);
    EXPECT_EQ(WriteTable(t), std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
    EXPECT_EQ(t.GetInstance(), 2);
    EshOpt copy(t);
    EXPECT_EQ(WriteTable(copy), std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
    // Setting a flag explicitly replaces its residue bit.
    t.SetProperty(0x1BF, EshOpt::KindFlag, 0u);
    auto out = WriteTable(t);
    EXPECT_EQ(Get32(out, 8), 0x00110010u);
}

TEST(EshOptPayload, MoreEntriesThanTheInstanceHoldsAreRefused) {
    EshOpt t;
    unsigned long id = 0x0680;
    for (int n = 0; n < 0x1000; ++id) {
        if (id % 64 >= 0x30) continue;
        t.SetGenericValue(id, new EshOpt::GenericValue(false, false, 1));
        ++n;
    }
    try {
        WriteTable(t);
        FAIL() << "no exception";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, CsError::OutOfRange);
    }
    t.RemoveProperty(0x0680);
    EshTestStream s(6u * 0x1000);
    t.WritePayload(*s);
    EXPECT_EQ(s->Tell(), 6u * 0xFFF);
    EXPECT_EQ(t.GetInstance(), 0xFFF);
}
