// Worksheet settings: sheet protection defaults decide whether protection records
// are written, property sets copy their page breaks, protected ranges own theirs.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/core/CsException.h"

TEST(XlWorksheetProtection, DefaultUntilAnythingIsProtected) {
    XlWorksheetProtection p;
    EXPECT_TRUE(p.IsDefault());
    XlSheetProtection record;
    EXPECT_EQ(record.GetSelectLocked(), 1);
    EXPECT_EQ(record.GetSelectUnlocked(), 1);
    EXPECT_EQ(record.GetSort(), 0);
    struct Change {
        const char* what;
        void (*apply)(XlWorksheetProtection&);
    } changes[] = {
        {"sheet protected", [](XlWorksheetProtection& x) { x.sheetProtected = 1; }},
        {"password", [](XlWorksheetProtection& x) { x.passwordHash = 0x83AF; }},
        {"locked cells not selectable", [](XlWorksheetProtection& x) { x.allow[XlAllow::SelectLocked] = 0; }},
        {"sorting allowed", [](XlWorksheetProtection& x) { x.allow[11] = 1; }},
        {"objects protected", [](XlWorksheetProtection& x) { x.objectsProtected = 1; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        XlWorksheetProtection x;
        c.apply(x);
        EXPECT_FALSE(x.IsDefault());
        XlWorksheetProtection copy;
        copy.Assign(x);
        EXPECT_FALSE(copy.IsDefault());
        x.Reset();
        EXPECT_TRUE(x.IsDefault());
    }
}

TEST(XlWorksheetProperties, DefaultsAndIndependentCopiesOfBreaks) {
    auto* source = new XlWorksheetProperties();
    EXPECT_EQ(source->standardWidth, -1);
    EXPECT_EQ(source->tabColor, -1);
    EXPECT_EQ(source->defaultRowHeight, 255);
    EXPECT_EQ(source->defaultColumnWidth, 8);
    EXPECT_EQ(source->codeName.length, 0u);
    EXPECT_EQ(source->HorizontalBreakCount() + source->VerticalBreakCount(), 0u);
    for (uint16_t i = 0; i < 3; ++i) {
        auto* b = new XlBrk();
        b->position = uint16_t(10 * i);
        source->AddHorizontalBreak(b);
    }
    source->AddVerticalBreak(new XlBrk());
    source->tabColor = 10;
    XlWorksheetProperties target;
    target.Assign(*source);
    delete source;
    ASSERT_EQ(target.HorizontalBreakCount(), 3u);
    EXPECT_EQ(target.GetHorizontalBreak(2)->position, 20);
    EXPECT_EQ(target.VerticalBreakCount(), 1u);
    EXPECT_EQ(target.tabColor, 10);
    EXPECT_THROW(target.AddVerticalBreak(nullptr), CsException);
    EXPECT_THROW(target.GetVerticalBreak(1), CsException);
    target.Reset();
    EXPECT_EQ(target.HorizontalBreakCount(), 0u);
}

TEST(XlRangeProtection, OwnsItsPartsAndKeepsAnUndecodedPayload) {
    XlRangeProtectionTable table;
    auto* r = new XlRangeProtection(XlHeader(0x0868, 38, 9));
    r->SetData(new uint8_t[38](), 38, 1);
    r->AddRef(new XlRef());
    auto* title = new XlString();
    title->SetAnsiText("Budget");
    r->SetTitle(title);
    EXPECT_THROW(r->AddRef(nullptr), CsException);
    EXPECT_EQ(r->decoded, 0);
    EXPECT_EQ(r->flags, 1);
    EXPECT_EQ(r->DataSize(), 38);
    table.Add(r);
    EXPECT_EQ(table.Count(), 1u);
    XlSheetBackgroundInfo background;
    background.position = 500;
    background.Reset();
    EXPECT_EQ(background.position, 0);
    EXPECT_EQ(background.environment, 1u);
}
