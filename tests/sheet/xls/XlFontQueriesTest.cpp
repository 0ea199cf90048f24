// The font table's per-index questions, asked of the fonts LibreOffice and
// gnumeric wrote for the formatting workbook: bold, italic, underline styles,
// strikeout, superscript, height, colour, family and character set, with the
// file's numbering that never uses index 4.
#include <gtest/gtest.h>

#include "tests/sheet/xls/XlsTestSupport.h"

using namespace xlstest;

namespace {

std::string Name(const XlFontTable& fonts, uint32_t i) {
    const OcText* t = fonts.GetFontName(i);
    std::string s;
    if (t)
        for (uint32_t k = 0; k < t->length; ++k) s += char(t->UnitAt(k) & 0x7F);
    return s;
}

}  // namespace

TEST(XlFontQueries, FontsOfTheLibreOfficeFormattingWorkbook) {
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_formatting.xls", u""), 0);
    XlFontTable fonts;
    reader.ReadFontTable(&fonts);
    ASSERT_EQ(fonts.StoredCount(), 13u);
    EXPECT_EQ(fonts.GetFontCount(), 14u);  // index 4 is skipped
    // Index 0: Calibri 11 pt, colour 8, swiss family, character set 1.
    EXPECT_EQ(Name(fonts, 0), "Calibri");
    EXPECT_EQ(fonts.GetHeight(0), 220);
    EXPECT_EQ(fonts.GetColorIndex(0), 8);
    EXPECT_EQ(fonts.GetFamily(0), 2);
    EXPECT_EQ(fonts.GetCharSet(0), 1);
    EXPECT_FALSE(fonts.IsBold(0));
    EXPECT_EQ(fonts.GetColorIndex(1), 0x7FFF);
    // Index 4 gives the font stored for index 3; from 5 on, stored position - 1.
    EXPECT_EQ(fonts.GetFont(4), fonts.GetFont(3));
    EXPECT_EQ(Name(fonts, 5), "Cambria");
    EXPECT_TRUE(fonts.IsBold(5));
    EXPECT_FALSE(fonts.IsItalic(5));
    EXPECT_TRUE(fonts.IsItalic(6));
    EXPECT_EQ(fonts.GetColorIndex(6), 10);
    EXPECT_TRUE(fonts.IsUnderlined(7));
    EXPECT_EQ(fonts.GetUnderlineStyle(7), 2);  // double
    EXPECT_TRUE(fonts.IsStrikeOut(8));
    EXPECT_EQ(fonts.GetHeight(8), 280);
    EXPECT_FALSE(fonts.IsUnderlined(8));
    EXPECT_TRUE(fonts.IsSuperscript(9));
    EXPECT_FALSE(fonts.IsSubscript(9));
    EXPECT_EQ(Name(fonts, 10), "DejaVu Sans Mono");
    EXPECT_EQ(Name(fonts, 13), "Noto Sans Devanagari");
    for (uint32_t i = 0; i < fonts.GetFontCount(); ++i) {
        EXPECT_FALSE(fonts.HasShadow(i)) << i;
        EXPECT_FALSE(fonts.IsOutline(i)) << i;
    }
    try {
        fonts.GetFont(14);
        ADD_FAILURE() << "a font past the table";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
}

// gnumeric sets bold through the weight and the old bold bit together.
TEST(XlFontQueries, FontsOfTheGnumericFormattingWorkbook) {
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_formatting.gnumeric.xls", u""), 0);
    XlFontTable fonts;
    reader.ReadFontTable(&fonts);
    ASSERT_EQ(fonts.StoredCount(), 12u);
    int bold = 0, italic = 0, strike = 0, superscript = 0, doubleUnderline = 0;
    for (uint32_t i = 0; i < fonts.GetFontCount(); ++i) {
        if (i == 4) continue;
        bold += fonts.IsBold(i);
        italic += fonts.IsItalic(i);
        strike += fonts.IsStrikeOut(i);
        superscript += fonts.IsSuperscript(i);
        doubleUnderline += fonts.GetUnderlineStyle(i) == 2;
    }
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(italic, 1);
    EXPECT_EQ(strike, 1);
    EXPECT_EQ(superscript, 1);
    EXPECT_EQ(doubleUnderline, 1);
}
