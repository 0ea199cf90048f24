// Cell format operations over selections: what leaves an undo entry and what
// does not, the palette colour operations and number formats.
#include <gtest/gtest.h>

#include <memory>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/CellFormatOperations.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

namespace {

class Ops : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    Tallyra_DOM dom{&strings, nullptr};
    CellRangeCollectionPtr selection{new CellRangeCollection};
    void SetUp() override {
        dom.NewWorkbook();
        selection->Add(TCellRangeEx(TCellRange(0, 0, 1, 1), nullptr, nullptr));
    }
    CWorkbook& wb() { return *dom.GetWorkbook(); }
    size_t Run(TL_Operation& op) {
        const size_t before = dom.GetHistory().UndoCount();
        TL_EditContextPtr ctx(new TL_EditContext_ModifyFormat(wb().GetSheet(0), selection.get()));
        dom.ExecuteOperation(op, ctx.get());
        return dom.GetHistory().UndoCount() - before;
    }
    TCellFormat FormatOf(int row, int col) {
        TCellFormat f;
        wb().GetCellFormats().GetFormat(GetEffectiveFormatIndex(*wb().GetSheet(0), row, col), f);
        return f;
    }
    TCellFont FontOf(int row, int col) {
        TCellFont font;
        wb().GetFonts().GetFont(FormatOf(row, col).m_nFont, font);
        return font;
    }
};

}  // namespace

TEST_F(Ops, AutomaticFontColourOnAutomaticCellsKeepsNothing) {
    TL_Operation_FontColor op(0, selection.get(), TL_Color::Automatic());
    EXPECT_EQ(Run(op), 0u);
    EXPECT_EQ(wb().GetSheet(0)->GetCellCount(), 0u);
}

TEST_F(Ops, AddAndApplyAlwaysLeavesAnEntry) {
    TL_Operation_AddAndApplyCellColor op(0, selection.get(), 0x00FF00);
    EXPECT_EQ(Run(op), 1u);
    EXPECT_EQ(FormatOf(1, 1).m_nFillPattern, 1);
    EXPECT_EQ(FormatOf(1, 1).m_patternFore, TL_Color::Indexed(3));  // the palette's green
    EXPECT_EQ(Run(op), 1u);  // every cell already green: still the palette command
    dom.Undo();
    EXPECT_EQ(FormatOf(1, 1).m_patternFore, TL_Color::Indexed(3));
    dom.Undo();
    EXPECT_EQ(FormatOf(1, 1).m_nFillPattern, 0);

    TL_Operation_AddAndApplyFontColor font(0, selection.get(), 0x123456);
    EXPECT_EQ(Run(font), 1u);
    EXPECT_EQ(FontOf(0, 0).m_colour, TL_Color::Indexed(64));  // a new palette entry
}

TEST_F(Ops, ForcedBorderChangesTheSetFlag) {
    TL_Operation_TopBorderStyle thin(0, selection.get(), TCellFormat::kBorderThin, false);
    EXPECT_EQ(Run(thin), 1u);
    EXPECT_EQ(Run(thin), 0u);
    // The border-set flag is already raised, so forcing the same style finds the same format.
    TL_Operation_TopBorderStyle forced(0, selection.get(), TCellFormat::kBorderThin, true);
    EXPECT_EQ(Run(forced), 1u);  // add-format commands always count
    EXPECT_EQ(FormatOf(0, 0).m_topBorder, TCellFormat::kBorderThin);
}

TEST_F(Ops, NumberFormatAlwaysLeavesAnEntry) {
    const CsString code("0.000");
    TL_Operation_NumberFormat op(0, selection.get(), code);
    EXPECT_EQ(Run(op), 1u);
    const int index = FormatOf(0, 0).m_nNumberFormat;
    EXPECT_TRUE(wb().GetContentFormats().At(index)->GetCode() == code);
    const int pool = wb().GetContentFormats().GetCount();
    EXPECT_EQ(Run(op), 1u);  // its content-format commands
    EXPECT_EQ(wb().GetContentFormats().GetCount(), pool);
    dom.Undo();
    EXPECT_EQ(FormatOf(0, 0).m_nNumberFormat, index);
}

TEST_F(Ops, FontAttributes) {
    TL_Operation_FontWeight bold(0, selection.get(), 700);
    TL_Operation_FontItalic italic(0, selection.get(), true);
    TL_Operation_FontSize size(0, selection.get(), 280u);
    TL_Operation_FontName name(0, selection.get(), wb().AddFontName(new CsString("Courier")));
    EXPECT_EQ(Run(bold), 1u);
    EXPECT_EQ(Run(italic), 1u);
    EXPECT_EQ(Run(size), 1u);
    EXPECT_EQ(Run(name), 1u);
    TCellFont f = FontOf(1, 0);
    EXPECT_TRUE(f.IsBold());
    EXPECT_TRUE(f.m_nFlags & kFontItalic);
    EXPECT_EQ(f.m_nHeight, 280);
    EXPECT_TRUE(*wb().GetFontNames().At(static_cast<int32_t>(f.m_nName)) == CsString("Courier"));
    for (int i = 0; i < 4; ++i) dom.Undo();
    EXPECT_FALSE(FontOf(1, 0).IsBold());
    EXPECT_EQ(wb().GetSheet(0)->GetCellCount(), 0u);
}

TEST_F(Ops, AlignmentAndWrapOverWholeColumns) {
    CellRangeCollectionPtr columns(new CellRangeCollection);
    columns->Add(TCellRangeEx(TCellRange(0, 3, 65535, 3), nullptr, nullptr));
    TL_Operation_WrapText wrap(0, columns.get(), true);
    TL_Operation_VerAlign top(0, columns.get(), TCellFormat::kVerTop);
    TL_EditContextPtr ctx(new TL_EditContext_ModifyFormat(wb().GetSheet(0), columns.get()));
    dom.ExecuteOperation(wrap, ctx.get());
    dom.ExecuteOperation(top, ctx.get());
    EXPECT_TRUE(FormatOf(5000, 3).m_bWrap);
    EXPECT_EQ(FormatOf(5000, 3).m_verAlign, TCellFormat::kVerTop);
    EXPECT_FALSE(FormatOf(5000, 4).m_bWrap);
    EXPECT_EQ(wb().GetSheet(0)->GetCellCount(), 0u);
}
