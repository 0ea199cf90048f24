// Drawing data across records: runs of drawing records read as one stream, values
// straddling two records, the text-box CONTINUE between OBJ and TXO, HFPicture
// prefixes, a LibreOffice workbook's drawings read whole, and the writer's
// continuation records.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDrawingStreams.h"
#include "base/core/CsException.h"
#include "XlTestStreams.h"

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// A record whose payload bytes count up from seed.
uint32_t Record(std::vector<uint8_t>& b, uint16_t number, uint16_t length, uint8_t seed = 0) {
    const uint32_t at = uint32_t(b.size());
    Put16(b, number);
    Put16(b, length);
    for (uint32_t i = 0; i < length; ++i) b.push_back(uint8_t(seed + i));
    return at;
}
int32_t Code(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}
}  // namespace

TEST(XlReadStgStream, GroupRecordsJoinAndValuesStraddle) {
    std::vector<uint8_t> b;
    Record(b, 0x00EB, 8224);
    const uint32_t second = Record(b, 0x00EB, 100, 0x40);
    Record(b, 0x000A, 0);
    TestInput in(b);
    XlReadStgStream s;
    s.Attach(in.get());
    EXPECT_EQ(s.Kind(), 0x00EB);
    EXPECT_EQ(s.DataLength(), 8324u);
    EXPECT_EQ(s.Start(), 4u);
    s.Seek(int32_t(s.Start() + 8222), 0);
    // bytes 8222, 8223 of the first record (0x1E, 0x1F), then 0x40, 0x41 of the second
    EXPECT_EQ(s.ReadUInt32(), 0x41401F1Eu);
    EXPECT_EQ(s.Tell(), s.Start() + 8226);
    EXPECT_EQ(s.MapRecord(second), 1);  // already mapped
    EXPECT_EQ(s.MapRecord(second + 2), 0);
    EXPECT_EQ(Code([&] { s.Seek(int32_t(s.End() + 1), 0); }), 3002);
}

TEST(XlReadStgStream, TextBoxContinueBetweenObjAndTxoIsJoined) {
    std::vector<uint8_t> b;
    Record(b, 0x00EC, 20);
    Record(b, 0x005D, 26);
    Record(b, 0x003C, 8, 0x80);
    Record(b, 0x01B6, 18);
    TestInput in(b);
    XlReadStgStream s;
    s.Attach(in.get());
    EXPECT_TRUE(s.TextBoxJoined());
    EXPECT_EQ(s.End() - s.Start(), 28u);
    EXPECT_EQ(s.DataLength(), 20u);
    std::vector<uint8_t> all(28);
    uint32_t n = 28;
    s.Read(all.data(), n);
    EXPECT_EQ(all[19], 19);
    EXPECT_EQ(all[20], 0x80);  // straight on into the CONTINUE after the OBJ
}

TEST(XlReadStgStream, NotADrawingRecordOrTooLongIsNotMapped) {
    for (uint16_t number : {uint16_t(0x0006), uint16_t(0x00EC)}) {
        std::vector<uint8_t> b;
        Put16(b, number);
        Put16(b, number == 0x00EC ? 9000 : 10);
        b.resize(9100);
        TestInput in(b);
        XlReadStgStream s;
        EXPECT_EQ(Code([&] { s.Attach(in.get()); }), 3002);
    }
    XlReadStgStream s;
    EXPECT_EQ(Code([&] { s.Attach(nullptr); }), 3002);
    EXPECT_EQ(Code([&] { s.FirstRecordPosition(); }), 3002);
}

TEST(XlReadStgStream, NextDrawingRecordStepsOverAChartSubstream) {
    std::vector<uint8_t> b;
    Record(b, 0x00EC, 10);
    std::vector<uint8_t> obj(6, 0);
    obj[4] = 5;  // chart
    Put16(b, 0x005D);
    Put16(b, 6);
    b.insert(b.end(), obj.begin(), obj.end());
    Record(b, 0x0809, 16);
    Record(b, 0x1001, 4);
    Record(b, 0x000A, 0);
    const uint32_t next = Record(b, 0x00EC, 12, 0x50);
    Record(b, 0x000A, 0);
    TestInput in(b);
    XlReadStgStream s;
    s.Attach(in.get());
    EXPECT_EQ(s.DataLength(), 10u);
    EXPECT_EQ(s.NextDrawingRecord(), 1);
    EXPECT_EQ(s.DataLength(), 22u);
    s.Seek(int32_t(s.Start() + 10), 0);
    EXPECT_EQ(s.ReadUInt8(), 0x50);
    EXPECT_EQ(s.FirstRecordPosition(), 0u);
    EXPECT_EQ(s.MapRecord(next), 1);
    EXPECT_EQ(s.NextDrawingRecord(), 0);
}

namespace {
// Size of the OfficeArt record at the logical position: its header's length + 8.
uint32_t OfficeArtRecord(XlReadStgStream& s, uint16_t& type) {
    s.Seek(int32_t(s.Start()), 0);
    s.ReadUInt16();
    type = s.ReadUInt16();
    return s.ReadUInt32() + 8;
}
}  // namespace

// The drawing group and each worksheet's drawing of a LibreOffice workbook with
// charts and pictures: mapped record by record across the OBJ records between
// them, the logical stream holds exactly one OfficeArt container.
TEST(XlReadStgStream, LibreOfficeDrawingsReadAsOneContainerEach) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_charts_images.xls");
    const auto spans = RecordSpans(stream);
    TestInput in(stream);
    int groups = 0, drawings = 0, steps = 0;
    bool inDrawing = false;
    for (const RecordSpan& r : spans) {
        // A worksheet's first MSODRAWING opens its drawing; chart substreams hold
        // only the shapes of their own objects and are left out.
        if (r.number == 0x0809) inDrawing = (stream[r.start + 6] | stream[r.start + 7] << 8) != 0x0010;
        if ((r.number == 0x00EB && groups == 0) || (r.number == 0x00EC && !inDrawing)) {
            in->Seek(int32_t(r.start), 0);
            XlReadStgStream s;
            s.Attach(in.get());
            while (s.NextDrawingRecord()) ++steps;
            uint16_t type = 0;
            const uint32_t size = OfficeArtRecord(s, type);
            SCOPED_TRACE(r.start);
            if (r.number == 0x00EB) {
                EXPECT_EQ(type, 0xF000);
                ++groups;
            } else {
                EXPECT_EQ(type, 0xF002);
                inDrawing = true;
                ++drawings;
            }
            EXPECT_EQ(size, s.DataLength());
        }
    }
    EXPECT_EQ(groups, 1);
    EXPECT_GE(drawings, 1);
    EXPECT_GT(steps, 0);  // some drawing went on after an object record
}

TEST(XlWriteStgStream, ContinuationRecordsAndHeaderFooterPrefixes) {
    for (uint16_t kind : {uint16_t(0x00EC), uint16_t(0x0866)}) {
        SCOPED_TRACE(kind);
        TestOutput out;
        const uint32_t prefix = kind == 0x0866 ? 14 : 0;
        out.WriteUInt16(kind);
        out.WriteUInt16(8224);
        for (uint32_t i = 0; i < prefix; ++i) out.WriteUInt8(0);
        XlWriteStgStream w;
        w.Attach(&out, kind);
        const uint32_t capacity = kind == 0x0866 ? 8210 : 8224;
        std::vector<uint8_t> data(capacity - 1, 0x11);
        uint32_t n = uint32_t(data.size());
        w.Write(data.data(), n);
        w.WriteUInt32(0xA1B2C3D4);  // one byte here, three in the next record
        const uint32_t second = 4 + prefix + capacity;
        ASSERT_GE(out.bytes.size(), second + 4 + prefix + 3);
        EXPECT_EQ(out.bytes[second - 1], 0xD4);
        EXPECT_EQ(out.bytes[second] | out.bytes[second + 1] << 8, kind == 0x0866 ? 0x0866 : 0x003C);
        EXPECT_EQ(out.bytes[second + 2] | out.bytes[second + 3] << 8, 8224);
        if (kind == 0x0866) {
            const uint8_t expected[14] = {0x66, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0};
            for (int i = 0; i < 14; ++i) EXPECT_EQ(out.bytes[second + 4 + i], expected[i]) << i;
        }
        EXPECT_EQ(out.bytes[second + 4 + prefix], 0xC3);
        EXPECT_EQ(w.HeaderPositions()[1], second);
        EXPECT_EQ(w.Tell(), 4 + prefix + capacity + 3);
        EXPECT_EQ(Code([&] { w.Seek(0, 2); }), 3002);
        EXPECT_EQ(Code([&] { w.Seek(0, 0); }), 3002);
        // Read back through the reading side: the same logical bytes.
        out.bytes[second + 2] = 3 + uint8_t(prefix), out.bytes[second + 3] = 0;  // the caller sets the last length
        out.bytes.resize(second + 4 + prefix + 3);
        TestInput in(out.bytes);
        XlReadStgStream r;
        r.Attach(in.get());
        EXPECT_EQ(r.DataLength(), capacity + 3);
        r.Seek(int32_t(r.Start() + capacity - 1), 0);
        EXPECT_EQ(r.ReadUInt32(), 0xA1B2C3D4u);
    }
}

// Logical positions to places in the record stream: a boundary stays at the end
// of the earlier record, the next byte follows the continuation header (and the
// HFPicture prefix), records not yet opened count as full.
TEST(XlWriteStgStream, LogicalToPhysical) {
    struct Case {
        uint16_t kind;
        uint32_t logical;
        uint32_t physical;  // 0: refused with 3002
    };
    // The first header at 100: drawing data from 104 (MSODRAWING) or 118 (HFPicture).
    const Case cases[] = {
        {0x00EC, 104, 104},          {0x00EC, 105, 105},
        {0x00EC, 104 + 8224, 104 + 8224},  // the end of the first record
        {0x00EC, 104 + 8225, 104 + 8228 + 1},
        {0x00EC, 104 + 3 * 8224 + 5, 104 + 3 * 8228 + 5},
        {0x00EC, 103, 0},            {0x0866, 118, 118},
        {0x0866, 118 + 8210, 118 + 8210},
        {0x0866, 118 + 8211, 118 + 8228 + 1},
        {0x0866, 104, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.logical);
        TestOutput out;
        out.bytes.resize(100);
        out.Seek(100, 0);
        out.WriteUInt16(c.kind);
        out.WriteUInt16(8224);
        if (c.kind == 0x0866)
            for (int i = 0; i < 14; ++i) out.WriteUInt8(0);
        XlWriteStgStream w;
        EXPECT_EQ(Code([&] { w.LogicalToPhysical(c.logical); }), 3002);  // not attached
        w.Attach(&out, c.kind);
        if (c.physical == 0) {
            EXPECT_EQ(Code([&] { w.LogicalToPhysical(c.logical); }), 3002);
            continue;
        }
        EXPECT_EQ(w.LogicalToPhysical(c.logical), c.physical);
    }
}
