// Sort, autofilter and data table records: keys and conditions read and written
// back, the filler byte after a sort with fewer than three keys, and filter texts
// that claim more than the record holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlTableFeatures.h"
#include "base/core/CsException.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

TEST(XlSortRecords, KeysAndTheFillerByte) {
    // Two keys, the second descending, case-sensitive: a 0x3F byte follows.
    const Bytes two = Bytes().u16(0x0014).u8(2).u8(3).u8(0).u8(0).str8("A1").u8(1).u16(u'B').u16(u'2').u16(0x00E9).u8(0x3F);
    Parsed p = Parse<XlSort>(Record(XlSort::kRecordNumber, two));
    XlSort& sort = As<XlSort>(p);
    EXPECT_EQ(sort.key2Descending, 1);
    EXPECT_EQ(sort.caseSensitive, 1);
    ASSERT_NE(sort.Key2(), nullptr);
    EXPECT_EQ(sort.Key2()->ToU16(), u"B2\u00E9");
    EXPECT_EQ(sort.Key3(), nullptr);
    EXPECT_EQ(Payload(Write(*p.record)), two.b);

    // Three keys end with the third.
    const Bytes three = Bytes().u16(0x0001).u8(1).u8(1).u8(1).u8(0).str8("A").u8(0).str8("B").u8(0).str8("C");
    Parsed q = Parse<XlSort>(Record(XlSort::kRecordNumber, three));
    EXPECT_EQ(Payload(Write(*q.record)), three.b);
}

TEST(XlAutoFilterRecords, WorkbookFilterCountAndMode) {
    const auto info = FixtureRecords("fixtures/sheet/sheet_formatting.xls", XlAutoFilterInfo::kRecordNumber);
    ASSERT_EQ(info.size(), 1u);
    Parsed p = Parse<XlAutoFilterInfo>(info[0]);
    EXPECT_EQ(As<XlAutoFilterInfo>(p).GetArrowCount(), 3);
    EXPECT_EQ(Write(*p.record), info[0]);
    const auto mode = FixtureRecords("fixtures/sheet/sheet_formatting.gnumeric.xls", XlFilterMode::kRecordNumber);
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(RoundTrip<XlFilterMode>(mode[0]), mode[0]);
}

TEST(XlAutoFilterRecords, ConditionsWithTexts) {
    // Column 2: equal to "abc" or greater than 1.5 (as an RK number).
    const Bytes payload = Bytes()
                              .u16(2)
                              .u16(0x0001 | 0x0004)
                              .u8(6).u8(2).u32(0).u8(3).u8(0).u16(0)
                              .u8(2).u8(4).u32(0x3FF80000).u32(0)
                              .u8(0).str8("abc");
    Parsed p = Parse<XlAutoFilter>(Record(XlAutoFilter::kRecordNumber, payload));
    XlAutoFilter& filter = As<XlAutoFilter>(p);
    EXPECT_EQ(filter.column, 2);
    EXPECT_EQ(filter.joinedByOr, 1);
    EXPECT_EQ(filter.firstSimple, 1);
    ASSERT_NE(filter.FirstCondition(), nullptr);
    ASSERT_NE(filter.FirstCondition()->String(), nullptr);
    EXPECT_EQ(filter.FirstCondition()->String()->ToU16(), u"abc");
    ASSERT_NE(filter.SecondCondition(), nullptr);
    EXPECT_EQ(filter.SecondCondition()->number, 1.5);
    EXPECT_EQ(Payload(Write(*p.record)), payload.b);

    // Top 10 percent: the count sits in the upper nine bits.
    const Bytes top = Bytes().u16(0).u16(uint16_t(10 << 7 | 0x0070)).u8(0).u8(0).u32(0).u32(0).u8(0).u8(0).u32(0).u32(0);
    Parsed t = Parse<XlAutoFilter>(Record(XlAutoFilter::kRecordNumber, top));
    EXPECT_EQ(As<XlAutoFilter>(t).n, 10);
    EXPECT_EQ(As<XlAutoFilter>(t).percent, 1);
    EXPECT_EQ(Payload(Write(*t.record)), top.b);
}

TEST(XlAutoFilterRecords, TextBeyondTheRecord) {
    const Bytes payload = Bytes().u16(0).u16(0).u8(6).u8(2).u32(0).u8(200).u8(0).u16(0).u32(0).u32(0).u16(0).u8(0).str8("ab");
    try {
        Parse<XlAutoFilter>(Bytes().record(XlAutoFilter::kRecordNumber, payload).record(0x000A, std::vector<uint8_t>{}).b);
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, XlError::ContinueExpected);
    }
}

TEST(XlDataTables, FlagsAndInputCells) {
    // fDeleted (bit 4) is not written back.
    const Bytes payload = Bytes().u16(2).u16(5).u8(1).u8(3).u16(0x0015).u16(0).u16(1).u16(0).u16(0);
    Parsed p = Parse<XlTable>(Record(XlTable::kRecordNumber, payload));
    XlTable& table = As<XlTable>(p);
    EXPECT_EQ(table.range.firstColumn, 1);
    EXPECT_EQ(table.range.lastColumn, 3);
    EXPECT_EQ(table.alwaysCalc, 1);
    EXPECT_EQ(table.rowInput, 1);
    EXPECT_EQ(table.rowInputColumn, 1);
    Bytes expected = payload;
    expected.b[6] = 0x05;
    EXPECT_EQ(Payload(Write(*p.record)), expected.b);
}

}  // namespace

namespace {

xlstest::Bytes Text(const std::string& s) { return xlstest::Bytes().u16(uint16_t(s.size())).u8(0).str8(s); }

TEST(XlTableFeatures, ColumnsWithFilterDefaultAndXmlMap) {
    Bytes payload = Bytes().u16(0x0872).u16(0).u16(0).u16(9).u16(0).u16(1);
    for (int i = 0; i < 31; ++i) payload.u8(0);
    payload.u32(1).u32(0);
    for (int i = 0; i < 48; ++i) payload.u8(0);
    payload.raw(Text("Table1").b).u16(2).raw(Text("").b);
    // A text column with an autofilter condition and a default text.
    payload.u16(0).u16(0).u32(1).u32(0).u32(5).u32(0).u32(0).u32(0x01).u32(0).u32(0).raw(Text("Name").b).raw(Text("Name").b);
    payload.u32(24).u16(0).u16(3).u16(0).u8(6).u8(2).u32(0).u8(1).u8(0).u16(0).u8(0).u8(0).u32(0).u32(0).u8(0).str8("x");
    payload.u32(0).u32(0).u32(1).u32(0x08).raw(Text("dflt").b).u32(0);
    // A column without a data type, with an XML map.
    payload.u16(0).u16(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0x04).u32(2).u32(0).raw(Text("Amt").b)
        .raw(Text("Amt").b).u16(0xFFFF).u8(0).u32(0).u32(0).u8(0).raw(Text("map").b);
    Parsed p = Parse<XlList>(Record(XlList::kRecordNumber, payload));
    XlList& table = As<XlList>(p);
    EXPECT_EQ(table.range.lastRow, 9);
    EXPECT_EQ(table.hasHeaderRow, 1);
    EXPECT_EQ(table.name.ToU16(), u"Table1");
    ASSERT_EQ(table.ColumnCount(), 2u);
    XlListColumn& name = *table.GetColumn(0);
    EXPECT_EQ(name.totalsFunction, 5);
    EXPECT_EQ(name.caption.ToU16(), u"Name");
    ASSERT_NE(name.GetAutoFilter().FirstCondition(), nullptr);
    EXPECT_EQ(name.GetAutoFilter().FirstCondition()->String()->ToU16(), u"x");
    EXPECT_TRUE(name.field.GetAnyTypeFlag());
    EXPECT_EQ(name.field.DefaultText().ToU16(), u"dflt");
    XlListColumn& amount = *table.GetColumn(1);
    EXPECT_EQ(amount.fieldName.ToU16(), u"Amt");
    EXPECT_EQ(amount.GetXmlMap().ToU16(), u"map");
    EXPECT_EQ(p.endPosition, 4 + payload.b.size());
    // Tables are not written back.
    EXPECT_TRUE(Write(*p.record).empty());

    // A column count far beyond the record ends with the record.
    Bytes bare = Bytes(payload);
    bare.b.resize(4 + 8 + 31 + 8 + 48 + Text("Table1").b.size());
    bare.u16(0xFFFF).raw(Text("").b);
    Parsed q = Parse<XlList>(Record(XlList::kRecordNumber, bare));
    EXPECT_EQ(As<XlList>(q).ColumnCount(), 0u);
}

}  // namespace
