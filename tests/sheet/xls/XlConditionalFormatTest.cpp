// Conditional formats and data validation: the records of real workbooks read and
// written back to their own bytes, the fields the writer drops or recomputes, and
// counts that claim more than the record holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "base/core/CsException.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

const char* const kWorkbooks[] = {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls"};

template <class T>
void ExpectFixtureRecordsWriteBack(uint16_t number, size_t atLeast) {
    size_t seen = 0;
    for (const char* path : kWorkbooks) {
        for (const std::vector<uint8_t>& record : FixtureRecords(path, number)) {
            SCOPED_TRACE(std::string(path) + " record " + std::to_string(number) + " #" + std::to_string(seen));
            EXPECT_EQ(RoundTrip<T>(record), record);
            ++seen;
        }
    }
    EXPECT_GE(seen, atLeast);
}

TEST(XlConditionalFormats, WorkbookRecordsWriteBackUnchanged) {
    ExpectFixtureRecordsWriteBack<XlCondFmt>(XlCondFmt::kRecordNumber, 7);
    ExpectFixtureRecordsWriteBack<XlCf>(XlCf::kRecordNumber, 8);
}

TEST(XlDataValidation, WorkbookRecordsWriteBackUnchanged) {
    ExpectFixtureRecordsWriteBack<XlDVal>(XlDVal::kRecordNumber, 2);
    ExpectFixtureRecordsWriteBack<XlDV>(XlDV::kRecordNumber, 10);
}

TEST(XlConditionalFormats, RulesOfTheFormattingSample) {
    const auto records = FixtureRecords(kWorkbooks[0], XlCf::kRecordNumber);
    ASSERT_GE(records.size(), 2u);
    // Cell value between 3 and 6 with a fill pattern.
    Parsed p = Parse<XlCf>(records[1]);
    XlCf& cf = As<XlCf>(p);
    EXPECT_EQ(cf.conditionType, 1);
    EXPECT_EQ(cf.comparison, 1);
    ASSERT_EQ(cf.formula1Size, 3);
    ASSERT_EQ(cf.formula2Size, 3);
    EXPECT_EQ(cf.Formula1()[0], 0x1E);  // integer 3
    EXPECT_EQ(cf.Formula1()[1], 3);
    EXPECT_EQ(cf.Formula2()[1], 6);
    ASSERT_NE(cf.DifferentialFormat(), nullptr);
    ASSERT_NE(cf.DifferentialFormat()->Pattern(), nullptr);
    EXPECT_EQ(cf.DifferentialFormat()->Font(), nullptr);
    EXPECT_EQ(cf.DifferentialFormat()->Pattern()->pattern, 1);

    const auto formats = FixtureRecords(kWorkbooks[0], XlCondFmt::kRecordNumber);
    ASSERT_FALSE(formats.empty());
    Parsed f = Parse<XlCondFmt>(formats[0]);
    XlCondFmt& condFmt = As<XlCondFmt>(f);
    EXPECT_EQ(condFmt.ruleCount, 2);
    ASSERT_EQ(condFmt.RefCount(), 1u);
    EXPECT_EQ(condFmt.toughRecalc, 1);
    EXPECT_EQ(condFmt.GetRef(0)->firstRow, 0);
    EXPECT_EQ(condFmt.GetRef(0)->lastRow, 19);
}

TEST(XlConditionalFormats, IdentifierIsNotWrittenBack) {
    const Bytes payload = Bytes().u16(1).u16(0x0005).u16(0).u16(4).u16(1).u16(1).u16(1).u16(0).u16(4).u16(1).u16(1);
    Parsed p = Parse<XlCondFmt>(Record(XlCondFmt::kRecordNumber, payload));
    EXPECT_EQ(As<XlCondFmt>(p).toughRecalc, 1);
    Bytes expected = payload;
    expected.b[2] = 0x01;
    EXPECT_EQ(Payload(Write(*p.record)), expected.b);
}

// A rule whose format carries a number format and a protection part: the parts
// are read in their order and written back the same.
TEST(XlConditionalFormats, NumberFormatAndProtectionParts) {
    const Bytes payload = Bytes()
                              .u8(2)
                              .u8(0)
                              .u16(1)
                              .u16(0)
                              .u8(0)
                              .u8(0)
                              .u8(0)
                              .u8(0x42)
                              .u16(0x0001)                                  // user-defined number format
                              .u16(2 + 3 + 4).u16(4).u8(0).str8("0.00")     // the format text
                              .u16(0x0003)                                  // locked and hidden
                              .u8(0x1D);                                    // the formula: TRUE
    Parsed p = Parse<XlCf>(Record(XlCf::kRecordNumber, payload));
    XlDXf* dxf = As<XlCf>(p).DifferentialFormat();
    ASSERT_NE(dxf, nullptr);
    ASSERT_NE(dxf->UserFormat(), nullptr);
    ASSERT_NE(dxf->UserFormat()->FormatString(), nullptr);
    EXPECT_EQ(dxf->UserFormat()->FormatString()->ToU16(), u"0.00");
    ASSERT_NE(dxf->Protection(), nullptr);
    EXPECT_EQ(dxf->Protection()->locked, 1);
    EXPECT_EQ(dxf->Protection()->hidden, 1);
    EXPECT_EQ(As<XlCf>(p).formula1Size, 1);
    EXPECT_EQ(Payload(Write(*p.record)), payload.b);
}

// A font part without a name still reads every field from offset 64 on.
TEST(XlConditionalFormats, FontPartWithoutName) {
    Bytes font;
    font.u8(0);
    for (int i = 1; i < 64; ++i) font.u8(0);
    font.u32(240).u32(0x02).u16(700).u16(1).u8(1).u8(0).u8(0).u8(0).u32(10).u32(0).u32(0).u32(1).u32(1).u32(0).u32(0)
        .u32(0).u32(0).u16(0x0001);
    const Bytes payload = Bytes().u8(1).u8(3).u16(0).u16(0).u32(0x04000000).u16(0).raw(font.b);
    Parsed p = Parse<XlCf>(Record(XlCf::kRecordNumber, payload));
    const XlDXfFont* f = As<XlCf>(p).DifferentialFormat()->Font();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), nullptr);
    EXPECT_EQ(f->height, 240);
    EXPECT_EQ(f->weight, 700);
    EXPECT_EQ(f->color, 10);
    EXPECT_EQ(f->fontIndex, 1);
    // The underline sets the underline bit of the style word when written.
    Bytes expected = payload;
    expected.b[6 + 6 + 68] = 0x06;
    EXPECT_EQ(Payload(Write(*p.record)), expected.b);
}

TEST(XlDataValidation, OperatorIsHeldOneUpAndUnusedBitsAreDropped) {
    // List from a formula, operator 7 (less than or equal), bits 24 to 31 set.
    const Bytes payload = Bytes()
                              .u32(0xFF700103)
                              .u16(0).u8(0).u16(0).u8(0).u16(0).u8(0).u16(0).u8(0)
                              .u16(0).u16(0)                                  // empty first formula
                              .u16(3).u16(0).u8(0x1E).u16(9)                  // second formula: 9
                              .u16(1).u16(2).u16(4).u16(1).u16(1);
    Parsed p = Parse<XlDV>(Record(XlDV::kRecordNumber, payload));
    XlDV& dv = As<XlDV>(p);
    EXPECT_EQ(dv.dataType, 3);
    EXPECT_EQ(dv.allowBlank, 1);
    EXPECT_EQ(dv.comparison, 8);
    ASSERT_NE(dv.Formula1(), nullptr);
    EXPECT_EQ(dv.Formula1()->FormulaLength(), 0);
    ASSERT_NE(dv.Formula2(), nullptr);
    ASSERT_EQ(dv.Formula2()->FormulaLength(), 3);
    EXPECT_EQ(dv.Formula2()->Formula()[1], 9);
    ASSERT_EQ(dv.RefCount(), 1u);
    EXPECT_EQ(dv.GetRef(0)->lastRow, 4);
    ASSERT_NE(dv.PromptTitle(), nullptr);
    EXPECT_EQ(dv.PromptTitle()->CharCount(), 0u);
    Bytes expected = payload;
    expected.b[3] = 0x00;
    EXPECT_EQ(Payload(Write(*p.record)), expected.b);
}

// Counts that claim more than the record holds keep what the record holds.
TEST(XlConditionalFormats, CountsBeyondTheRecord) {
    Parsed f = Parse<XlCondFmt>(Record(XlCondFmt::kRecordNumber, Bytes().u16(1).u16(0).u16(0).u16(0).u16(0).u16(0)
                                                                        .u16(0xFFFF).u16(1).u16(2).u16(3).u16(4)));
    EXPECT_EQ(As<XlCondFmt>(f).RefCount(), 1u);
    EXPECT_EQ(f.endPosition, 4u + 22u);

    const Bytes cf = Bytes().u8(2).u8(0).u16(0x7FFF).u16(0x7FFF).u32(0).u16(0).u8(0x1D).u8(0x1D);
    Parsed c = Parse<XlCf>(Record(XlCf::kRecordNumber, cf));
    EXPECT_EQ(As<XlCf>(c).formula1Size, 2);
    EXPECT_EQ(As<XlCf>(c).formula2Size, 0);
    EXPECT_EQ(c.endPosition, 4u + cf.b.size());

    // A prompt text that runs past the record without a CONTINUE after it.
    const Bytes dv = Bytes().u32(0).u16(200).u8(0).str8("abc");
    try {
        Parse<XlDV>(Bytes().record(XlDV::kRecordNumber, dv).record(0x000A, std::vector<uint8_t>{}).b);
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, XlError::ContinueExpected);
    }
}

}  // namespace
