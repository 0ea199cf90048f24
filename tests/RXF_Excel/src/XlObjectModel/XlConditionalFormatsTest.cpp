// Conditional formats: the present-bits a differential format sets as blocks
// arrive, block defaults, stored sizes, and groups that own their records.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "base/core/CsException.h"

TEST(XlDXf, BlocksSetTheirPresentBits) {
    XlDXf dxf;
    dxf.SetPattern(new XlDXfPattern());
    EXPECT_EQ(dxf.flags, 0x20000000u);
    EXPECT_EQ(dxf.Font(), nullptr);
    dxf.SetBorders(new XlDXfBorders());
    EXPECT_EQ(dxf.flags, 0x30000000u);
    dxf.SetPattern(new XlDXfPattern());  // a second pattern replaces the first
    dxf.SetUserFormat(new XlDXfUserFmt());
    dxf.SetFont(new XlDXfFont());
    dxf.SetAlignment(new XlDXfAlign());
    dxf.SetProtection(new XlDXfProtect());
    EXPECT_EQ(dxf.flags, 0x7E000000u);
    EXPECT_EQ(dxf.Alignment()->vertical, 2);
}

TEST(XlDXfUserFmt, SizeCountsTheStringOnlyWhenUserDefined) {
    XlDXfUserFmt builtIn;
    auto* s = new XlString();
    s->SetAnsiText("0.0%");
    builtIn.SetFormatString(s);
    EXPECT_EQ(builtIn.ComputeLength(), 2);
    EXPECT_EQ(builtIn.formatIndex, 0xFFFF);
    XlDXfUserFmt user(1);
    EXPECT_EQ(user.ComputeLength(), 2);
    auto* t = new XlString();
    t->SetAnsiText("0.0%");
    user.SetFormatString(t);
    EXPECT_EQ(user.ComputeLength(), 2 + 7);
}

TEST(XlConditionalFormatTable, GroupsOwnTheirRecords) {
    XlConditionalFormatTable table;
    auto* group = new XlConditionalFormat();
    auto* condFmt = new XlCondFmt(XlHeader(0x01B0, 0, 9));
    condFmt->AddRef(new XlRef());
    condFmt->SetBoundingRange(new XlRef());
    EXPECT_THROW(condFmt->AddRef(nullptr), CsException);
    EXPECT_THROW(condFmt->GetRef(1), CsException);
    group->SetCondFmt(condFmt);
    auto* cf = new XlCf(XlHeader(0x01B1, 6, 9));
    EXPECT_EQ(cf->conditionType, 1);
    EXPECT_EQ(cf->Formula1(), nullptr);
    EXPECT_EQ(cf->Formula2(), nullptr);
    cf->SetDifferentialFormat(new XlDXf());
    cf->SetFormula1(new uint8_t[3]{0x1E, 1, 0});
    cf->formula1Size = 3;
    group->Add(cf);
    table.AddFormat(group);
    EXPECT_THROW(table.AddFormat(nullptr), CsException);
    EXPECT_EQ(table.GetFormat(0)->Count(), 1u);
    EXPECT_THROW(table.GetFormat(1), CsException);
}
