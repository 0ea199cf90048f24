// Reading the records that carry drawings: drawing records joined with their
// continuations or only measured, OBJ sub-records, TXO text with its runs, and
// picture records; and the Pub record of the publishing records.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 5);
    return v;
}

TEST(XlDrawingRecordVisits, DrawingGroupJoinsFurtherGroupRecordsAndContinues) {
    const std::vector<uint8_t> a = Pattern(8224, 1), b = Pattern(100, 2), c = Pattern(50, 3);
    Bytes chain;
    chain.record(0x00EB, a).record(0x00EB, b).record(0x003C, c).record(0x000A, Bytes());
    const uint32_t end = uint32_t(chain.b.size()) - 4;
    Parsed p = Parse<XlMsoDrawingGroup>(chain.b);
    const XlMsoDrawingGroup& group = As<XlMsoDrawingGroup>(p);
    std::vector<uint8_t> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    joined.insert(joined.end(), c.begin(), c.end());
    ASSERT_EQ(group.DataLength(), joined.size());
    EXPECT_EQ(std::vector<uint8_t>(group.Data(), group.Data() + group.DataLength()), joined);
    EXPECT_EQ(p.endPosition, end);

    // A sheet's drawing joins CONTINUE records only.
    Bytes sheet;
    sheet.record(0x00EC, b).record(0x003C, c).record(0x00EC, a);
    Parsed d = Parse<XlMsoDrawing>(sheet.b);
    EXPECT_EQ(As<XlMsoDrawing>(d).DataLength(), 150u);
    EXPECT_EQ(d.endPosition, 4u + 100 + 4 + 50);
}

TEST(XlDrawingRecordVisits, DeferredDrawingRecordOnlyMeasuresItsChain) {
    Bytes chain;
    chain.record(0x00EB, Pattern(300, 1)).record(0x00EB, Pattern(20, 2)).record(0x003C, Pattern(7, 3));
    chain.record(0x000A, Bytes());
    TempFolder tmp;
    const std::string path = tmp / "deferred.cfb";
    xlstest::WriteCompoundFile(path, chain.b);
    void* file = FileOps_fopen(path.c_str(), "rb");
    {
        SsrwOORootStorage root;
        root.Open(file, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
        XlParserVisitor parser(in.get());
        XlHeader h;
        parser.ReadHeader(h, 9);
        XlMsoDrawingGroup group(h);
        group.deferred = true;
        group.Accept(parser);
        EXPECT_EQ(group.Data(), nullptr);
        EXPECT_EQ(group.Length(), 300 + 4 + 20 + 4 + 7);
        XlHeader next;
        parser.ReadHeader(next, 9);
        EXPECT_EQ(next.recordNumber, 0x000A);
        in.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
}

TEST(XlDrawingRecordVisits, ObjKeepsItsSubRecordsAndCutsOneThatClaimsTooMuch) {
    const Bytes cmo = Bytes().u16(0x15).u16(18).u16(25).u16(7).u16(0x4011).raw(std::vector<uint8_t>(12, 0));
    Parsed p = Parse<XlObjBiff8>(Record(0x005D, Bytes(cmo).u16(0).u16(0)));
    const XlObjBiff8& obj = As<XlObjBiff8>(p);
    EXPECT_EQ(obj.objectType, 25);
    EXPECT_EQ(obj.objectId, 7);
    EXPECT_EQ(obj.options, 0x4011);
    ASSERT_EQ(obj.SubRecordCount(), 2u);
    EXPECT_EQ(obj.GetSubRecord(0)->FileRecordNumber(), 0x15);
    EXPECT_EQ(obj.GetSubRecord(0)->DataSize(), 18u);
    EXPECT_EQ(obj.GetSubRecord(1)->FileRecordNumber(), 0);

    // A sub-record claiming 100 bytes of which 3 are there.
    Parsed q = Parse<XlObjBiff8>(Record(0x005D, Bytes(cmo).u16(0x0D).u16(100).u8(1).u8(2).u8(3)));
    const XlObjBiff8& cut = As<XlObjBiff8>(q);
    ASSERT_EQ(cut.SubRecordCount(), 3u);
    EXPECT_EQ(cut.GetSubRecord(1)->DataSize(), 3u);
    EXPECT_EQ(cut.GetSubRecord(2)->FileRecordNumber(), 0);
    EXPECT_EQ(cut.GetSubRecord(2)->Length(), 0);
}

Bytes Txo(uint16_t chars, uint16_t runBytes, uint16_t formula) {
    return Bytes().u16(0x0016).u16(90).u16(0).u32(0).u16(chars).u16(runBytes).u16(4).u16(formula);
}

TEST(XlDrawingRecordVisits, TextBoxTextAcrossContinuesWithRuns) {
    Bytes b;
    b.record(0x01B6, Txo(5, 16, 0));
    b.record(0x003C, Bytes().u8(1).u16('H').u16(0x00E9).u16('l'));
    b.record(0x003C, Bytes().u8(0).str8("lo"));  // the rest as 8-bit characters
    // Runs, with four bytes beyond them that nothing reads.
    b.record(0x003C, Bytes().u16(0).u16(2).u32(0).u16(5).u16(0).u32(0).u32(0xFFFFFFFF));
    b.record(0x000A, Bytes());
    Parsed p = Parse<XlTxo>(b.b);
    const XlTxo& txo = As<XlTxo>(p);
    ASSERT_NE(txo.Text(), nullptr);
    EXPECT_EQ(txo.Text()->ToU16(), u"H\u00e9llo");
    ASSERT_EQ(txo.Text()->RunCount(), 2u);
    EXPECT_EQ(txo.Text()->Run(0).font, 2);
    EXPECT_EQ(txo.Text()->Run(1).firstChar, 5);
    EXPECT_EQ(txo.horizontal, 3);
    EXPECT_EQ(txo.vertical, 0);
    EXPECT_EQ(txo.rotation, 90);
    EXPECT_EQ(txo.emptyFont, 4);
    // The stream stands at the record after the runs' whole CONTINUE.
    EXPECT_EQ(p.endPosition, b.b.size() - 4);
}

TEST(XlDrawingRecordVisits, MalformedTextBoxes) {
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t code;
    };
    const Bytes text = Bytes().u8(0).str8("ab");
    const Bytes runs = Bytes().u16(0).u16(1).u32(0).u16(2).u16(0).u32(0);
    std::vector<Case> cases;
    cases.push_back({"formula size", Bytes().record(0x01B6, Bytes(Txo(2, 16, 3)).u32(0)).record(0x003C, text).record(0x003C, runs), 3002});
    cases.push_back({"no text record", Bytes().record(0x01B6, Txo(2, 16, 0)).record(0x000A, Bytes()), 3002});
    cases.push_back({"few run bytes", Bytes().record(0x01B6, Txo(2, 8, 0)).record(0x003C, text).record(0x003C, runs), 3002});
    cases.push_back({"runs record short", Bytes().record(0x01B6, Txo(2, 24, 0)).record(0x003C, text).record(0x003C, runs), 3002});
    cases.push_back({"text cut", Bytes().record(0x01B6, Txo(4, 16, 0)).record(0x003C, text).record(0x0099, runs), 3003});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Parse<XlTxo>(c.bytes.b);
            ADD_FAILURE();
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, c.code);
        }
    }
}

TEST(XlDrawingRecordVisits, PictureBytesJoinedOrLeftInTheFile) {
    const std::vector<uint8_t> data = Pattern(90, 4);
    Bytes b;
    b.record(0x007F, Bytes().u16(9).u16(1).u32(90).raw(std::vector<uint8_t>(data.begin(), data.begin() + 60)));
    b.record(0x003C, std::vector<uint8_t>(data.begin() + 60, data.end()));
    b.record(0x000A, Bytes());
    Parsed p = Parse<XlImData>(b.b);
    const XlImData& image = As<XlImData>(p);
    EXPECT_EQ(image.format, 9);
    EXPECT_EQ(image.dataLength, 90u);
    ASSERT_EQ(image.Data().Length(), 90u);
    EXPECT_EQ(std::vector<uint8_t>(image.Data().Bytes(), image.Data().Bytes() + 90), data);
    EXPECT_EQ(p.endPosition, b.b.size() - 4);
    // A background picture has the same layout under its own number.
    Bytes bk;
    bk.record(0x00E9, Bytes().u16(9).u16(1).u32(2).u8(5).u8(6));
    Parsed q = Parse<XlImData>(bk.b);
    EXPECT_EQ(As<XlImData>(q).RecordNumber(), 0x00E9);
    EXPECT_EQ(As<XlImData>(q).Data().Length(), 2u);
}

TEST(XlPubRecord, FixedPartOnlyHasNoData) {
    const Bytes section = Bytes().u8(1).u8(2).u16(3).u32(4).u32(5).u32(6).u32(7).u32(8).u32(0xFFFFFFFF).u32(9).u32(10);
    const Bytes pub = Bytes().u16(1).u16(0).u16(5).u8(1).u8(2).raw(section.b);
    ASSERT_EQ(pub.b.size(), 44u);
    Parsed p = Parse<XlPub>(Record(XlPub::kRecordNumber, pub));
    EXPECT_EQ(As<XlPub>(p).AliasData().Length(), 0u);
    EXPECT_TRUE(As<XlPub>(p).flag0);
    EXPECT_FALSE(As<XlPub>(p).flag1);
    EXPECT_EQ(Write(*p.record), Record(XlPub::kRecordNumber, pub));
}

}  // namespace
