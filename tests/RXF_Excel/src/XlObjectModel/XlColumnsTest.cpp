// Column records and merged areas: the column table's clamped columns, ranges that
// pass between MERGECELLS records and the merge table, and whole-row and
// whole-column areas from the engine, which must reach the file as 65535 and 255.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "base/core/CsException.h"

TEST(XlColumns, DefaultsOfTheWidthRecords) {
    XlDefaultRowHeight height;
    EXPECT_EQ(height.GetHeight(), 255);
    EXPECT_EQ(height.GetUnsynced() + height.GetDyZero() + height.GetExAsc() + height.GetExDsc(), 0);
    EXPECT_EQ(height.RecordNumber(), 0x0225);
    EXPECT_EQ(height.Length(), 4);
    XlDefColWidth width(8);
    EXPECT_EQ(width.GetWidth(), 8);
    EXPECT_EQ(width.Version(), 8);
    EXPECT_EQ(XlDefColWidth().Version(), 9);
}

TEST(XlColumns, ColumnTableClampsColumn256AndChecksPositions) {
    XlColumnTable table;
    for (int16_t last : {255, 256}) {
        auto* info = new XlColInfo();
        info->SetFirstColumn(3);
        info->SetLastColumn(last);
        info->SetWidth(2560);
        info->SetXf(-1);
        info->SetHidden(1);
        table.Add(info);
    }
    EXPECT_EQ(table.GetLastColumn(0), 255);
    EXPECT_EQ(table.GetLastColumn(1), 255);
    EXPECT_EQ(table.GetFirstColumn(1), 3);
    EXPECT_EQ(table.GetColumnWidth(1), 2560);
    EXPECT_EQ(table.GetColumnFormat(0), -1);
    EXPECT_TRUE(table.IsColumnHidden(0));
    try {
        table.GetColumnWidth(2);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
}

TEST(XlColumns, MergeRecordLengthsAndRangesPassedWithoutCopying) {
    XlMergeTable table;
    XlRef* kept[3];
    {
        XlMerge record;
        for (int i = 0; i < 3; ++i) {
            kept[i] = new XlRef();
            kept[i]->firstRow = uint16_t(i);
            record.AddRef(kept[i]);
        }
        EXPECT_EQ(record.ComputeLength(), 26);
        table.TakeFrom(record);
        EXPECT_EQ(record.RefCount(), 0u);
    }
    ASSERT_EQ(table.RefCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(table.GetRef(i), kept[i]);
    EXPECT_EQ(table.GetRef(2)->firstRow, 2);  // still alive after the record went
    XlMerge empty;
    EXPECT_THROW(empty.AddRef(nullptr), CsException);
    EXPECT_THROW(table.GetRef(3), CsException);
}

// The engine records merges of whole columns with row 1048575 and of whole rows
// with column 16383; BIFF8 holds 65535 and 255 there. Cutting to 16 bits would
// keep 0xFFFF by luck for rows but write 0x3FFF for columns.
TEST(XlColumns, WholeRowAndColumnAreasMapToTheSheetLimits) {
    struct Case {
        int32_t top, left, bottom, right;
        uint16_t firstRow, firstColumn, lastRow, lastColumn;
    } cases[] = {
        {0, 2, 1048575, 3, 0, 2, 65535, 3},           // C:D
        {4, 0, 6, 16383, 4, 0, 6, 255},               // 5:7
        {0, 0, 1048575, 16383, 0, 0, 65535, 255},     // the whole sheet
        {10, 10, 20, 20, 10, 10, 20, 20},             // inside the sheet: unchanged
        {65535, 255, 65535, 255, 65535, 255, 65535, 255},
        {70000, 300, 80000, 400, 65535, 255, 65535, 255},  // past the sheet
    };
    XlMergeTable table;
    for (const Case& c : cases) table.AddSheetArea(c.top, c.left, c.bottom, c.right);
    CsSimpleHeapVector<XlRecord> records;
    table.MakeRecords(records);
    ASSERT_EQ(records.GetCount(), 1u);
    auto* merge = dynamic_cast<XlMerge*>(records.At(0));
    ASSERT_NE(merge, nullptr);
    ASSERT_EQ(merge->RefCount(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const XlRef* r = merge->GetRef(uint32_t(i));
        EXPECT_EQ(r->firstRow, cases[i].firstRow);
        EXPECT_EQ(r->firstColumn, cases[i].firstColumn);
        EXPECT_EQ(r->lastRow, cases[i].lastRow);
        EXPECT_EQ(r->lastColumn, cases[i].lastColumn);
        EXPECT_FALSE(r->shortColumns);
    }
}

// A range that arrived with a raw engine column (as a record from elsewhere might
// hold it) is written with the sheet's last column; MERGECELLS records hold at
// most 1024 ranges and borrow them from the table.
TEST(XlColumns, MergeRecordsForWritingSplitAt1024AndClampRawColumns) {
    XlMergeTable table;
    for (int i = 0; i < 2100; ++i) {
        auto* r = new XlRef();
        r->firstRow = r->lastRow = uint16_t(i);
        r->firstColumn = 0;
        r->lastColumn = uint16_t(i == 2099 ? XlRef::kEngineLastColumn : 1);
        table.AddRef(r);
    }
    {
        CsSimpleHeapVector<XlRecord> records;
        table.MakeRecords(records);
        ASSERT_EQ(records.GetCount(), 3u);
        const uint32_t counts[] = {1024, 1024, 52};
        for (uint32_t k = 0; k < 3; ++k) {
            auto* m = static_cast<XlMerge*>(records.At(k));
            EXPECT_EQ(m->RefCount(), counts[k]);
            EXPECT_EQ(m->Length(), int32_t(8 * counts[k] + 2));
            EXPECT_EQ(m->Length(), m->ComputeLength());
        }
        EXPECT_EQ(static_cast<XlMerge*>(records.At(2))->GetRef(51)->lastColumn, 255);
    }
    EXPECT_EQ(table.RefCount(), 2100u);
    EXPECT_EQ(table.GetRef(2099)->lastColumn, 255);
    EXPECT_EQ(table.GetRef(0)->lastColumn, 1);
}
