// Remaining workbook records: the default interface block, menu texts present by
// payload form, and edition sections with their defaults.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"

TEST(XlInterfaceTable, SetDefaultLeavesTheThreeDefaultRecords) {
    XlInterfaceTable t;
    for (int i = 0; i < 5; ++i) t.Add(new XlGenericRecord(XlHeader(0x00E1, 2, 9)));
    t.SetDefault();
    ASSERT_EQ(t.Count(), 3u);
    auto* hdr = dynamic_cast<XlInterfaceHdr*>(t.Record(0));
    auto* mms = dynamic_cast<XlMms*>(t.Record(1));
    ASSERT_NE(hdr, nullptr);
    ASSERT_NE(mms, nullptr);
    EXPECT_NE(dynamic_cast<XlInterfaceEnd*>(t.Record(2)), nullptr);
    EXPECT_EQ(hdr->GetCodePage(), 1200);
    EXPECT_EQ(mms->GetAddedMenus() + mms->GetDeletedMenus(), 0);
    EXPECT_EQ(XlFnGroupCount().GetCount(), 14);
}

TEST(XlMenus, TextsByPayloadForm) {
    EXPECT_FALSE(XlAddMenu::HasTexts(6));
    EXPECT_TRUE(XlAddMenu::HasTexts(12));
    XlAddMenu add(XlHeader(0x00C2, 12, 9));
    auto* t = new XlString();
    t->SetAnsiText("Tools");
    add.SetMenuText(t);
    EXPECT_EQ(add.Text(2), t);
    EXPECT_EQ(add.Text(0), nullptr);
    XlDelMenu del(XlHeader(0x00C3, 10, 9));
    EXPECT_FALSE(del.HasItemText());
    del.itemIndex = -1;
    EXPECT_TRUE(del.HasItemText());
}

TEST(XlPublishSubscribe, SectionDefaultsAndAliasSize) {
    XlSec s;
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.nextSection, 0xFFFFFFFFu);
    XlPub pub(XlHeader(0x0089, 60, 9));
    pub.SetSection(new XlSec());
    pub.SetRange(new XlRef(true));
    pub.SetAliasData(new uint8_t[16](), uint16_t(XlPub::AliasSize(60)));
    EXPECT_EQ(pub.AliasData().Length(), 16u);
    EXPECT_EQ(XlPub::AliasSize(44), 0);
    XlDocRoute route(XlHeader(0x00B8, 0, 9));
    route.SetExtraData(new uint8_t[3](), 3);
    route.SetExtraData(nullptr, 5);
    EXPECT_EQ(route.ExtraData().Length(), 0u);
}
