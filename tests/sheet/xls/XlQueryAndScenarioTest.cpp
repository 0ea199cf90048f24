// Consolidation, query, pivot cache, scenario, coordinate list and custom view
// records: texts of the older format written in the current one, the records a
// query definition owns, and the fields the writer drops or fills in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "base/core/CsException.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

constexpr uint16_t kEof = 0x000A;

TEST(XlConsolidation, OlderTextsWrittenInTheCurrentForm) {
    const Bytes old = Bytes().u16(0).u16(9).u8(0).u8(2).u8(7).str8("Sheet!A");
    Parsed p = Parse<XlDConRef>(Record(XlDConRef::kRecordNumber, old), XlVersion::Biff5);
    ASSERT_NE(As<XlDConRef>(p).File(), nullptr);
    EXPECT_EQ(As<XlDConRef>(p).File()->ToU16(), u"Sheet!A");
    EXPECT_EQ(Payload(Write(*p.record)), Bytes().u16(0).u16(9).u8(0).u8(2).u16(7).u8(0).str8("Sheet!A").b);

    // The trailing byte after the text comes back.
    const Bytes current = Bytes().u16(0).u16(9).u8(0).u8(2).u16(2).u8(0).str8("ab").u8(0);
    EXPECT_EQ(RoundTrip<XlDConRef>(Record(XlDConRef::kRecordNumber, current)), Record(XlDConRef::kRecordNumber, current));

    const Bytes name = Bytes().u16(3).u8(0).str8("Tot").u16(0);
    Parsed n = Parse<XlDConName>(Record(XlDConName::kRecordNumber, name));
    EXPECT_EQ(As<XlDConName>(n).Name()->ToU16(), u"Tot");
    EXPECT_EQ(As<XlDConName>(n).File(), nullptr);
    EXPECT_EQ(Payload(Write(*n.record)), name.b);

    const Bytes bin = Bytes().u8(6).u16(0).u16(1).u8(0).str8("b");
    EXPECT_EQ(RoundTrip<XlDConBin>(Record(XlDConBin::kRecordNumber, bin)), Record(XlDConBin::kRecordNumber, bin));

    const Bytes dcon = Bytes().u16(4).u16(3).u16(0).u16(1);
    Parsed d = Parse<XlDCon>(Record(XlDCon::kRecordNumber, dcon));
    EXPECT_TRUE(As<XlDCon>(d).leftLabels && !As<XlDCon>(d).topLabels);
    EXPECT_EQ(Payload(Write(*d.record)), Bytes().u16(4).u16(1).u16(0).u16(1).b);
}

Bytes SxString(const std::string& s) { return Bytes().record(0x00CD, Bytes().u16(uint16_t(s.size())).u8(0).str8(s)); }
Bytes Param(uint16_t number, uint16_t type) { return Bytes().record(number, Bytes().u16(type).u16(0x0005).u16(9).u8(1).u8(2)); }

TEST(XlQueries, DefinitionOwnsTheRecordsAfterIt) {
    // Type 6 with ODBC and SQL set: held as ODBC (1). One query text, one
    // connection string, two parameters with a string between them, no saved SQL.
    Bytes stream = Bytes().record(0x00DC, Bytes().u16(0x0006 | 0x0008 | 0x0010).u16(2).u16(1).u16(0).u16(0).u16(1));
    stream.raw(SxString("select").b).raw(SxString("DSN=x").b).raw(Param(0x00DC, 1).b).raw(SxString("skip").b)
        .raw(Param(0x00DC, 2).b).record(kEof, std::vector<uint8_t>{});
    Parsed p = Parse<XlSxExt>(stream.b);
    XlSxExt& query = As<XlSxExt>(p);
    EXPECT_EQ(query.sourceType, 1);
    ASSERT_EQ(query.queryStrings.Count(), 1u);
    EXPECT_EQ(query.queryStrings.Get(0)->String()->ToU16(), u"select");
    ASSERT_EQ(query.odbcStrings.Count(), 1u);
    ASSERT_EQ(query.parameters.Count(), 2u);
    EXPECT_EQ(query.parameters.Get(1)->sqlType, 2);
    EXPECT_EQ(p.endPosition, stream.b.size() - 4);

    // Written with its own twelve bytes and the owned records; the string among
    // the parameters is gone.
    Bytes expected = Bytes().record(0x00DC, Bytes().u16(0x0019).u16(2).u16(1).u16(0).u16(0).u16(1));
    expected.raw(SxString("select").b).raw(SxString("DSN=x").b).raw(Param(0x00DC, 1).b).raw(Param(0x00DC, 2).b);
    EXPECT_EQ(Write(*p.record), expected.b);

    // Another record where a parameter belongs is an error.
    Bytes bad = Bytes().record(0x00DC, Bytes().u16(1).u16(1).u16(0).u16(0).u16(0).u16(0)).record(kEof, std::vector<uint8_t>{});
    try {
        Parse<XlSxExt>(bad.b);
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, XlError::MalformedRecord);
    }
}

TEST(XlQueries, ParametersAndTableSettings) {
    const Bytes param = Bytes().u16(3).u16(0x00FE).u16(1).u32(0xDEADBEEF);
    Parsed p = Parse<XlParamQry>(Record(XlParamQry::kRecordNumber, param));
    EXPECT_EQ(As<XlParamQry>(p).binding, 2);
    EXPECT_EQ(As<XlParamQry>(p).Data().Length(), 4u);
    EXPECT_EQ(Payload(Write(*p.record)), Bytes().u16(3).u16(0x000E).u16(1).u32(0xDEADBEEF).b);

    const Bytes qsi = Bytes().u16(0x0587).u16(2).u16(0x1234).u32(0xFFFFFFFF).u16(0);
    Parsed q = Parse<XlQsi>(Record(XlQsi::kRecordNumber, qsi));
    EXPECT_EQ(As<XlQsi>(q).Name(), nullptr);
    EXPECT_EQ(Payload(Write(*q.record)), Bytes().u16(0x0587).u16(2).u16(0x1234).u32(0).u16(0).b);
    const Bytes named = Bytes().u16(0).u16(0).u16(0).u32(0).u16(3).u8(0).str8("Qry");
    EXPECT_EQ(RoundTrip<XlQsi>(Record(XlQsi::kRecordNumber, named)), Record(XlQsi::kRecordNumber, named));
}

TEST(XlPivotCaches, CacheDescriptions) {
    const Bytes db = Bytes().u32(100).u16(1).u16(0x00E1).u16(5).u16(3).u16(4).u16(17).u16(1).u16(3).u8(0).str8("Ann");
    Parsed p = Parse<XlSxDB>(Record(XlSxDB::kRecordNumber, db));
    EXPECT_EQ(As<XlSxDB>(p).recordCount, 100);
    EXPECT_EQ(As<XlSxDB>(p).Name()->ToU16(), u"Ann");
    EXPECT_EQ(Payload(Write(*p.record)), Bytes().u32(100).u16(1).u16(0x0021).u16(5).u16(3).u16(4).u16(0).u16(1).u16(3).u8(0)
                                              .str8("Ann").b);

    double refreshed = 45000.25;
    uint64_t bits;
    std::memcpy(&bits, &refreshed, 8);
    const Bytes ex = Bytes().u32(uint32_t(bits)).u32(uint32_t(bits >> 32)).u32(2);
    Parsed e = Parse<XlSxDBEx>(Record(XlSxDBEx::kRecordNumber, ex));
    EXPECT_EQ(As<XlSxDBEx>(e).GetLastRefresh(), refreshed);
    EXPECT_EQ(Payload(Write(*e.record)), ex.b);
    EXPECT_EQ(RoundTrip<XlSxFDBType>(Record(XlSxFDBType::kRecordNumber, Bytes().u16(12))),
              Record(XlSxFDBType::kRecordNumber, Bytes().u16(12)));
    EXPECT_EQ(RoundTrip<XlSxIDStm>(Record(XlSxIDStm::kRecordNumber, Bytes().u16(1))),
              Record(XlSxIDStm::kRecordNumber, Bytes().u16(1)));
}

TEST(XlScenarios, ManagerAndScenario) {
    const Bytes man = Bytes().u16(2).u16(1).u16(0xFFFF).u16(1).u16(4).u16(4).u16(1).u16(1);
    EXPECT_EQ(RoundTrip<XlScenMan>(Record(XlScenMan::kRecordNumber, man)), Record(XlScenMan::kRecordNumber, man));

    // Two changing cells, a name, a user and a comment.
    const Bytes scenario = Bytes()
                               .u16(2).u8(1).u8(0).u8(4).u8(2).u8(3)
                               .u8(0).str8("Best")
                               .u16(3).u8(0).str8("Bob")
                               .u16(2).u8(0).str8("ok")
                               .u16(1).u16(1).u16(2).u16(1)
                               .u16(2).u8(0).str8("10").u16(1).u8(0).str8("5")
                               .u16(0).u16(9);
    Parsed p = Parse<XlScenario>(Record(XlScenario::kRecordNumber, scenario));
    XlScenario& s = As<XlScenario>(p);
    EXPECT_EQ(s.Name()->ToU16(), u"Best");
    EXPECT_EQ(s.User()->ToU16(), u"Bob");
    EXPECT_EQ(s.Comment()->ToU16(), u"ok");
    ASSERT_EQ(s.ValueCount(), 2u);
    EXPECT_EQ(s.GetValue(1)->ToU16(), u"5");
    EXPECT_EQ((std::vector<uint16_t>{0, 9}), s.formats);
    EXPECT_EQ(Payload(Write(*p.record)), scenario.b);

    // The older format: no flags bytes, 8-bit cell values; written in the current form.
    const Bytes old = Bytes().u16(1).u8(0).u8(0).u8(1).u8(0).u8(0).str8("A").u16(0).u16(0).u8(1).str8("7").u16(3);
    Parsed q = Parse<XlScenario>(Record(XlScenario::kRecordNumber, old), XlVersion::Biff5);
    EXPECT_EQ(Payload(Write(*q.record)),
              Bytes().u16(1).u8(0).u8(0).u8(1).u8(0).u8(0).u8(0).str8("A").u16(0).u16(0).u16(1).u8(0).str8("7").u16(3).b);

    // A cell count far beyond the record keeps what the record holds.
    const Bytes big = Bytes().u16(0x7FFF).u8(0).u8(0).u8(0).u8(0).u8(0).u16(1).u16(1);
    Parsed r = Parse<XlScenario>(Record(XlScenario::kRecordNumber, big));
    EXPECT_EQ(As<XlScenario>(r).cells.size(), 2u);
}

TEST(XlCoordinateLists, VerticesFromTheLength) {
    const Bytes ten = Bytes().u16(1).u16(2).u16(3).u16(4).u16(0xFFFF);
    Parsed p = Parse<XlCoordList>(Record(XlCoordList::kRecordNumber, ten));
    ASSERT_EQ(As<XlCoordList>(p).VertexCount(), 2u);
    EXPECT_EQ(As<XlCoordList>(p).GetVertex(1)->y, 4);
    EXPECT_EQ(Payload(Write(*p.record)), Bytes().u16(1).u16(2).u16(3).u16(4).b);
}

TEST(XlCustomViews, ViewRecords) {
    Bytes begin;
    for (int i = 0; i < 16; ++i) begin.u8(uint8_t(i));
    begin.u32(1).u32(100).u32(64).u32(3).u32(0x00100001).u16(0).u16(5).u16(0).u16(2).u32(0).u32(0x40240000).u32(0).u32(0)
        .u16(3).u16(4);
    Parsed p = Parse<XlUsersViewBegin>(Record(XlUsersViewBegin::kRecordNumber, begin));
    EXPECT_EQ(As<XlUsersViewBegin>(p).horizontalSplit, 10.0);
    // Bit 20 alone is written as bit 19.
    Bytes expected = begin;
    expected.b[32 + 2] = 0x08;
    EXPECT_EQ(Payload(Write(*p.record)), expected.b);

    Bytes view = Bytes().u32(2).u32(0);
    for (int i = 0; i < 16; ++i) view.u8(uint8_t(0xA0 + i));
    view.u32(10).u32(20).u32(300).u32(400).u16(600).u16(0x2C7F).u16(0).u16(1).u16(2).u16(2).u8(0).str8("V1");
    Parsed b = Parse<XlUserBView>(Record(XlUserBView::kRecordNumber, view));
    ASSERT_NE(As<XlUserBView>(b).Name(), nullptr);
    Bytes written = view;
    written.b[44] = written.b[45] = 0x3F;
    EXPECT_EQ(Payload(Write(*b.record)), written.b);

    // A view without a name: read from its own count word 0 (the record ends 2
    // bytes after the fixed fields) or from a record that ends with them, it holds
    // no name and is written with the word 0.
    Bytes fixed;
    fixed.b.assign(view.b.begin(), view.b.begin() + 50);
    const Bytes nameless = Bytes(fixed).u16(0);
    for (const Bytes& record : {nameless, fixed}) {
        SCOPED_TRACE(record.b.size());
        Parsed n = Parse<XlUserBView>(Record(XlUserBView::kRecordNumber, record));
        EXPECT_EQ(n.endPosition, 4 + record.b.size());
        EXPECT_EQ(As<XlUserBView>(n).Name(), nullptr);
        Bytes expected = nameless;
        expected.b[44] = expected.b[45] = 0x3F;
        EXPECT_EQ(Payload(Write(*n.record)), expected.b);
    }

    EXPECT_EQ(Payload(Write(*Parse<XlUsersViewEnd>(Record(XlUsersViewEnd::kRecordNumber, Bytes().u16(0x0101))).record)),
              Bytes().u16(1).b);
}

}  // namespace
