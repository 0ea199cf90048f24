// The sheet window, merged-cell and conditional-format groups read from a
// hand-made sheet: settings records between windows, the runs the reader takes,
// the record after a group left unread, and reads before a sheet is selected.
#include <gtest/gtest.h>

#include <string>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

Bytes Selection(uint8_t pane, uint16_t row) {
    return Bytes().u8(pane).u16(row).u16(0).u16(0).u16(1).u16(row).u16(row).u8(0).u8(0);
}

Bytes Merge(std::initializer_list<uint16_t> rows) {
    Bytes b;
    b.u16(uint32_t(rows.size()));
    for (uint16_t r : rows) b.u16(r).u16(r + 1).u16(0).u16(2);
    return b;
}

Bytes CondFmt(uint16_t rules, uint16_t row) { return Bytes().u16(rules).u16(1).u16(row).u16(row).u16(0).u16(0).u16(1).u16(row).u16(row).u16(0).u16(0); }
Bytes Cf(uint8_t comparison) { return Bytes().u8(1).u8(comparison).u16(1).u16(0).u32(0).u16(0).u8(0x1D); }

struct Sheet {
    Sheet() {
        Bytes sheet;
        sheet.record(0x023E, Bytes().u16(0x06BE).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));  // frozen
        sheet.record(0x0041, Bytes().u16(0).u16(3).u16(3).u16(0).u8(2).u8(0));
        sheet.record(0x001D, Selection(3, 0));
        sheet.record(0x001D, Selection(2, 7));
        sheet.record(0x00E5, Merge({0}));  // between the window's settings: passed over
        sheet.record(0x00A0, Bytes().u16(3).u16(4));
        sheet.record(0x01B0, CondFmt(2, 1));
        sheet.record(0x01B1, Cf(1));
        sheet.record(0x01B1, Cf(5));
        sheet.record(0x01B0, CondFmt(1, 4));
        sheet.record(0x01B1, Cf(3));
        sheet.record(0x00E5, Merge({10, 20}));  // the last run of merged cells
        path = tmp / "windows.xls";
        WriteCompoundFile(path, OneSheetWorkbook(sheet));
        InstallDefaultFileOps();
    }
    TempFolder tmp;
    std::string path;
};

TEST(XlSheetWindowAndFormatGroups, BeforeASheetIsSelected) {
    Sheet file;
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), u""), 0);
    XlMergeTable merges;
    reader.ReadMergeTable(&merges);
    EXPECT_EQ(merges.RefCount(), 0u);
    XlSheetPresentationTable windows;
    reader.ReadSheetPresentations(&windows);
    ASSERT_EQ(windows.PresentationCount(), 1u);
    ASSERT_NE(windows.GetPresentation(0)->Window2(), nullptr);
    EXPECT_EQ(windows.GetPresentation(0)->Pane(), nullptr);
    EXPECT_EQ(windows.GetPresentation(0)->Scl(), nullptr);
}

TEST(XlSheetWindowAndFormatGroups, WindowSettingsMergedRunsAndConditionalFormats) {
    Sheet file;
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), u""), 0);
    reader.SelectSubstream(0);

    XlSheetPresentationTable windows;
    reader.ReadSheetPresentations(&windows);
    ASSERT_EQ(windows.PresentationCount(), 1u);
    const XlSheetPresentation& window = *windows.GetPresentation(0);
    ASSERT_NE(window.Pane(), nullptr);
    EXPECT_EQ(window.Pane()->topRow, 3);
    ASSERT_NE(window.GetSelection(3), nullptr);
    ASSERT_NE(window.GetSelection(2), nullptr);
    EXPECT_EQ(window.GetSelection(2)->activeRow, 7);
    ASSERT_NE(window.Scl(), nullptr);
    EXPECT_EQ(window.Scl()->GetNumerator(), 3);
    EXPECT_EQ(window.Scl()->GetDenominator(), 4);

    XlMergeTable merges;
    reader.ReadMergeTable(&merges);
    ASSERT_EQ(merges.RefCount(), 2u);
    EXPECT_EQ(merges.GetRef(0)->firstRow, 10);
    EXPECT_EQ(merges.GetRef(1)->firstRow, 20);
    EXPECT_EQ(merges.GetRef(1)->lastColumn, 2);

    XlConditionalFormatTable formats;
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        reader.ReadConditionalFormats(&formats);
        ASSERT_EQ(formats.FormatCount(), 2u);
        ASSERT_EQ(formats.GetFormat(0)->Count(), 2u);
        ASSERT_EQ(formats.GetFormat(1)->Count(), 1u);
        EXPECT_EQ(formats.GetFormat(0)->CondFmt()->GetRef(0)->firstRow, 1);
        EXPECT_EQ(formats.GetFormat(1)->CondFmt()->GetRef(0)->firstRow, 4);
        EXPECT_EQ(static_cast<XlCf*>(formats.GetFormat(0)->Record(1))->comparison, 5);
        EXPECT_EQ(static_cast<XlCf*>(formats.GetFormat(1)->Record(0))->comparison, 3);
        EXPECT_EQ(NextRecordNumber(reader), 0x00E5);
    }
}

}  // namespace
