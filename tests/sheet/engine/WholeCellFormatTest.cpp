// Whole cell formats: resolving a described format, applying it to ranges and
// whole columns, the neighbours' common format, and the replacing action.
#include <gtest/gtest.h>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/WholeCellFormat.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

namespace {

class Whole : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    Tallyra_DOM dom{&strings, nullptr};
    void SetUp() override { dom.NewWorkbook(); }
    CWorkbook& wb() { return *dom.GetWorkbook(); }
    ISpreadSheet& sheet() { return *wb().GetSheet(0); }
    TCellFont DefaultFont() {
        TCellFont f;
        wb().GetFonts().GetFont(0, f);
        return f;
    }
};

}  // namespace

TEST_F(Whole, ExistingEntriesGrowNothingButKeepThreeCommands) {
    const TL_CellFormatProvider provider(DefaultFont(), CsString("General"), wb().GetCellFormats().At(15));
    TCellData d(2, 2);
    d.m_nFormat = 15;
    d.m_value = TCellValue::Number(1);
    sheet().SetCell(d);
    CellRangeCollectionPtr ranges(new CellRangeCollection);
    ranges->Add(TCellRangeEx(TCellRange(2, 2, 3, 2), nullptr, nullptr));
    TL_CompoundCommand cc;
    TL_Operation_ApplyCellFormat op(0, ranges.get(), &provider);
    const int fonts = wb().GetFonts().GetCount(), numbers = wb().GetContentFormats().GetCount(),
              formats = wb().GetCellFormats().GetCount();
    op.Apply(wb(), cc);
    EXPECT_EQ(wb().GetFonts().GetCount(), fonts);
    EXPECT_EQ(wb().GetContentFormats().GetCount(), numbers);
    EXPECT_EQ(wb().GetCellFormats().GetCount(), formats);
    EXPECT_EQ(cc.GetCount(), 4u);  // three pool commands and the one cell whose index changed
    TCellData below(3, 2);
    ASSERT_TRUE(sheet().GetCell(below));
    EXPECT_EQ(below.m_nFormat, 15);
}

TEST_F(Whole, WholeColumnsGetTheFormatOnCellsAndRuns) {
    TCellFormat centred = wb().GetCellFormats().At(15);
    centred.m_horAlign = TCellFormat::kHorCentre;
    const TL_CellFormatProvider provider(DefaultFont(), CsString("0.00"), centred);
    TCellData d(4, 1);
    d.m_value = TCellValue::Number(3);
    sheet().SetCell(d);
    CellRangeCollectionPtr ranges(new CellRangeCollection);
    ranges->Add(TCellRangeEx(TCellRange(0, 1, 65535, 1), nullptr, nullptr));
    TL_Operation_ApplyCellFormat op(0, ranges.get(), &provider);
    dom.ExecuteOperation(op, nullptr);
    TCellData read(4, 1);
    sheet().GetCell(read);
    const int idx = read.m_nFormat;
    EXPECT_EQ(wb().GetCellFormats().At(idx).m_horAlign, TCellFormat::kHorCentre);
    EXPECT_EQ(wb().GetCellFormats().At(idx).m_nNumberFormat, 2);
    EXPECT_EQ(sheet().GetColumnRuns().FormatAt(1), idx);
    dom.Undo();
    EXPECT_EQ(sheet().GetColumnRuns().FormatAt(1), -1);
}

TEST(CommonCellFormat, SharedAttributesAndFill) {
    TCellFormat fallback;
    fallback.m_nFont = 9;
    fallback.m_nFillPattern = 3;
    fallback.m_patternBack = TL_Color::Indexed(22);
    TCellFormat a, b;
    a.m_nFont = 1;
    b.m_nFont = 2;
    a.m_horAlign = b.m_horAlign = TCellFormat::kHorRight;
    a.m_nFillPattern = 1;
    b.m_nFillPattern = 2;
    a.m_patternFore = b.m_patternFore = TL_Color::Indexed(5);
    a.m_startBorder = TCellFormat::kBorderThin;
    b.m_startBorder = TCellFormat::kBorderThick;
    fallback.m_startBorder = TCellFormat::kBorderDouble;
    TCellFormat c = CommonCellFormat(a, b, fallback);
    EXPECT_EQ(c.m_nFont, 9);
    EXPECT_EQ(c.m_horAlign, TCellFormat::kHorRight);
    EXPECT_EQ(c.m_nFillPattern, 3);  // fill taken from the fallback as a group
    EXPECT_EQ(c.m_patternBack, TL_Color::Indexed(22));
    EXPECT_TRUE(c.m_patternFore.IsAutomatic());
    EXPECT_EQ(c.m_startBorder, TCellFormat::kBorderNotSet);  // never compared
}

TEST_F(Whole, InsertedCellsTakeTheNeighboursCommonFormat) {
    TCellFormat bold = wb().GetCellFormats().At(15);
    bold.m_nFont = 1;
    bold.m_horAlign = TCellFormat::kHorRight;
    const int f = wb().GetCellFormats().FindOrAdd(bold);
    for (int row : {0, 3}) {
        TCellData d(row, 0);
        d.m_nFormat = f;
        sheet().SetCell(d);
    }
    TL_CompoundCommand cc;
    TCellFormat fallback;
    wb().GetCellFormats().GetFormat(0, fallback);
    FormatInsertedCells(0, TCellRef(0, 0), TCellRef(3, 0), TCellRangeEx(TCellRange(1, 0, 2, 0), nullptr, nullptr), fallback,
                        wb(), cc);
    TCellData inserted(2, 0);
    ASSERT_TRUE(sheet().GetCell(inserted));
    EXPECT_EQ(wb().GetCellFormats().At(inserted.m_nFormat).m_horAlign, TCellFormat::kHorRight);
    TL_CompoundCommand none;
    FormatInsertedCells(0, TCellRef(0, 0), TCellRef(9, 9), TCellRangeEx(TCellRange(5, 5, 5, 5), nullptr, nullptr), fallback,
                        wb(), none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(Whole, SimpleActionOnEqualFormatRecordsNothing) {
    TCellFormat plain;
    wb().GetCellFormats().GetFormat(0, plain);
    TL_CompoundCommand cc;
    SimpleCellFormatAction same(0, TCellRef(1, 1), plain);
    RunCellAction(same, wb(), cc);
    EXPECT_TRUE(cc.IsEmpty());
    TCellFormat date = plain;
    date.m_nNumberFormat = 14;
    SimpleCellFormatAction dated(0, TCellRef(1, 1), date);
    RunCellAction(dated, wb(), cc);
    EXPECT_FALSE(cc.IsEmpty());
    TCellData d(1, 1);
    ASSERT_TRUE(sheet().GetCell(d));
    EXPECT_EQ(wb().GetCellFormats().At(d.m_nFormat).m_nNumberFormat, 14);
}
