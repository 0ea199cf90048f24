// Revision log records of a shared workbook: each read by its layout, texts and
// formulas chosen by their flags, values running on over CONTINUE records, and
// nothing written back.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlRevisions.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

constexpr uint16_t kEof = 0x000A;

Bytes Head(uint16_t type) { return Bytes().u32(40).u32(7).u16(type).u16(0).u16(0); }

std::vector<uint8_t> WithEof(uint16_t number, const Bytes& payload) {
    return Bytes().record(number, payload).record(kEof, std::vector<uint8_t>{}).b;
}

TEST(XlRevisionLog, ShapesAreReadAlike) {
    const Bytes payload = Bytes(Head(0x14)).u32(5).u16(6).u8(0).str8("Sheet1");
    Parsed insert = Parse<XlRevisionInsertShape>(Record(XlRevisionInsertShape::kRecordNumber, payload));
    Parsed remove = Parse<XlRevisionDeleteShape>(Record(XlRevisionDeleteShape::kRecordNumber, payload));
    for (Parsed* p : {&insert, &remove}) {
        const auto& shape = As<XlRevisionInsertShape>(*p);
        EXPECT_EQ(shape.value, 5u);
        ASSERT_NE(shape.Name(), nullptr);
        EXPECT_EQ(shape.Name()->ToU16(), u"Sheet1");
        ASSERT_NE(shape.DataHeader(), nullptr);
        EXPECT_EQ(shape.DataHeader()->revision, 7u);
        // Nothing of the revision log is written.
        EXPECT_TRUE(Write(*p->record).empty());
    }
}

TEST(XlRevisionLog, DefinedNameTextsAndFormulas) {
    // New definition: a 10-byte formula and, by bits 0 and 20, only the fourth text;
    // old definition: a 4-byte formula and no texts.
    const Bytes payload = Bytes(Head(0x10))
                              .u32(0)
                              .u16(10).u32(0x00100001)
                              .u16(4).u32(0)
                              .u8(0).u16(4).u8(0).str8("Rate")
                              .raw(std::vector<uint8_t>(10, 0x1E))
                              .u16(4).u8(0).str8("tip!")
                              .raw({1, 2, 3, 4});
    Parsed p = Parse<XlRevisionDefineName>(Record(XlRevisionDefineName::kRecordNumber, payload));
    const auto& name = As<XlRevisionDefineName>(p);
    EXPECT_EQ(name.Name()->ToU16(), u"Rate");
    EXPECT_EQ(name.NewFormula().Length(), 10u);
    EXPECT_EQ(name.NewText(0), nullptr);
    ASSERT_NE(name.NewText(3), nullptr);
    EXPECT_EQ(name.NewText(3)->ToU16(), u"tip!");
    ASSERT_EQ(name.OldFormula().Length(), 4u);
    EXPECT_EQ(name.OldFormula().Bytes()[3], 4);
    EXPECT_EQ(p.endPosition, 4 + payload.b.size());
}

TEST(XlRevisionLog, ChangedCellValues) {
    // Old value of kind 2 and size 8 is passed over; new value a number (RK 1.5).
    const Bytes payload = Bytes(Head(0)).u32(0x0011).u16(1).u16(2).u16(8).u32(0).u32(0xAAAAAAAA).u32(0xBBBBBBBB)
                              .u32(0x3FF80000);
    Parsed p = Parse<XlRevisionChangeCell>(Record(XlRevisionChangeCell::kRecordNumber, payload));
    EXPECT_EQ(As<XlRevisionChangeCell>(p).newNumber, 1.5);

    // A text replaced by a formula.
    const Bytes text = Bytes(Head(0)).u32(0x0005 | 0x0018).u16(0).u16(0).u16(5).u32(0).u16(2).u8(0).str8("ab").u16(3)
                           .raw({0x1E, 0x07, 0x00}).u8(0);
    Parsed q = Parse<XlRevisionChangeCell>(Record(XlRevisionChangeCell::kRecordNumber, text));
    const auto& cell = As<XlRevisionChangeCell>(q);
    ASSERT_NE(cell.OldString(), nullptr);
    EXPECT_EQ(cell.OldString()->ToU16(), u"ab");
    ASSERT_EQ(cell.NewFormula().Length(), 3u);
    EXPECT_EQ(cell.NewFormula().Bytes()[1], 7);
}

TEST(XlRevisionLog, ExclusiveAccessNameOfAnyLength) {
    Bytes payload = Bytes().u32(1).u16(2).u32(0).u16(0).u16(200).u8(0);
    for (int i = 0; i < 200; ++i) payload.u8('u');
    Parsed p = Parse<XlRevisionExclusive>(WithEof(XlRevisionExclusive::kRecordNumber, payload));
    EXPECT_EQ(As<XlRevisionExclusive>(p).UserName(), nullptr);
    EXPECT_EQ(p.endPosition, 4 + payload.b.size());

    const Bytes named = Bytes().u32(1).u16(2).u32(0).u16(0).u16(3).u8(0).str8("Ann");
    Parsed q = Parse<XlRevisionExclusive>(Record(XlRevisionExclusive::kRecordNumber, named));
    ASSERT_NE(As<XlRevisionExclusive>(q).UserName(), nullptr);
    EXPECT_EQ(As<XlRevisionExclusive>(q).UserName()->ToU16(), u"Ann");
}

TEST(XlRevisionLog, HeaderAndRenamedSheetSkipZeroPadding) {
    Bytes header = Bytes(Head(0));
    for (int i = 0; i < 16; ++i) header.u8(uint8_t(i + 1));
    header.u16(9).u16(3).u8(0).str8("Bob").u8(0).u8(0).u16(0x0102).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u16(77);
    Parsed p = Parse<XlRevisionHeader>(Record(XlRevisionHeader::kRecordNumber, header));
    const auto& h = As<XlRevisionHeader>(p);
    EXPECT_EQ(h.UserName()->ToU16(), u"Bob");
    EXPECT_EQ(h.value2, 0x0102);
    EXPECT_EQ(h.bytes[5], 6);
    EXPECT_EQ(h.value3, 77);

    const Bytes rename = Bytes(Head(0)).u16(1).u8(0).str8("A").u8(0).u16(1).u8(0).str8("B").u8(0);
    Parsed r = Parse<XlRevisionRenameSheet>(Record(XlRevisionRenameSheet::kRecordNumber, rename));
    EXPECT_EQ(As<XlRevisionRenameSheet>(r).FirstName()->ToU16(), u"A");
    EXPECT_EQ(As<XlRevisionRenameSheet>(r).SecondName()->ToU16(), u"B");
}

TEST(XlRevisionLog, SortValuesRunOnOrStop) {
    const Bytes fixed = Bytes(Head(0)).u16(0).u16(9).u16(0).u16(1).u16(0).u32(4);
    // Two values in the record, two in a CONTINUE record.
    Bytes stream = Bytes().record(XlRevisionSort::kRecordNumber, Bytes(fixed).u32(10).u32(11));
    stream.record(0x003C, Bytes().u32(12).u32(13)).record(kEof, std::vector<uint8_t>{});
    Parsed p = Parse<XlRevisionSort>(stream.b);
    ASSERT_EQ(As<XlRevisionSort>(p).EntryCount(), 4u);
    EXPECT_EQ(As<XlRevisionSort>(p).Entries()[3], 13u);
    EXPECT_EQ(p.endPosition, stream.b.size() - 4);

    // Cut off by another record: the values read so far are kept.
    Parsed q = Parse<XlRevisionSort>(WithEof(XlRevisionSort::kRecordNumber, Bytes(fixed).u32(10)));
    ASSERT_EQ(As<XlRevisionSort>(q).EntryCount(), 1u);
    EXPECT_EQ(q.endPosition, 4 + fixed.b.size() + 4);
}

TEST(XlRevisionLog, FormatsRangesAndRawRecords) {
    // Bit 1 set: no differential format follows the ranges.
    const Bytes format = Bytes(Head(0)).u16(0x0002).u16(2).u16(0).u16(1).u16(0).u16(0).u16(3).u16(3).u16(1).u16(1);
    Parsed p = Parse<XlRevisionFormat>(Record(XlRevisionFormat::kRecordNumber, format));
    ASSERT_EQ(As<XlRevisionFormat>(p).RangeCount(), 2u);
    EXPECT_EQ(As<XlRevisionFormat>(p).Ranges()[1].firstRow, 3);
    EXPECT_EQ(As<XlRevisionFormat>(p).DifferentialFormat(), nullptr);

    // A range count beyond the record keeps the ranges the record holds.
    const Bytes big = Bytes(Head(0)).u16(0x0002).u16(0xFFFF).u16(0).u16(1).u16(0).u16(0);
    Parsed q = Parse<XlRevisionFormat>(Record(XlRevisionFormat::kRecordNumber, big));
    EXPECT_EQ(As<XlRevisionFormat>(q).RangeCount(), 1u);

    const Bytes raw = Bytes().u32(0x01020304).u8(5);
    Parsed c = Parse<XlRevisionCopy>(Record(XlRevisionCopy::kRecordNumber, raw));
    EXPECT_EQ(As<XlRevisionCopy>(c).Payload().Length(), 5u);
    Parsed e = Parse<XlRevisionLogEntry>(Record(0x0199, raw));
    EXPECT_EQ(As<XlRevisionLogEntry>(e).Payload().Bytes()[4], 5);
    EXPECT_TRUE(Write(*e.record).empty());
}

}  // namespace
