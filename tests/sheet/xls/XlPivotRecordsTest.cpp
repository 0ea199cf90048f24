// Pivot table view records: names given by their count fields, the bits the
// writer drops, line items that run on over CONTINUE records, and counts that
// claim more than the record holds.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "base/core/CsException.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kEof = 0x000A;

TEST(XlPivotView, ViewWithItsNames) {
    Bytes payload = Bytes().u16(2).u16(9).u16(0).u16(3).u16(3).u16(4).u16(1).u16(0).u16(0xFFFE);
    for (int i = 0; i < 9; ++i) payload.u16(uint16_t(i));
    payload.u16(0x030B).u16(7).u16(6).u16(4).u8(0).str8("Pivot1").u8(0).str8("Data");
    Parsed p = Parse<XlSxView>(Record(XlSxView::kRecordNumber, payload));
    XlSxView& view = As<XlSxView>(p);
    EXPECT_EQ(view.cacheIndex, 0);
    EXPECT_EQ(view.columnLines, 8);
    EXPECT_TRUE(view.rowGrand && view.columnGrand && view.autoFormat && view.applyWidthHeight);
    ASSERT_NE(view.Name(), nullptr);
    EXPECT_EQ(view.Name()->ToU16(), u"Pivot1");
    EXPECT_EQ(view.DataName()->ToU16(), u"Data");
    // The reserved word and the unknown flag bit 2 are written as 0.
    Bytes expected = payload;
    expected.b[16] = expected.b[17] = 0;
    EXPECT_EQ(Payload(Write(*p.record)), expected.b);
}

TEST(XlPivotView, FieldsItemsAndDataItems) {
    const Bytes vd = Bytes().u16(1).u16(1).u16(0x0001).u16(3).u16(4).u8(0).str8("Name");
    Parsed f = Parse<XlSxVd>(Record(XlSxVd::kRecordNumber, vd));
    EXPECT_TRUE(As<XlSxVd>(f).subtotals[0]);
    EXPECT_EQ(Payload(Write(*f.record)), vd.b);

    // No name: a count of 0xFFFF.
    const Bytes vi = Bytes().u16(0).u16(0x0009).u16(5).u16(0xFFFF);
    Parsed i = Parse<XlSxVi>(Record(XlSxVi::kRecordNumber, vi));
    EXPECT_EQ(As<XlSxVi>(i).Name(), nullptr);
    EXPECT_TRUE(As<XlSxVi>(i).hidden && As<XlSxVi>(i).formula);
    EXPECT_EQ(Payload(Write(*i.record)), vi.b);

    const Bytes di = Bytes().u16(2).u16(0).u16(0).u16(0).u16(0).u16(0).u16(6).u8(0).str8("Sum of").u8(1);
    Parsed d = Parse<XlSxDI>(Record(XlSxDI::kRecordNumber, di));
    EXPECT_EQ(As<XlSxDI>(d).Name()->ToU16(), u"Sum of");

    const Bytes ivd = Bytes().u16(0).u16(0xFFFE).u16(2);
    Parsed v = Parse<XlSxIVd>(Record(XlSxIVd::kRecordNumber, ivd));
    EXPECT_EQ(As<XlSxIVd>(v).Fields().Count(), 3u);
    EXPECT_EQ(Payload(Write(*v.record)), ivd.b);
}

TEST(XlPivotView, SmallRecordsAndDroppedBits) {
    struct Case {
        uint16_t number;
        Bytes in;
        Bytes out;
    };
    std::vector<Case> cases = {
        {0x00F0, Bytes().u8(1).u8(2).u16(0x0100).u16(7).u16(1), Bytes().u8(1).u8(2).u16(0).u16(0).u16(1)},
        {0x00F0, Bytes().u8(1).u8(2).u16(0xFE5F).u16(0).u16(3), Bytes().u8(1).u8(2).u16(0xFE5F).u16(0).u16(3)},
        {0x00F7, Bytes().u16(1).u16(2).u32(9).u32(9).u32(9).u32(9).u32(9).u16(9),
         Bytes().u16(1).u16(2).u32(0).u32(0).u32(0).u32(0).u32(0).u16(0)},
        {0x00F8, Bytes().u16(1).u16(2).u16(5).u16(0x0019), Bytes().u16(1).u16(2).u16(0).u16(0x0019)},
        {0x00F2, Bytes().u16(0xFFFF).u16(0xFFFF).u16(0xFFFF).u16(2), Bytes().u16(0xFFCF).u16(0x03FF).u16(0x1FFF).u16(2)},
        {0x00F6, Bytes().u16(0x0003).u16(1).u16(2).u16(3), Bytes().u16(0x0002).u16(1).u16(2).u16(3)},
        {0x00FB, Bytes().u16(3).u16(20), Bytes().u16(1).u16(20)},
        {0x0103, Bytes().u16(8).u16(4), Bytes().u16(0).u16(4)},
        {0x00D0, Bytes().u16(1).u16(2).u16(0xFFFF), Bytes().u16(1).u16(2).u16(0x8001)},
        {0x00E3, Bytes().u16(2), Bytes().u16(2)},
        {0x00D1, Bytes().u16(4), Bytes().u16(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::vector<uint8_t> bytes = Record(c.number, c.in);
        Parsed p;
        switch (c.number) {
            case 0x00F0: p = Parse<XlSxRule>(bytes); break;
            case 0x00F7: p = Parse<XlSxSelect>(bytes); break;
            case 0x00F8: p = Parse<XlSxPair>(bytes); break;
            case 0x00F2: p = Parse<XlSxFilt>(bytes); break;
            case 0x00F6: p = Parse<XlSxName>(bytes); break;
            case 0x00FB: p = Parse<XlSxFormat>(bytes); break;
            case 0x0103: p = Parse<XlSxFormula>(bytes); break;
            case 0x00D0: p = Parse<XlSxTbl>(bytes); break;
            case 0x00E3: p = Parse<XlSxVs>(bytes); break;
            default: p = Parse<XlSxTbRgiItm>(bytes); break;
        }
        EXPECT_EQ(Payload(Write(*p.record)), c.out.b);
    }
}

TEST(XlPivotView, ExtendedFieldAndViewOptions) {
    const Bytes vdex = Bytes().u32(0xFFFFFFFF).u8(7).u8(10).u16(1).u16(2).u16(3).u32(0x12345678).u32(0x9ABCDEF0);
    Parsed p = Parse<XlSxVdEx>(Record(XlSxVdEx::kRecordNumber, vdex));
    EXPECT_EQ(As<XlSxVdEx>(p).GetAutoShowCount(), 10);
    EXPECT_EQ(As<XlSxVdEx>(p).GetOtherFlags(), 0xFFFFC160u);
    // Every flag bit and the byte before the count go back as read (the top
    // byte of the flags counts the items an automatic top list shows); the
    // bytes after the number format are written as zeros.
    EXPECT_EQ(Payload(Write(*p.record)), Bytes().u32(0xFFFFFFFF).u8(7).u8(10).u16(1).u16(2).u16(3).u32(0).u32(0).b);
    const Bytes topTwo = Bytes().u32(0x02001A00).u8(0xFF).u8(0xFF).u16(0xFFFF).u16(0).u32(0).u32(0);
    Parsed t = Parse<XlSxVdEx>(Record(XlSxVdEx::kRecordNumber, topTwo));
    EXPECT_EQ(As<XlSxVdEx>(t).GetOtherFlags() >> 24, 2u);
    EXPECT_EQ(Payload(Write(*t.record)), topTwo.b);

    // Exactly 24 bytes: no strings, whatever the counts say.
    const Bytes bare = Bytes().u16(1).u16(3).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0x0003).u16(0x00FF).u16(2).u16(0).u16(0);
    Parsed q = Parse<XlSxEx>(Record(XlSxEx::kRecordNumber, bare));
    EXPECT_EQ(As<XlSxEx>(q).String(0), nullptr);
    EXPECT_EQ(Payload(Write(*q.record)), bare.b);
    const Bytes withStrings = Bytes(bare).u8(0).str8("err").u8(0).str8("ts");
    Parsed r = Parse<XlSxEx>(Record(XlSxEx::kRecordNumber, withStrings));
    ASSERT_NE(As<XlSxEx>(r).String(0), nullptr);
    EXPECT_EQ(As<XlSxEx>(r).String(0)->ToU16(), u"err");
    EXPECT_EQ(As<XlSxEx>(r).String(3)->ToU16(), u"ts");
    EXPECT_EQ(Payload(Write(*r.record)), withStrings.b);
}

Bytes LineItem(uint16_t options, std::vector<uint16_t> indexes) {
    Bytes b = Bytes().u16(1).u16(0).u16(2).u16(options);
    for (uint16_t i : indexes) b.u16(i);
    return b;
}

template <class Fn>
Parsed ParseLines(const std::vector<uint8_t>& bytes, int16_t fields, Fn check) {
    TempFolder tmp;
    const std::string path = tmp / "in.cfb";
    xlstest::WriteCompoundFile(path, bytes);
    Parsed out;
    void* file = FileOps_fopen(path.c_str(), "rb");
    SsrwOORootStorage root;
    root.Open(file, SSRW_READ);
    std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
    XlParserVisitor parser(in.get());
    XlHeader h;
    parser.ReadHeader(h, XlVersion::Biff8);
    auto li = std::make_unique<XlSxLi>(h);
    li->SetIndexCount(fields);
    try {
        li->Accept(parser);
        out.endPosition = in->Tell();
        XlHeader next;
        parser.ReadHeader(next, XlVersion::Biff8);
        check(next);
    } catch (...) {
        in.reset();
        root.Close(true);
        FileOps_fclose(file);
        throw;
    }
    out.record = std::move(li);
    in.reset();
    root.Close(false);
    FileOps_fclose(file);
    return out;
}

TEST(XlPivotLines, OptionWordLosesBitThree) {
    const Bytes payload = Bytes(LineItem(0x0FFF, {4, 5}));
    Parsed p = ParseLines(Bytes().record(0x00B5, payload).record(kEof, std::vector<uint8_t>{}).b, 2,
                          [](const XlHeader& next) { EXPECT_EQ(next.recordNumber, kEof); });
    XlSxLi& li = As<XlSxLi>(p);
    ASSERT_EQ(li.LineItemCount(), 1u);
    EXPECT_EQ(li.GetLineItem(0)->words[3], 0x0FF7);
    EXPECT_EQ(Payload(Write(*p.record)), LineItem(0x0FF7, {4, 5}).b);
}

TEST(XlPivotLines, ItemsRunOnOverContinueRecords) {
    // 1400 items of 8 + 2 * 3 bytes: 19600 bytes, cut inside items.
    Bytes all;
    for (uint16_t i = 0; i < 1400; ++i) all.raw(LineItem(0x0002, {i, uint16_t(i + 1), uint16_t(i + 2)}).b);
    Bytes stream;
    const size_t cuts[] = {8000, 16006};
    size_t from = 0;
    uint16_t number = 0x00B5;
    for (size_t cut : {cuts[0], cuts[1], all.b.size()}) {
        stream.record(number, std::vector<uint8_t>(all.b.begin() + long(from), all.b.begin() + long(cut)));
        number = kContinue;
        from = cut;
    }
    stream.record(kEof, std::vector<uint8_t>{});
    Parsed p = ParseLines(stream.b, 3, [](const XlHeader& next) { EXPECT_EQ(next.recordNumber, kEof); });
    XlSxLi& li = As<XlSxLi>(p);
    ASSERT_EQ(li.LineItemCount(), 1400u);
    EXPECT_EQ(li.GetLineItem(1399)->Indexes().Values()[2], 1401);
    EXPECT_EQ(li.GetLineItem(571)->Indexes().Values()[0], 571);
    EXPECT_EQ(p.endPosition, stream.b.size() - 4);

    // Written again in records of at most 8224 payload bytes, the items whole.
    const std::vector<uint8_t> written = Write(*p.record);
    std::vector<uint8_t> joined;
    size_t pos = 0, records = 0;
    while (pos + 4 <= written.size()) {
        const size_t length = written[pos + 2] | written[pos + 3] << 8;
        EXPECT_LE(length, 8224u);
        EXPECT_EQ(written[pos] | written[pos + 1] << 8, records == 0 ? 0x00B5 : kContinue);
        joined.insert(joined.end(), written.begin() + long(pos + 4), written.begin() + long(pos + 4 + length));
        pos += 4 + length;
        ++records;
    }
    EXPECT_EQ(records, 3u);
    EXPECT_EQ(joined, all.b);
}

TEST(XlPivotLines, ItemsCutOffByAnotherRecord) {
    // The fixed words of the second item run into a record that is not CONTINUE.
    const Bytes cut = Bytes(LineItem(0, {1})).u16(1).u16(0);
    EXPECT_THROW(ParseLines(Bytes().record(0x00B5, cut).record(kEof, std::vector<uint8_t>{}).b, 1, [](const XlHeader&) {}),
                 CsException);
    // The indexes break off before the first: the item keeps none and the list ends.
    const Bytes early = Bytes(LineItem(0, {1, 2})).raw(LineItem(0, {}).b);
    Parsed p = ParseLines(Bytes().record(0x00B5, early).record(kEof, std::vector<uint8_t>{}).b, 2,
                          [](const XlHeader& next) { EXPECT_EQ(next.recordNumber, kEof); });
    ASSERT_EQ(As<XlSxLi>(p).LineItemCount(), 2u);
    EXPECT_EQ(As<XlSxLi>(p).GetLineItem(1)->Indexes().Count(), 0u);
    // Not parsed: the record and its CONTINUE records are passed over whole.
    Parsed s = ParseLines(Bytes().record(0x00B5, early).record(kContinue, Bytes().u32(1)).record(kEof, std::vector<uint8_t>{}).b,
                          -1, [](const XlHeader& next) { EXPECT_EQ(next.recordNumber, kEof); });
    EXPECT_EQ(As<XlSxLi>(s).LineItemCount(), 0u);
}

}  // namespace
