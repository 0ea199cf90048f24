// Drawing objects' records: OBJ sub-records split from real and cut payloads,
// the TXO flags word both ways, stored lengths, and the graphics info's reset.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "base/core/CsException.h"
#include "XlTestStreams.h"

namespace {
void Sub(std::vector<uint8_t>& b, uint16_t type, std::vector<uint8_t> data, int32_t claimed = -1) {
    const uint16_t cb = uint16_t(claimed < 0 ? data.size() : uint32_t(claimed));
    b.push_back(uint8_t(type));
    b.push_back(uint8_t(type >> 8));
    b.push_back(uint8_t(cb));
    b.push_back(uint8_t(cb >> 8));
    b.insert(b.end(), data.begin(), data.end());
}
}  // namespace

TEST(XlObjBiff8, SubRecordsAndTheCommonData) {
    std::vector<uint8_t> b;
    std::vector<uint8_t> cmo(18, 0);
    cmo[0] = 25, cmo[2] = 7, cmo[4] = 0x11, cmo[5] = 0x40;  // a comment, id 7
    Sub(b, 0x0015, cmo);
    Sub(b, 0x000D, std::vector<uint8_t>(22, 1));  // ftNts, passed through
    Sub(b, 0x0000, {});
    XlObjBiff8 obj;
    obj.ReadSubRecords(b.data(), uint32_t(b.size()));
    EXPECT_EQ(obj.objectType, 25);
    EXPECT_EQ(obj.objectId, 7);
    EXPECT_EQ(obj.options, 0x4011);
    ASSERT_EQ(obj.SubRecordCount(), 3u);
    EXPECT_EQ(obj.GetSubRecord(1)->FileRecordNumber(), 0x000D);
    EXPECT_EQ(obj.ComputeLength(), b.size());
}

TEST(XlObjBiff8, ASubRecordPastThePayloadIsCutAndEnded) {
    std::vector<uint8_t> b;
    Sub(b, 0x0015, std::vector<uint8_t>(18, 0));
    Sub(b, 0x0008, {1, 2, 3}, 40);  // claims 40, holds 3
    XlObjBiff8 obj;
    obj.ReadSubRecords(b.data(), uint32_t(b.size()));
    ASSERT_EQ(obj.SubRecordCount(), 3u);
    EXPECT_EQ(obj.GetSubRecord(1)->Length(), 40);
    EXPECT_EQ(obj.GetSubRecord(1)->DataSize(), 3u);
    EXPECT_EQ(obj.GetSubRecord(2)->FileRecordNumber(), 0);
    EXPECT_EQ(obj.GetSubRecord(2)->Length(), 0);
    XlObjBiff8 none;
    std::vector<uint8_t> noCmo;
    Sub(noCmo, 0x0000, {});
    none.ReadSubRecords(noCmo.data(), uint32_t(noCmo.size()));
    EXPECT_EQ(none.objectType, 48);
    EXPECT_EQ(none.objectId, 0);
    EXPECT_THROW(none.AppendSubRecord(nullptr), CsException);
}

TEST(XlObjBiff8, LengthOfSubRecords) {
    XlObjBiff8 obj;
    for (uint32_t n : {18u, 20u, 0u}) {
        auto* s = new XlGenericRecord(XlHeader(0x0015, int32_t(n), 9));
        if (n) s->SetData(new uint8_t[n](), n);
        obj.AppendSubRecord(s);
    }
    EXPECT_EQ(obj.ComputeLength(), 50);
    std::vector<uint8_t> borrowed(18);
    XlObjBiff8 writing;
    auto* lent = new XlGenericRecord(XlHeader(0x0015, 18, 9));
    lent->SetData(borrowed.data(), 18);
    writing.AppendSubRecord(lent);
    writing.ReleaseSubRecordData();  // the borrowed bytes are not freed with the record
    EXPECT_EQ(writing.ComputeLength(), 4);
}

// Every OBJ of a LibreOffice workbook with charts and pictures splits into
// sub-records that end with ftEnd and add up to the record.
TEST(XlObjBiff8, LibreOfficeObjectsSplitWhole) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_charts_images.xls");
    int objects = 0;
    for (const RecordSpan& r : RecordSpans(stream)) {
        if (r.number != 0x005D) continue;
        XlObjBiff8 obj(XlHeader(r.number, r.length, 9));
        obj.ReadSubRecords(stream.data() + r.start + 4, r.length);
        ASSERT_GE(obj.SubRecordCount(), 2u);
        EXPECT_EQ(obj.GetSubRecord(obj.SubRecordCount() - 1)->FileRecordNumber(), 0);
        EXPECT_NE(obj.objectType, 48);
        EXPECT_LE(obj.ComputeLength(), r.length);
        ++objects;
    }
    EXPECT_GT(objects, 0);
}

TEST(XlTxo, FlagsWordBothWays) {
    XlTxo txo;
    txo.SetFlags(uint16_t((4 << 1) | (1 << 4) | (1 << 9)));  // justify, top, locked
    EXPECT_EQ(txo.horizontal, 5);
    EXPECT_EQ(txo.vertical, 0);
    EXPECT_TRUE(txo.lockText);
    EXPECT_EQ(txo.Flags(), uint16_t((4 << 1) | (1 << 4) | (1 << 9)));
    txo.SetFlags(uint16_t((7 << 1) | (7 << 4)));
    EXPECT_EQ(txo.horizontal, 7);
    EXPECT_EQ(txo.vertical, 6);
}

TEST(XlObjects, LengthsAndResets) {
    XlNote note(XlHeader(0x001C, 0, 9));
    EXPECT_EQ(note.ComputeLength(), 10);
    auto* author = new XlString();
    author->SetAnsiText("Ann");
    note.SetAuthor(author);
    EXPECT_EQ(note.ComputeLength(), 6 + 8);
    XlGraphicsInfo info;
    info.objectType = 8;
    info.pictureEnvironment = 3;
    info.AppendObjData(new XlGraphicsInfo::XlObjData());
    info.SetTextFormula(new uint8_t[2](), 2);
    EXPECT_THROW(info.AppendObjData(nullptr), CsException);
    info.Reset();
    EXPECT_EQ(info.objectType, 48);
    EXPECT_EQ(info.pictureEnvironment, 1);
    EXPECT_EQ(info.ObjDataCount(), 0u);
    XlCoordList list(XlHeader(0x00A9, 8, 9));
    list.AppendVertex(new XlVertex());
    EXPECT_THROW(list.GetVertex(1), CsException);
    XlSound sound(XlHeader(0x0096, 0, 9));
    EXPECT_EQ(sound.format, 0x4257);
}
