// Hyperlinks, tool tips, label ranges and the records of external references: the
// records of real workbooks read and written back, the link kinds, the fields the
// writer recomputes, and lengths that claim more than the record holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "base/core/CsException.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

const uint8_t kHyperlinkClsid[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                     0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const uint8_t kUrlClsid[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                               0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const uint8_t kFileClsid[16] = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

Bytes& Utf16(Bytes& b, const std::u16string& s) {
    for (char16_t c : s) b.u16(c);
    return b;
}

Bytes& LinkString(Bytes& b, const std::u16string& s) {
    b.u32(uint32_t(s.size() + 1));
    return Utf16(b, s).u16(0);
}

Bytes LinkStart(uint32_t flags) {
    Bytes b;
    b.u16(2).u16(2).u16(1).u16(1).raw(std::vector<uint8_t>(kHyperlinkClsid, kHyperlinkClsid + 16)).u32(2).u32(flags);
    return b;
}

TEST(XlHyperlinks, WorkbookLinksOfEveryKind) {
    for (const char* path : {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls"}) {
        SCOPED_TRACE(path);
        const auto records = FixtureRecords(path, XlHLink::kRecordNumber);
        ASSERT_EQ(records.size(), 4u);
        // A web address, an e-mail address, a place in the workbook and a file.
        const int32_t kinds[4] = {XlHLinkKind::Url, XlHLinkKind::Url, XlHLinkKind::None, XlHLinkKind::File};
        for (size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            Parsed p = Parse<XlHLink>(records[i]);
            const XlHLink& link = As<XlHLink>(p);
            EXPECT_EQ(p.endPosition, records[i].size());
            EXPECT_EQ(link.Kind(), kinds[i]);
            if (kinds[i] == XlHLinkKind::None) EXPECT_NE(link.Location(), nullptr);
            else EXPECT_NE(link.Target(), nullptr);
            ASSERT_NE(link.Ref(), nullptr);
            EXPECT_EQ(link.Ref()->firstRow, i + 1);
            // Written back to its own bytes, option bits above bit 8 (one writer
            // sets bits 16 and 17) included; read back, the link is the same.
            std::vector<uint8_t> written = Write(*p.record);
            EXPECT_EQ(written, records[i]);
            Parsed again = Parse<XlHLink>(written);
            const XlHLink& back = As<XlHLink>(again);
            EXPECT_EQ(back.Kind(), link.Kind());
            if (link.Target()) EXPECT_EQ(back.Target()->ToU16(), link.Target()->ToU16());
            if (link.Location()) EXPECT_EQ(back.Location()->ToU16(), link.Location()->ToU16());
            if (link.DisplayName()) EXPECT_EQ(back.DisplayName()->ToU16(), link.DisplayName()->ToU16());
            EXPECT_EQ(Write(*again.record), written);
        }
    }
}

TEST(XlHyperlinks, WebAddressWrittenWithItsMoniker) {
    Bytes payload = LinkStart(0x03).raw(std::vector<uint8_t>(kUrlClsid, kUrlClsid + 16)).u32(2 * (9 + 1));
    Utf16(payload, u"http://a/").u16(0);
    Parsed p = Parse<XlHLink>(Record(XlHLink::kRecordNumber, payload));
    const XlHLink& link = As<XlHLink>(p);
    EXPECT_EQ(link.Kind(), XlHLinkKind::Url);
    EXPECT_EQ(link.absolute, 1);
    ASSERT_NE(link.Target(), nullptr);
    EXPECT_EQ(link.Target()->ToU16(), u"http://a/");
    EXPECT_EQ(Payload(Write(*p.record)), payload.b);
}

TEST(XlHyperlinks, LocationOnlyHasNoMoniker) {
    Bytes payload = LinkStart(0x08);
    LinkString(payload, u"Sheet2!A1");
    Parsed p = Parse<XlHLink>(Record(XlHLink::kRecordNumber, payload));
    EXPECT_EQ(As<XlHLink>(p).Kind(), XlHLinkKind::None);
    ASSERT_NE(As<XlHLink>(p).Location(), nullptr);
    EXPECT_EQ(As<XlHLink>(p).Location()->ToU16(), u"Sheet2!A1");
    EXPECT_EQ(Payload(Write(*p.record)), payload.b);
}

TEST(XlHyperlinks, FileLinkWithAnsiPathAndCreationTime) {
    // A file moniker with two levels up and a 10-character 8-bit path; the
    // creation time (bit 6) is not written back.
    Bytes moniker = Bytes().raw(std::vector<uint8_t>(kFileClsid, kFileClsid + 16)).u16(2).u32(11).str8("docs\\a.txt").u8(0)
                        .u16(0xFFFF).u16(0xDEAD);
    for (int i = 0; i < 20; ++i) moniker.u8(0);
    moniker.u32(0);
    Bytes payload = LinkStart(0x41).raw(moniker.b);
    const Bytes withTime = Bytes(payload).u32(0x11111111).u32(0x22222222);
    Parsed p = Parse<XlHLink>(Record(XlHLink::kRecordNumber, withTime));
    const XlHLink& link = As<XlHLink>(p);
    EXPECT_EQ(link.Kind(), XlHLinkKind::File);
    EXPECT_EQ(link.upLevels, 2);
    ASSERT_NE(link.ShortPath(), nullptr);
    EXPECT_EQ(link.ShortPath()->ToU16(), u"docs\\a.txt");
    EXPECT_EQ(p.endPosition, 4 + withTime.b.size());
    Bytes expected = payload;
    expected.b[28] = 0x01;
    EXPECT_EQ(Payload(Write(*p.record)), expected.b);
}

// The option word: bits from 9 up are carried as read; the GUID and creation time
// (bits 5 and 6) are skipped on reading, so they are written neither as data nor as bits.
TEST(XlHyperlinks, OptionBitsAboveTheContentBitsAreCarried) {
    struct Case {
        uint32_t read;
        uint32_t written;
    };
    const Case cases[] = {
        {0x00030008, 0x00030008},  // as one writer sets them
        {0x00000208, 0x00000208},  // bit 9
        {0xFFFFFE08, 0xFFFFFE08},  // every bit above 8
        {0x00010028, 0x00010008},  // with a GUID
        {0x00020068, 0x00020008},  // with a GUID and a creation time
        {0x00000048, 0x00000008},  // with a creation time only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        Bytes payload = LinkStart(c.read);
        LinkString(payload, u"Sheet2!B3");
        Bytes expected = LinkStart(c.written);
        LinkString(expected, u"Sheet2!B3");
        if (c.read & 0x20) payload.u32(0x01020304).u32(0x05060708).u32(0x090A0B0C).u32(0x0D0E0F10);
        if (c.read & 0x40) payload.u32(0x11111111).u32(0x22222222);
        Parsed p = Parse<XlHLink>(Record(XlHLink::kRecordNumber, payload));
        EXPECT_EQ(p.endPosition, 4 + payload.b.size());
        const XlHLink& link = As<XlHLink>(p);
        EXPECT_EQ(link.Kind(), XlHLinkKind::None);
        ASSERT_NE(link.Location(), nullptr);
        EXPECT_EQ(link.Location()->ToU16(), u"Sheet2!B3");
        EXPECT_EQ(link.otherOptions, c.read & 0xFFFFFE00u);
        EXPECT_EQ(Payload(Write(*p.record)), expected.b);
    }
}

TEST(XlHyperlinks, StringLengthsBeyondTheRecord) {
    Bytes payload = LinkStart(0x14).u32(0x7FFFFFFF);
    Utf16(payload, u"abc");
    Parsed p = Parse<XlHLink>(Record(XlHLink::kRecordNumber, payload));
    ASSERT_NE(As<XlHLink>(p).DisplayName(), nullptr);
    EXPECT_EQ(As<XlHLink>(p).DisplayName()->ToU16(), u"abc");
    EXPECT_EQ(p.endPosition, 4 + payload.b.size());
}

TEST(XlHyperlinks, ToolTips) {
    Bytes payload = Bytes().u16(0x0800).u16(3).u16(3).u16(0).u16(0);
    Utf16(payload, u"Go there").u16(0);
    Parsed p = Parse<XlHLinkToolTip>(Record(XlHLinkToolTip::kRecordNumber, payload));
    ASSERT_NE(As<XlHLinkToolTip>(p).Text(), nullptr);
    EXPECT_EQ(As<XlHLinkToolTip>(p).Text()->CharCount(), 9u);
    EXPECT_EQ(Payload(Write(*p.record)), payload.b);

    const Bytes bare = Bytes().u16(0x0800).u16(3).u16(3).u16(0).u16(0);
    Parsed q = Parse<XlHLinkToolTip>(Record(XlHLinkToolTip::kRecordNumber, bare));
    EXPECT_EQ(As<XlHLinkToolTip>(q).Text(), nullptr);
    EXPECT_EQ(Payload(Write(*q.record)), bare.b);
}

TEST(XlLabelRanges, RowAndColumnRanges) {
    const Bytes payload = Bytes().u16(1).u16(0).u16(9).u16(0).u16(0).u16(2).u16(0).u16(0).u16(1).u16(3).u16(1).u16(1)
                              .u16(1).u16(4);
    Parsed p = Parse<XlLabelRanges>(Record(XlLabelRanges::kRecordNumber, payload));
    EXPECT_EQ(As<XlLabelRanges>(p).RowRangeCount(), 1u);
    EXPECT_EQ(As<XlLabelRanges>(p).ColumnRangeCount(), 2u);
    EXPECT_EQ(Payload(Write(*p.record)), payload.b);

    // Counts beyond the record, or negative, read what there is.
    Parsed q = Parse<XlLabelRanges>(
        Bytes().record(XlLabelRanges::kRecordNumber, Bytes().u16(0x7FFF).u16(0).u16(1).u16(0).u16(1)).record(0x000A, std::vector<uint8_t>{}).b);
    EXPECT_EQ(As<XlLabelRanges>(q).RowRangeCount(), 1u);
    EXPECT_EQ(As<XlLabelRanges>(q).ColumnRangeCount(), 0u);
    Parsed r = Parse<XlLabelRanges>(Record(XlLabelRanges::kRecordNumber, Bytes().u16(0xFFFF).u16(0)));
    EXPECT_EQ(As<XlLabelRanges>(r).RowRangeCount(), 0u);
}

TEST(XlExternalNames, WorkbookNamesWriteBackUnchanged) {
    size_t seen = 0;
    for (const char* path : {"fixtures/sheet/sheet_formulas.xls", "fixtures/sheet/sheet_formulas.gnumeric.xls",
                             "fixtures/sheet/sheet_numfmt.gnumeric.xls"}) {
        for (const std::vector<uint8_t>& record : FixtureRecords(path, XlExternName::kRecordNumber)) {
            SCOPED_TRACE(std::string(path) + " #" + std::to_string(seen));
            EXPECT_EQ(RoundTrip<XlExternName>(record), record);
            ++seen;
        }
    }
    EXPECT_GT(seen, 20u);
    const auto first = FixtureRecords("fixtures/sheet/sheet_formulas.xls", XlExternName::kRecordNumber);
    Parsed p = Parse<XlExternName>(first.at(0));
    EXPECT_EQ(As<XlExternName>(p).GetKind(), 0);
    ASSERT_NE(As<XlExternName>(p).Name(), nullptr);
    EXPECT_EQ(As<XlExternName>(p).Name()->ToU16(), u"GCD");
    EXPECT_EQ(As<XlExternName>(p).FormulaLength(), 2);
}

TEST(XlExternalNames, OlderWorkbookNamesHaveNoFlagsByte) {
    const auto records = FixtureRecords("fixtures/sheet/sheet_numfmt.gnumeric-biff5.xls", XlExternName::kRecordNumber);
    ASSERT_FALSE(records.empty());
    Parsed p = Parse<XlExternName>(records[0], XlVersion::Biff5);
    ASSERT_NE(As<XlExternName>(p).Name(), nullptr);
    EXPECT_EQ(As<XlExternName>(p).Name()->ToU16(), u"NOSUCHFUNC");
    EXPECT_EQ(As<XlExternName>(p).FormulaLength(), 2);
}

TEST(XlExternalNames, DdeLinksWithAndWithoutValues) {
    // A DDE link that ends right after its name holds no values.
    const Bytes bare = Bytes().u16(0x0002).u32(0).u8(3).u8(0).str8("abc");
    Parsed p = Parse<XlExternName>(Record(XlExternName::kRecordNumber, bare));
    EXPECT_EQ(As<XlExternName>(p).GetKind(), 1);
    EXPECT_EQ(As<XlExternName>(p).ValueCount(), 0u);
    EXPECT_EQ(Payload(Write(*p.record)), bare.b);

    // Two columns by one row: a number and a boolean.
    const Bytes values = Bytes(bare).u8(1).u16(0).u8(1).u32(0).u32(0x3FF00000).u8(4).u16(1).u16(0).u32(0);
    Parsed q = Parse<XlExternName>(Record(XlExternName::kRecordNumber, values));
    ASSERT_EQ(As<XlExternName>(q).ValueCount(), 2u);
    EXPECT_EQ(As<XlExternName>(q).GetValue(0)->number, 1.0);
    EXPECT_TRUE(As<XlExternName>(q).GetValue(1)->boolean);
    EXPECT_EQ(Payload(Write(*q.record)), values.b);

    // A matrix larger than the record keeps the values the record holds.
    const Bytes big = Bytes(bare).u8(0xFF).u16(0x00FF).u8(1).u32(0).u32(0x40000000);
    Parsed r = Parse<XlExternName>(Record(XlExternName::kRecordNumber, big));
    EXPECT_EQ(As<XlExternName>(r).ValueCount(), 1u);
    EXPECT_EQ(r.endPosition, 4 + big.b.size());
}

TEST(XlExternalCache, CountsAndCachedValues) {
    const Bytes count = Bytes().u16(5);
    EXPECT_EQ(Payload(Write(*Parse<XlExternCount>(Record(XlExternCount::kRecordNumber, count)).record)), count.b);
    const Bytes xct = Bytes().u16(2).u16(1);
    Parsed x = Parse<XlXct>(Record(XlXct::kRecordNumber, xct));
    EXPECT_EQ(As<XlXct>(x).GetCrnCount(), 2);
    EXPECT_EQ(Payload(Write(*x.record)), xct.b);

    // Three numbers in a row.
    const Bytes crn = Bytes().u8(2).u8(0).u16(7).u8(1).u32(0).u32(0x3FF00000).u8(1).u32(0).u32(0x40000000).u8(1).u32(0)
                          .u32(0x40080000);
    Parsed c = Parse<XlCrn>(Record(XlCrn::kRecordNumber, crn));
    ASSERT_EQ(As<XlCrn>(c).ValueCount(), 3u);
    EXPECT_EQ(As<XlCrn>(c).GetValue(2)->number, 3.0);
    EXPECT_EQ(As<XlCrn>(c).row, 7);
    EXPECT_EQ(Payload(Write(*c.record)), crn.b);
}

}  // namespace
