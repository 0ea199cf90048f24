// Worksheet cell store: sparse records, extent upkeep, active cell, panes and
// opaque filter data.
#include <gtest/gtest.h>

#include <memory>

#include "sheet/engine/ISpreadSheet.h"

using namespace VRN::TL_Engine;

namespace {

std::unique_ptr<ISpreadSheet> NewSheet() {
    return std::unique_ptr<ISpreadSheet>(CreateSheet(nullptr, CsString("S"), 0, kSheetRows, kSheetColumns));
}

TCellData Number(int row, int col, double v) {
    TCellData d(row, col);
    d.m_value = TCellValue::Number(v);
    return d;
}

}  // namespace

TEST(SpreadSheet, NewSheetDefaults) {
    auto s = NewSheet();
    EXPECT_EQ(s->GetUsedRowCount(), 1);
    EXPECT_EQ(s->GetUsedColumnCount(), 1);
    EXPECT_EQ(s->GetCellCount(), 0u);
    EXPECT_EQ(s->GetDefaultColumnWidth(), 720);
    EXPECT_EQ(s->GetDefaultRowHeight(), 240);
    EXPECT_EQ(s->GetFirstScrollableCell(), TCellRef(-1, -1));
    EXPECT_EQ(s->GetRowLimit(), 65536);
    EXPECT_EQ(s->GetColumnLimit(), 256);
}

TEST(SpreadSheet, EmptyRecordRemovesAndFormattedEmptyStays) {
    auto s = NewSheet();
    s->SetCell(Number(2, 3, 1.5));
    ASSERT_FALSE(s->IsCellEmpty(2, 3));
    s->SetCell(TCellData(2, 3));
    EXPECT_TRUE(s->IsCellEmpty(2, 3));
    EXPECT_EQ(s->GetCellCount(), 0u);

    TCellData formatted(4, 4);
    formatted.m_nFormat = 7;
    s->SetCell(formatted);
    TCellData read(4, 4);
    ASSERT_TRUE(s->GetCell(read));
    EXPECT_EQ(read.m_nFormat, 7);
    EXPECT_EQ(read.m_value.m_nType, kValueEmpty);
}

TEST(SpreadSheet, GetCellLeavesMissingRecordUntouched) {
    auto s = NewSheet();
    TCellData probe(9, 9);
    probe.m_nFormat = 42;
    EXPECT_FALSE(s->GetCell(probe));
    EXPECT_EQ(probe.m_nFormat, 42);
}

TEST(SpreadSheet, ExtentShrinksOnRemoval) {
    auto s = NewSheet();
    s->SetCell(Number(3, 7, 1));
    s->SetCell(Number(10, 2, 2));
    EXPECT_EQ(s->GetUsedRowCount(), 11);
    EXPECT_EQ(s->GetUsedColumnCount(), 8);
    s->RemoveCell(TCellData(10, 2));
    EXPECT_EQ(s->GetUsedRowCount(), 4);
    EXPECT_EQ(s->GetUsedColumnCount(), 8);
    s->RemoveCell(TCellData(3, 7));
    EXPECT_EQ(s->GetUsedRowCount(), 1);
    EXPECT_EQ(s->GetUsedColumnCount(), 1);
    s->RemoveCell(TCellData(50, 50));  // missing: nothing happens
    EXPECT_EQ(s->GetCellCount(), 0u);
}

TEST(SpreadSheet, ExtentScanWithManyRecords) {
    // Above 256 records a row is probed cell by cell.
    auto s = NewSheet();
    for (int r = 0; r < 300; ++r) s->SetCell(Number(r, r % 5, r));
    s->SetCell(Number(1000, 0, 1));
    s->RemoveCell(TCellData(1000, 0));
    EXPECT_EQ(s->GetUsedRowCount(), 300);
    EXPECT_EQ(s->GetUsedColumnCount(), 5);
}

TEST(SpreadSheet, IterationIsRowMajor) {
    auto s = NewSheet();
    s->SetCell(Number(1, 0, 2));
    s->SetCell(Number(0, 255, 1));
    auto it = s->CellsBegin();
    ASSERT_NE(it, s->CellsEnd());
    EXPECT_EQ(it->second.Row(), 0);
    EXPECT_EQ(it->second.Column(), 255);
    ++it;
    EXPECT_EQ(it->second.Row(), 1);
    EXPECT_EQ(it->second.Column(), 0);
}

TEST(SpreadSheet, ActiveCellChangedFlag) {
    auto s = NewSheet();
    s->ChangeActiveCell(TCellRef(0, 0));
    EXPECT_FALSE(s->IsActiveCellChanged());
    s->SetActiveCell(TCellRef(5, 5));
    EXPECT_FALSE(s->IsActiveCellChanged());
    s->ChangeActiveCell(TCellRef(6, 6));
    EXPECT_TRUE(s->IsActiveCellChanged());
    EXPECT_EQ(s->GetActiveCell(), TCellRef(6, 6));
}

TEST(SpreadSheet, PaneActiveCells) {
    auto s = NewSheet();
    s->SetPaneActiveCell(2, new TCellRef(3, 4));
    ASSERT_NE(s->GetPaneActiveCell(2), nullptr);
    EXPECT_EQ(*s->GetPaneActiveCell(2), TCellRef(3, 4));
    s->SetPaneActiveCell(2, nullptr);  // deletes the previous one (checked by the leak sanitizer)
    EXPECT_EQ(s->GetPaneActiveCell(2), nullptr);
    EXPECT_EQ(s->GetPaneActiveCell(4), nullptr);
    EXPECT_EQ(s->GetPaneActiveCell(-1), nullptr);
    TCellRef outside(1, 1);
    s->SetPaneActiveCell(7, &outside);  // ignored; stays the caller's
    s->SetPaneActiveCell(1, new TCellRef(0, 0));
}

TEST(SpreadSheet, FirstScrollableCellWithFrozenPanes) {
    auto s = NewSheet();
    TPaneInfo p;
    p.m_nType = 3;
    p.m_nFrozenRows = 2;
    p.m_nFrozenColumns = 1;
    s->SetPane(p);
    s->SetTopLeftCell(TCellRef(10, 4));
    EXPECT_EQ(s->GetFirstScrollableCell(), TCellRef(12, 5));
}

TEST(SpreadSheet, OpaqueFilterDataByIdentifier) {
    auto s = NewSheet();
    s->SetOpaqueFilterData(new OpaqueFilterData(0));
    EXPECT_NE(s->GetOpaqueFilterData(0), nullptr);
    EXPECT_EQ(s->GetOpaqueFilterData(1), nullptr);
    s->SetOpaqueFilterData(new OpaqueFilterData(1));
    EXPECT_EQ(s->GetOpaqueFilterData(0), nullptr);
}

TEST(SpreadSheet, CanInsertRowFalseWithLastRowUsed) {
    auto s = NewSheet();
    EXPECT_TRUE(s->CanInsertRow());
    s->SetCell(Number(65535, 0, 1));
    EXPECT_FALSE(s->CanInsertRow());
    EXPECT_TRUE(s->CanInsertColumn());
    s->SetCell(Number(0, 255, 1));
    EXPECT_FALSE(s->CanInsertColumn());
}

TEST(SpreadSheet, ChartsMadeOnceAndResetKeepsName) {
    auto s = NewSheet();
    TL_Charts* c = s->GetCharts();
    EXPECT_EQ(c, s->GetCharts());
    s->GetMergedRegions().Add(TCellRange(0, 0, 1, 1));
    s->SetCell(Number(1, 1, 1));
    s->Reset(100, 10);
    EXPECT_EQ(s->GetMergedRegions().Count(), 0);
    EXPECT_EQ(s->GetCellCount(), 0u);
    EXPECT_EQ(s->GetRowLimit(), 100);
    EXPECT_TRUE(s->GetName() == CsString("S"));
}

TEST(SpreadSheet, OutOfGridPositionsNeverAliasCells) {
    auto s = NewSheet();
    s->SetCell(Number(4464, 0, 1));  // 70000 would wrap to this row in 16 bits
    s->SetCell(Number(70000, 0, 2));
    s->SetCell(Number(0, 300, 3));
    s->SetCell(Number(-1, -1, 4));
    EXPECT_EQ(s->GetCellCount(), 1u);
    TCellData probe(4464, 0);
    ASSERT_TRUE(s->GetCell(probe));
    EXPECT_EQ(probe.m_value.m_dNumber, 1);
    EXPECT_TRUE(s->IsCellEmpty(70000, 0));
    TCellData outside(70000, 0);
    EXPECT_FALSE(s->GetCell(outside));
    s->RemoveCell(outside);
    EXPECT_EQ(s->GetCellCount(), 1u);
    EXPECT_EQ(s->GetUsedRowCount(), 4465);
}
