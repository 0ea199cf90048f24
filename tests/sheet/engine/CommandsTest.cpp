// Commands: pool additions recorded only when they count, cell and format swaps,
// run-list inserts, deletes and info changes, and the compound command's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/Commands.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

namespace {

class CommandsFixture : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, nullptr)};
    ISpreadSheet* sheet() { return wb->GetSheet(0); }
    RowOrColumnRangeInfoList& rows() { return sheet()->GetRowRuns(); }
    RowOrColumnRangeInfoList& cols() { return sheet()->GetColumnRuns(); }
};

struct Span {
    int first, last;
    bool operator==(const Span& o) const { return first == o.first && last == o.last; }
};

std::vector<Span> Spans(const RowOrColumnRangeInfoList& l) {
    std::vector<Span> out;
    for (uint32_t i = 0; i < l.GetCount(); ++i) out.push_back({l.At(i).m_nFirst, l.At(i).m_nLast});
    return out;
}

RunInfo Height(int twips) { return RunInfo(twips, -1, 0, false); }

}  // namespace

TEST_F(CommandsFixture, ExistingPoolEntriesStillRecordACommand) {
    TL_CompoundCommand cc;
    TCellFont font0;
    wb->GetFonts().GetFont(0, font0);
    EXPECT_EQ(addCellFont(*wb, cc, font0), 0);
    EXPECT_EQ(addCellFormat(*wb, cc, wb->GetCellFormats().At(0)), 0);
    EXPECT_EQ(addContentFormat(*wb, cc, CsString("0.00")), 2);
    EXPECT_EQ(cc.GetCount(), 3u);
    const int fonts = wb->GetFonts().GetCount(), formats = wb->GetCellFormats().GetCount();
    cc.Undo(*wb);
    EXPECT_EQ(wb->GetFonts().GetCount(), fonts);
    EXPECT_EQ(wb->GetCellFormats().GetCount(), formats);
    cc.Redo(*wb);
    EXPECT_EQ(static_cast<TL_Command_AddCellFont*>(cc.At(0))->GetIndex(), 0);
}

TEST_F(CommandsFixture, NewFontAndFormatIndexesSurviveUndoRedo) {
    TL_CompoundCommand cc;
    TCellFont bold;
    bold.m_nWeight = 700;
    int f = addCellFont(*wb, cc, bold);
    EXPECT_EQ(f, 5);
    cc.Undo(*wb);
    EXPECT_EQ(wb->GetFonts().GetCount(), 6);  // the entry stays
    EXPECT_EQ(static_cast<TL_Command_AddCellFont*>(cc.At(0))->GetIndex(), -1);
    cc.Redo(*wb);
    EXPECT_EQ(static_cast<TL_Command_AddCellFont*>(cc.At(0))->GetIndex(), 5);
    EXPECT_EQ(wb->GetFonts().GetCount(), 6);
}

TEST_F(CommandsFixture, StringsRecordedOnlyWhenNew) {
    TL_CompoundCommand cc;
    int a = addString(*wb, cc, CsString("hello"));
    EXPECT_EQ(cc.GetCount(), 1u);
    EXPECT_EQ(addString(*wb, cc, CsString("hello")), a);
    EXPECT_EQ(cc.GetCount(), 1u);
    cc.Undo(*wb);
    EXPECT_TRUE(*wb->GetStringTable().GetString(a) == CsString("hello"));
}

TEST_F(CommandsFixture, CustomNumberFormatIds) {
    TL_CompoundCommand cc;
    int first = addContentFormat(*wb, cc, CsString("0.000"));
    EXPECT_EQ(wb->GetContentFormats().At(first)->GetId(), 164);
    wb->GetContentFormats().Add(new ExcelContentFormat(170, CsString("x")));
    int next = addContentFormat(*wb, cc, CsString("0.0000"));
    EXPECT_EQ(wb->GetContentFormats().At(next)->GetId(), 171);
    EXPECT_EQ(addContentFormat(*wb, cc, CsString("0.000")), first);
}

TEST_F(CommandsFixture, ColoursCountReferences) {
    TL_CompoundCommand cc;
    int a = addColor(*wb, cc, 0x123456);
    EXPECT_EQ(addColor(*wb, cc, 0x123456), a);
    EXPECT_EQ(cc.GetCount(), 2u);
    EXPECT_EQ(wb->GetPalette().GetRefCount(a), 2);
    cc.Undo(*wb);
    EXPECT_EQ(wb->GetPalette().GetRefCount(a), 2);
}

TEST_F(CommandsFixture, FormulasAlwaysAppendAndNullFails) {
    TL_CompoundCommand cc;
    int a = addFormula(*wb, cc, new TCellFormula({0x1E, 1, 0}, {}));
    int b = addFormula(*wb, cc, new TCellFormula({0x1E, 1, 0}, {}));
    EXPECT_NE(a, b);
    EXPECT_EQ(cc.GetCount(), 2u);
    try {
        addFormula(*wb, cc, nullptr);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 22541);
    }
    EXPECT_EQ(cc.GetCount(), 2u);
}

TEST_F(CommandsFixture, SetCellSwapsExactly) {
    TCellData before(3, 4);
    before.m_value = TCellValue::Number(1.5);
    sheet()->SetCell(before);
    TL_CompoundCommand cc;
    EXPECT_FALSE(ExecuteCommand(*wb, cc, new TL_Command_SetCell(0, before)));
    TCellData after(3, 4);
    after.m_value = TCellValue::String(2);
    after.m_nFormat = 5;
    EXPECT_TRUE(ExecuteCommand(*wb, cc, new TL_Command_SetCell(0, after)));
    TCellData read(3, 4);
    sheet()->GetCell(read);
    EXPECT_EQ(read, after);
    cc.Undo(*wb);
    sheet()->GetCell(read);
    EXPECT_EQ(read, before);
    cc.Redo(*wb);
    sheet()->GetCell(read);
    EXPECT_EQ(read, after);
    // Clearing a cell through the command removes it; undo brings it back.
    TL_CompoundCommand clear;
    EXPECT_TRUE(ExecuteCommand(*wb, clear, new TL_Command_SetCell(0, TCellData(3, 4))));
    EXPECT_TRUE(sheet()->IsCellEmpty(3, 4));
    clear.Undo(*wb);
    EXPECT_FALSE(sheet()->IsCellEmpty(3, 4));
}

TEST_F(CommandsFixture, SetCellFormatMakesFormattedEmptyCell) {
    TL_CompoundCommand cc;
    EXPECT_FALSE(ExecuteCommand(*wb, cc, new TL_Command_SetCellFormat(0, 1, 1, 0)));
    EXPECT_TRUE(ExecuteCommand(*wb, cc, new TL_Command_SetCellFormat(0, 1, 1, 7)));
    TCellData read(1, 1);
    ASSERT_TRUE(sheet()->GetCell(read));
    EXPECT_EQ(read.m_nFormat, 7);
    cc.Undo(*wb);
    EXPECT_TRUE(sheet()->IsCellEmpty(1, 1));
}

TEST_F(CommandsFixture, RangeInfo) {
    TL_CompoundCommand cc;
    EXPECT_FALSE(ExecuteCommand(*wb, cc, new TL_Command_SetRowOrColumnRangeInfo(0, 2, 4, RunInfo(), true)));
    rows().SetRange(2, 4, Height(400));
    EXPECT_FALSE(ExecuteCommand(*wb, cc, new TL_Command_SetRowOrColumnRangeInfo(0, 2, 4, Height(400), true)));
    EXPECT_TRUE(ExecuteCommand(*wb, cc, new TL_Command_SetRowOrColumnRangeInfo(0, 2, 4, RunInfo(), true)));
    EXPECT_TRUE(Spans(rows()).empty());
    cc.Undo(*wb);
    ASSERT_EQ(Spans(rows()), (std::vector<Span>{{2, 4}}));
    EXPECT_EQ(rows().At(0).m_info.m_nSize, 400);
}

TEST_F(CommandsFixture, DeleteOneRowRunAndUndo) {
    rows().SetRange(5, 5, Height(500));
    rows().SetRange(8, 9, Height(300));
    TL_CompoundCommand cc;
    EXPECT_TRUE(ExecuteCommand(*wb, cc, new TL_Command_DelRowOrColumn(0, 5, true)));
    EXPECT_EQ(Spans(rows()), (std::vector<Span>{{7, 8}}));
    cc.Undo(*wb);
    EXPECT_EQ(Spans(rows()), (std::vector<Span>{{5, 5}, {8, 9}}));
    EXPECT_EQ(rows().At(0).m_info.m_nSize, 500);
}

TEST_F(CommandsFixture, InsertColumnInsideRunAndUndo) {
    cols().SetRange(2, 6, Height(1000));
    TL_CompoundCommand cc;
    EXPECT_TRUE(ExecuteCommand(*wb, cc, new TL_Command_InsRowOrColumn(0, 4, Height(2000), false)));
    EXPECT_EQ(Spans(cols()), (std::vector<Span>{{2, 3}, {4, 4}, {5, 7}}));
    EXPECT_EQ(cols().At(1).m_info.m_nSize, 2000);
    cc.Undo(*wb);
    // The inserted column's run goes with it; the split halves are not re-merged.
    EXPECT_EQ(Spans(cols()), (std::vector<Span>{{2, 3}, {4, 6}}));
    EXPECT_EQ(cols().SizeAt(5, 0), 1000);
}

TEST_F(CommandsFixture, ShiftsBeforeAndAfterRuns) {
    cols().SetRange(2, 3, Height(100));
    cols().ShiftUpAt(0);
    EXPECT_EQ(Spans(cols()), (std::vector<Span>{{3, 4}}));
    cols().ShiftUpAt(9);  // after every run: nothing
    EXPECT_EQ(Spans(cols()), (std::vector<Span>{{3, 4}}));
    cols().ShiftDownAt(0);
    EXPECT_EQ(Spans(cols()), (std::vector<Span>{{2, 3}}));
}

TEST_F(CommandsFixture, CompoundOrder) {
    struct Logged : TL_Command {
        Logged(std::string* log, char name) : m_log(log), m_name(name) {}
        bool Do(CWorkbook&) override { m_log->push_back(m_name); return true; }
        void Undo(CWorkbook&) override { m_log->push_back(static_cast<char>(m_name - 'a' + 'A')); }
        void Redo(CWorkbook&) override { m_log->push_back(m_name); }
        std::string* m_log;
        char m_name;
    };
    TL_CompoundCommand empty;
    EXPECT_FALSE(empty.Do(*wb));
    std::string log;
    TL_CompoundCommand cc;
    for (char c : std::string("abc")) cc.Add(new Logged(&log, c));
    EXPECT_TRUE(cc.Do(*wb));
    cc.Undo(*wb);
    cc.Redo(*wb);
    EXPECT_EQ(log, "abcCBAabc");
}

TEST_F(CommandsFixture, ThrowingDoIsNotRecorded) {
    struct Throws : TL_Command {
        bool Do(CWorkbook&) override { throw CsException(22541); }
        void Undo(CWorkbook&) override {}
        void Redo(CWorkbook&) override {}
    };
    TL_CompoundCommand cc;
    EXPECT_THROW(ExecuteCommand(*wb, cc, new Throws), CsException);
    EXPECT_EQ(cc.GetCount(), 0u);
}

TEST_F(CommandsFixture, OutOfGridCellsAndBadSheetsChangeNothing) {
    TL_CompoundCommand cc;
    TCellData far(70000, 3);
    far.m_value = TCellValue::Number(1);
    EXPECT_FALSE(ExecuteCommand(*wb, cc, new TL_Command_SetCell(0, far)));
    EXPECT_FALSE(ExecuteCommand(*wb, cc, new TL_Command_SetCellFormat(0, 70000, 0, 5)));
    EXPECT_FALSE(ExecuteCommand(*wb, cc, new TL_Command_SetCellFormat(0, 0, 256, 5)));
    EXPECT_TRUE(cc.IsEmpty());
    EXPECT_EQ(sheet()->GetCellCount(), 0u);
    try {
        ExecuteCommand(*wb, cc, new TL_Command_SetCellFormat(3, 0, 0, 5));
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 22541);
    }
    EXPECT_TRUE(cc.IsEmpty());
}

TEST(CellFormulaBytes, AssignAndSerializeBounds) {
    TCellFormula f;
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    f.Assign(bytes, 3, 5);
    EXPECT_EQ(f.GetTokenSize(), 3u);
    EXPECT_EQ(f.GetTotalSize(), 5u);
    uint8_t out[5] = {};
    f.Serialize(out, 5);
    EXPECT_EQ(out[4], 5);
    uint8_t small[4] = {9, 9, 9, 9};
    EXPECT_THROW(f.Serialize(small, 4), CsException);
    EXPECT_EQ(small[0], 9);  // nothing written
    EXPECT_THROW(f.Assign(bytes, 6, 5), CsException);
    EXPECT_EQ(f.GetTotalSize(), 5u);
    ClearFormulaRecord(f);
    EXPECT_EQ(f.GetTotalSize(), 0u);
}
