// Cell format, font and style records: what copies carry and what equality reads.
#include <gtest/gtest.h>

#include "sheet/engine/CellFormat.h"
#include "sheet/engine/Pools.h"

using namespace VRN::TL_Engine;

TEST(CellFormat, Defaults) {
    TCellFormat f;
    EXPECT_EQ(f.m_startBorder, TCellFormat::kBorderNotSet);
    EXPECT_EQ(f.m_leftBorder, TCellFormat::kBorderNone);
    EXPECT_TRUE(f.m_bLocked);
    EXPECT_TRUE(f.m_patternFore.IsAutomatic());
    EXPECT_EQ(f.m_leftBorderColour, TL_Color::Indexed(0));
    TCellFormat b(1, 9, 4095, true, true);
    EXPECT_TRUE(b.m_bAlignmentSet);
    EXPECT_EQ(b.m_nParentStyle, 4095);
}

TEST(CellFormat, StartEndColoursAndSecondTextOutsideValue) {
    TCellFormat a;
    TCellFormat b;
    b.m_startBorderColour = TL_Color::RGB(0xFF);
    b.m_endBorderColour = TL_Color::RGB(0xFF00);
    b.m_secondText = CsString("note");
    EXPECT_EQ(a, b);
    TCellFormatList list;
    EXPECT_EQ(list.FindOrAdd(a), 0);
    EXPECT_EQ(list.FindOrAdd(b), 0);

    TCellFormat copy(b);
    EXPECT_EQ(copy.m_startBorderColour, TL_Color::Indexed(0));
    EXPECT_TRUE(copy.m_secondText.IsEmpty());

    TCellFormat target;
    target.m_startBorderColour = TL_Color::RGB(0x123456);
    target = b;
    EXPECT_EQ(target.m_startBorderColour, TL_Color::RGB(0x123456));

    TCellFormat c;
    c.m_leftBorderColour = TL_Color::RGB(1);
    EXPECT_NE(a, c);
    c = a;
    c.m_firstText = CsString("x");
    EXPECT_NE(a, c);
}

TEST(CellFormat, BuiltInPositionsReadWithoutSetFlags) {
    TCellFormatList list;
    TCellFormat f;
    f.m_bBorderSet = true;
    f.m_bAlignmentSet = true;
    for (int i = 0; i < 22; ++i) {
        f.m_nFont = i;  // keep them distinct
        list.Append(f);
    }
    TCellFormat out;
    list.GetFormat(20, out);
    EXPECT_FALSE(out.m_bBorderSet);
    EXPECT_FALSE(out.m_bAlignmentSet);
    list.GetFormat(21, out);
    EXPECT_TRUE(out.m_bBorderSet);
    EXPECT_TRUE(out.m_bAlignmentSet);
    try {
        list.GetFormat(22, out);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 22541);
    }
}

TEST(CellFont, BoldAndEquality) {
    TCellFont f;
    f.m_nWeight = 700;
    EXPECT_TRUE(f.IsBold());
    f.m_nWeight = 600;
    EXPECT_FALSE(f.IsBold());
    TCellFont a, b;
    b.m_colour = TL_Color::Indexed(2);
    EXPECT_NE(a, b);
    TCellFontList list;
    EXPECT_EQ(list.FindOrAddFont(a), 0);
    EXPECT_EQ(list.FindOrAddFont(b), 1);
    EXPECT_EQ(list.FindOrAddFont(a), 0);
}
