// The record groups of a selected sheet read into the model's collections.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "tests/sheet/xls/XlsTestSupport.h"

using namespace xlstest;

namespace {

TEST(XlSheetGroups, WindowsPanesColumnsAndMergedAreas) {
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_formatting.xls", u""), 0);
    // Before any sheet is selected: one default window, no merged areas.
    XlSheetPresentationTable windows;
    reader.ReadSheetPresentations(&windows);
    EXPECT_EQ(windows.PresentationCount(), 1u);
    XlMergeTable merges;
    reader.ReadMergeTable(&merges);
    size_t frozen = 0, merged = 0, columns = 0, selections = 0;
    for (uint32_t i = 0; i < reader.SheetCount(); ++i) {
        reader.SelectSubstream(int32_t(i));
        reader.ReadSheetPresentations(&windows);
        ASSERT_GE(windows.PresentationCount(), 1u);
        const XlSheetPresentation* p = windows.GetPresentation(0);
        ASSERT_NE(p->Window2(), nullptr);
        // A frozen window comes with its pane.
        if (p->Window2()->frozen) {
            ++frozen;
            ASSERT_NE(p->Pane(), nullptr);
            EXPECT_TRUE(p->Pane()->topRow > 0 || p->Pane()->leftColumn > 0);
        }
        for (int32_t pane = 0; pane < 4; ++pane) selections += p->GetSelection(pane) != nullptr;
        reader.ReadMergeTable(&merges);
        merged += merges.RefCount();
        XlColumnTable cols;
        reader.ReadColumnTable(&cols);
        columns += cols.Count();
    }
    EXPECT_LE(frozen, reader.SheetCount());
    EXPECT_GE(merged, 2u);
    EXPECT_GT(columns, 0u);
    EXPECT_GE(selections, reader.SheetCount());
    XlPageProperties page;
    reader.GetPageProperties(&page);
    XlCellTableInfo extent;
    reader.GetCellTableInfo(&extent);
    EXPECT_GT(extent.rowAfterLast, extent.firstRow);
}

}  // namespace

#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"

namespace {

TEST(XlSheetGroups, ConditionalFormatsWithTheirRules) {
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_formatting.xls", u""), 0);
    size_t formats = 0, rules = 0;
    for (uint32_t i = 0; i < reader.SheetCount(); ++i) {
        reader.SelectSubstream(int32_t(i));
        XlConditionalFormatTable table;
        reader.ReadConditionalFormats(&table);
        formats += table.FormatCount();
        for (uint32_t k = 0; k < table.FormatCount(); ++k) {
            EXPECT_NE(table.GetFormat(k)->CondFmt(), nullptr);
            rules += table.GetFormat(k)->Count();
        }
    }
    // Five formats with five rules in all; the writer left empty records numbered
    // 0xFFFF among them where rules of a later kind would stand, and the group
    // goes on behind each.
    EXPECT_EQ(formats, 5u);
    EXPECT_EQ(rules, 5u);
}

}  // namespace
