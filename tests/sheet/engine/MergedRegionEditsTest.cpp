// Merged-region commands and operations with undo and redo.
#include <gtest/gtest.h>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/MergedRegionEdits.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

namespace {
class Merge : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    Tallyra_DOM dom{&strings, nullptr};
    void SetUp() override { dom.NewWorkbook(); }
    MergedRegionList& regions() { return dom.GetWorkbook()->GetSheet(0)->GetMergedRegions(); }
};
}  // namespace

TEST_F(Merge, AddUndoRedo) {
    TL_Operation_AddMergedRegion op(0, TCellRange(1, 1, 2, 3));
    dom.ExecuteOperation(op, nullptr);
    ASSERT_EQ(regions().Count(), 1);
    dom.Undo();
    EXPECT_EQ(regions().Count(), 0);
    dom.Redo();
    EXPECT_EQ(regions().All()[0], TCellRange(1, 1, 2, 3));
}

TEST_F(Merge, WholeColumnRegionsUseTheLargeLimits) {
    TL_Operation_AddMergedRegion op(0, TCellRange(0, 2, 1048575, 3));
    dom.ExecuteOperation(op, nullptr);
    EXPECT_EQ(regions().Query(TCellRange(500, 2, 500, 2)).size(), 1u);
}

TEST_F(Merge, RemoveEveryIntersectingRegion) {
    regions().Add(TCellRange(0, 0, 1, 1));
    regions().Add(TCellRange(5, 5, 6, 6));
    regions().Add(TCellRange(20, 20, 21, 21));
    TL_Operation_RemoveMergedRegions op(0, TCellRange(1, 1, 5, 5));
    dom.ExecuteOperation(op, nullptr);
    ASSERT_EQ(regions().Count(), 1);
    dom.Undo();
    EXPECT_EQ(regions().Count(), 3);
    dom.Redo();
    EXPECT_EQ(regions().Count(), 1);
    TL_Operation_RemoveMergedRegions none(0, TCellRange(40, 40, 41, 41));
    const size_t before = dom.GetHistory().UndoCount();
    dom.ExecuteOperation(none, nullptr);
    EXPECT_EQ(dom.GetHistory().UndoCount(), before);
}
