// Selecting a sheet: its BOF checked, its records scanned once for the
// positions of their groups and the sheet's settings, embedded charts passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

// The record number found at a position of the reader's workbook stream.
uint16_t NumberAt(XlBinaryReader& reader, int32_t position) {
    reader.Stream()->Seek(position, 0);
    XlHeader h;
    reader.Parser()->ReadHeader(h, 9);
    return h.recordNumber;
}

TEST(XlSubstream, EverySheetOfTheFixturesIsScanned) {
    InstallDefaultFileOps();
    for (const char* file : {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formulas.xls",
                             "fixtures/sheet/sheet_charts_images.xls", "fixtures/sheet/sheet_large.xls",
                             "fixtures/encrypted/enc_xor_sheet_formulas.xls"}) {
        SCOPED_TRACE(file);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(file, u"Lumora1"), 0);
        size_t withRows = 0;
        for (uint32_t i = 0; i < reader.SheetCount(); ++i) {
            reader.SelectSubstream(int32_t(i));
            EXPECT_EQ(reader.SelectedSubstream(), int32_t(i));
            EXPECT_EQ(reader.SubstreamVersion(), 9);
            EXPECT_EQ(reader.Positions().windows, -1);
            const XlSubstreamPositions& p = reader.SubstreamPositions();
            ASSERT_NE(p.windows, -1);
            EXPECT_EQ(NumberAt(reader, p.windows), 0x023E);
            if (p.columns != -1) EXPECT_EQ(NumberAt(reader, p.columns), 0x007D);
            if (p.mergedCells != -1) EXPECT_EQ(NumberAt(reader, p.mergedCells), 0x00E5);
            if (reader.HasRowBlock()) {
                ++withRows;
                EXPECT_EQ(NumberAt(reader, reader.RowBlockPosition()), 0x0208);
                // Every row block an index lists ends with its DBCell record (some
                // writers leave the index out).
                const uint32_t blocks = reader.IndexRecord() ? reader.IndexRecord()->Count() : 0;
                EXPECT_EQ(blocks, reader.RowBlockCount());
                for (uint32_t b = 0; b < blocks; ++b)
                    EXPECT_EQ(NumberAt(reader, int32_t(reader.IndexRecord()->Offsets()[b])), 0x00D7);
            }
            const XlCellTableInfo& extent = reader.SubstreamProperties().cellTableInfo;
            EXPECT_GE(extent.rowAfterLast, extent.firstRow + 1);
        }
        EXPECT_GT(withRows, 0u);
    }
}

TEST(XlSubstream, SheetSettingsOfTheFormattingWorkbook) {
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_formatting.xls", u""), 0);
    ChVector<OcText*> names;
    reader.SheetNames(names);
    bool protectedSheet = false, landscape = false, merged = false, tabColour = false;
    for (uint32_t i = 0; i < reader.SheetCount(); ++i) {
        reader.SelectSubstream(int32_t(i));
        protectedSheet |= reader.WorksheetProtection().sheetProtected != 0;
        landscape |= reader.SubstreamProperties().pageProperties.portrait == 0;
        merged |= reader.SubstreamPositions().mergedCells != -1;
        tabColour |= reader.WorksheetProperties().tabColor != -1;
    }
    for (OcText* t : names) delete t;
    EXPECT_TRUE(protectedSheet);
    EXPECT_TRUE(landscape);
    EXPECT_TRUE(merged);
    EXPECT_TRUE(tabColour);
}

TEST(XlSubstream, SelectingAgainAndErrors) {
    TempFolder tmp;
    const std::string path = tmp / "book.xls";
    Bytes s;
    s.record(0x0809, Biff8Bof());
    const size_t firstAt = s.b.size() + 4;
    s.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("A"));
    const size_t secondAt = s.b.size() + 4;
    s.record(0x0085, Bytes().u32(0).u8(0).u8(0x07).u8(1).u8(0).str8("B"));  // an unknown sheet type
    s.record(0x000A, Bytes());
    const uint32_t sheetA = uint32_t(s.b.size());
    s.record(0x0809, Biff8Bof(0x0010));
    s.record(0x0208, Bytes().u16(0).u16(0).u16(1).u16(255).u16(0).u16(0).u16(0x100).u16(15));
    s.record(0x0203, Bytes().u16(0).u16(0).u16(15).u32(0).u32(0x3FF00000));
    s.record(0x0208, Bytes().u16(1).u16(0).u16(1).u16(255).u16(0).u16(0).u16(0x100).u16(15));
    const uint32_t chart = uint32_t(s.b.size());
    s.record(0x0809, Biff8Bof(0x0020)).record(0x00E5, Bytes().u16(0)).record(0x000A, Bytes());
    const uint32_t merge2 = uint32_t(s.b.size());
    s.record(0x00E5, Bytes().u16(0));
    s.record(0x01AA, Bytes()).record(0x0012, Bytes().u16(1)).record(0x01AB, Bytes());
    s.record(0x01AA, Bytes()).record(0x01AB, Bytes());
    s.record(0x0013, Bytes().u16(0xABCD));  // right after the last custom view
    s.record(0x000A, Bytes());
    for (size_t at : {firstAt, secondAt}) {
        s.b[at] = uint8_t(sheetA);
        s.b[at + 1] = uint8_t(sheetA >> 8);
    }
    WriteCompoundFile(path, s.b);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    ASSERT_EQ(reader.SheetCount(), 2u);
    reader.SelectSubstream(0);
    EXPECT_EQ(reader.RowBlockPosition(), int32_t(sheetA + 20));
    EXPECT_EQ(reader.SubstreamPositions().mergedCells, int32_t(merge2));
    EXPECT_NE(reader.SubstreamPositions().customViews, -1);
    EXPECT_EQ(reader.WorksheetProtection().passwordHash, 0xABCD);
    EXPECT_EQ(reader.WorksheetProtection().sheetProtected, 0);  // inside a custom view
    (void)chart;
    try {
        reader.SelectSubstream(1);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1010);
    }
    EXPECT_EQ(reader.SelectedSubstream(), -1);
    try {
        reader.SelectSubstream(2);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
}

}  // namespace
