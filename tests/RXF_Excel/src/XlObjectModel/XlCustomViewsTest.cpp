// Custom views: view blocks gathered per sheet through the record factory, the
// flag words, and a fresh USERBVIEW's defaults.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "base/core/CsException.h"

TEST(XlCustomViewTable, BlocksFromBeginToEnd) {
    const uint16_t stream[] = {0x01AA, 0x023E, 0x01AB, 0x01AA, 0x01AB};
    XlCustomViewTable table;
    XlCustomView* view = nullptr;
    for (uint16_t number : stream) {
        XlRecord* r = createRecordForHeader(XlHeader(number, 0, 9));
        if (number == XlUsersViewBegin::kRecordNumber) {
            ASSERT_NE(dynamic_cast<XlUsersViewBegin*>(r), nullptr);
            view = new XlCustomView();
        }
        view->Add(r);
        if (number == XlUsersViewEnd::kRecordNumber) table.AddView(view);
    }
    ASSERT_EQ(table.ViewCount(), 2u);
    EXPECT_EQ(table.GetView(0)->Count(), 3u);
    EXPECT_EQ(table.GetView(1)->Count(), 2u);
    EXPECT_THROW(table.GetView(2), CsException);
    EXPECT_THROW(table.AddView(nullptr), CsException);
}

TEST(XlUsersViewBegin, CombinedFlagFromBit19Or20) {
    XlUsersViewBegin b(XlHeader(0x01AA, 0, 9));
    b.SetFlags(1u << 20);
    for (int i = 0; i < XlUsersViewBegin::kFlagCount; ++i) EXPECT_EQ(b.flags[i], i == 17 ? 1 : 0) << i;
    b.SetFlags(1u << 26 | 1u << 17 | 1u);
    EXPECT_EQ(b.flags[0], 1);
    EXPECT_EQ(b.flags[15], 1);
    EXPECT_EQ(b.flags[21], 1);
}

TEST(XlUserBView, DefaultFlags) {
    XlUserBView v(XlHeader(0x01A9, 0, 9));
    EXPECT_EQ(v.flag10 + v.flag11 + v.flag13, 3);
    EXPECT_EQ(v.flag14 + v.flag15 + v.bits7and8, 0);
    for (uint8_t f : v.flags0to6) EXPECT_EQ(f, 0);
    v.SetFlags(uint16_t(1 << 14 | 3 << 7 | 1));
    EXPECT_EQ(v.flag14, 1);
    EXPECT_EQ(v.bits7and8, 3);
    EXPECT_EQ(v.flag13, 0);
}
