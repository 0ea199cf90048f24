// Fonts, number formats, cell formats, styles and colours: file numbering of
// fonts, built-in texts, default tables and the colour lookup.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "XlTestStreams.h"

namespace {
std::string Text8(const OcText& t) {
    std::string s;
    for (uint32_t i = 0; i < t.length; ++i) s.push_back(char(t.UnitAt(i)));
    return s;
}

int32_t Code(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}
}  // namespace

TEST(XlFontTable, FileNumberingSkipsIndexFour) {
    XlFontTable t;
    t.ResetToDefaults();
    EXPECT_EQ(t.GetFontCount(), 4u);
    EXPECT_EQ(Text8(*t.GetFontName(0)), "Arial");
    EXPECT_EQ(t.GetHeight(3), 200);
    auto* fifth = new XlFont();
    fifth->weight = 401;
    t.Add(fifth);
    EXPECT_EQ(t.GetFontCount(), 6u);
    EXPECT_EQ(t.GetFont(5), fifth);
    EXPECT_EQ(t.GetFont(4), t.GetFont(3));
    EXPECT_TRUE(t.IsBold(5));
    fifth->weight = 400;
    EXPECT_FALSE(t.IsBold(5));
    fifth->oldBold = 1;
    EXPECT_TRUE(t.IsBold(5));
    EXPECT_EQ(t.GetFontName(5), nullptr);
    EXPECT_EQ(Code([&] { t.GetFont(6); }), 1006);
}

TEST(XlFontTable, CopyTakesOnlyCurrentFontRecords) {
    XlFontTable source;
    source.defaultHeight = 240;
    auto* font = new XlFont();
    font->SetName(new XlString());
    font->Name()->SetAnsiText("Liberation Sans");
    font->italic = 1;
    source.Add(font);
    source.Add(new XlFont(XlHeader(XlFont::kOldRecordNumber, 10, 4)));
    XlFontTable copy;
    copy.ResetToDefaults();
    copy.CopyFrom(source);
    ASSERT_EQ(copy.StoredCount(), 1u);
    EXPECT_EQ(copy.defaultHeight, 240);
    EXPECT_TRUE(copy.IsItalic(0));
    EXPECT_NE(copy.GetFont(0)->Name(), font->Name());
    EXPECT_EQ(Text8(*copy.GetFontName(0)), "Liberation Sans");
    EXPECT_EQ(copy.GetFont(0)->ComputeLength(), 13u + 15 + 3);
    EXPECT_EQ(XlFont().ComputeLength(), 16u);
}

TEST(XlContentFormatTable, RecordsBeforeBuiltinsAndTheOrderedScan) {
    XlContentFormatTable t;
    EXPECT_EQ(Text8(t.GetFormatString(14)), "m/d/yy");
    EXPECT_EQ(Text8(t.GetFormatString(0)), "General");
    EXPECT_EQ(Text8(t.GetFormatString(44)), "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)");
    EXPECT_EQ(t.GetFormatString(49).codePage, 1252);
    EXPECT_EQ(Code([&] { t.GetFormatString(30); }), 8003);
    for (uint16_t ifmt : {5, 6, 8, 7, 14}) {
        auto* f = new XlFormat();
        t.Add(f);
        f->formatIndex = ifmt;
        f->SetFormatString(new XlString());
        f->FormatString()->SetAnsiText(ifmt == 14 ? "yyyy-mm-dd" : "x");
    }
    EXPECT_EQ(t.FindFormat(7), -1);  // the scan stops at 8
    EXPECT_EQ(t.FindFormat(6), 1);
    EXPECT_EQ(t.GetFormatIndexAt(3), 7);
    EXPECT_EQ(Code([&] { t.GetFormatIndexAt(5); }), 1006);
    static_cast<XlFormat*>(t.Record(2))->SetFormatString(nullptr);
    EXPECT_EQ(Code([&] { t.GetFormatString(8); }), 1003);
    t.ResetToDefaults();
    ASSERT_EQ(t.Count(), 8u);
    const uint16_t order[8] = {5, 6, 7, 8, 42, 41, 44, 43};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(t.GetFormatIndexAt(i), order[i]);
    EXPECT_EQ(Text8(static_cast<XlFormat*>(t.Record(0))->FormatString()->Text()), "\"$\"#,##0_);\\(\"$\"#,##0\\)");
}

TEST(XlCellFormatTable, DefaultRecords) {
    XlCellFormatTable t;
    t.ResetToDefaults();
    ASSERT_EQ(t.Count(), 21u);
    EXPECT_EQ(t.Get(0)->style, 1);
    EXPECT_EQ(t.Get(0)->numberUsed, 0);
    EXPECT_EQ(t.GetFontIndex(2), 1);
    EXPECT_EQ(t.GetFontIndex(4), 2);
    EXPECT_EQ(t.GetParentIndex(5), 0x0FFF);
    EXPECT_EQ(t.Get(15)->style, 0);
    EXPECT_EQ(t.GetParentIndex(15), 0);
    EXPECT_EQ(t.GetPatternAttributeFlag(15), 0);
    const uint16_t formats[5] = {43, 41, 44, 42, 9};
    for (uint32_t i = 16; i < 21; ++i) {
        EXPECT_EQ(t.GetFormatIndex(i), formats[i - 16]);
        EXPECT_EQ(t.Get(i)->numberUsed, 0);
        EXPECT_EQ(t.Get(i)->fontUsed, 1);
    }
    EXPECT_EQ(t.GetPatternForeColor(3), 64);
    EXPECT_EQ(t.GetPatternBackColor(3), 65);
    EXPECT_EQ(t.GetVerticalAlignment(3), 2);
    EXPECT_EQ(Code([&] { t.GetFontIndex(21); }), 1006);
    XlXf read(XlHeader(0x00E0, 20, 9));
    EXPECT_EQ(read.parent, 0);
    EXPECT_EQ(read.foreColor, 0);
}

TEST(XlStyleTable, DefaultStylesAndBuiltinNames) {
    XlStyleTable t;
    t.ResetToDefaults();
    ASSERT_EQ(t.Count(), 6u);
    auto* normal = static_cast<XlStyle*>(t.Record(4));
    EXPECT_EQ(normal->builtinId, 0);
    EXPECT_EQ(normal->xf, 0);
    EXPECT_EQ(normal->level, 255);
    EXPECT_STREQ(XlStyleTable::BuiltinName(normal->builtinId), "Normal");
    EXPECT_STREQ(XlStyleTable::BuiltinName(7), "Currency[0]");
    EXPECT_EQ(XlStyleTable::BuiltinName(10), nullptr);
    XlStyle fresh;
    EXPECT_EQ(fresh.xf, 0xFFFF);
    EXPECT_EQ(fresh.builtin, 1);
    EXPECT_EQ(XlStyle(XlHeader(0x0293, 4, 9)).level, 0);
}

TEST(XlColorTable, LookupRules) {
    XlColorTable t;
    t.InitFixedColors();
    EXPECT_EQ(t.GetColorCount(), 0u);
    EXPECT_EQ(t.GetColor(2), 0x0000FF);
    EXPECT_EQ(t.GetColor(9), -1);
    t.SetPalette(nullptr, 0);
    EXPECT_TRUE(t.IsDefaultPalette());
    EXPECT_EQ(t.GetColorCount(), 64u);
    EXPECT_EQ(t.GetColor(64), 0x000000);
    EXPECT_EQ(t.GetColor(65), 0xFFFFFF);
    EXPECT_EQ(t.GetColor(78), 0xFFFFFF);
    EXPECT_EQ(t.GetColor(70), -1);
    EXPECT_EQ(t.GetColor(0x7FFF), -1);
    EXPECT_EQ(t.GetRed(47), 0xFF);
    EXPECT_EQ(t.GetGreen(47), 0xCC);
    EXPECT_EQ(t.GetBlue(47), 0x99);
    t.SetPalette(new uint32_t[56](), 56);
    EXPECT_FALSE(t.IsDefaultPalette());
    EXPECT_EQ(t.GetColor(10), 0);
    t.version = 8;
    t.ResetToDefaultPalette();
    EXPECT_EQ(t.GetColor(47), 0xE3E3E3);
    t.version = 4;
    t.ResetToDefaultPalette();
    EXPECT_EQ(t.GetColorCount(), 24u);
    EXPECT_EQ(t.GetColor(24), -1);
}

// Gnumeric writes the default palette with the workbook's own colours put into
// its last entries (here 55 to 63); the entries before them are the defaults.
TEST(XlColorTable, DefaultPaletteMatchesTheOneGnumericWrites) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_formatting.gnumeric.xls");
    XlColorTable t;
    t.SetPalette(nullptr, 0);
    int palettes = 0;
    for (const RecordSpan& s : RecordSpans(stream)) {
        if (s.number != 0x0092) continue;
        ++palettes;
        const uint8_t* p = stream.data() + s.start + 4;
        ASSERT_EQ(p[0] | p[1] << 8, 56);
        for (uint32_t i = 0; i < 55 - 8; ++i) {
            const uint32_t rgb = uint32_t(p[2 + 4 * i] | p[3 + 4 * i] << 8 | p[4 + 4 * i] << 16);
            EXPECT_EQ(uint32_t(t.GetColor(8 + i)), rgb) << i + 8;
        }
    }
    EXPECT_EQ(palettes, 1);
}

TEST(XlPalette, LentColorsAreNotFreed) {
    uint32_t colors[2] = {1, 2};
    {
        XlPalette p;
        p.SetColors(new uint32_t[3](), 3);
        p.LendColors(colors, 2);
        EXPECT_FALSE(p.OwnsColors());
    }
    EXPECT_EQ(colors[1], 2u);
}
