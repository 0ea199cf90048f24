// The worksheet's used extent kept through stores and removals in random order,
// checked against a walk of every record.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sheet/engine/ISpreadSheet.h"

using namespace VRN::TL_Engine;

namespace {

void ExpectExtentOfRecords(CSpreadSheet& sheet) {
    int32_t lastRow = 0, lastCol = 0;
    for (auto it = sheet.CellsBegin(); it != sheet.CellsEnd(); ++it) {
        lastRow = std::max(lastRow, it->second.Row());
        lastCol = std::max(lastCol, it->second.Column());
    }
    ASSERT_EQ(sheet.GetUsedRowCount(), lastRow + 1);
    ASSERT_EQ(sheet.GetUsedColumnCount(), lastCol + 1);
}

TEST(SheetExtent, FollowsRandomStoresAndRemovals) {
    CSpreadSheet sheet(nullptr, 0);
    sheet.Reset(kSheetRows, kSheetColumns);
    std::mt19937 random(7);
    std::vector<TCellData> stored;
    for (int step = 0; step < 4000; ++step) {
        if (stored.empty() || random() % 3 != 0) {
            TCellData d(static_cast<int32_t>(random() % 300), static_cast<int32_t>(random() % 256));
            d.m_value = TCellValue::Number(step);
            sheet.SetCell(d);
            stored.push_back(d);
        } else {
            size_t i = random() % stored.size();
            sheet.RemoveCell(stored[i]);
            stored.erase(stored.begin() + static_cast<long>(i));
        }
        ExpectExtentOfRecords(sheet);
    }
    for (const TCellData& d : stored) sheet.RemoveCell(d);
    EXPECT_EQ(sheet.GetCellCount(), 0u);
    EXPECT_EQ(sheet.GetUsedRowCount(), 1);
    EXPECT_EQ(sheet.GetUsedColumnCount(), 1);
    // Storing an empty record removes the cell, and the extent follows.
    TCellData far(900, 200);
    far.m_value = TCellValue::Number(1);
    sheet.SetCell(far);
    far.m_value = TCellValue();
    sheet.SetCell(far);
    EXPECT_EQ(sheet.GetUsedColumnCount(), 1);
    sheet.Reset(kSheetRows, kSheetColumns);
    TCellData one(3, 3);
    one.m_value = TCellValue::Number(1);
    sheet.SetCell(one);
    sheet.RemoveCell(one);
    EXPECT_EQ(sheet.GetUsedColumnCount(), 1);
}

}  // namespace
