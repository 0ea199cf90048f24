// Add-in, menu, routing and publish-and-subscribe records: what each keeps, what
// the writer fills in, and counts that claim more than the record holds.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

Bytes Section() { return Bytes().u8(1).u8(2).u16(3).u32(4).u32(5).u32(6).u32(7).u32(8).u32(0xFFFFFFFF).u32(9).u32(10); }

TEST(XlMenuRecords, AddMenuAlwaysWritesFiveTexts) {
    const Bytes bare = Bytes().u16(3).u16(0xFFFF).u8(2).u8(1);
    Parsed p = Parse<XlAddMenu>(Record(XlAddMenu::kRecordNumber, bare));
    std::vector<uint8_t> written = Payload(Write(*p.record));
    Bytes expected = bare;
    for (int i = 0; i < 5; ++i) expected.u16(0).u8(0);
    EXPECT_EQ(written.size(), 21u);
    EXPECT_EQ(written, expected.b);

    const Bytes texts = Bytes(bare).u16(4).u8(0).str8("Item").u16(0).u8(0).u16(1).u8(0).str8("M").u16(0).u8(0).u16(2)
                            .u8(0).str8("St");
    Parsed q = Parse<XlAddMenu>(Record(XlAddMenu::kRecordNumber, texts));
    XlAddMenu& menu = As<XlAddMenu>(q);
    ASSERT_NE(menu.Text(0), nullptr);
    EXPECT_EQ(menu.Text(0)->ToU16(), u"Item");
    EXPECT_EQ(menu.Text(1), nullptr);
    EXPECT_EQ(menu.Text(4)->ToU16(), u"St");
    EXPECT_EQ(Payload(Write(*q.record)), texts.b);
}

TEST(XlMenuRecords, DelMenuNameOnlyForTheNamedItem) {
    const Bytes named = Bytes().u16(0xFFFF).u8(1).u8(1).u8(0).u8(4).str8("Tool");
    Parsed p = Parse<XlDelMenu>(Record(XlDelMenu::kRecordNumber, named));
    ASSERT_NE(As<XlDelMenu>(p).ItemText(), nullptr);
    EXPECT_EQ(As<XlDelMenu>(p).ItemText()->ToU16(), u"Tool");
    EXPECT_EQ(Payload(Write(*p.record)), named.b);

    // Another item index: the bytes after the flags are no name.
    const Bytes other = Bytes().u16(7).u8(0).u8(0).u8(1).u8(4).str8("Tool");
    Parsed q = Parse<XlDelMenu>(Record(XlDelMenu::kRecordNumber, other));
    EXPECT_EQ(As<XlDelMenu>(q).ItemText(), nullptr);
    EXPECT_EQ(Payload(Write(*q.record)), Bytes().u16(7).u8(0).u8(0).u8(1).u8(0).b);
}

TEST(XlRoutingRecords, DocRouteTextsAndTrailingBlock) {
    const Bytes payload = Bytes()
                              .u16(2).u16(1).u16(0xFFFF)
                              .u16(0x008F)
                              .u16(5).u16(0).u16(3).u16(0).u16(0).u16(1)
                              .u32(3)
                              .str8("Plan").u8(0).str8("id").u8(0).u8(0)
                              .u8(0xAA).u8(0xBB).u8(0xCC);
    Parsed p = Parse<XlDocRoute>(Record(XlDocRoute::kRecordNumber, payload));
    XlDocRoute& route = As<XlDocRoute>(p);
    ASSERT_NE(route.Text(0), nullptr);
    EXPECT_EQ(route.Text(0)->ToU16(), u"Plan");
    EXPECT_EQ(route.Text(1), nullptr);
    EXPECT_EQ(route.Text(2)->ToU16(), u"id");
    ASSERT_NE(route.Text(5), nullptr);
    EXPECT_EQ(route.Text(5)->CharCount(), 0u);
    EXPECT_EQ(route.state, -1);
    EXPECT_TRUE(route.flag7);
    ASSERT_EQ(route.ExtraData().Length(), 3u);
    EXPECT_EQ(Payload(Write(*p.record)), payload.b);

    // A trailing block longer than the record keeps what the record holds.
    const Bytes big = Bytes().u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u32(0x7FFFFFFF).u8(1);
    Parsed q = Parse<XlDocRoute>(Record(XlDocRoute::kRecordNumber, big));
    EXPECT_EQ(As<XlDocRoute>(q).ExtraData().Length(), 1u);
}

TEST(XlRoutingRecords, RecipientNames) {
    const Bytes named = Bytes().u16(4).u32(2).str8("Ann").u8(0).u8(1).u8(2);
    Parsed p = Parse<XlRecipName>(Record(XlRecipName::kRecordNumber, named));
    EXPECT_EQ(As<XlRecipName>(p).Name()->ToU16(), u"Ann");
    EXPECT_EQ(Payload(Write(*p.record)), named.b);

    const Bytes bare = Bytes().u16(0).u32(0);
    Parsed q = Parse<XlRecipName>(Record(XlRecipName::kRecordNumber, bare));
    EXPECT_EQ(As<XlRecipName>(q).Name(), nullptr);
    EXPECT_EQ(Payload(Write(*q.record)), bare.b);
}

TEST(XlPublishingRecords, EditionsAndSubscriptions) {
    const Bytes edg = Bytes().u32(0xFFFFFFFE).u16(9).u16(0x1234);
    Parsed e = Parse<XlEdg>(Record(XlEdg::kRecordNumber, edg));
    EXPECT_EQ(Payload(Write(*e.record)), Bytes().u32(0xFFFFFFFE).u16(9).u16(0).b);

    const Bytes pub = Bytes().u16(3).u16(1).u16(2).u8(0).u8(4).raw(Section().b).u8(7).u8(8).u8(9);
    Parsed p = Parse<XlPub>(Record(XlPub::kRecordNumber, pub));
    XlPub& published = As<XlPub>(p);
    EXPECT_TRUE(published.flag0 && published.flag1);
    ASSERT_NE(published.Section(), nullptr);
    EXPECT_EQ(published.Section()->refNum, 10u);
    EXPECT_EQ(published.AliasData().Length(), 3u);
    EXPECT_EQ(Payload(Write(*p.record)), pub.b);

    // Exactly the fixed part and the data: no name.
    const Bytes sub = Bytes().u16(1).u16(2).u8(0).u8(1).u16(5).u16(0xFFFF).u16(0x0002).u16(2).raw(Section().b).u8(1).u8(2);
    Parsed s = Parse<XlSub>(Record(XlSub::kRecordNumber, sub));
    EXPECT_EQ(As<XlSub>(s).Name(), nullptr);
    EXPECT_TRUE(As<XlSub>(s).flag);
    EXPECT_EQ(Payload(Write(*s.record)), sub.b);
    // Six more bytes: a name of five characters.
    const Bytes named = Bytes(sub).u8(5).str8("Edit1");
    Parsed n = Parse<XlSub>(Record(XlSub::kRecordNumber, named));
    ASSERT_NE(As<XlSub>(n).Name(), nullptr);
    EXPECT_EQ(As<XlSub>(n).Name()->ToU16(), u"Edit1");
    EXPECT_EQ(Payload(Write(*n.record)), named.b);
}

TEST(XlAddInRecords, EmptyPayload) {
    Parsed p = Parse<XlAddIn>(Record(XlAddIn::kRecordNumber, Bytes()));
    EXPECT_EQ(Write(*p.record), Record(XlAddIn::kRecordNumber, Bytes()));
}

}  // namespace
