// OBJ records of the sample workbooks (other programs' drop-downs among them) and the
// older format's cell notes with their text, read and written back through their classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"
#include "tests/sheet/xls/XlWriterTestSupport.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

const Bytes kCommon = Bytes().u16(0x15).u16(18).u16(0x14).u16(4).u16(0x2101).raw(std::vector<uint8_t>(12, 0));

TEST(XlObjectWriteBack, EveryObjOfTheFixturesWritesBackAsRead) {
    size_t listBoxes = 0, total = 0;
    for (const char* file : {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls",
                             "fixtures/sheet/sheet_charts_images.xls", "fixtures/sheet/sheet_formulas.xls",
                             "fixtures/sheet/sheet_formulas.gnumeric.xls", "fixtures/sheet/sheet_formulas.xlt",
                             "fixtures/sheet/sheet_numfmt.xls", "fixtures/sheet/sheet_numfmt.gnumeric.xls",
                             "fixtures/sheet/sheet_large.xls"}) {
        SCOPED_TRACE(file);
        for (const std::vector<uint8_t>& record : FixtureRecords(file, XlObjBiff8::kRecordNumber)) {
            EXPECT_EQ(RoundTrip<XlObjBiff8>(record), record);
            Parsed p = Parse<XlObjBiff8>(record);
            const XlObjBiff8& obj = As<XlObjBiff8>(p);
            ASSERT_GE(obj.SubRecordCount(), 2u);
            EXPECT_EQ(obj.GetSubRecord(obj.SubRecordCount() - 1)->FileRecordNumber(), XlObjBiff8::kEnd);
            if (obj.objectType == 0x14) ++listBoxes;
            ++total;
        }
    }
    // Three drop-downs in each of the two formatting workbooks.
    EXPECT_EQ(listBoxes, 6u);
    EXPECT_EQ(total, 21u);
}

// gnumeric fills the list box data's size field with a count larger than the
// record: the data ends at the record's closing ftEnd, which stays its own.
TEST(XlObjectWriteBack, ListBoxDataWhoseSizeRunsPastTheRecord) {
    const std::vector<uint8_t> lbs = {0, 0, 3, 0, 0, 0, 1, 3, 0, 0, 2, 0, 8, 0, 0x40, 0};
    const auto record = Record(0x005D, Bytes(kCommon).u16(0x13).u16(0x1FEE).raw(lbs).u32(0));
    Parsed p = Parse<XlObjBiff8>(record);
    const XlObjBiff8& obj = As<XlObjBiff8>(p);
    ASSERT_EQ(obj.SubRecordCount(), 3u);
    EXPECT_EQ(obj.objectType, 0x14);
    EXPECT_EQ(obj.GetSubRecord(1)->FileRecordNumber(), 0x13);
    EXPECT_EQ(obj.GetSubRecord(1)->Length(), 0x1FEE);
    ASSERT_EQ(obj.GetSubRecord(1)->DataSize(), lbs.size());
    EXPECT_EQ(obj.GetSubRecord(2)->FileRecordNumber(), 0);
    EXPECT_EQ(obj.GetSubRecord(2)->DataSize(), 0u);
    EXPECT_EQ(Write(As<XlObjBiff8>(p)), record);
}

TEST(XlObjectWriteBack, BytesAfterTheEndAndARecordWithoutEnd) {
    struct Case {
        const char* name;
        Bytes payload;
        std::vector<uint8_t> written;  // empty: as read
    };
    std::vector<Case> cases;
    cases.push_back({"padding after ftEnd", Bytes(kCommon).u32(0).u16(0).u8(0), {}});
    cases.push_back({"ftEnd with a size", Bytes(kCommon).u16(0).u16(2).u8(7).u8(8), {}});
    // Cut short without an end: the end the reader adds is written.
    cases.push_back({"cut short", Bytes(kCommon).u16(0x0D).u16(100).u8(1).u8(2).u8(3),
                     Record(0x005D, Bytes(kCommon).u16(0x0D).u16(100).u8(1).u8(2).u8(3).u32(0))});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = Record(0x005D, c.payload);
        Parsed p = Parse<XlObjBiff8>(record);
        EXPECT_EQ(As<XlObjBiff8>(p).objectType, 0x14);
        EXPECT_EQ(Write(*p.record), c.written.empty() ? record : c.written);
    }
}

// --- the older format's cell notes ------------------------------------------------

TEST(XlNoteWriteBack, OlderFormatNoteKeepsItsText) {
    for (size_t length : {0u, 5u, 2048u, 2049u, 5000u}) {
        SCOPED_TRACE(length);
        std::string text(length, 'n');
        for (size_t i = 0; i < length; ++i) text[i] = char('a' + i % 26);
        Bytes stream;
        stream.record(0x001C, Bytes().u16(7).u16(3).u16(uint32_t(length)).str8(text.substr(0, 2048)));
        for (size_t done = 2048; done < length; done += 2048) {
            const std::string piece = text.substr(done, 2048);
            stream.record(0x001C, Bytes().u16(0xFFFF).u16(0).u16(uint32_t(piece.size())).str8(piece));
        }
        const std::vector<uint8_t> original = stream.b;
        stream.record(0x000A, Bytes());
        Parsed p = Parse<XlNote>(stream.b, XlVersion::Biff5);
        ASSERT_NE(As<XlNote>(p).Text(), nullptr);
        EXPECT_EQ(As<XlNote>(p).Text()->CharCount(), length);
        EXPECT_EQ(Write(*p.record), original);
        // Read back, the text is the same again.
        Bytes again;
        again.raw(Write(*p.record)).record(0x000A, Bytes());
        Parsed q = Parse<XlNote>(again.b, XlVersion::Biff5);
        EXPECT_EQ(As<XlNote>(q).row, 7);
        EXPECT_EQ(As<XlNote>(q).column, 3);
        ASSERT_NE(As<XlNote>(q).Text(), nullptr);
        EXPECT_EQ(As<XlNote>(q).Text()->ToU16(), std::u16string(text.begin(), text.end()));
    }
}

// The older note's text is kept in the Western code page: its upper half widens
// to the characters that code page gives them, and the byte goes back unchanged.
TEST(XlNoteWriteBack, OlderFormatNoteTextInTheWesternCodePage) {
    const auto record = Record(0x001C, Bytes().u16(0).u16(0).u16(3).u8('a').u8(0x85).u8(0xE9));
    Bytes stream;
    stream.raw(record).record(0x000A, Bytes());
    Parsed p = Parse<XlNote>(stream.b, XlVersion::Biff5);
    const XlString* text = As<XlNote>(p).Text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text().codePage, 1252);
    OcText wide = text->Text();
    wide.ConvertCodePage(XlEncoding::Utf16);
    ASSERT_EQ(wide.length, 3u);
    EXPECT_EQ(wide.UnitAt(1), 0x2026u);
    EXPECT_EQ(wide.UnitAt(2), 0xE9u);
    EXPECT_EQ(Write(*p.record), record);
}

// A note text held in UTF-16 goes out in the Western code page; what it cannot
// hold becomes '?'.
TEST(XlNoteWriteBack, WideNoteTextInTheWesternCodePage) {
    XlNote note(XlHeader(0x001C, 0, XlVersion::Biff5));
    note.row = 1;
    note.column = 2;
    note.SetText(xlstest::Wide(u"\u2026a\u00E9\u4E00\uFFFD"));
    EXPECT_EQ(note.ComputeLength(), 11);
    EXPECT_EQ(Write(note), Record(0x001C, Bytes().u16(1).u16(2).u16(5).u8(0x85).u8('a').u8(0xE9).u8('?').u8('?')));
}

}  // namespace
