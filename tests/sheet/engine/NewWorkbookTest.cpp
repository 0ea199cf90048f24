// A new workbook's default contents and the positions other code relies on.
#include <gtest/gtest.h>

#include <memory>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

TEST(NewWorkbook, DefaultContents) {
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb(CreateWorkbook(&strings, nullptr));
    EXPECT_EQ(wb->GetPalette().GetCount(), 64);
    EXPECT_EQ(wb->GetFonts().GetCount(), 5);
    EXPECT_EQ(wb->GetContentFormats().GetCount(), 36);
    EXPECT_EQ(wb->GetCellFormats().GetCount(), 21);
    EXPECT_EQ(wb->GetStyles().GetCount(), 9);
    ASSERT_EQ(wb->GetSheetCount(), 1);
    EXPECT_TRUE(wb->GetSheet(0)->GetName() == CsString("Sheet1"));
    EXPECT_EQ(wb->GetSheet(0)->GetRowLimit(), 65536);
    EXPECT_EQ(wb->GetSheet(0)->GetColumnLimit(), 256);
    ASSERT_NE(wb->GetClipboardSheet(), nullptr);
    EXPECT_TRUE(wb->GetClipboardSheet()->GetName() == CsString("Clipboard"));
    EXPECT_EQ(wb->GetBookViews().size(), 1u);
}

TEST(NewWorkbook, PaletteFontsFormatsStyles) {
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb(CreateWorkbook(&strings, nullptr));
    EXPECT_EQ(wb->GetPalette().At(8), wb->GetPalette().At(0));
    EXPECT_EQ(wb->GetPalette().At(10), 0x0000FFu);
    EXPECT_EQ(wb->GetPalette().At(63), 0x333333u);

    TCellFont font0;
    wb->GetFonts().GetFont(0, font0);
    EXPECT_TRUE(*wb->GetFontNames().At(static_cast<int32_t>(font0.m_nName)) == CsString("Arial"));
    EXPECT_EQ(font0.m_nHeight, 200);
    EXPECT_TRUE(font0.m_colour.IsAutomatic());
    EXPECT_EQ(wb->GetFonts().FindOrAddFont(font0), 0);

    EXPECT_EQ(wb->GetContentFormats().At(23)->GetId(), 37);
    EXPECT_TRUE(wb->GetContentFormats().At(35)->GetCode() == CsString("@"));
    EXPECT_EQ(wb->GetContentFormats().At(22)->GetId(), 22);

    for (int i = 0; i < 21; ++i) {
        const TCellFormat& f = wb->GetCellFormats().At(i);
        EXPECT_EQ(f.m_bStyleFormat, i != 15) << i;
        EXPECT_TRUE(f.m_bAlignmentSet);
    }
    EXPECT_EQ(wb->GetCellFormats().At(15).m_nParentStyle, 0);
    EXPECT_EQ(wb->GetCellFormats().At(16).m_nNumberFormat, 29);
    EXPECT_EQ(wb->GetCellFormats().At(0).m_bProtectionSet, false);

    const TCellStyle& money = wb->GetStyles().At(3);
    EXPECT_TRUE(*wb->GetStyleNames().At(money.m_nName) == CsString("Money"));
    EXPECT_EQ(money.m_nFormat, 4);
    EXPECT_EQ(wb->GetCellFormats().At(4).m_nFont, 2);
    EXPECT_EQ(wb->GetCellFormats().At(4).m_nNumberFormat, 0);
}

TEST(NewWorkbook, WithoutStringsStillBuilds) {
    std::unique_ptr<CWorkbook> wb(CreateWorkbook(nullptr, nullptr));
    EXPECT_EQ(wb->GetSheetCount(), 1);
    EXPECT_TRUE(wb->GetSheet(0)->GetName() == CsString("1"));
}
