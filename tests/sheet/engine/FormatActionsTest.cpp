// Format actions, their runners, clearing and moving cells, and the multi-cell
// walk over plain ranges, whole rows and columns and merged regions.
#include <gtest/gtest.h>

#include <memory>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/MultiCellOperations.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

namespace {

class Actions : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, nullptr)};
    ISpreadSheet& sheet() { return *wb->GetSheet(0); }

    TCellFormat FormatOf(int row, int col) {
        TCellFormat f;
        wb->GetCellFormats().GetFormat(GetEffectiveFormatIndex(sheet(), row, col), f);
        return f;
    }
    void Number(int row, int col, double v) {
        TCellData d(row, col);
        d.m_value = TCellValue::Number(v);
        sheet().SetCell(d);
    }
};

using HorAlignOp = TL_Operation_MultiCells1<TL_Action_HorAlign, TL_Action_RowOrColumnSet_HorAlign,
                                            TL_Override_RowColumnSet_CellHasOwnFormat, TCellFormat::THorAlign>;
using BoldOp = TL_Operation_MultiCells1<TL_Action_FontWeight, TL_Action_RowColumnSet_FontWeight,
                                        TL_Override_RowColumnSet_CellHasOwnFont, int16_t>;
using LeftBorderOp = TL_Operation_MultiCells2<TL_Action_LeftBorderStyle, TL_Action_RowOrColumnSet_LeftBorderStyle,
                                              TL_Override_RowColumnSet_CellHasOwnFormat, TCellFormat::TBorderStyles, bool>;

CellRangeCollection* Ranges(std::initializer_list<TCellRange> rs) {
    auto* c = new CellRangeCollection;
    for (const TCellRange& r : rs) c->Add(TCellRangeEx(r, nullptr, nullptr));
    return c;
}

}  // namespace

TEST(FormatRules, FillPatterns) {
    TCellFormat none;
    EXPECT_TRUE(FormatRule::Fill(none, TL_Color::Indexed(10)));
    EXPECT_EQ(none.m_nFillPattern, 1);
    EXPECT_EQ(none.m_patternFore, TL_Color::Indexed(10));
    EXPECT_FALSE(FormatRule::Fill(none, TL_Color::Indexed(10)));
    EXPECT_TRUE(FormatRule::Fill(none, TL_Color::Automatic()));
    EXPECT_EQ(none.m_nFillPattern, 0);

    TCellFormat patterned;
    patterned.m_nFillPattern = 3;
    patterned.m_patternBack = TL_Color::Indexed(4);
    EXPECT_FALSE(FormatRule::Fill(patterned, TL_Color::Indexed(4)));  // compared with the background
    EXPECT_TRUE(FormatRule::Fill(patterned, TL_Color::Indexed(5)));
    EXPECT_EQ(patterned.m_nFillPattern, 3);
    EXPECT_EQ(patterned.m_patternBack, TL_Color::Indexed(5));
    EXPECT_TRUE(patterned.m_patternFore.IsAutomatic());
}

TEST(FormatRules, BorderForceAndFontSize) {
    TCellFormat f;
    f.m_leftBorder = TCellFormat::kBorderThin;
    EXPECT_FALSE(FormatRule::Border(f, &TCellFormat::m_leftBorder, TCellFormat::kBorderThin, false));
    EXPECT_FALSE(f.m_bBorderSet);
    EXPECT_TRUE(FormatRule::Border(f, &TCellFormat::m_leftBorder, TCellFormat::kBorderThin, true));
    EXPECT_TRUE(f.m_bBorderSet);

    TCellFont font;
    font.m_nHeight = static_cast<int16_t>(40000 - 65536);
    EXPECT_TRUE(FormatRule::FontSize(font, 40000));  // never equal above 32767
    EXPECT_EQ(font.m_nHeight, static_cast<int16_t>(40000 - 65536));
    EXPECT_FALSE(FormatRule::FontSize(font, font.m_nHeight));
    font.m_nFlags = kFontStrike;
    EXPECT_TRUE(FormatRule::Italic(font, true));
    EXPECT_EQ(font.m_nFlags, static_cast<uint32_t>(kFontStrike | kFontItalic));
    EXPECT_FALSE(FormatRule::Italic(font, true));
}

TEST_F(Actions, CellActionInternsFormatAndUndoes) {
    TL_CompoundCommand cc;
    TL_Action_HorAlign a(0, TCellRef(2, 2), TCellFormat::kHorCentre);
    RunCellAction(a, *wb, cc);
    EXPECT_EQ(FormatOf(2, 2).m_horAlign, TCellFormat::kHorCentre);
    const int formats = wb->GetCellFormats().GetCount();
    TL_CompoundCommand again;
    TL_Action_HorAlign b(0, TCellRef(3, 3), TCellFormat::kHorCentre);
    RunCellAction(b, *wb, again);
    EXPECT_EQ(wb->GetCellFormats().GetCount(), formats);  // found, not added
    cc.Undo(*wb);
    EXPECT_TRUE(sheet().IsCellEmpty(2, 2));
    TL_Action_HorAlign same(0, TCellRef(3, 3), TCellFormat::kHorCentre);
    TL_CompoundCommand none;
    RunCellAction(same, *wb, none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(Actions, NumberFormatResolvesCode) {
    TL_CompoundCommand cc;
    CsString code("0.000");
    TL_Action_NumberFormat a(0, TCellRef(0, 0), code);
    RunCellAction(a, *wb, cc);
    ASSERT_GE(a.m_nIndex, 36);
    EXPECT_EQ(FormatOf(0, 0).m_nNumberFormat, a.m_nIndex);
    EXPECT_EQ(wb->GetContentFormats().At(a.m_nIndex)->GetId(), 164);
}

TEST_F(Actions, FontActionOnCellAndRuns) {
    TL_CompoundCommand cc;
    TL_Action_FontWeight bold(0, TCellRef(1, 1), 700);
    RunCellAction(bold, *wb, cc);
    TCellFont font;
    wb->GetFonts().GetFont(FormatOf(1, 1).m_nFont, font);
    EXPECT_TRUE(font.IsBold());

    // A run without a format: a font action that changes nothing records nothing,
    // a format action always gives the run a format.
    TL_CompoundCommand runs;
    RunInfo result;
    TL_Action_RowColumnSet_FontWeight normal(0, true, 400);
    RunRowOrColumnAction(normal, *wb, runs, RunInfo(), result);
    EXPECT_TRUE(runs.IsEmpty());
    EXPECT_EQ(result.m_nFormat, -1);
    TL_Action_RowOrColumnSet_HorAlign general(0, true, TCellFormat::kHorGeneral);
    RunRowOrColumnAction(general, *wb, runs, RunInfo(), result);
    EXPECT_EQ(runs.GetCount(), 1u);
    EXPECT_GE(result.m_nFormat, 0);
}

TEST_F(Actions, EffectiveFormatPrefersRowRun) {
    sheet().GetColumnRuns().SetRange(2, 2, RunInfo(-1, 5, 0, false));
    EXPECT_EQ(GetEffectiveFormatIndex(sheet(), 4, 2), 5);
    sheet().GetRowRuns().SetRange(4, 4, RunInfo(-1, 7, 0, false));
    EXPECT_EQ(GetEffectiveFormatIndex(sheet(), 4, 2), 7);
    TCellData own(4, 2);
    own.m_nFormat = 9;
    sheet().SetCell(own);
    EXPECT_EQ(GetEffectiveFormatIndex(sheet(), 4, 2), 9);
    EXPECT_EQ(GetEffectiveFormatIndex(sheet(), 0, 0), 0);
}

TEST_F(Actions, ClearAndMoveCells) {
    TL_CompoundCommand cc;
    ClearCell({0, 50, 50, true, true}, *wb, cc);  // beyond the used area
    ClearCell({0, 0, 0, true, true}, *wb, cc);    // no record
    EXPECT_TRUE(cc.IsEmpty());

    Number(1, 1, 7);
    Number(3, 3, 9);
    MoveCellArgs fromEmpty{0, 2, 2, 3, 3, nullptr, true};
    MoveCell(fromEmpty, *wb, cc);
    EXPECT_TRUE(sheet().IsCellEmpty(3, 3));  // destination cleared
    EXPECT_TRUE(fromEmpty.m_bFormulaChanged);  // left as the caller set it

    MoveCellArgs move{0, 1, 1, 5, 5, nullptr, true};
    MoveCell(move, *wb, cc);
    EXPECT_FALSE(move.m_bFormulaChanged);
    EXPECT_TRUE(sheet().IsCellEmpty(1, 1));
    TCellData moved(5, 5);
    ASSERT_TRUE(sheet().GetCell(moved));
    EXPECT_EQ(moved.m_value.m_dNumber, 7);
    cc.Undo(*wb);
    EXPECT_TRUE(sheet().IsCellEmpty(5, 5));
    EXPECT_FALSE(sheet().IsCellEmpty(1, 1));
    EXPECT_FALSE(sheet().IsCellEmpty(3, 3));
}

TEST_F(Actions, PlainRangeGivesEmptyCellsRecords) {
    TL_CompoundCommand cc;
    HorAlignOp op(0, Ranges({TCellRange(0, 0, 1, 1)}), TCellFormat::kHorRight);
    op.Apply(*wb, cc);
    EXPECT_EQ(sheet().GetCellCount(), 4u);
    EXPECT_EQ(FormatOf(1, 1).m_horAlign, TCellFormat::kHorRight);
    TL_CompoundCommand again;
    op.Apply(*wb, again);
    EXPECT_TRUE(again.IsEmpty());
    cc.Undo(*wb);
    EXPECT_EQ(sheet().GetCellCount(), 0u);
}

TEST_F(Actions, WholeColumnsTouchExistingCellsRunsAndCrossings) {
    Number(9, 1, 1);   // B10
    Number(3, 2, 2);   // C4
    Number(20, 5, 3);  // F21: outside B:C
    sheet().GetRowRuns().SetRange(30, 30, RunInfo(400, -1, 0, false));
    TL_CompoundCommand cc;
    BoldOp op(0, Ranges({TCellRange(0, 1, 65535, 2)}), 700);
    op.Apply(*wb, cc);
    TCellFont font;
    wb->GetFonts().GetFont(FormatOf(9, 1).m_nFont, font);
    EXPECT_TRUE(font.IsBold());
    wb->GetFonts().GetFont(FormatOf(20, 5).m_nFont, font);
    EXPECT_FALSE(font.IsBold());
    // The crossing of row run 31 with B:C got records of its own.
    EXPECT_FALSE(sheet().IsCellEmpty(30, 1));
    EXPECT_FALSE(sheet().IsCellEmpty(30, 2));
    // Column runs B and C carry the bold format; an empty cell of B shows it.
    EXPECT_NE(sheet().GetColumnRuns().FormatAt(1), -1);
    wb->GetFonts().GetFont(FormatOf(1000, 2).m_nFont, font);
    EXPECT_TRUE(font.IsBold());
    // Empty cells inside the used area were not given records.
    EXPECT_TRUE(sheet().IsCellEmpty(0, 1));
}

TEST_F(Actions, WholeRowBeyondUsedAreaOnlyTouchesRowRuns) {
    Number(0, 0, 1);
    TL_CompoundCommand cc;
    HorAlignOp op(0, Ranges({TCellRange(100, 0, 101, 255)}), TCellFormat::kHorCentre);
    op.Apply(*wb, cc);
    EXPECT_EQ(sheet().GetCellCount(), 1u);
    EXPECT_EQ(FormatOf(100, 7).m_horAlign, TCellFormat::kHorCentre);
    EXPECT_EQ(sheet().GetRowRuns().GetCount(), 1u);
}

TEST_F(Actions, WholeSheetChangesRowRunsAndColumns) {
    Number(2, 2, 1);
    sheet().GetRowRuns().SetRange(5, 6, RunInfo(300, -1, 0, false));
    TL_CompoundCommand cc;
    HorAlignOp op(0, Ranges({TCellRange(0, 0, 65535, 255)}), TCellFormat::kHorLeft);
    op.Apply(*wb, cc);
    EXPECT_EQ(FormatOf(2, 2).m_horAlign, TCellFormat::kHorLeft);
    EXPECT_EQ(FormatOf(5, 9).m_horAlign, TCellFormat::kHorLeft);  // row run changed
    EXPECT_EQ(sheet().GetRowRuns().At(0).m_info.m_nSize, 300);
    EXPECT_EQ(FormatOf(40000, 200).m_horAlign, TCellFormat::kHorLeft);  // through the column runs
    EXPECT_EQ(sheet().GetCellCount(), 1u);  // no crossing walk
}

TEST_F(Actions, MergedRegionsPartlySelectedKeepTheirLook) {
    sheet().GetMergedRegions().Add(TCellRange(1, 1, 2, 2));  // partly inside A1:B2
    sheet().GetMergedRegions().Add(TCellRange(5, 0, 5, 1));  // wholly inside A5:D7
    TL_CompoundCommand cc;
    LeftBorderOp op(0, Ranges({TCellRange(0, 0, 1, 1), TCellRange(4, 0, 6, 3)}), TCellFormat::kBorderThick, false);
    op.Apply(*wb, cc);
    EXPECT_EQ(FormatOf(1, 1).m_leftBorder, TCellFormat::kBorderNone);
    EXPECT_EQ(FormatOf(0, 0).m_leftBorder, TCellFormat::kBorderThick);
    EXPECT_EQ(FormatOf(5, 1).m_leftBorder, TCellFormat::kBorderThick);
    // A selection inside one merged region formats it.
    TL_CompoundCommand inside;
    LeftBorderOp in(0, Ranges({TCellRange(2, 2, 2, 2)}), TCellFormat::kBorderDouble, false);
    in.Apply(*wb, inside);
    EXPECT_EQ(FormatOf(2, 2).m_leftBorder, TCellFormat::kBorderDouble);
}

TEST(CellRangeIterator, OrderAndMisuse) {
    TCellRange r(1, 1, 2, 3);
    std::vector<TCellRef> seen;
    for (auto it = TCellRangeIterator::Begin(r), end = TCellRangeIterator::End(r); it != end; ++it) seen.push_back(*it);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2], TCellRef(1, 3));
    EXPECT_EQ(seen[3], TCellRef(2, 1));
    TCellRangeIterator none;
    auto code = [](auto f) {
        try {
            f();
        } catch (const CsException& e) {
            return e.code;
        }
        return 0;
    };
    EXPECT_EQ(code([&] { (void)*none; }), 22545);
    EXPECT_EQ(code([&] { auto e = TCellRangeIterator::End(r); (void)*e; }), 22545);
    TCellRange other(0, 0, 0, 0);
    EXPECT_EQ(code([&] { (void)(TCellRangeIterator::Begin(r) == TCellRangeIterator::Begin(other)); }), 22541);
}
