// Cell, row and index records: counts taken from the declared length, corrected
// extents, formula token blocks joined over CONTINUE records and split again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "sheet/xls/XlWriterVisitor.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

// Reads the first record of bytes into an object of class R.
template <class R>
std::unique_ptr<R> ReadOne(const std::vector<uint8_t>& bytes, uint8_t version = 9) {
    InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "in.cfb";
    WriteCompoundFile(path, bytes);
    std::unique_ptr<R> record;
    void* file = FileOps_fopen(path.c_str(), "rb");
    SsrwOORootStorage root;
    root.Open(file, SSRW_READ);
    std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
    XlParserVisitor parser(in.get());
    XlHeader h;
    parser.ReadHeader(h, version);
    record = std::make_unique<R>(h);
    try {
        record->Accept(parser);
    } catch (...) {
        in.reset();
        root.Close(true);
        FileOps_fclose(file);
        throw;
    }
    in.reset();
    root.Close(false);
    FileOps_fclose(file);
    return record;
}

std::vector<uint8_t> WriteOne(XlRecord& record) {
    TempFolder tmp;
    const std::string path = tmp / "out.cfb";
    void* file = FileOps_fopen(path.c_str(), "w+b");
    {
        SsrwOORootStorage root;
        root.Create(file);
        std::unique_ptr<SsrwOOStorageStream> out(root.CreateStream(u"Workbook"));
        XlWriterVisitor writer(out.get());
        record.Accept(writer);
        out.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    return ReadCompoundStream(path);
}

TEST(XlCellRecords, MultiCellCountsFollowTheDeclaredLength) {
    Bytes two = Bytes().u16(4).u16(1).u16(15).u32(0x3FF00000).u16(16).u32(0x40000000).u16(2);
    auto m2 = ReadOne<XlMulRk>(Bytes().record(0x00BD, two).b);
    ASSERT_EQ(m2->Count(), 2u);
    EXPECT_EQ(RkToDouble(m2->Rks()[1]), 2.0);
    EXPECT_EQ(m2->lastColumn, 2);
    // One byte short: one cell, and the last column is read right after it.
    Bytes one = Bytes().u16(4).u16(1).u16(15).u32(0x3FF00000).u16(9).u32(0).u8(0);
    std::vector<uint8_t> b = Bytes().record(0x00BD, one).b;
    b[2] = 17;
    b.resize(4 + 17);
    auto m1 = ReadOne<XlMulRk>(b);
    EXPECT_EQ(m1->Count(), 1u);
    EXPECT_EQ(m1->lastColumn, 9);
    auto blanks = ReadOne<XlMulBlank>(Bytes().record(0x00BE, Bytes().u16(3).u16(0).u16(15).u16(16).u16(1)).b);
    EXPECT_EQ(blanks->Count(), 2u);
    EXPECT_EQ(blanks->lastColumn, 1);
}

TEST(XlCellRecords, DimensionsDescribeAtLeastOneCell) {
    auto d = ReadOne<XlDimensions>(Bytes().record(0x0200, Bytes().u32(5).u32(5).u16(2).u16(0).u16(0)).b);
    EXPECT_EQ(d->GetRowAfterLast(), 6u);
    EXPECT_EQ(d->GetColumnAfterLast(), 3);
}

TEST(XlCellRecords, LabelsAndCachedTexts) {
    EXPECT_THROW(ReadOne<XlLabel>(Bytes().record(0x0204, Bytes().u16(0).u16(0).u16(15).u16(256).u8(0)).b),
                 CsException);
    auto empty = ReadOne<XlFmlaString>(Bytes().record(0x0207, Bytes().u16(0)).b);
    EXPECT_EQ(empty->String(), nullptr);
    std::vector<uint8_t> out = WriteOne(*empty);
    EXPECT_EQ(out, Bytes().record(0x0207, Bytes().u16(0)).b);
    auto old = ReadOne<XlLabel>(Bytes().record(0x0204, Bytes().u16(1).u16(2).u16(15).u16(3).str8("a\xE9z")).b, 8);
    EXPECT_EQ(old->String()->ToU16(), u"a\u00E9z");
}

// A formula whose tokens run on into a CONTINUE record is one block; written back
// it fills a record of 8224 bytes and goes on in CONTINUE records.
TEST(XlCellRecords, FormulaBlocksAcrossContinueRecords) {
    std::vector<uint8_t> tokens(9000);
    for (size_t i = 0; i < tokens.size(); ++i) tokens[i] = uint8_t(i * 7);
    Bytes head = Bytes().u16(3).u16(4).u16(15).u32(0).u32(0xFFFF0000).u16(0x0001).u32(0).u16(100);
    Bytes first = head;
    first.raw(std::vector<uint8_t>(tokens.begin(), tokens.begin() + 5000));
    Bytes s;
    s.record(0x0006, first).record(0x003C, std::vector<uint8_t>(tokens.begin() + 5000, tokens.end()));
    s.record(0x000A, Bytes());
    auto f = ReadOne<XlFormula>(s.b);
    ASSERT_EQ(f->formula.Size(), 9000u);
    EXPECT_EQ(std::vector<uint8_t>(f->formula.Bytes(), f->formula.Bytes() + 9000), tokens);
    EXPECT_EQ(f->formula.TokenLength(), 100);
    EXPECT_EQ(f->Length(), int32_t(22 + 9000 + 4));
    std::vector<uint8_t> out = WriteOne(*f);
    ASSERT_GE(out.size(), 8228u);
    EXPECT_EQ(out[2] | out[3] << 8, 8224);
    EXPECT_EQ(out[8228] | out[8229] << 8, 0x003C);
    EXPECT_EQ(size_t(out[8230] | out[8231] << 8), 9000 + 22 - 8224);
    auto back = ReadOne<XlFormula>(out);
    EXPECT_EQ(std::vector<uint8_t>(back->formula.Bytes(), back->formula.Bytes() + back->formula.Size()), tokens);
}

TEST(XlCellRecords, RowsAreWrittenWithTheirFixedBits) {
    auto row = ReadOne<XlRow>(
        Bytes().record(0x0208, Bytes().u16(7).u16(0).u16(3).u16(0x8000 | 300).u16(0x1234).u16(0).u16(0x0025).u16(0x300F))
            .b);
    EXPECT_EQ(row->GetHeight(), 300);
    EXPECT_EQ(row->GetDefaultHeight(), 1);
    EXPECT_EQ(row->GetOutlineLevel(), 5);
    EXPECT_EQ(row->GetZeroHeight(), 1);
    EXPECT_EQ(row->GetXf(), 15);
    EXPECT_EQ(row->GetThickTop(), 1);
    EXPECT_EQ(row->GetThickBottom(), 1);
    std::vector<uint8_t> out = WriteOne(*row);
    EXPECT_EQ(out, Bytes().record(0x0208, Bytes().u16(7).u16(0).u16(3).u16(0x8000 | 300).u16(0).u16(0).u16(0x0125)
                                              .u16(0x300F)).b);
}

}  // namespace
