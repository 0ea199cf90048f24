// The saving conversions field by field: fonts, strings, number and cell
// formats, sheet settings, columns, rows and cells, views and merges built from
// engine workbooks, and the fonts, palette and cell formats of real workbooks
// loaded and rebuilt, held against the records the files hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/XlWorkbookRecords.h"
#include "tests/sheet/xls/XlWorkbookRecordsTestSupport.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using namespace VRN::XlsFilter;
using recordstest::Book;

namespace {

OcText Text(const std::u16string& units) {
    std::unique_ptr<XlString> s(MakeXlString(units.data(), uint32_t(units.size())));
    return s->Text();
}

std::u16string Units(const OcText& text) {
    std::u16string units;
    for (uint32_t i = 0; i < text.length; ++i) units += char16_t(text.UnitAt(i));
    return units;
}

// The first file font built from a workbook whose only font is font.
std::unique_ptr<XlFont> FirstFont(Book& b, const TCellFont& font) {
    b.wb->GetFonts().Clear();
    b.wb->GetFonts().Append(font);
    XlColorTable colours;
    XlFontTable table;
    XlSaveMaps maps;
    BuildColorTable(*b.wb, colours, maps);
    BuildFontTable(*b.wb, table, maps);
    auto copy = std::make_unique<XlFont>();
    *copy = *table.GetFont(0);
    return copy;
}

// The XF built for format, appended to a new workbook's cell formats.
struct BuiltXf {
    Book b;
    XlSaveMaps maps;
    XlCellFormatTable table;
    int index = -1;
    explicit BuiltXf(const TCellFormat& format, int paletteSize = -1) {
        if (paletteSize >= 0) {
            b.wb->GetPalette().Clear();
            for (int i = 0; i < paletteSize; ++i) b.wb->GetPalette().SetAt(i, 0x00010101u * uint32_t(i));
            // One more colour past a gap of dead entries.
            b.wb->GetPalette().SetAt(paletteSize + 6, 0x00FFFFFFu);
        }
        index = b.wb->GetCellFormats().Append(format);
        XlColorTable colours;
        XlFontTable fonts;
        XlContentFormatTable formats;
        BuildColorTable(*b.wb, colours, maps);
        BuildFontTable(*b.wb, fonts, maps);
        BuildFormatTable(*b.wb, formats, maps);
        BuildCellFormatTable(*b.wb, table, maps);
    }
    const XlXf& xf() const { return *table.Get(uint32_t(index)); }
};

}  // namespace

TEST(XlWorkbookRecordsAudit, FontFieldsFromTheEngineFont) {
    struct Case {
        const char* what;
        uint32_t flags;
        int16_t weight;
        TL_Color colour;
        int32_t sss, uls;
        uint8_t underlined, bold;
        uint16_t bls, icv;
    };
    const Case cases[] = {
        {"plain", 0, 400, TL_Color::Automatic(), 0, 0, 0, 0, 400, 0x7FFF},
        {"superscript", kFontSuperscript, 400, TL_Color::Automatic(), 1, 0, 0, 0, 400, 0x7FFF},
        {"subscript", kFontSubscript, 400, TL_Color::Automatic(), 2, 0, 0, 0, 400, 0x7FFF},
        {"both: superscript wins", kFontSuperscript | kFontSubscript, 400, TL_Color::Automatic(), 1, 0, 0, 0, 400,
         0x7FFF},
        {"single", kUnderlineSingle, 400, TL_Color::Automatic(), 0, 0x01, 1, 0, 400, 0x7FFF},
        {"double", kUnderlineDouble, 400, TL_Color::Automatic(), 0, 0x02, 1, 0, 400, 0x7FFF},
        {"single accounting", kUnderlineSingleAccounting, 400, TL_Color::Automatic(), 0, 0x21, 1, 0, 400, 0x7FFF},
        {"double accounting", kUnderlineDoubleAccounting, 400, TL_Color::Automatic(), 0, 0x22, 1, 0, 400, 0x7FFF},
        {"unknown underline kind", 3, 400, TL_Color::Automatic(), 0, 0, 1, 0, 400, 0x7FFF},
        {"bold", 0, 700, TL_Color::Automatic(), 0, 0, 0, 1, 700, 0x7FFF},
        {"black weight", 0, 900, TL_Color::Automatic(), 0, 0, 0, 1, 900, 0x7FFF},
        {"semi-bold is not bold", 0, 600, TL_Color::Automatic(), 0, 0, 0, 0, 400, 0x7FFF},
        {"weight as loaded for normal", 0, 0, TL_Color::Automatic(), 0, 0, 0, 0, 400, 0x7FFF},
        {"palette colour", 0, 400, TL_Color::Indexed(10), 0, 0, 0, 0, 400, 10},
        {"fixed colour", 0, 400, TL_Color::Indexed(3), 0, 0, 0, 0, 400, 3},
        {"index outside the pool is automatic", 0, 400, TL_Color::Indexed(70), 0, 0, 0, 0, 400, 0x7FFF},
        {"rgb: nearest palette colour", 0, 400, TL_Color::RGB(0x0000FF), 0, 0, 0, 0, 400, 2},
    };
    for (const Case& c : cases) {
        Book b;
        TCellFont font;
        font.m_nName = uint32_t(b.wb->AddFontName(new CsString("Arial")));
        font.m_nFlags = c.flags;
        font.m_nWeight = c.weight;
        font.m_colour = c.colour;
        const std::unique_ptr<XlFont> built = FirstFont(b, font);
        const XlFont& f = *built;
        EXPECT_EQ(f.escapement, c.sss) << c.what;
        EXPECT_EQ(f.underline, c.uls) << c.what;
        EXPECT_EQ(f.oldUnderline, c.underlined) << c.what;
        EXPECT_EQ(f.oldBold, c.bold) << c.what;
        EXPECT_EQ(f.weight, c.bls) << c.what;
        EXPECT_EQ(f.colorIndex, c.icv) << c.what;
    }

    // Outline, shadow, italic and strike-out; family and character set by their low bytes.
    Book b;
    TCellFont font;
    font.m_nName = uint32_t(b.wb->AddFontName(new CsString(u"\u0391\u03B2")));
    font.m_nHeight = 310;
    font.m_nFlags = kFontOutline | kFontShadow | kFontItalic | kFontStrike;
    font.m_nFamily = 0x0122;
    font.m_nCharSet = 0x01CC;
    const std::unique_ptr<XlFont> built = FirstFont(b, font);
    const XlFont& f = *built;
    EXPECT_EQ(f.height, 310);
    EXPECT_EQ(f.outline, 1);
    EXPECT_EQ(f.shadow, 1);
    EXPECT_EQ(f.italic, 1);
    EXPECT_EQ(f.strikeOut, 1);
    EXPECT_EQ(f.family, 0x22);
    EXPECT_EQ(f.charSet, 0xCC);
    ASSERT_NE(f.Name(), nullptr);
    EXPECT_EQ(f.Name()->ToU16(), u"\u0391\u03B2");
    EXPECT_EQ(f.Name()->Encoding(), XlEncoding::Utf16);
}

TEST(XlWorkbookRecordsAudit, ColoursPastTheWrittenPaletteTakeTheNearestWrittenColour) {
    // A colour an edit added after the 64 the file can hold: it is written as
    // the closest of those 64, never as an index the file does not have.
    Book b;
    auto distance = [](uint32_t a, uint32_t c) {
        uint32_t sum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((c >> shift) & 0xFF);
            sum += uint32_t(d * d);
        }
        return sum;
    };
    for (const uint32_t rgb : {0x00123456u, 0x000000FEu, 0x00FDFEFFu, 0x00808081u}) {
        const int added = b.wb->GetPalette().Add(rgb + 0x01000000u);  // never equal to a palette entry
        ASSERT_GE(added, 64);
        TCellFont font;
        font.m_colour = TL_Color::Indexed(added);
        const uint16_t icv = FirstFont(b, font)->colorIndex;
        ASSERT_LT(icv, 64) << std::hex << rgb;
        const uint32_t written = distance(rgb, b.wb->GetPalette().At(icv));
        for (int k = 0; k < 64; ++k) EXPECT_GE(distance(rgb, b.wb->GetPalette().At(k)), written) << k;

        TCellFormat fill;
        fill.m_nFillPattern = 2;
        fill.m_patternFore = TL_Color::Indexed(added);
        fill.m_patternBack = TL_Color::RGB(rgb);
        const int i = b.wb->GetCellFormats().Append(fill);
        XlSaveMaps maps;
        XlColorTable colours;
        XlFontTable fonts;
        XlContentFormatTable formats;
        XlCellFormatTable xfs;
        BuildColorTable(*b.wb, colours, maps);
        BuildFontTable(*b.wb, fonts, maps);
        BuildFormatTable(*b.wb, formats, maps);
        BuildCellFormatTable(*b.wb, xfs, maps);
        EXPECT_EQ(xfs.Get(uint32_t(i))->foreColor, icv);
        EXPECT_EQ(xfs.Get(uint32_t(i))->backColor, icv);
    }

    // A dead pool entry names no colour; with no colour written at all an RGB
    // colour has nothing to name either, and nothing throws.
    Book gap;
    gap.wb->GetPalette().SetAt(70, 0x00123456u);  // 64 to 69 stay dead
    TCellFont font;
    font.m_colour = TL_Color::Indexed(67);
    EXPECT_EQ(FirstFont(gap, font)->colorIndex, 0xFFFF);
    font.m_colour = TL_Color::Indexed(63);
    EXPECT_EQ(FirstFont(gap, font)->colorIndex, 63);
    Book empty;
    empty.wb->GetPalette().Clear();
    font.m_colour = TL_Color::RGB(0x00123456u);
    EXPECT_EQ(FirstFont(empty, font)->colorIndex, 0xFFFF);
}

TEST(XlWorkbookRecordsAudit, FontTableAlwaysIndexesFourFonts) {
    // No engine font: four empty fonts, no map entries.
    Book none;
    none.wb->GetFonts().Clear();
    XlFontTable table;
    XlSaveMaps maps;
    BuildFontTable(*none.wb, table, maps);
    ASSERT_EQ(table.StoredCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(table.GetFont(i)->Name(), nullptr);
        EXPECT_EQ(table.GetFont(i)->weight, 400);
        EXPECT_EQ(table.GetFont(i)->colorIndex, 0x7FFF);
    }
    EXPECT_EQ(maps.fontMap.GetCount(), 0u);

    // Four fonts and the placeholder, as loading leaves them: four written, no padding.
    Book five;
    five.wb->GetFonts().Clear();
    for (int i = 0; i < 5; ++i) {
        TCellFont f;
        f.m_nHeight = int16_t(i == 4 ? 0 : 200 + 20 * i);
        five.wb->GetFonts().Append(f);
    }
    BuildFontTable(*five.wb, table, maps);
    ASSERT_EQ(table.StoredCount(), 4u);
    EXPECT_EQ(table.GetFont(3)->height, 260);
    EXPECT_EQ(maps.fontMap.GetCount(), 4u);
    EXPECT_EQ(MapOr(maps.fontMap, 4, -1), -1);
}

TEST(XlWorkbookRecordsAudit, StringsAreCompressedOnlyWhenEveryUnitFitsOneByte) {
    const struct {
        std::u16string text;
        int32_t encoding;
    } cases[] = {
        {u"", XlEncoding::Compressed},
        {u"plain", XlEncoding::Compressed},
        {u"caf\u00E9 \u00FF", XlEncoding::Compressed},
        {u"\u0100", XlEncoding::Utf16},
        {u"abc\u20AC", XlEncoding::Utf16},
        {u"\U0001F600", XlEncoding::Utf16},
    };
    for (const auto& c : cases) {
        std::unique_ptr<XlString> s(MakeXlString(c.text.data(), uint32_t(c.text.size())));
        EXPECT_EQ(s->Encoding(), c.encoding) << int(c.text.size());
        EXPECT_EQ(s->CharCount(), c.text.size());
        EXPECT_EQ(s->ToU16(), c.text);
        EXPECT_EQ(s->SstIndex(), -1);
    }
}

TEST(XlWorkbookRecordsAudit, OnlyFormatsOutsideTheBuiltInRangesGetRecords) {
    Book b;
    b.wb->GetContentFormats().Clear();
    const int ids[] = {0, 22, 23, 36, 37, 49, 50, 164};
    for (int id : ids) b.wb->GetContentFormats().Add(new ExcelContentFormat(id, CsString("0.0")));
    XlContentFormatTable table;
    XlSaveMaps maps;
    BuildFormatTable(*b.wb, table, maps);
    std::vector<int> written;
    for (uint32_t i = 0; i < table.Count(); ++i)
        written.push_back(static_cast<XlFormat*>(table.Record(i))->formatIndex);
    EXPECT_EQ(written, (std::vector<int>{23, 36, 50, 164}));
    for (int p = 0; p < 8; ++p) EXPECT_EQ(MapOr(maps.numberFormatMap, p, -1), ids[p]) << p;
}

TEST(XlWorkbookRecordsAudit, AlignmentTables) {
    const int32_t horizontal[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 4}, {6, 6}, {7, 7}, {8, 0}, {-1, 0}};
    for (const auto& h : horizontal) {
        TCellFormat f;
        f.m_horAlign = TCellFormat::THorAlign(h[0]);
        BuiltXf x(f);
        EXPECT_EQ(x.xf().horizontalAlignment, h[1]) << h[0];
        EXPECT_EQ(x.xf().alignmentUsed, 1);
    }
    const int32_t vertical[][2] = {{0, 2}, {1, 1}, {2, 0}, {3, 3}, {4, 4}, {5, 2}, {-1, 2}};
    for (const auto& v : vertical) {
        TCellFormat f;
        f.m_verAlign = TCellFormat::TVerAlign(v[0]);
        BuiltXf x(f);
        EXPECT_EQ(x.xf().verticalAlignment, v[1]) << v[0];
    }
}

TEST(XlWorkbookRecordsAudit, FillAndPatternColours) {
    struct Case {
        const char* what;
        int32_t pattern;
        TL_Color fore, back;
        uint8_t used;
        int32_t fls;
        uint8_t icvFore, icvBack;
    };
    const Case cases[] = {
        {"no pattern: colours stay", 0, TL_Color::Indexed(12), TL_Color::Indexed(13), 0, 0, 64, 65},
        {"solid: no background", 1, TL_Color::Indexed(12), TL_Color::Indexed(13), 1, 1, 12, 65},
        {"pattern: both colours", 3, TL_Color::Indexed(12), TL_Color::Indexed(13), 1, 3, 12, 13},
        {"automatic colours stay", 3, TL_Color::Automatic(), TL_Color::Automatic(), 1, 3, 64, 65},
        {"outside the pool stays", 3, TL_Color::Indexed(99), TL_Color::Indexed(99), 1, 3, 64, 65},
        {"dead pool entries", 3, TL_Color::Indexed(66), TL_Color::Indexed(67), 1, 3, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        TCellFormat f;
        f.m_nFillPattern = c.pattern;
        f.m_patternFore = c.fore;
        f.m_patternBack = c.back;
        BuiltXf x(f, 64);
        EXPECT_EQ(x.xf().patternUsed, c.used) << c.what;
        EXPECT_EQ(x.xf().fillPattern, c.fls) << c.what;
        EXPECT_EQ(x.xf().foreColor, c.icvFore) << c.what;
        EXPECT_EQ(x.xf().backColor, c.icvBack) << c.what;
    }
}

TEST(XlWorkbookRecordsAudit, BordersOnlyWhenGiven) {
    TCellFormat f;
    f.m_bBorderSet = true;
    f.m_leftBorder = TCellFormat::kBorderThin;
    f.m_rightBorder = TCellFormat::kBorderSlantedDashDot;
    f.m_bottomBorder = TCellFormat::kBorderNotSet;
    f.m_topBorder = TCellFormat::kBorderDouble;
    f.m_diagonalBorder = TCellFormat::kBorderHair;
    f.m_nDiagonalLines = 3;
    f.SetColours(TL_Color::Indexed(20), TL_Color::Indexed(21), TL_Color::Indexed(8), TL_Color::Indexed(9),
                 TL_Color::Automatic(), TL_Color::Indexed(63), TL_Color::Indexed(64));
    BuiltXf given(f);
    const XlXf& xf = given.xf();
    EXPECT_EQ(xf.borderUsed, 1);
    const int32_t styles[5] = {1, 13, 0, 6, 7};  // left, right, bottom, top, diagonal
    const uint8_t colours[5] = {8, 9, 0xFF, 63, 0xFF};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(xf.borderStyle[i], styles[i]) << i;
        EXPECT_EQ(xf.borderColor[i], colours[i]) << i;
    }
    EXPECT_EQ(xf.diagonalFlags, 3);

    f.m_bBorderSet = false;
    BuiltXf clear(f);
    EXPECT_EQ(clear.xf().borderUsed, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(clear.xf().borderStyle[i], 0) << i;
        EXPECT_EQ(clear.xf().borderColor[i], 0) << i;
    }
    EXPECT_EQ(clear.xf().diagonalFlags, 0);
}

TEST(XlWorkbookRecordsAudit, ExtendedAttributesOnlyWhenGiven) {
    TCellFormat f;
    f.m_bAlignmentSet = true;
    f.m_nRotation = 45;
    f.m_nParentStyle = 3;
    f.m_nIndent = 2;
    f.m_nReadingOrder = 2;
    f.m_bLocked = false;
    f.m_bHidden = true;
    f.m_bStyleFormat = false;
    f.m_bQuotePrefix = true;
    f.m_bJustifyLastLine = true;
    f.m_bShrinkToFit = true;
    f.m_bMergedCell = true;
    f.m_bProtectionSet = true;
    f.m_bPivotButton = true;
    f.m_bWrap = true;
    BuiltXf given(f);
    const XlXf& xf = given.xf();
    EXPECT_EQ(xf.rotation, 45);
    EXPECT_EQ(xf.parent, 3);
    EXPECT_EQ(xf.indent, 2);
    EXPECT_EQ(xf.readingOrder, 2);
    EXPECT_EQ(xf.locked, 0);
    EXPECT_EQ(xf.hidden, 1);
    EXPECT_EQ(xf.style, 0);
    EXPECT_EQ(xf.lotusPrefix, 1);
    EXPECT_EQ(xf.justifyLast, 1);
    EXPECT_EQ(xf.shrinkToFit, 1);
    EXPECT_EQ(xf.mergeCell, 1);
    EXPECT_EQ(xf.protectionUsed, 1);
    EXPECT_EQ(xf.pivotButton, 1);
    EXPECT_EQ(xf.wrap, 1);

    // Made by the engine: a cell XF under XF 0, the rest at the record's defaults.
    f.m_bAlignmentSet = false;
    f.m_bStyleFormat = true;
    BuiltXf made(f);
    const XlXf defaults;
    EXPECT_EQ(made.xf().style, 0);
    EXPECT_EQ(made.xf().parent, 0);
    EXPECT_EQ(made.xf().protectionUsed, 0);
    EXPECT_EQ(made.xf().rotation, defaults.rotation);
    EXPECT_EQ(made.xf().indent, defaults.indent);
    EXPECT_EQ(made.xf().locked, defaults.locked);
    EXPECT_EQ(made.xf().hidden, defaults.hidden);
    EXPECT_EQ(made.xf().shrinkToFit, defaults.shrinkToFit);
    EXPECT_EQ(made.xf().pivotButton, defaults.pivotButton);
    EXPECT_EQ(made.xf().wrap, 1);  // wrap is not an extended attribute
}

TEST(XlWorkbookRecordsAudit, FontAndNumberFormatOfAnXf) {
    Book b;
    const int custom = b.wb->GetContentFormats().Add(new ExcelContentFormat(170, CsString("0.00%")));
    const struct {
        int32_t font, number;
        uint16_t ifnt, ifmt;
        uint8_t fontUsed, numberUsed;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1, custom, 1, 170, 1, 1},
        {5, 14, 0xFFFF, 14, 1, 1},       // the new workbook has fewer fonts
        {0, 9999, 0, 0xFFFF, 0, 1},      // no such number format
    };
    for (const auto& c : cases) {
        TCellFormat f;
        f.m_nFont = c.font;
        f.m_nNumberFormat = c.number;
        const int i = b.wb->GetCellFormats().Append(f);
        XlSaveMaps maps;
        XlColorTable colours;
        XlFontTable fonts;
        XlContentFormatTable formats;
        XlCellFormatTable table;
        BuildColorTable(*b.wb, colours, maps);
        BuildFontTable(*b.wb, fonts, maps);
        BuildFormatTable(*b.wb, formats, maps);
        BuildCellFormatTable(*b.wb, table, maps);
        const XlXf& xf = *table.Get(uint32_t(i));
        EXPECT_EQ(xf.font, c.ifnt) << c.font;
        EXPECT_EQ(xf.format, c.ifmt) << c.number;
        EXPECT_EQ(xf.fontUsed, c.fontUsed) << c.font;
        EXPECT_EQ(xf.numberUsed, c.numberUsed) << c.number;
    }
}

TEST(XlWorkbookRecordsAudit, SheetDirectoryWithoutASourceAndWorkbookWindowFromTheSource) {
    Book b;
    b.wb->InsertSheet(CsString(u"\u00DCbersicht"), 1);
    b.wb->InsertSheet(CsString(u"\u8868"), 2);
    XlSheetInfoTable table;
    BuildSheetInfoTable(*b.wb, nullptr, nullptr, table);
    ASSERT_EQ(table.Count(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table.GetSheetVisibility(i), 0) << i;
        EXPECT_EQ(table.GetSheetType(i), 0) << i;
    }
    EXPECT_EQ(table.Sheet(1)->Name()->Encoding(), XlEncoding::Compressed);
    EXPECT_EQ(table.Sheet(2)->Name()->Encoding(), XlEncoding::Utf16);
    EXPECT_EQ(table.Sheet(2)->Name()->ToU16(), u"\u8868");

    // The source's windows stay as they were but for the active sheet and the
    // selected-sheet count of the first.
    XlDocumentPresentationTable windows;
    windows.SetDefault();
    windows.GetPresentation(0)->width = 9000;
    windows.GetPresentation(0)->tabRatio = 321;
    windows.GetPresentation(0)->selectedCount = 3;
    auto* second = new XlDocumentPresentation();
    second->activeSheet = 2;
    windows.AddPresentation(second);
    b.wb->SetActiveSheet(1);
    UpdateDocumentPresentations(*b.wb, windows);
    ASSERT_EQ(windows.Count(), 2u);
    EXPECT_EQ(windows.GetPresentation(0)->activeSheet, 1);
    EXPECT_EQ(windows.GetPresentation(0)->selectedCount, 1);
    EXPECT_EQ(windows.GetPresentation(0)->width, 9000);
    EXPECT_EQ(windows.GetPresentation(0)->tabRatio, 321);
    EXPECT_EQ(windows.GetPresentation(1)->activeSheet, 2);

    // Sheet identifiers replace the source's; automatic calculation in A1 style.
    XlDocumentProperties properties;
    auto* ids = new uint16_t[5]{7, 8, 9, 10, 11};
    properties.SetSheetIds(ids, 5);
    UpdateDocumentProperties(*b.wb, properties);
    ASSERT_EQ(properties.SheetIdCount(), 3);
    EXPECT_EQ(properties.SheetIds()[0], 0);
    EXPECT_EQ(properties.SheetIds()[1], 1);
    EXPECT_EQ(properties.dateBase, 1900);
    b.wb->SetAutoRecalc(true);
    XlCalculationProperties calc;
    calc.maxIterations = 7;
    BuildCalculationProperties(*b.wb, calc);
    EXPECT_EQ(calc.calcMode, 1);
    EXPECT_EQ(calc.refMode, 1);
    EXPECT_EQ(calc.maxIterations, XlCalculationProperties().maxIterations);
}

TEST(XlWorkbookRecordsAudit, SheetPropertiesTakeFromTheSourceWhatTheEngineDoesNotHold) {
    Book b;
    b.sheet().SetDefaultColumnWidth(1079);  // 8 characters and a part
    b.sheet().SetDefaultRowHeight(240);
    b.sheet().SetRowsHiddenByDefault(true);
    XlWorksheetProperties source;
    source.defaultColumnWidth = 8;
    source.standardWidth = 2450;
    source.defaultRowHeight = 300;
    source.rowUnsynced = 0;
    source.rowsHidden = 0;
    source.printHeaders = 1;
    source.printGridlines = 1;
    source.gridSet = 0;
    source.extraSpaceAbove = 1;
    source.extraSpaceBelow = 1;
    source.showPageBreaks = 0;
    source.dialogSheet = 1;
    source.fitToPage = 1;
    source.showOutlineSymbols = 0;
    source.altExprEval = 1;
    source.altFormulaEntry = 1;
    source.record0061Present = 1;
    source.tabColor = 17;
    source.codeName = Text(u"Blatt1");
    source.applyStyles = 1;
    source.rowSumsBelow = 0;
    source.columnSumsRight = 0;
    source.rowLevels = 3;
    auto* vertical = new XlBrk();
    vertical->position = 4;
    source.AddVerticalBreak(vertical);

    XlWorksheetProperties p;
    BuildWorksheetProperties(b.sheet(), &source, p);
    EXPECT_EQ(p.defaultColumnWidth, 8);
    EXPECT_EQ(p.standardWidth, 2450);  // the default width is the source's
    EXPECT_EQ(p.defaultRowHeight, 240);
    EXPECT_EQ(p.rowUnsynced, 0);  // 240, and another height than the source's
    EXPECT_EQ(p.rowsHidden, 1);
    EXPECT_EQ(p.printHeaders, 1);
    EXPECT_EQ(p.printGridlines, 1);
    EXPECT_EQ(p.gridSet, 0);
    EXPECT_EQ(p.extraSpaceAbove, 1);
    EXPECT_EQ(p.extraSpaceBelow, 1);
    EXPECT_EQ(p.showPageBreaks, 0);
    EXPECT_EQ(p.dialogSheet, 1);
    EXPECT_EQ(p.fitToPage, 1);
    EXPECT_EQ(p.showOutlineSymbols, 0);
    EXPECT_EQ(p.altExprEval, 1);
    EXPECT_EQ(p.altFormulaEntry, 1);
    EXPECT_EQ(p.record0061Present, 1);
    EXPECT_EQ(p.tabColor, 17);
    EXPECT_EQ(Units(p.codeName), u"Blatt1");
    ASSERT_EQ(p.VerticalBreakCount(), 1u);
    EXPECT_EQ(p.GetVerticalBreak(0)->position, 4);
    EXPECT_NE(p.GetVerticalBreak(0), vertical);
    // Outline summaries, styles and outline levels are not taken over.
    EXPECT_EQ(p.applyStyles, 0);
    EXPECT_EQ(p.rowSumsBelow, 1);
    EXPECT_EQ(p.columnSumsRight, 1);
    EXPECT_EQ(p.rowLevels, 0);

    // A default width changed since loading: the standard width is left out.
    b.sheet().SetDefaultColumnWidth(1200);
    b.sheet().SetDefaultRowHeight(300);
    BuildWorksheetProperties(b.sheet(), &source, p);
    EXPECT_EQ(p.defaultColumnWidth, 10);
    EXPECT_EQ(p.standardWidth, -1);
    EXPECT_EQ(p.rowUnsynced, 0);  // the source's flag for the source's height
    BuildWorksheetProperties(b.sheet(), nullptr, p);
    EXPECT_EQ(p.standardWidth, -1);
    EXPECT_EQ(p.rowUnsynced, 1);
    EXPECT_EQ(p.printGridlines, 0);
    EXPECT_EQ(p.tabColor, -1);
}

TEST(XlWorkbookRecordsAudit, ColumnsNameCellXfs) {
    Book b;
    TCellFormat indented;
    indented.m_nIndent = 1;
    const int cellFormat = b.wb->GetCellFormats().Append(indented);
    XlSaveMaps maps;
    b.BuildGlobals(maps);
    const int32_t firstCellXf = MapOr(maps.cellFormatMap, 0, -1);
    ASSERT_GE(firstCellXf, 15);  // format 0 is the Normal style, written as a cell XF
    b.sheet().SetDefaultColumnWidth(960);
    b.sheet().GetColumnRuns().SetRange(0, 0, RowOrColumnInfo(100, -1, 0, false));
    b.sheet().GetColumnRuns().SetRange(1, 1, RowOrColumnInfo(-1, cellFormat, 0, true));
    b.sheet().GetColumnRuns().SetRange(2, 2, RowOrColumnInfo(480, 5000, 0, false));
    XlColumnTable table;
    BuildColumnTable(b.sheet(), maps, table);
    ASSERT_EQ(table.Count(), 3u);
    EXPECT_EQ(table.GetColumnWidth(0), 214);
    EXPECT_EQ(table.GetColumnFormat(0), firstCellXf);
    EXPECT_FALSE(table.IsColumnHidden(0));
    EXPECT_EQ(table.GetColumnWidth(1), 2048);  // the default width
    EXPECT_EQ(table.GetColumnFormat(1), MapOr(maps.cellFormatMap, cellFormat, -1));
    EXPECT_EQ(table.GetColumnFormat(1), cellFormat);
    EXPECT_TRUE(table.IsColumnHidden(1));
    EXPECT_EQ(uint16_t(table.GetColumnFormat(2)), 0xFFFF);  // no such format
}

TEST(XlWorkbookRecordsAudit, RowPropertiesFromRowRuns) {
    Book b;
    b.sheet().SetDefaultRowHeight(260);
    b.sheet().GetRowRuns().SetRange(1, 1, RowOrColumnInfo(-1, 16, 2, false));
    b.sheet().GetRowRuns().SetRange(2, 2, RowOrColumnInfo(-1, 7000, 0, true));
    b.sheet().GetRowRuns().SetRange(40, 40, RowOrColumnInfo(600, -1, 0, false));
    b.Number(3, 1, 1);
    b.Number(3, 4, 2);
    XlSaveMaps maps;
    maps.cellFormatMap[0] = 15;
    maps.cellFormatMap[16] = 16;
    EXPECT_EQ(CountRowBlocks(b.sheet()), 2);
    XlCellTableInfo info;
    ASSERT_TRUE(BuildCellTableInfo(b.sheet(), info));
    EXPECT_EQ(info.rowAfterLast, 41u);  // the row runs reach further than the cells
    EXPECT_EQ(info.columnAfterLast, 5u);
    std::vector<XlRowProperties> rows;
    int blocks = 0;
    XlRowBlock block;
    BuildRowBlocks(b.sheet(), maps, block, [&](XlRowBlock& blk) {
        ++blocks;
        for (uint32_t i = 0; i < blk.RowCount(); ++i) rows.push_back(*blk.Row(i)->Properties());
    });
    EXPECT_EQ(blocks, 2);
    ASSERT_EQ(rows.size(), 4u);
    // Row 1: a format and no height of its own.
    EXPECT_EQ(rows[0].row, 1);
    EXPECT_EQ(rows[0].defined, 1);
    EXPECT_EQ(rows[0].xf, 16);
    EXPECT_EQ(rows[0].formatted, 1);
    EXPECT_EQ(rows[0].customHeight, 0);
    EXPECT_EQ(rows[0].defaultHeight, 1);
    EXPECT_EQ(rows[0].height, 260);
    EXPECT_EQ(rows[0].outlineLevel, 0);
    EXPECT_EQ(rows[0].hidden, 0);
    // Row 2: hidden, with a format the file does not have.
    EXPECT_EQ(rows[1].hidden, 1);
    EXPECT_EQ(rows[1].xf, 0xFFFF);
    EXPECT_EQ(rows[1].formatted, 1);
    // Row 3: cells only.
    EXPECT_EQ(rows[2].row, 3);
    EXPECT_EQ(rows[2].formatted, 0);
    EXPECT_EQ(rows[2].firstColumn, 1);
    EXPECT_EQ(rows[2].columnAfterLast, 5);
    // Row 40: its own height, in the second block.
    EXPECT_EQ(rows[3].row, 40);
    EXPECT_EQ(rows[3].height, 600);
    EXPECT_EQ(rows[3].customHeight, 1);
    EXPECT_EQ(rows[3].defaultHeight, 0);
    EXPECT_EQ(rows[3].firstColumn, 0);
    EXPECT_EQ(rows[3].columnAfterLast, 0);

    // The column limit takes the column runs too.
    b.sheet().GetColumnRuns().SetRange(9, 12, RowOrColumnInfo(300, -1, 0, false));
    ASSERT_TRUE(BuildCellTableInfo(b.sheet(), info));
    EXPECT_EQ(info.firstRow, 0u);
    EXPECT_EQ(info.firstColumn, 0u);
    EXPECT_EQ(info.columnAfterLast, 13u);
}

TEST(XlWorkbookRecordsAudit, CellFormatAndStringIndexLookups) {
    Book b;
    const int kept = b.wb->GetStringTable().AddString(new CsString("kept"));
    XlSaveMaps maps;
    XlStringTable strings;
    BuildStringTable(*b.wb, strings, maps);
    // A string added after the table was built has no shared-string index.
    const int late = b.wb->GetStringTable().AddString(new CsString("late"));
    const struct {
        int32_t format;
        TCellValue value;
        int32_t kind;
        uint16_t xf;
        int32_t sst;
    } cases[] = {
        {-1, TCellValue::Number(1), XlCellKind::Number, 0xFFFF, 0},  // the record's default
        {16, TCellValue::Number(2), XlCellKind::Number, 16, 0},
        {9000, TCellValue::Number(3), XlCellKind::Number, 0xFFFF, 0},
        {0, TCellValue::String(kept), XlCellKind::String, 15, MapOr(maps.stringMap, kept, -2)},
        {0, TCellValue::String(late), XlCellKind::String, 15, -1},
        {0, TCellValue::String(12345), XlCellKind::Blank, 15, 0},
        {0, TCellValue::Boolean(false), XlCellKind::Boolean, 15, 0},
        {16, TCellValue(), XlCellKind::Blank, 16, 0},  // formatted, no value
    };
    maps.cellFormatMap[0] = 15;
    maps.cellFormatMap[16] = 16;
    const int n = int(sizeof(cases) / sizeof(cases[0]));
    for (int i = 0; i < n; ++i) {
        TCellData c(0, i);
        c.m_value = cases[i].value;
        c.m_nFormat = cases[i].format;
        b.sheet().SetCell(c);
    }
    XlRowBlock block;
    int seen = 0;
    BuildRowBlocks(b.sheet(), maps, block, [&](XlRowBlock& blk) {
        ASSERT_EQ(blk.RowCount(), 1u);
        ASSERT_EQ(blk.Row(0)->CellCount(), uint32_t(n));
        for (int i = 0; i < n; ++i) {
            const XlCell* cell = blk.Row(0)->Cell(uint32_t(i));
            EXPECT_EQ(cell->row, 0) << i;
            EXPECT_EQ(cell->column, i) << i;
            EXPECT_EQ(cell->Kind(), cases[i].kind) << i;
            EXPECT_EQ(cell->xf, cases[i].xf) << i;
            if (cases[i].kind == XlCellKind::String) { EXPECT_EQ(cell->String()->SstIndex(), cases[i].sst) << i; }
            if (cases[i].kind == XlCellKind::Boolean) { EXPECT_EQ(cell->Boolean(), 0) << i; }
            EXPECT_EQ(cell->FormulaInfo(), nullptr) << i;
            ++seen;
        }
    });
    EXPECT_EQ(seen, n);
}

TEST(XlWorkbookRecordsAudit, FreezeKindsAndPanePositions) {
    struct Case {
        int32_t type, rows, columns;
        int32_t pnnAct;
        uint16_t x, y, rwTop, colLeft;
        uint8_t frozen;
    };
    // First visible cell: row 10, column 3.
    const Case cases[] = {
        {1, 0, 2, 1, 2, 0, 0, 5, 1},
        {2, 4, 0, 2, 0, 4, 14, 0, 1},
        {3, 4, 2, 0, 2, 4, 14, 5, 1},
        {0, -1, -1, 3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0},
        {-1, -1, -1, 3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        Book b;
        TPaneInfo pane;
        pane.m_nType = c.type;
        pane.m_nFrozenRows = c.rows;
        pane.m_nFrozenColumns = c.columns;
        b.sheet().SetPane(pane);
        b.sheet().SetTopLeftCell(TCellRef(10, 3));
        XlSheetPresentationTable table;
        UpdateSheetPresentation(b.sheet(), c.type == 1, table);
        const XlSheetPresentation& p = *table.GetPresentation(0);
        EXPECT_EQ(p.Pane()->activePane, c.pnnAct) << c.type;
        EXPECT_EQ(p.Pane()->horizontalSplit, c.x) << c.type;
        EXPECT_EQ(p.Pane()->verticalSplit, c.y) << c.type;
        EXPECT_EQ(p.Pane()->topRow, c.rwTop) << c.type;
        EXPECT_EQ(p.Pane()->leftColumn, c.colLeft) << c.type;
        EXPECT_EQ(p.Window2()->frozen, c.frozen) << c.type;
        EXPECT_EQ(p.Window2()->frozenNoSplit, c.frozen) << c.type;
        EXPECT_EQ(p.Window2()->firstRow, 10) << c.type;
        EXPECT_EQ(p.Window2()->firstColumn, 3) << c.type;
        EXPECT_EQ(p.Window2()->selected, c.type == 1 ? 1 : 0) << c.type;
        EXPECT_EQ(p.Window2()->active, c.type == 1 ? 1 : 0) << c.type;
    }
}

TEST(XlWorkbookRecordsAudit, SelectionsReplaceTheSourcesPerPane) {
    Book b;
    b.sheet().SetPaneActiveCell(0, new TCellRef(2, 2));
    b.sheet().SetPaneActiveCell(3, new TCellRef(70000, 300));  // past the file's grid
    XlSheetPresentationTable table;
    table.Reset();
    XlSheetPresentation& p = *table.GetPresentation(0);
    auto* pane = new XlPane();
    pane->activePane = XlPaneId::BottomLeft;
    p.SetPane(pane);
    for (int32_t id : {XlPaneId::BottomLeft, XlPaneId::TopLeft}) {
        auto* s = new XlSelection();
        s->pane = id;
        s->activeRow = 99;
        p.SetSelection(id, s);
    }
    UpdateSheetPresentation(b.sheet(), true, table);
    EXPECT_EQ(p.Pane(), pane);  // the source's pane, updated
    EXPECT_EQ(pane->activePane, 3);
    EXPECT_EQ(p.GetSelection(XlPaneId::BottomLeft), nullptr);
    EXPECT_EQ(p.GetSelection(XlPaneId::TopRight), nullptr);
    const XlSelection* topLeft = p.GetSelection(XlPaneId::TopLeft);
    ASSERT_NE(topLeft, nullptr);
    EXPECT_EQ(topLeft->pane, XlPaneId::TopLeft);
    EXPECT_EQ(topLeft->activeRow, 2);
    EXPECT_EQ(topLeft->activeColumn, 2);
    ASSERT_EQ(topLeft->RefCount(), 1u);
    const XlSelection* bottomRight = p.GetSelection(XlPaneId::BottomRight);
    ASSERT_NE(bottomRight, nullptr);
    EXPECT_EQ(bottomRight->activeRow, 65535);
    EXPECT_EQ(bottomRight->activeColumn, 255);
    ASSERT_EQ(bottomRight->RefCount(), 1u);
    const XlRef* r = bottomRight->GetRef(0);
    EXPECT_EQ(r->firstRow, 65535);
    EXPECT_EQ(r->lastRow, 65535);
    EXPECT_EQ(r->firstColumn, 255);
    EXPECT_EQ(r->lastColumn, 255);
}

TEST(XlWorkbookRecordsAudit, MergesThatStartPastTheFilesGridAreLeftOut) {
    Book b;
    b.sheet().GetMergedRegions().Add(TCellRange(65534, 0, 70000, 1));  // runs past: cut at the last row
    b.sheet().GetMergedRegions().Add(TCellRange(70000, 0, 70001, 1));
    b.sheet().GetMergedRegions().Add(TCellRange(70002, 0, 70003, 1));
    b.sheet().GetMergedRegions().Add(TCellRange(0, 300, 1, 301));
    XlMergeTable table;
    ASSERT_TRUE(BuildMergeTable(b.sheet(), table));
    ASSERT_EQ(table.RefCount(), 1u);
    EXPECT_EQ(table.GetRef(0)->firstRow, 65534);
    EXPECT_EQ(table.GetRef(0)->lastRow, 65535);
    EXPECT_EQ(table.GetRef(0)->lastColumn, 1);

    Book past;
    past.sheet().GetMergedRegions().Add(TCellRange(80000, 0, 80001, 1));
    EXPECT_FALSE(BuildMergeTable(past.sheet(), table));
    EXPECT_EQ(table.RefCount(), 0u);
}

// Fixtures loaded through the filter and their fonts, palette and cell formats
// built again: what the engine keeps comes back as the file has it.
TEST(XlWorkbookRecordsAudit, LoadedFormattingRebuildsAsTheFileHoldsIt) {
    for (const char* path : {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls",
                             "fixtures/sheet/sheet_numfmt.xls"}) {
        SCOPED_TRACE(path);
        loadtest::Book book;
        ASSERT_EQ(loadtest::Load(book, path), loadtest::kLoaded);
        xlstest::InstallDefaultFileOps();
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, u""), 0);
        XlColorTable fileColours;
        XlFontTable fileFonts;
        XlCellFormatTable fileXfs;
        reader.ReadColorTable(&fileColours);
        reader.ReadFontTable(&fileFonts);
        reader.ReadCellFormatTable(&fileXfs);

        XlSaveMaps maps;
        XlColorTable colours;
        XlFontTable fonts;
        XlContentFormatTable formats;
        XlCellFormatTable xfs;
        BuildColorTable(*book.wb, colours, maps);
        BuildFontTable(*book.wb, fonts, maps);
        BuildFormatTable(*book.wb, formats, maps);
        BuildCellFormatTable(*book.wb, xfs, maps, &fileXfs);

        ASSERT_EQ(colours.GetColorCount(), fileColours.GetColorCount());
        for (uint32_t i = 0; i < colours.GetColorCount(); ++i)
            EXPECT_EQ(colours.GetColor(i), fileColours.GetColor(i)) << "colour " << i;

        ASSERT_EQ(fonts.GetFontCount(), fileFonts.GetFontCount());
        for (uint32_t k = 0; k < fonts.GetFontCount(); ++k) {
            if (k == 4) continue;
            const XlFont& a = *fonts.GetFont(k);
            const XlFont& f = *fileFonts.GetFont(k);
            SCOPED_TRACE(k);
            EXPECT_EQ(a.height, f.height);
            EXPECT_EQ(a.weight, f.oldBold || f.weight > 400 ? 700 : 400);
            EXPECT_EQ(a.oldBold, f.oldBold || f.weight > 400 ? 1 : 0);
            EXPECT_EQ(a.italic, f.italic);
            EXPECT_EQ(a.strikeOut, f.strikeOut);
            EXPECT_EQ(a.outline, f.outline);
            EXPECT_EQ(a.shadow, f.shadow);
            EXPECT_EQ(a.escapement, f.escapement);
            EXPECT_EQ(a.underline, f.underline);
            EXPECT_EQ(a.oldUnderline, f.oldUnderline || f.underline != 0 ? 1 : 0);
            EXPECT_EQ(a.colorIndex, f.colorIndex < 64 ? f.colorIndex : 0x7FFF);
            EXPECT_EQ(a.family, f.family);
            EXPECT_EQ(a.charSet, f.charSet);
            ASSERT_NE(a.Name(), nullptr);
            EXPECT_EQ(a.Name()->ToU16(), f.Name() ? f.Name()->ToU16() : u"Arial");
        }

        ASSERT_EQ(xfs.Count(), fileXfs.Count());
        for (uint32_t i = 0; i < xfs.Count(); ++i) {
            const XlXf& a = *xfs.Get(i);
            const XlXf& f = *fileXfs.Get(i);
            SCOPED_TRACE(i);
            if (f.fontUsed || f.parent > i) { EXPECT_EQ(a.font, f.font); }
            EXPECT_EQ(a.format, f.format);
            EXPECT_EQ(a.horizontalAlignment, f.horizontalAlignment);
            EXPECT_EQ(a.verticalAlignment, f.verticalAlignment > 4 ? 1 : f.verticalAlignment);
            if (f.patternUsed) {
                EXPECT_EQ(a.fillPattern, f.fillPattern);
                if (f.fillPattern != 0) {
                    EXPECT_EQ(a.foreColor, f.foreColor < 64 ? f.foreColor : 64);
                    if (f.fillPattern != 1) { EXPECT_EQ(a.backColor, f.backColor < 64 ? f.backColor : 65); }
                }
            }
            EXPECT_EQ(a.wrap, f.wrap);
            if (f.borderUsed) {
                for (int s = 0; s < 5; ++s) {
                    EXPECT_EQ(a.borderStyle[s], f.borderStyle[s]) << "side " << s;
                    EXPECT_EQ(a.borderColor[s], f.borderColor[s] < 64 ? f.borderColor[s] : 0xFF) << "side " << s;
                }
                EXPECT_EQ(a.diagonalFlags, f.diagonalFlags);
            }
            EXPECT_EQ(a.rotation, f.rotation);
            EXPECT_EQ(a.parent, f.parent);
            EXPECT_EQ(a.indent, f.indent);
            EXPECT_EQ(a.readingOrder, f.readingOrder);
            EXPECT_EQ(a.locked, f.locked);
            EXPECT_EQ(a.hidden, f.hidden);
            EXPECT_EQ(a.style, f.style);
            EXPECT_EQ(a.lotusPrefix, f.lotusPrefix);
            EXPECT_EQ(a.justifyLast, f.justifyLast);
            EXPECT_EQ(a.shrinkToFit, f.shrinkToFit);
            EXPECT_EQ(a.mergeCell, f.mergeCell);
            EXPECT_EQ(a.pivotButton, f.pivotButton);
            EXPECT_EQ(a.numberUsed, f.numberUsed);
            EXPECT_EQ(a.fontUsed, f.fontUsed);
            EXPECT_EQ(a.alignmentUsed, f.alignmentUsed);
            EXPECT_EQ(a.borderUsed, f.borderUsed);
            EXPECT_EQ(a.patternUsed, f.patternUsed);
            EXPECT_EQ(a.protectionUsed, f.protectionUsed);
        }
    }
}

namespace {

// Saves the loaded workbook over its source into path.
void SaveOver(CWorkbook& wb, const std::string& source, const std::string& path) {
    void* out = FileOps_fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    void* in = FileOps_fopen(source.c_str(), "r");
    ASSERT_NE(in, nullptr);
    TLhFilter filter;
    try {
        filter.SaveWithSource(out, in, wb, nullptr);
    } catch (const CsException& e) {
        ADD_FAILURE() << "save threw " << e.code;
    }
    FileOps_fclose(in);
    FileOps_fclose(out);
}

int32_t StandardWidthOf(const std::string& path) {
    XlBinaryReader reader;
    if (reader.Open(path, u"") != 0) return -2;
    reader.SelectSubstream(0);
    XlWorksheetProperties properties;
    reader.GetWorksheetProperties(&properties);
    return properties.standardWidth;
}

}  // namespace

// A sheet whose columns without a width of their own take a standard width
// keeps it through a save, until its default width is changed.
TEST(XlWorkbookRecordsAudit, StandardColumnWidthSurvivesASave) {
    TempFolder dir;
    const std::string source = dir / "standard.xls";
    xlstest::Bytes sheet;
    sheet.record(0x0055, xlstest::Bytes().u16(8));
    sheet.record(0x0099, xlstest::Bytes().u16(2450));
    sheet.record(0x0200, xlstest::Bytes().u32(0).u32(1).u16(0).u16(1).u16(0));
    sheet.record(0x0208, xlstest::Bytes().u16(0).u16(0).u16(1).u16(255).u16(0).u16(0).u16(0x0100).u16(15));
    sheet.record(0x0203, xlstest::Bytes().u16(0).u16(0).u16(15).u32(0).u32(0x40450000));  // A1 = 42
    // Four fonts, fifteen style XFs and the cell XF 15 the cell names.
    xlstest::Bytes globals;
    for (int i = 0; i < 4; ++i)
        globals.record(0x0031,
                       xlstest::Bytes().u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u32(0).u8(5).u8(0).str8("Arial"));
    for (int i = 0; i < 16; ++i)
        globals.record(0x00E0, xlstest::Bytes().u16(0).u16(0).u16(i < 15 ? 0xFFF5 : 0x0001).u8(0x20).u8(0).u8(0).u8(0)
                                   .u32(0).u32(0).u16(0x20C0));
    xlstest::WriteCompoundFile(source, xlstest::OneSheetWorkbook(sheet, globals));
    ASSERT_EQ(StandardWidthOf(source), 2450);

    loadtest::Book book;
    ASSERT_EQ(loadtest::Load(book, source), loadtest::kLoaded);
    const std::string kept = dir / "kept.xls";
    SaveOver(*book.wb, source, kept);
    EXPECT_EQ(StandardWidthOf(kept), 2450);
    // Another reader sees it too.
    const std::string peer = xlstest::RunPythonOn(
        "import sys\ntry:\n    import xlrd\nexcept ImportError:\n    sys.exit(0)\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "print(s.standardwidth, s.cell_value(0, 0))\n",
        kept);
    if (!peer.empty()) { EXPECT_EQ(peer, "2450 42.0\n"); }

    book.wb->GetSheet(0)->SetDefaultColumnWidth(10 * 120);
    const std::string widened = dir / "widened.xls";
    SaveOver(*book.wb, source, widened);
    EXPECT_EQ(StandardWidthOf(widened), -1);
}

// A new workbook saved and read by xlrd: a column resized without a format
// names a cell XF, and a colour an edit added past the palette is written as
// the nearest colour of the file's palette, for the font and the fill.
TEST(XlWorkbookRecordsAudit, AddedColoursAndPlainColumnsAsAnotherReaderSeesThem) {
    Book b;
    const uint32_t rgb = 0x00204080u;  // red 0x80, green 0x40, blue 0x20
    const int colour = b.wb->GetPalette().Add(rgb);
    ASSERT_GE(colour, 64);
    TCellFont font;
    font.m_nName = uint32_t(b.wb->AddFontName(new CsString("Arial")));
    font.m_colour = TL_Color::Indexed(colour);
    const int fontIndex = b.wb->GetFonts().FindOrAddFont(font);
    TCellFormat format;
    format.m_nFont = fontIndex;
    format.m_nFillPattern = 1;
    format.m_patternFore = TL_Color::Indexed(colour);
    const int formatIndex = b.wb->GetCellFormats().Append(format);
    b.Number(0, 0, 7, formatIndex);
    b.sheet().GetColumnRuns().SetRange(1, 1, RowOrColumnInfo(2000, -1, 0, false));

    TempFolder dir;
    const std::string path = dir / "colours.xls";
    {
        void* out = FileOps_fopen(path.c_str(), "w+");
        ASSERT_NE(out, nullptr);
        TLhFilter filter;
        filter.Save(out, *b.wb, nullptr);
        FileOps_fclose(out);
    }
    const std::string peer = xlstest::RunPythonOn(
        "import sys\ntry:\n    import xlrd\nexcept ImportError:\n    sys.exit(0)\n"
        "bk = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = bk.sheet_by_index(0)\n"
        "col = s.colinfo_map[1]\n"
        "print('column', col.width, bool(bk.xf_list[col.xf_index].is_style))\n"
        "xf = bk.xf_list[s.cell_xf_index(0, 0)]\n"
        "fc = bk.font_list[xf.font_index].colour_index\n"
        "pc = xf.background.pattern_colour_index\n"
        "print('font', fc < 64, bk.colour_map[fc])\n"
        "print('fill', pc == fc, bk.colour_map[pc])\n",
        path);
    if (peer.empty()) GTEST_SKIP() << "no xlrd";
    // The nearest colour of the default palette to (0x80, 0x40, 0x20).
    uint32_t best = 0, bestDistance = UINT32_MAX;
    for (int k = 0; k < 64; ++k) {
        const uint32_t c = b.wb->GetPalette().At(k);
        uint32_t d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int delta = int((c >> shift) & 0xFF) - int((rgb >> shift) & 0xFF);
            d += uint32_t(delta * delta);
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    const std::string tuple = "(" + std::to_string(best & 0xFF) + ", " + std::to_string((best >> 8) & 0xFF) + ", " +
                              std::to_string((best >> 16) & 0xFF) + ")";
    EXPECT_EQ(peer, "column " + std::to_string(ColumnWidthFromTwips(2000)) + " False\nfont True " + tuple +
                        "\nfill True " + tuple + "\n");
}

namespace {

struct StreamRecord {
    uint16_t number;
    std::vector<uint8_t> payload;
    uint16_t U16(size_t at) const {
        return at + 1 < payload.size() ? uint16_t(payload[at] | payload[at + 1] << 8) : 0xFFFF;
    }
};

// The records of a workbook stream, which must fill it exactly.
std::vector<StreamRecord> StreamRecords(const std::vector<uint8_t>& stream) {
    std::vector<StreamRecord> records;
    size_t at = 0;
    while (at + 4 <= stream.size()) {
        const uint16_t number = uint16_t(stream[at] | stream[at + 1] << 8);
        const size_t length = size_t(stream[at + 2] | stream[at + 3] << 8);
        at += 4;
        if (at + length > stream.size()) break;
        const auto from = stream.begin() + long(at);
        records.push_back({number, std::vector<uint8_t>(from, from + long(length))});
        at += length;
    }
    EXPECT_EQ(at, stream.size()) << "the records do not fill the stream";
    return records;
}

// The XF indices a cell, row or column record names.
std::vector<uint16_t> NamedXfs(const StreamRecord& r) {
    switch (r.number) {
        case 0x0006: case 0x00FD: case 0x0201: case 0x0203: case 0x0204: case 0x0205: case 0x027E:
            return {r.U16(4)};
        case 0x00BD:  // MulRk: (xf, rk) pairs between the first and the last column
            return [&] {
                std::vector<uint16_t> xfs;
                for (size_t at = 4; at + 6 + 2 <= r.payload.size(); at += 6) xfs.push_back(r.U16(at));
                return xfs;
            }();
        case 0x00BE:  // MulBlank
            return [&] {
                std::vector<uint16_t> xfs;
                for (size_t at = 4; at + 2 + 2 <= r.payload.size(); at += 2) xfs.push_back(r.U16(at));
                return xfs;
            }();
        case 0x0208:  // Row: its XF counts when the row is formatted
            if (r.U16(12) & 0x0080) return {uint16_t(r.U16(14) & 0x0FFF)};
            return {};
        case 0x007D: return {r.U16(6)};  // ColInfo
        default: return {};
    }
}

}  // namespace

// A source without cell formats of its own (no XF records; or only style XFs)
// saves with an XF table whose cells, rows and columns name cell XFs that it
// holds, and whose styles name style XFs it holds; another reader opens the
// file with the values.
TEST(XlWorkbookRecordsAudit, WorkbookWithoutCellFormatsNamesCellXfsItWrites) {
    xlstest::Bytes font;
    font.u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u32(0).u8(5).u8(0).str8("Arial");
    xlstest::Bytes onlyStyles;
    for (int i = 0; i < 4; ++i) onlyStyles.record(0x0031, font);
    onlyStyles.record(0x00E0,
                      xlstest::Bytes().u16(0).u16(0).u16(0xFFF5).u8(0x20).u8(0).u8(0).u8(0).u32(0).u32(0).u16(0x20C0));
    onlyStyles.record(0x0293, xlstest::Bytes().u16(0x8000).u8(0).u8(0xFF));  // Normal on XF 0
    const struct {
        const char* name;
        xlstest::Bytes globals;
    } cases[] = {{"no XF records", xlstest::Bytes()}, {"only a style XF", onlyStyles}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string source = dir / "source.xls";
        xlstest::Bytes sheet;
        sheet.record(0x0200, xlstest::Bytes().u32(0).u32(2).u16(0).u16(3).u16(0));
        sheet.record(0x007D, xlstest::Bytes().u16(0).u16(1).u16(3000).u16(15).u16(0).u16(0));
        sheet.record(0x0208, xlstest::Bytes().u16(0).u16(0).u16(2).u16(255).u16(0).u16(0).u16(0x0100).u16(15));
        sheet.record(0x0208, xlstest::Bytes().u16(1).u16(0).u16(3).u16(400).u16(0).u16(0).u16(0x01C0).u16(15));
        sheet.record(0x0203, xlstest::Bytes().u16(0).u16(0).u16(15).u32(0).u32(0x40450000));  // A1 = 42
        sheet.record(0x0205, xlstest::Bytes().u16(0).u16(1).u16(0).u8(1).u8(0));             // B1 = TRUE
        sheet.record(0x0203, xlstest::Bytes().u16(1).u16(2).u16(7).u32(0).u32(0x3FF80000));   // C2 = 1.5
        xlstest::WriteCompoundFile(source, xlstest::OneSheetWorkbook(sheet, c.globals));

        loadtest::Book book;
        ASSERT_EQ(loadtest::Load(book, source), loadtest::kLoaded);
        const std::string saved = dir / "saved.xls";
        SaveOver(*book.wb, source, saved);

        const std::vector<StreamRecord> records = StreamRecords(xlstest::ReadCompoundStream(saved));
        std::vector<bool> styleXf;
        for (const StreamRecord& r : records)
            if (r.number == 0x00E0) styleXf.push_back((r.U16(4) & 0x0004) != 0);
        ASSERT_FALSE(styleXf.empty());
        EXPECT_TRUE(styleXf[0]);  // XF 0 is the Normal style
        int named = 0, styles = 0;
        for (const StreamRecord& r : records) {
            for (const uint16_t xf : NamedXfs(r)) {
                ++named;
                ASSERT_LT(xf, styleXf.size()) << "record 0x" << std::hex << r.number;
                EXPECT_FALSE(styleXf[xf]) << "record 0x" << std::hex << r.number << " names style XF " << std::dec
                                          << xf;
            }
            if (r.number == 0x0293) {
                ++styles;
                const uint16_t xf = r.U16(0) & 0x0FFF;
                ASSERT_LT(xf, styleXf.size());
                EXPECT_TRUE(styleXf[xf]) << "a style on cell XF " << xf;
            }
        }
        EXPECT_GE(named, 3 + 1);  // three cells and the column run
        EXPECT_GE(styles, 1);

        // Loaded again, the values are there.
        loadtest::Book again;
        ASSERT_EQ(loadtest::Load(again, saved), loadtest::kLoaded);
        ISpreadSheet* s = again.wb->GetSheet(0);
        ASSERT_NE(s, nullptr);
        TCellData a1(0, 0), c2(1, 2);
        ASSERT_TRUE(s->GetCell(a1));
        EXPECT_EQ(a1.m_value.m_dNumber, 42.0);
        ASSERT_TRUE(s->GetCell(c2));
        EXPECT_EQ(c2.m_value.m_dNumber, 1.5);

        const std::string peer = xlstest::RunPythonOn(
            "import sys\ntry:\n    import xlrd\nexcept ImportError:\n    sys.exit(0)\n"
            "bk = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
            "s = bk.sheet_by_index(0)\n"
            "print(s.cell_value(0, 0), s.cell_value(0, 1), s.cell_value(1, 2))\n"
            "print(any(bk.xf_list[s.cell_xf_index(r, c)].is_style for r, c in ((0, 0), (0, 1), (1, 2))))\n"
            "print(bool(bk.xf_list[s.colinfo_map[0].xf_index].is_style))\n",
            saved);
        if (!peer.empty()) { EXPECT_EQ(peer, "42.0 1 1.5\nFalse\nFalse\n"); }
    }
}

// A font name longer than the 255 characters a Font record can count is cut
// there (a surrogate pair the cut would split goes whole); the records after it
// stay intact and the file reads back with the cut names.
TEST(XlWorkbookRecordsAudit, FontNamesPastTheirCountAreCut) {
    const std::u16string narrow(300, u'n');
    const std::u16string pairKept = std::u16string(253, u'\u0416') + u"\U0001F600" + std::u16string(40, u'z');
    const std::u16string pairSplit = std::u16string(254, u'\u0416') + u"\U0001F600" + std::u16string(40, u'z');
    const struct {
        std::u16string name;
        std::u16string written;
    } cases[] = {
        {narrow, narrow.substr(0, 255)},
        {pairKept, pairKept.substr(0, 255)},   // the pair ends at the 255th unit
        {pairSplit, pairSplit.substr(0, 254)},  // the pair would straddle the cut
    };
    Book b;
    const int n = int(sizeof(cases) / sizeof(cases[0]));
    for (int i = 0; i < n; ++i) {
        TCellFont font;
        font.m_nName = uint32_t(b.wb->AddFontName(new CsString(cases[i].name.data(), uint32_t(cases[i].name.size()))));
        font.m_nHeight = 200 + 20 * i;
        TCellFormat format;
        format.m_nFont = b.wb->GetFonts().FindOrAddFont(font);
        b.Number(i, 0, 10 + i, b.wb->GetCellFormats().Append(format));
    }
    TempFolder dir;
    const std::string path = dir / "long-font-names.xls";
    {
        void* out = FileOps_fopen(path.c_str(), "w+");
        ASSERT_NE(out, nullptr);
        TLhFilter filter;
        filter.Save(out, *b.wb, nullptr);
        FileOps_fclose(out);
    }

    // Every Font record is as long as the name it counts.
    int fonts = 0;
    for (const StreamRecord& r : StreamRecords(xlstest::ReadCompoundStream(path))) {
        if (r.number != 0x0031) continue;
        ++fonts;
        ASSERT_GE(r.payload.size(), 16u);
        const size_t cch = r.payload[14];
        const bool wide = (r.payload[15] & 0x01) != 0;
        EXPECT_EQ(r.payload.size(), 16 + cch * (wide ? 2 : 1));
    }
    EXPECT_GE(fonts, 4 + n);

    loadtest::Book again;
    ASSERT_EQ(loadtest::Load(again, path), loadtest::kLoaded);
    ISpreadSheet* sheet = again.wb->GetSheet(0);
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        TCellData cell(i, 0);
        ASSERT_TRUE(sheet->GetCell(cell));
        EXPECT_EQ(cell.m_value.m_dNumber, 10.0 + i);
        ASSERT_GE(cell.m_nFormat, 0);
        TCellFont font;
        again.wb->GetFonts().GetFont(again.wb->GetCellFormats().At(cell.m_nFormat).m_nFont, font);
        EXPECT_EQ(font.m_nHeight, uint32_t(200 + 20 * i));
        ASSERT_LT(font.m_nName, uint32_t(again.wb->GetFontNames().GetCount()));
        const CsString& name = *again.wb->GetFontNames().At(int32_t(font.m_nName));
        EXPECT_TRUE(std::u16string(name.GetBuffer(), name.GetLength()) == cases[i].written)
            << "length " << name.GetLength();
    }

    const std::string peer = xlstest::RunPythonOn(
        "import sys\ntry:\n    import xlrd\nexcept ImportError:\n    sys.exit(0)\n"
        "bk = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = bk.sheet_by_index(0)\n"
        "for r in range(3):\n"
        "    name = bk.font_list[bk.xf_list[s.cell_xf_index(r, 0)].font_index].name\n"
        "    print(s.cell_value(r, 0), len(name.encode('utf-16-le')) // 2, name[-1])\n",
        path);
    if (!peer.empty()) { EXPECT_EQ(peer, "10.0 255 n\n11.0 255 \U0001F600\n12.0 254 \u0416\n"); }
}
