// Row heights and column widths: runs written for whole-row and whole-column
// selections, hidden rows shown again, and the sheet defaults for a whole sheet.
#include <gtest/gtest.h>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/RowColumnSizes.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

namespace {

class Sizes : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    Tallyra_DOM dom{&strings, nullptr};
    void SetUp() override { dom.NewWorkbook(); }
    ISpreadSheet& sheet() { return *dom.GetWorkbook()->GetSheet(0); }
    size_t Run(std::initializer_list<TCellRange> ranges, bool rows, bool cols, int size) {
        CellRangeCollectionPtr c(new CellRangeCollection);
        for (const TCellRange& r : ranges) c->Add(TCellRangeEx(r, nullptr, nullptr));
        TL_Operation_ResizeRowsAndOrColumns op(0, c.get(), rows, cols, size);
        TL_EditContextPtr ctx(new TL_EditContext_ChangeRowOrColumnSize(&sheet(), c.get()));
        const size_t before = dom.GetHistory().UndoCount();
        dom.ExecuteOperation(op, ctx.get());
        return dom.GetHistory().UndoCount() - before;
    }
};

}  // namespace

TEST_F(Sizes, WholeRowsGetOneRunAndHiddenRowsShow) {
    sheet().GetRowRuns().SetRange(7, 7, RunInfo(-1, 4, 1, true));
    EXPECT_EQ(Run({TCellRange(4, 0, 8, 255)}, true, false, 400), 1u);
    const RowOrColumnRangeInfoList& runs = sheet().GetRowRuns();
    EXPECT_EQ(runs.SizeAt(4, 0), 400);
    EXPECT_EQ(runs.SizeAt(8, 0), 400);
    const RowOrColumnRangeInfo& seven = runs.At(static_cast<uint32_t>(runs.FindRange(7)));
    EXPECT_FALSE(seven.m_info.m_bHidden);
    EXPECT_EQ(seven.m_info.m_nFormat, 4);
    EXPECT_EQ(seven.m_info.m_nOutlineLevel, 1);
    EXPECT_EQ(Run({TCellRange(4, 0, 8, 255)}, true, false, 400), 0u);  // already that size
    dom.Undo();
    EXPECT_TRUE(sheet().GetRowRuns().At(0).m_info.m_bHidden);
    EXPECT_EQ(sheet().GetRowRuns().SizeAt(5, 240), 240);
}

TEST_F(Sizes, AllRowsChangeTheDefault) {
    sheet().GetRowRuns().SetRange(2, 3, RunInfo(500, -1, 0, false));
    EXPECT_EQ(Run({TCellRange(0, 0, 65535, 255)}, true, false, 360), 1u);
    EXPECT_EQ(sheet().GetDefaultRowHeight(), 360);
    EXPECT_EQ(sheet().GetRowRuns().SizeAt(2, 0), 0);  // size reset to the default marker
    dom.Undo();
    EXPECT_EQ(sheet().GetDefaultRowHeight(), 240);
    EXPECT_EQ(sheet().GetRowRuns().SizeAt(2, 0), 500);

    EXPECT_EQ(Run({TCellRange(0, 0, 65535, 255)}, true, false, -1), 1u);
    EXPECT_EQ(sheet().GetDefaultRowHeight(), 240);
    EXPECT_EQ(sheet().GetRowRuns().SizeAt(2, 99), 99);
}

TEST_F(Sizes, SelectionsThatDoNotMatchAreIgnored) {
    EXPECT_EQ(Run({TCellRange(0, 1, 65535, 2)}, true, false, 400), 0u);  // columns, rows asked
    EXPECT_EQ(Run({TCellRange(0, 0, 5, 5)}, true, true, 400), 0u);       // a plain range
    EXPECT_EQ(Run({TCellRange(0, 1, 65535, 2)}, false, true, 2000), 1u);
    EXPECT_EQ(sheet().GetColumnRuns().SizeAt(2, 0), 2000);
}

TEST_F(Sizes, SeveralIntervalsInOneTransaction) {
    EXPECT_EQ(Run({TCellRange(2, 0, 3, 255), TCellRange(10, 0, 12, 255)}, true, false, 300), 1u);
    EXPECT_EQ(sheet().GetRowRuns().GetCount(), 2u);
    dom.Undo();
    EXPECT_EQ(sheet().GetRowRuns().GetCount(), 0u);
}
