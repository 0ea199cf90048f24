// Records built from workbooks made through the engine: the collections the
// writer receives and the index maps between engine and file indices.
#include <gtest/gtest.h>

#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/XlWorkbookRecords.h"
#include "tests/sheet/xls/XlWorkbookRecordsTestSupport.h"

using namespace VRN::TL_Engine;
using namespace VRN::XlsFilter;
using recordstest::Book;

namespace {

std::u16string Units(const XlString* s) { return s ? s->ToU16() : std::u16string(u"<null>"); }

}  // namespace

TEST(XlWorkbookRecords, PaletteByPoolSize) {
    struct Case {
        int poolSize;
        uint32_t colourCount;  // 0: no palette
        int mapped;
    };
    const Case cases[] = {{0, 0, 0}, {5, 0, 5}, {8, 8, 8}, {64, 64, 64}, {70, 64, 64}};
    for (const Case& c : cases) {
        Book b;
        b.wb->GetPalette().Clear();
        for (int i = 0; i < c.poolSize; ++i) b.wb->GetPalette().SetAt(i, 0x010203u * uint32_t(i));
        XlColorTable table;
        XlSaveMaps maps;
        BuildColorTable(*b.wb, table, maps);
        EXPECT_EQ(table.GetColorCount(), c.colourCount) << c.poolSize;
        EXPECT_EQ(int(maps.colourMap.GetCount()), c.mapped) << c.poolSize;
        if (c.colourCount > 8) {
            EXPECT_EQ(uint32_t(table.GetColor(9)), 0x010203u * 9);
            EXPECT_EQ(MapOr(maps.colourMap, 63, -1), 63);
        }
        EXPECT_EQ(MapOr(maps.colourMap, 64, -1), -1);
    }
}

TEST(XlWorkbookRecords, FontsFillFourAndSkipIndexFour) {
    Book b;
    b.wb->GetFonts().Clear();
    TCellFont plain;
    plain.m_nName = uint32_t(b.wb->AddFontName(new CsString("Arial")));
    TCellFont fancy;
    fancy.m_nName = uint32_t(b.wb->AddFontName(new CsString("Gr\xC3\xBC" "n")));
    fancy.m_nHeight = 280;
    fancy.m_nWeight = 700;
    fancy.m_nFlags = kFontItalic | kFontStrike | kUnderlineDoubleAccounting | kFontSuperscript;
    fancy.m_colour = TL_Color::Indexed(10);
    b.wb->GetFonts().Append(plain);
    b.wb->GetFonts().Append(fancy);

    XlColorTable colours;
    XlFontTable table;
    XlSaveMaps maps;
    BuildColorTable(*b.wb, colours, maps);
    BuildFontTable(*b.wb, table, maps);
    ASSERT_EQ(table.StoredCount(), 4u);
    for (uint32_t i = 1; i < 4; ++i) {
        XlFont* f = table.GetFont(i);
        EXPECT_EQ(f->height, 280);
        EXPECT_EQ(f->weight, 700);
        EXPECT_EQ(f->oldBold, 1);
        EXPECT_EQ(f->italic, 1);
        EXPECT_EQ(f->strikeOut, 1);
        EXPECT_EQ(f->underline, 0x22);
        EXPECT_EQ(f->escapement, 1);
        EXPECT_EQ(f->colorIndex, 10);
    }
    EXPECT_EQ(table.GetFont(0)->weight, 400);
    EXPECT_EQ(table.GetFont(0)->colorIndex, 0x7FFF);
    EXPECT_EQ(table.GetFont(0)->Name()->Encoding(), XlEncoding::Compressed);
    EXPECT_EQ(MapOr(maps.fontMap, 1, -1), 1);
    EXPECT_EQ(MapOr(maps.fontMap, 2, -1), -1);

    // Six engine fonts: position 4 is the placeholder and is not written.
    for (int i = 0; i < 4; ++i) b.wb->GetFonts().Append(i == 3 ? fancy : plain);  // positions 2 to 5
    BuildFontTable(*b.wb, table, maps);
    EXPECT_EQ(table.StoredCount(), 5u);
    EXPECT_EQ(table.GetFontCount(), 6u);
    EXPECT_EQ(MapOr(maps.fontMap, 4, -1), -1);
    EXPECT_EQ(MapOr(maps.fontMap, 5, -1), 5);
    EXPECT_EQ(table.GetFont(5)->height, 280);
    EXPECT_EQ(table.GetFont(3)->height, 200);
}

TEST(XlWorkbookRecords, NumberFormatsOnlyCustomIdsGetRecords) {
    Book b;
    const int p14 = b.wb->GetContentFormats().Add(new ExcelContentFormat(14, CsString("yyyy")));
    const int p164 = b.wb->GetContentFormats().Add(new ExcelContentFormat(164, CsString("0.000\xE2\x82\xAC")));
    XlContentFormatTable table;
    XlSaveMaps maps;
    BuildFormatTable(*b.wb, table, maps);
    ASSERT_EQ(table.Count(), 1u);
    auto* record = static_cast<XlFormat*>(table.Record(0));
    EXPECT_EQ(record->formatIndex, 164);
    EXPECT_EQ(record->FormatString()->Encoding(), XlEncoding::Compressed);
    EXPECT_EQ(MapOr(maps.numberFormatMap, p14, -1), 14);
    EXPECT_EQ(MapOr(maps.numberFormatMap, p164, -1), 164);
    EXPECT_EQ(MapOr(maps.numberFormatMap, 23, -1), 37);  // built-in pool position 23
}

TEST(XlWorkbookRecords, CellFormatsInverseOfLoading) {
    Book b;
    TCellFormat made;  // as an edit makes it: no extended attributes
    made.m_horAlign = TCellFormat::kHorFill;
    made.m_verAlign = TCellFormat::kVerTop;
    made.m_nFillPattern = 1;
    made.m_patternFore = TL_Color::Indexed(12);
    made.m_patternBack = TL_Color::Indexed(13);
    made.m_bBorderSet = true;
    made.m_leftBorder = TCellFormat::kBorderDouble;
    made.m_topBorder = TCellFormat::kBorderNotSet;
    made.m_leftBorderColour = TL_Color::Indexed(70);  // no palette index
    made.m_nNumberFormat = 23;
    made.m_nFont = 1;
    const int i = b.wb->GetCellFormats().Append(made);

    XlColorTable colours;
    XlFontTable fonts;
    XlContentFormatTable formats;
    XlCellFormatTable table;
    XlSaveMaps maps;
    BuildColorTable(*b.wb, colours, maps);
    BuildFontTable(*b.wb, fonts, maps);
    BuildFormatTable(*b.wb, formats, maps);
    BuildCellFormatTable(*b.wb, table, maps);
    ASSERT_EQ(int(table.Count()), b.wb->GetCellFormats().GetCount());
    EXPECT_EQ(MapOr(maps.cellFormatMap, i, -1), i);
    const XlXf* xf = table.Get(uint32_t(i));
    EXPECT_EQ(xf->horizontalAlignment, 4);
    EXPECT_EQ(xf->verticalAlignment, 0);
    EXPECT_EQ(xf->format, 37);
    EXPECT_EQ(xf->font, 1);
    EXPECT_EQ(xf->fontUsed, 1);
    EXPECT_EQ(xf->patternUsed, 1);
    EXPECT_EQ(xf->fillPattern, 1);
    EXPECT_EQ(xf->foreColor, 12);
    EXPECT_EQ(xf->backColor, 65);  // solid: the background keeps the record's default
    EXPECT_EQ(xf->borderStyle[0], 6);
    EXPECT_EQ(xf->borderStyle[3], 0);
    EXPECT_EQ(xf->borderColor[0], 0xFF);
    EXPECT_EQ(xf->style, 0);
    EXPECT_EQ(xf->parent, 0);
    EXPECT_EQ(xf->protectionUsed, 0);

    // The built-in style and cell formats keep their parents and style flags.
    EXPECT_EQ(table.Get(0)->style, 1);
    EXPECT_EQ(table.Get(0)->parent, 0x0FFF);
    EXPECT_EQ(table.Get(15)->style, 0);
    EXPECT_EQ(table.Get(15)->parent, 0);
    EXPECT_EQ(table.Get(16)->format, 43);
    // Cells that name a style format are written with the first cell format.
    EXPECT_EQ(MapOr(maps.cellFormatMap, 0, -1), 15);
    EXPECT_EQ(MapOr(maps.cellFormatMap, 3, -1), 15);
    EXPECT_EQ(MapOr(maps.cellFormatMap, 15, -1), 15);
}

TEST(XlWorkbookRecords, SharedStringsKeepRunsAndOrder) {
    Book b;
    const int plain = b.wb->GetStringTable().AddString(new CsString("plain"));
    const int rich = b.wb->GetStringTable().AddRichString(new CsString(u"\u65E5\u672C"),
                                                            new TL_StringTable::Runs{0, 5, 1, 6});
    XlStringTable table;
    XlSaveMaps maps;
    BuildStringTable(*b.wb, table, maps);
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_EQ(MapOr(maps.stringMap, plain, -1), 0);
    EXPECT_EQ(MapOr(maps.stringMap, rich, -1), 1);
    EXPECT_EQ(Units(table.Get(0)), u"plain");
    EXPECT_EQ(table.Get(1)->Encoding(), XlEncoding::Utf16);
    EXPECT_EQ(Units(table.Get(1)), u"\u65E5\u672C");
    ASSERT_EQ(table.Get(1)->RunCount(), 2u);
    EXPECT_EQ(table.Get(1)->Run(1).firstChar, 1);
    EXPECT_EQ(table.Get(1)->Run(1).font, 6);
    EXPECT_EQ(table.Get(0)->SstIndex(), -1);
}

TEST(XlWorkbookRecords, ColumnWidthsLoadBackAtLeastAsWide) {
    const struct {
        int twips;
        uint16_t width;
    } cases[] = {{960, 2048}, {100, 214}, {0, 0}, {1, 3}, {720, 1536}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnWidthFromTwips(c.twips), c.width) << c.twips;
        EXPECT_GE(c.width * 15 / 32, c.twips);
    }
    Book b;
    b.sheet().SetDefaultColumnWidth(1000);
    b.sheet().GetColumnRuns().SetRange(2, 4, RowOrColumnInfo(960, 16, 0, true));
    b.sheet().GetColumnRuns().SetRange(7, 300, RowOrColumnInfo(-1, -1, 0, false));
    XlColumnTable table;
    XlSaveMaps maps;
    maps.cellFormatMap[16] = 16;
    BuildColumnTable(b.sheet(), maps, table);
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_EQ(table.GetFirstColumn(0), 2);
    EXPECT_EQ(table.GetLastColumn(0), 4);
    EXPECT_EQ(table.GetColumnWidth(0), 2048);
    EXPECT_EQ(table.GetColumnFormat(0), 16);
    EXPECT_TRUE(table.IsColumnHidden(0));
    EXPECT_EQ(table.GetLastColumn(1), 255);
    EXPECT_EQ(table.GetColumnWidth(1), ColumnWidthFromTwips(1000));
}

TEST(XlWorkbookRecords, RowsCellsAndExtent) {
    Book b;
    b.Number(9, 2, 1.5, 16);  // C10
    b.sheet().GetRowRuns().SetRange(0, 4, RowOrColumnInfo(300, -1, 0, false));
    XlCellTableInfo info;
    ASSERT_TRUE(BuildCellTableInfo(b.sheet(), info));
    EXPECT_EQ(info.rowAfterLast, 10u);
    EXPECT_EQ(info.columnAfterLast, 3u);
    EXPECT_EQ(CountRowBlocks(b.sheet()), 1);

    XlSaveMaps maps;
    for (int i = 0; i < 21; ++i) maps.cellFormatMap[i] = i;
    XlRowBlock block;
    int calls = 0;
    BuildRowBlocks(b.sheet(), maps, block, [&](XlRowBlock& blk) {
        ++calls;
        ASSERT_EQ(blk.RowCount(), 6u);  // rows 0-4 from the run, row 9 from the cell
        EXPECT_EQ(blk.Row(0)->Properties()->height, 300);
        EXPECT_EQ(blk.Row(0)->Properties()->customHeight, 1);
        EXPECT_EQ(blk.Row(0)->Properties()->defaultHeight, 0);
        EXPECT_EQ(blk.Row(0)->CellCount(), 0u);
        XlCellRow* last = blk.Row(5);
        EXPECT_EQ(last->Properties()->row, 9);
        EXPECT_EQ(last->Properties()->customHeight, 0);
        EXPECT_EQ(last->Properties()->firstColumn, 2);
        EXPECT_EQ(last->Properties()->columnAfterLast, 3);
        ASSERT_EQ(last->CellCount(), 1u);
        EXPECT_EQ(last->Cell(0)->Kind(), XlCellKind::Number);
        EXPECT_EQ(last->Cell(0)->Number(), 1.5);
        EXPECT_EQ(last->Cell(0)->xf, 16);
    });
    EXPECT_EQ(calls, 1);

    Book e;
    EXPECT_FALSE(BuildCellTableInfo(e.sheet(), info));
    EXPECT_EQ(CountRowBlocks(e.sheet()), 0);
}

TEST(XlWorkbookRecords, RowBlocksOfThirtyTwoRows) {
    Book b;
    b.Number(0, 0, 1);
    b.Number(31, 1, 2);
    b.Number(40, 0, 3);
    b.Number(65535, 255, 4);
    EXPECT_EQ(CountRowBlocks(b.sheet()), 3);
    XlSaveMaps maps;
    XlRowBlock block;
    std::vector<std::vector<int>> seen;
    BuildRowBlocks(b.sheet(), maps, block, [&](XlRowBlock& blk) {
        std::vector<int> rows;
        for (uint32_t i = 0; i < blk.RowCount(); ++i) rows.push_back(blk.Row(i)->Properties()->row);
        seen.push_back(rows);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<int>{0, 31}));
    EXPECT_EQ(seen[1], (std::vector<int>{40}));
    EXPECT_EQ(seen[2], (std::vector<int>{65535}));
    EXPECT_EQ(block.RowCount(), 0u);
}

TEST(XlWorkbookRecords, CellValuesByType) {
    Book b;
    const int s = b.Text(0, 0, "hello");
    const int empty = b.Text(0, 1, "");
    TCellData boolean(0, 2);
    boolean.m_value = TCellValue::Boolean(true);
    b.sheet().SetCell(boolean);
    const int errors[] = {1, 2, 3, 4, 5, 6, 7, 0};
    const uint8_t codes[] = {0x07, 0x24, 0x0F, 0x1D, 0x17, 0x2A, 0x00, 0x2A};
    for (int i = 0; i < 8; ++i) {
        TCellData c(1, i);
        c.m_value = TCellValue::Error(errors[i]);
        b.sheet().SetCell(c);
    }
    // A formula with a string result carries its text; the tokens go as they are.
    const int result = b.wb->GetStringTable().AddString(new CsString("res"));
    const int f = b.wb->GetFormulas().Add(new TCellFormula({0x1E, 0x05, 0x00}, {0xAA}));
    TCellData formula(2, 0);
    formula.m_value = TCellValue::String(result);
    formula.m_nFormula = f;
    b.sheet().SetCell(formula);

    XlSaveMaps maps;
    XlStringTable strings;
    BuildStringTable(*b.wb, strings, maps);
    XlRowBlock block;
    BuildRowBlocks(b.sheet(), maps, block, [&](XlRowBlock& blk) {
        ASSERT_EQ(blk.RowCount(), 3u);
        XlCellRow* r0 = blk.Row(0);
        ASSERT_EQ(r0->CellCount(), 3u);
        EXPECT_EQ(r0->Cell(0)->Kind(), XlCellKind::String);
        EXPECT_EQ(r0->Cell(0)->String()->SstIndex(), MapOr(maps.stringMap, s, -2));
        EXPECT_EQ(r0->Cell(0)->String()->CharCount(), 0u);
        EXPECT_EQ(r0->Cell(1)->Kind(), XlCellKind::Blank);
        EXPECT_EQ(r0->Cell(2)->Kind(), XlCellKind::Boolean);
        EXPECT_EQ(r0->Cell(2)->Boolean(), 1);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(blk.Row(1)->Cell(uint32_t(i))->Kind(), XlCellKind::Error);
            EXPECT_EQ(blk.Row(1)->Cell(uint32_t(i))->ErrorCode(), codes[i]) << i;
        }
        XlCell* fc = blk.Row(2)->Cell(0);
        EXPECT_EQ(Units(fc->String()), u"res");
        ASSERT_NE(fc->FormulaInfo(), nullptr);
        const XlFormulaBytes& bytes = fc->FormulaInfo()->Bytes();
        ASSERT_EQ(bytes.Size(), 4u);
        EXPECT_EQ(bytes.TokenLength(), 3);
        EXPECT_EQ(bytes.Bytes()[0], 0x1E);
        EXPECT_EQ(bytes.Bytes()[3], 0xAA);
    });
    (void)empty;
}

TEST(XlWorkbookRecords, MergesMapWholeRowsAndColumnsToTheSheetEnd) {
    Book b;
    b.sheet().GetMergedRegions().Add(TCellRange(0, 0, 1, 1));
    b.sheet().GetMergedRegions().Add(TCellRange(4, 0, 4, 16383));     // whole row
    b.sheet().GetMergedRegions().Add(TCellRange(0, 5, 1048575, 5));   // whole column
    XlMergeTable table;
    ASSERT_TRUE(BuildMergeTable(b.sheet(), table));
    ASSERT_EQ(table.RefCount(), 3u);
    bool row = false, column = false;
    for (uint32_t i = 0; i < table.RefCount(); ++i) {
        const XlRef* r = table.GetRef(i);
        if (r->firstRow == 4) {
            row = true;
            EXPECT_EQ(r->lastColumn, 255);
        }
        if (r->firstColumn == 5) {
            column = true;
            EXPECT_EQ(r->lastRow, 65535);
        }
    }
    EXPECT_TRUE(row && column);
    Book e;
    EXPECT_FALSE(BuildMergeTable(e.sheet(), table));
}

TEST(XlWorkbookRecords, SheetViewFreezeAndSelections) {
    Book b;
    TPaneInfo pane;
    pane.m_nType = 2;
    pane.m_nFrozenRows = 3;
    pane.m_nFrozenColumns = 0;
    b.sheet().SetPane(pane);
    b.sheet().SetTopLeftCell(TCellRef(5, 0));
    b.sheet().SetPaneActiveCell(2, new TCellRef(7, 1));
    XlSheetPresentationTable table;
    UpdateSheetPresentation(b.sheet(), true, table);
    XlSheetPresentation* p = table.GetPresentation(0);
    ASSERT_NE(p->Pane(), nullptr);
    EXPECT_EQ(p->Pane()->activePane, 2);
    EXPECT_EQ(p->Pane()->verticalSplit, 3);
    EXPECT_EQ(p->Pane()->horizontalSplit, 0);
    EXPECT_EQ(p->Pane()->topRow, 8);
    EXPECT_EQ(p->Window2()->frozen, 1);
    EXPECT_EQ(p->Window2()->firstRow, 5);
    EXPECT_EQ(p->Window2()->selected, 1);
    XlSelection* s = p->GetSelection(XlPaneId::BottomLeft);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->activeRow, 7);
    EXPECT_EQ(s->activeColumn, 1);
    ASSERT_EQ(s->RefCount(), 1u);
    EXPECT_EQ(p->GetSelection(XlPaneId::TopLeft), nullptr);

    Book n;
    XlSheetPresentationTable plain;
    UpdateSheetPresentation(n.sheet(), false, plain);
    XlSheetPresentation* q = plain.GetPresentation(0);
    EXPECT_EQ(q->Pane()->activePane, XlPaneId::TopLeft);
    EXPECT_EQ(q->Pane()->horizontalSplit, 0xFFFF);
    EXPECT_EQ(q->Window2()->frozen, 0);
    EXPECT_EQ(q->Window2()->selected, 0);
}

TEST(XlWorkbookRecords, SheetDirectoryAndWorkbookSettings) {
    Book b;
    b.wb->InsertSheet(CsString("Zwei"), 1);
    b.wb->InsertSheet(CsString("Drei"), 2);
    XlSheetInfoTable source;
    for (int i = 0; i < 2; ++i) {
        auto* s = new XlBoundSheet();
        s->visibility = i == 0 ? 1 : 0;
        s->sheetType = i == 1 ? 2 : 0;
        source.Add(s);
    }
    XlSheetInfoTable table;
    BuildSheetInfoTable(*b.wb, &source, [](int i) { return i == 2 ? 1 : i == 0 ? 0 : -1; }, table);
    ASSERT_EQ(table.Count(), 3u);
    EXPECT_EQ(table.GetSheetVisibility(0), 1);
    EXPECT_EQ(table.GetSheetType(0), 0);
    EXPECT_EQ(table.GetSheetType(1), 0);
    EXPECT_EQ(table.GetSheetType(2), 2);
    EXPECT_EQ(Units(table.Sheet(1)->Name()), u"Zwei");

    b.wb->SetDateSystem(1904);
    XlDocumentProperties properties;
    UpdateDocumentProperties(*b.wb, properties);
    EXPECT_EQ(properties.dateBase, 1904);
    ASSERT_EQ(properties.SheetIdCount(), 3);
    EXPECT_EQ(properties.SheetIds()[2], 2);

    b.wb->SetActiveSheet(2);
    XlDocumentPresentationTable windows;
    UpdateDocumentPresentations(*b.wb, windows);
    ASSERT_EQ(windows.Count(), 1u);
    EXPECT_EQ(windows.GetPresentation(0)->activeSheet, 2);
    EXPECT_EQ(windows.GetPresentation(0)->selectedCount, 1);

    b.wb->SetAutoRecalc(false);
    XlCalculationProperties calc;
    BuildCalculationProperties(*b.wb, calc);
    EXPECT_EQ(calc.calcMode, 0);
    EXPECT_EQ(calc.refMode, 1);

    b.sheet().SetDefaultColumnWidth(1000);
    b.sheet().SetDefaultRowHeight(300);
    XlWorksheetProperties sourceProps;
    sourceProps.defaultRowHeight = 300;
    sourceProps.rowUnsynced = 0;
    sourceProps.printGridlines = 1;
    sourceProps.tabColor = 12;
    auto* brk = new XlBrk();
    brk->position = 20;
    sourceProps.AddHorizontalBreak(brk);
    XlWorksheetProperties props;
    BuildWorksheetProperties(b.sheet(), &sourceProps, props);
    EXPECT_EQ(props.defaultColumnWidth, 8);
    EXPECT_EQ(props.defaultRowHeight, 300);
    EXPECT_EQ(props.rowUnsynced, 0);  // the source's flag for the source's height
    EXPECT_EQ(props.printGridlines, 1);
    EXPECT_EQ(props.tabColor, 12);
    ASSERT_EQ(props.HorizontalBreakCount(), 1u);
    EXPECT_EQ(props.GetHorizontalBreak(0)->position, 20);
    EXPECT_NE(props.GetHorizontalBreak(0), brk);
    BuildWorksheetProperties(b.sheet(), nullptr, props);
    EXPECT_EQ(props.rowUnsynced, 1);
}

TEST(XlWorkbookRecords, SourceWidthsAndAttributeFlagsAreKeptWhereTheEngineCannotTell) {
    Book b;
    b.sheet().GetColumnRuns().SetRange(0, 3, RowOrColumnInfo(2201 * 15 / 32, -1, 0, false));
    b.sheet().GetColumnRuns().SetRange(5, 5, RowOrColumnInfo(500, -1, 0, false));
    XlColumnTable source;
    auto* wide = new XlColInfo();
    wide->SetFirstColumn(0);
    wide->SetLastColumn(3);
    wide->SetWidth(2201);
    source.Add(wide);
    auto* changed = new XlColInfo();
    changed->SetFirstColumn(5);
    changed->SetLastColumn(5);
    changed->SetWidth(4000);  // the engine's width is another now
    source.Add(changed);
    XlColumnTable table;
    XlSaveMaps maps;
    BuildColumnTable(b.sheet(), maps, table, &source);
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_EQ(table.GetColumnWidth(0), 2201);
    EXPECT_EQ(table.GetColumnWidth(1), ColumnWidthFromTwips(500));

    XlCellFormatTable sourceXfs;
    for (int i = 0; i < 16; ++i) {
        auto* xf = new XlXf();
        xf->SetAttributesUsed(i == 15 ? 0 : 1);
        sourceXfs.Add(xf);
    }
    XlCellFormatTable xfs;
    BuildCellFormatTable(*b.wb, xfs, maps, &sourceXfs);
    EXPECT_EQ(xfs.Get(15)->numberUsed, 0);
    EXPECT_EQ(xfs.Get(15)->alignmentUsed, 0);
    EXPECT_EQ(xfs.Get(14)->alignmentUsed, 1);
    EXPECT_EQ(xfs.Get(16)->alignmentUsed, 1);  // beyond the source: as built
}
