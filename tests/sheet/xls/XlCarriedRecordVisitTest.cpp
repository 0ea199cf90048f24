// Records whose payload the engine does not model but a save carries: notes,
// interface and function-category records, the project marker, scenario and range
// protection, header and footer pictures, embedded sizes and sounds, each read
// into its fields and written back to its own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"
#include "tests/sheet/xls/XlWriterTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;
using namespace xlspayload;

namespace {

uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

std::string Narrow(const XlString* s) {
    std::string out;
    if (!s) return out;
    for (uint32_t i = 0; i < s->CharCount(); ++i) out += char(s->CharAt(i));
    return out;
}

// Notes of workbooks written by two other programs: author and flags read, and
// every note written back to its bytes, the padding byte after the author included.
TEST(XlCarriedRecords, FixtureNotesReadAndWriteBack) {
    InstallDefaultFileOps();
    for (const char* file : {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls"}) {
        SCOPED_TRACE(file);
        const auto notes = FixtureRecords(file, XlNote::kRecordNumber);
        ASSERT_EQ(notes.size(), 3u);
        for (const auto& record : notes) {
            Parsed p = Parse<XlNote>(record);
            const XlNote& note = As<XlNote>(p);
            EXPECT_EQ(note.row, U16At(record, 4));
            EXPECT_EQ(note.column, U16At(record, 6));
            EXPECT_EQ(note.objectId, U16At(record, 10));
            ASSERT_NE(note.Author(), nullptr);
            EXPECT_EQ(note.Author()->CharCount(), U16At(record, 12));
            EXPECT_EQ(Write(*p.record), record);
        }
    }
}

// The interface, menu and function-category records every fixture carries.
TEST(XlCarriedRecords, FixtureWorkbookRecordsWriteBack) {
    InstallDefaultFileOps();
    const std::string file = "fixtures/sheet/sheet_formulas.xls";
    auto check = [&](uint16_t number, auto tag) -> Parsed {
        using R = typename decltype(tag)::type;
        const auto records = FixtureRecords(file, number);
        if (records.size() != 1) {
            ADD_FAILURE() << "records numbered " << number << ": " << records.size();
            return Parse<R>(Record(number, Bytes().u16(0).u16(0)));
        }
        EXPECT_EQ(RoundTrip<R>(records[0]), records[0]) << number;
        return Parse<R>(records[0]);
    };
    Parsed hdr = check(XlInterfaceHdr::kRecordNumber, std::type_identity<XlInterfaceHdr>{});
    EXPECT_EQ(uint16_t(As<XlInterfaceHdr>(hdr).GetCodePage()), 1200);
    check(XlInterfaceEnd::kRecordNumber, std::type_identity<XlInterfaceEnd>{});
    check(XlMms::kRecordNumber, std::type_identity<XlMms>{});
    Parsed groups = check(XlFnGroupCount::kRecordNumber, std::type_identity<XlFnGroupCount>{});
    EXPECT_GT(As<XlFnGroupCount>(groups).GetCount(), 0);
    const auto scenarios = FixtureRecords("fixtures/sheet/sheet_formatting.xls", XlScenProtect::kRecordNumber);
    ASSERT_EQ(scenarios.size(), 1u);
    EXPECT_EQ(RoundTrip<XlScenProtect>(scenarios[0]), scenarios[0]);
}

// Hand-made payloads of the records no fixture holds, each read and written back
// unchanged.
TEST(XlCarriedRecords, PayloadsWriteBackUnchanged) {
    const auto same = [](uint16_t number, const Bytes& payload, auto tag) {
        using R = typename decltype(tag)::type;
        const auto record = Record(number, payload);
        EXPECT_EQ(RoundTrip<R>(record), record) << std::hex << number;
    };
    same(0x00D3, Bytes(), std::type_identity<XlObjProj>{});
    same(0x00D3, Bytes().u32(0x01020304), std::type_identity<XlObjProj>{});
    same(0x00C1, Bytes().u8(3).u8(7), std::type_identity<XlMms>{});
    same(0x00EA, Bytes().u16(0xFFFE), std::type_identity<XlTabIdConf>{});
    same(0x0060, Bytes(), std::type_identity<XlTemplate>{});
    same(0x0162, Bytes(), std::type_identity<XlModify>{});
    same(0x009A, Bytes().u16(4).u8(0).str8("Cube"), std::type_identity<XlFnGroupName>{});
    same(0x009A, Bytes().u16(0), std::type_identity<XlFnGroupName>{});
    same(0x00DE, Bytes().u16(0).u16(2).u16(40).u8(1).u8(9), std::type_identity<XlOleSize>{});
    same(0x0096, Bytes().u16(0x4257).u16(1).u32(3).u8(1).u8(2).u8(3), std::type_identity<XlSound>{});
    same(0x00DD, Bytes().u16(1), std::type_identity<XlScenProtect>{});
}

TEST(XlCarriedRecords, FieldsAreKept) {
    Parsed name = Parse<XlFnGroupName>(Record(0x009A, Bytes().u16(4).u8(0).str8("Cube")));
    EXPECT_EQ(Narrow(As<XlFnGroupName>(name).Name()), "Cube");
    Parsed size = Parse<XlOleSize>(Record(0x00DE, Bytes().u16(0).u16(2).u16(40).u8(1).u8(9)));
    ASSERT_NE(As<XlOleSize>(size).Range(), nullptr);
    EXPECT_EQ(As<XlOleSize>(size).Range()->lastRow, 40);
    EXPECT_EQ(As<XlOleSize>(size).Range()->lastColumn, 9);
    Parsed scen = Parse<XlScenProtect>(Record(0x00DD, Bytes().u16(1)));
    EXPECT_TRUE(As<XlScenProtect>(scen).GetProtected());
    Parsed conf = Parse<XlTabIdConf>(Record(0x00EA, Bytes().u16(0xFFFE)));
    EXPECT_EQ(As<XlTabIdConf>(conf).GetValue(), 0xFFFE);
}

Bytes FeatHead(uint32_t isf, uint16_t count) {
    return Bytes().u32(0x0868).u32(0).u32(0).u32(isf).u16(0).u8(0).u16(count).u32(0).u16(0);
}

// A protected-range feature is held field by field, with or without a title and
// with its security descriptor carried; any other feature as its bytes.
TEST(XlCarriedRecords, ProtectedRangesParsedOrCarried) {
    Bytes titled = FeatHead(2, 2);
    titled.u16(1).u16(4).u16(0).u16(2).u16(10).u16(12).u16(3).u16(3);
    titled.u32(1).u32(0xCBEB).u16(5).u8(0).str8("Range").u32(0xAABBCCDD);
    Parsed p = Parse<XlRangeProtection>(Record(0x0868, titled));
    const auto& feature = As<XlRangeProtection>(p);
    ASSERT_TRUE(feature.decoded);
    ASSERT_EQ(feature.RefCount(), 2u);
    EXPECT_EQ(feature.GetRef(1)->firstRow, 10);
    EXPECT_EQ(feature.GetRef(1)->lastColumn, 3);
    EXPECT_EQ(feature.passwordHash, 0xCBEB);
    EXPECT_EQ(feature.flags, 1);
    EXPECT_EQ(Narrow(feature.Title()), "Range");
    EXPECT_EQ(feature.DataSize(), 4u);
    EXPECT_EQ(Write(*p.record), Record(0x0868, titled));

    Bytes untitled = FeatHead(2, 1);
    untitled.u16(0).u16(0).u16(0).u16(0).u32(0).u32(0).u16(0).u8(0).u8(0).u8(0).u8(0);
    EXPECT_EQ(RoundTrip<XlRangeProtection>(Record(0x0868, untitled)), Record(0x0868, untitled));

    Bytes other = FeatHead(3, 1);  // not a protection feature
    other.raw(std::vector<uint8_t>(20, 0x5A));
    Parsed q = Parse<XlRangeProtection>(Record(0x0868, other));
    EXPECT_FALSE(As<XlRangeProtection>(q).decoded);
    EXPECT_EQ(Write(*q.record), Record(0x0868, other));

    Bytes many = FeatHead(2, 0x0100);  // 256 ranges: the count's high byte is set
    many.raw(std::vector<uint8_t>(30, 0));
    Parsed r = Parse<XlRangeProtection>(Record(0x0868, many));
    EXPECT_FALSE(As<XlRangeProtection>(r).decoded);
    EXPECT_EQ(Write(*r.record), Record(0x0868, many));

    Bytes overlong = FeatHead(2, 200);  // more ranges than the record holds
    overlong.raw(std::vector<uint8_t>(12, 0));
    Parsed s = Parse<XlRangeProtection>(Record(0x0868, overlong));
    EXPECT_FALSE(As<XlRangeProtection>(s).decoded);
    EXPECT_EQ(Write(*s.record), Record(0x0868, overlong));
}

Bytes HfPicture(uint16_t flags, uint32_t size, uint8_t fill) {
    Bytes b;
    b.u32(0x0866).u32(0).u32(0).u16(flags);
    b.raw(std::vector<uint8_t>(size, fill));
    return b;
}

// Three pictures records of 8224, 8224 and 100 bytes load as one record of
// 16,506 drawing bytes and are written back as the same three records.
TEST(XlCarriedRecords, HeaderFooterPictureChain) {
    Bytes chain;
    chain.record(0x0866, HfPicture(2, 8210, 0x11)).record(0x0866, HfPicture(6, 8210, 0x22))
        .record(0x0866, HfPicture(6, 86, 0x33));
    Bytes stream = chain;
    stream.record(0x000A, Bytes());
    Parsed p = Parse<XlHdrFooterDrawing>(stream.b);
    EXPECT_EQ(p.endPosition, chain.b.size());
    const auto& picture = As<XlHdrFooterDrawing>(p);
    EXPECT_EQ(picture.flags, 2);
    ASSERT_EQ(picture.DataLength(), 16506u);
    EXPECT_EQ(picture.Data()[8209], 0x11);
    EXPECT_EQ(picture.Data()[8210], 0x22);
    EXPECT_EQ(picture.Data()[16505], 0x33);
    EXPECT_EQ(picture.Length(), int32_t(chain.b.size() - 4));
    EXPECT_EQ(Write(*p.record), chain.b);

    // A record too short for its frame, or one that does not name itself, is refused.
    EXPECT_THROW(Parse<XlHdrFooterDrawing>(Record(0x0866, Bytes().u32(0x0866).u32(0))), CsException);
    Bytes misnamed;
    misnamed.u32(0x0865).u32(0).u32(0).u16(1).u32(0);
    EXPECT_THROW(Parse<XlHdrFooterDrawing>(Record(0x0866, misnamed)), CsException);
}

// A sound longer than one record is joined over its CONTINUE record and written
// as 8224 bytes followed by the rest.
TEST(XlCarriedRecords, SoundJoinedAndSplit) {
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    Bytes first;
    first.u16(0x4257).u16(1).u32(uint32_t(data.size()));
    first.raw(std::vector<uint8_t>(data.begin(), data.begin() + 8216));
    Bytes stream;
    stream.record(0x0096, first).record(0x003C, std::vector<uint8_t>(data.begin() + 8216, data.end()));
    const std::vector<uint8_t> records = stream.b;
    stream.record(0x000A, Bytes());
    Parsed p = Parse<XlSound>(stream.b);
    EXPECT_EQ(p.endPosition, records.size());
    const auto& sound = As<XlSound>(p);
    ASSERT_EQ(sound.Data().Length(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), sound.Data().Bytes()));
    EXPECT_EQ(Write(*p.record), records);
}

// The cell note of the older format: its text, continued in notes whose row is
// 0xFFFF, is kept as the note's text, shown, without an author.
TEST(XlCarriedRecords, OlderFormatNoteText) {
    std::string text(2100, 'n');
    text[2099] = 'z';
    Bytes stream;
    stream.record(0x001C, Bytes().u16(3).u16(1).u16(uint32_t(text.size())).str8(text.substr(0, 2048)));
    stream.record(0x001C, Bytes().u16(0xFFFF).u16(0).u16(52).str8(text.substr(2048)));
    const size_t end = stream.b.size();
    stream.record(0x001C, Bytes().u16(4).u16(2).u16(1).str8("x"));
    Parsed p = Parse<XlNote>(stream.b, XlVersion::Biff5);
    EXPECT_EQ(p.endPosition, end);
    const auto& note = As<XlNote>(p);
    EXPECT_EQ(note.row, 3);
    EXPECT_EQ(note.column, 1);
    EXPECT_TRUE(note.shown);
    EXPECT_EQ(note.Author(), nullptr);
    EXPECT_EQ(Narrow(note.Text()), text);
}

// The record stream writer's note and protected-range groups write their records
// through the visits: a note with its author, a range feature with its title.
TEST(XlCarriedRecords, WriterGroupsWriteNotesAndProtectedRanges) {
    InstallDefaultFileOps();
    const auto feature = Record(0x0868, [] {
        Bytes b = FeatHead(2, 1);
        b.u16(2).u16(5).u16(1).u16(1).u32(0).u32(0x83AF).u16(2).u8(0).str8("Pw");
        return b;
    }());
    const auto note = Record(0x001C, Bytes().u16(4).u16(2).u16(2).u16(7).u16(3).u8(0).str8("Ann"));
    TempFolder dir;
    const std::string path = dir / "carried.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlRangeProtectionTable ranges;
        ranges.Add(Parse<XlRangeProtection>(feature).record.release());
        writer.WriteRangeProtection(&ranges);
        XlNoteTable notes;
        notes.Add(Parse<XlNote>(note).record.release());
        writer.WriteNotes(&notes);
        writer.Close();
    }
    const auto records = RawRecords(path);
    int seen = 0;
    for (const RawRecord& r : records) {
        if (r.number != 0x0868 && r.number != 0x001C) continue;
        EXPECT_EQ(r.payload, Payload(r.number == 0x0868 ? feature : note)) << r.number;
        ++seen;
    }
    EXPECT_EQ(seen, 2);
}

}  // namespace
