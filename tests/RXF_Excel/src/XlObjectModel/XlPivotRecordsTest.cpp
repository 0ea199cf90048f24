// Pivot records: line items that are not built without a line count, SXEX
// without strings, page items without an array, and the pivot cache list.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "base/core/CsException.h"

TEST(XlPivotRecords, DefaultsThatDecideWhatIsRead) {
    XlSxLi li(XlHeader(0x00B5, 20, 9));
    EXPECT_EQ(li.indexCount, -1);
    li.SetIndexCount(2);
    auto* item = new XlSXLineItem(li.indexCount);
    item->SetIndexes(new uint16_t[2]{1, 2}, 2);
    li.AppendLineItem(item);
    EXPECT_EQ(li.GetLineItem(0)->indexCount, 2);
    EXPECT_THROW(li.AppendLineItem(nullptr), CsException);
    EXPECT_THROW(li.GetLineItem(1), CsException);

    XlSxEx ex(XlHeader(0x00F1, 24, 9));
    EXPECT_FALSE(XlSxEx::HasStrings(24));
    for (int16_t n : ex.lengths) EXPECT_EQ(n, -1);
    EXPECT_EQ(ex.String(0), nullptr);

    XlSxTbPg page(XlHeader(0x00D2, 4, 9));
    try {
        page.GetItem(0);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1003);
    }
    page.SetItems(new uint16_t[2]{5, 6}, 2);
    EXPECT_EQ(page.GetItem(1), 6);
    EXPECT_THROW(page.GetItem(2), CsException);
    EXPECT_EQ(XlSxIVd::FieldCount(6), 3u);
    EXPECT_EQ(XlSxVs(XlHeader(0x00E3, 2, 9)).GetSourceType(), 1);
    EXPECT_EQ(XlSxDB(XlHeader(0x00C6, 20, 9)).sourceType, 1);
    EXPECT_EQ(XlSxName(XlHeader(0x00F6, 10, 9)).GetFunction(), 1);
    EXPECT_EQ(XlSxVdEx(XlHeader(0x0100, 10, 9)).GetAutoShowCount(), 0);
}

TEST(XlPivotInfoTable, OwnsItsCaches) {
    XlPivotInfoTable t;
    auto* info = new XlPivotInfo();
    info->Add(new XlSxIDStm(XlHeader(0x00D5, 2, 9)));
    t.AppendPivotInfo(info);
    EXPECT_THROW(t.AppendPivotInfo(nullptr), CsException);
    EXPECT_EQ(t.GetPivotInfo(0)->Count(), 1u);
    EXPECT_THROW(t.GetPivotInfo(1), CsException);
    XlSxView view(XlHeader(0x00B0, 0, 9));
    view.SetLocation(new XlRef());
    view.SetName(new XlString());
}
