// Sort and autofilter: the payload sizes the writer sets from key and condition
// strings, the default sort that writes nothing, and owned conditions.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "base/core/CsException.h"

namespace {
XlString* Text(const char* s) {
    auto* t = new XlString();
    t->SetAnsiText(s);
    return t;
}
}  // namespace

TEST(XlSort, RecordSizeCountsEachKeyOnce) {
    XlSort sort;
    EXPECT_EQ(sort.GetRecordSize(), 6);
    sort.SetKey1(Text("abc"));
    EXPECT_EQ(sort.GetRecordSize(), 10);
    sort.SetKey3(Text("de"));
    EXPECT_EQ(sort.GetRecordSize(), 10 + 5 - 2);
    sort.SetKey2(Text(""));
    EXPECT_EQ(sort.GetRecordSize(), 13 + 3 - 2);
}

TEST(XlAutoFilter, RecordSizeAddsConditionStrings) {
    XlAutoFilter f(XlHeader(0x009E, 24, 9));
    EXPECT_EQ(f.GetRecordSize(), 24);
    auto* number = new XlDoper();
    number->type = 4;
    auto* text = new XlDoper();
    text->type = 6;
    f.SetFirstCondition(text);
    f.SetSecondCondition(number);
    EXPECT_EQ(f.GetRecordSize(), 24);  // a string condition without its string yet
    text->SetString(Text("apple"));
    EXPECT_EQ(f.GetRecordSize(), 24);  // length byte still 0
    text->stringLength = 5;
    EXPECT_EQ(f.GetRecordSize(), 24 + 6);
    XlDoper fresh;
    EXPECT_EQ(fresh.comparison, 2);
}

TEST(XlSortInfo, DefaultWritesNoSortAndCopies) {
    XlSortInfo info;
    EXPECT_TRUE(info.IsDefault());
    info.customOrder = 3;
    EXPECT_FALSE(info.IsDefault());
    XlSortInfo copy(info);
    EXPECT_FALSE(copy.IsDefault());
    copy.Reset();
    EXPECT_TRUE(copy.IsDefault());
    XlAutoFilterTable table;
    table.AddAutoFilter(new XlAutoFilter(XlHeader(0x009E, 24, 9)));
    EXPECT_THROW(table.AddAutoFilter(nullptr), CsException);
    EXPECT_THROW(table.GetAutoFilter(1), CsException);
    EXPECT_EQ(table.AutoFilterCount(), 1u);
}
