// The document root: worksheet inserts, renames and deletes with their events,
// recalculation announcements, observers, and edits run through its history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/RecalcEngine.h"

using namespace VRN::TL_Engine;

namespace {

struct Log : TL_IDocumentObserver, TL_DocEventVisitor {
    std::vector<std::string> seen;
    void OnDocEvent(TL_DocEvent& e) override { e.Accept(*this); }
    void VisitCellValueChanged(TL_DocEvent_CellValueChanged& e) override { seen.push_back("cell" + std::to_string(e.GetRow())); }
    void VisitFormatChanged(TL_DocEvent_FormatChanged&) override { seen.push_back("format"); }
    void VisitValuesChanged(TL_DocEvent_ValuesChanged&) override { seen.push_back("values"); }
    void VisitRangeValuesChanged(TL_DocEvent_RangeValuesChanged&) override { seen.push_back("paste"); }
    void VisitReplace(TL_DocEvent_Replace&) override { seen.push_back("replace"); }
    void VisitWorksheetRenamed(TL_DocEvent_WorksheetRenamed& e) override { seen.push_back("renamed" + std::to_string(e.GetSheetIndex())); }
    void VisitWorksheetInserted(TL_DocEvent_WorksheetInserted& e) override { seen.push_back("inserted" + std::to_string(e.GetPosition())); }
    void VisitRecalc(TL_DocEvent_Recalc&) override { seen.push_back("recalc"); }
    void VisitRowOrColumnSizeChanged(TL_DocEvent_RowOrColumnSizeChanged&) override { seen.push_back("size"); }
    void VisitWorksheetAboutToBeDeleted(TL_DocEvent_WorksheetAboutToBeDeleted& e) override {
        seen.push_back("deleting" + std::to_string(e.GetPosition()));
    }
    void VisitWorksheetDeletionComplete(TL_DocEvent_WorksheetDeletionComplete&) override { seen.push_back("deleted"); }
    void VisitRowInserted(TL_DocEvent_RowInserted&) override {}
    void VisitRowDeleted(TL_DocEvent_RowDeleted&) override {}
    void VisitColumnInserted(TL_DocEvent_ColumnInserted&) override {}
    void VisitColumnDeleted(TL_DocEvent_ColumnDeleted&) override {}
};

struct CountingEngine : TL_RecalcEngine {
    int builds = 0, recalcs = 0;
    bool cellAnswer = false;
    void Build(CWorkbook&) override { ++builds; }
    void RecalculateAll(CWorkbook&) override { ++recalcs; }
    void RecalculateVolatile() override {}
    bool CellChanged(CWorkbook&, const TCellRefEx&) override { return cellAnswer; }
    bool RangesChanged(CWorkbook&, CellRangeCollection&) override { return false; }
    void FormulaCellChanged(const TCellRefEx&) override {}
    void CellsReplaced(CellRangeCollection&) override {}
    void SheetRemoved(CWorkbook&, int) override {}
    void ResolvePending(CWorkbook&) override {}
    void ForEachDependent(CellRangeCollection&, CellFunctor&) override {}
};

class SetNumber : public TL_Operation {
public:
    explicit SetNumber(double v) : m_v(v) {}
    void Apply(CWorkbook& wb, TL_CompoundCommand& cc) override {
        TCellData d(0, 0);
        d.m_value = TCellValue::Number(m_v);
        ExecuteCommand(wb, cc, new TL_Command_SetCell(0, d));
    }

private:
    double m_v;
};

class Root : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    CountingEngine engine;
    Tallyra_DOM dom{&strings, &engine};
    Log log;
    void SetUp() override {
        dom.NewWorkbook();
        dom.AddDocumentObserver(&log);
    }
    int Code(const std::function<void()>& f) {
        try {
            f();
        } catch (const CsException& e) {
            return e.code;
        }
        return 0;
    }
};

}  // namespace

TEST_F(Root, NewWorkbookIsBuiltIntoTheEngine) {
    ASSERT_NE(dom.GetWorkbook(), nullptr);
    EXPECT_EQ(engine.builds, 1);
    EXPECT_EQ(dom.GetWorkbook()->GetFunctionRegistry(), dom.GetFunctionRegistry());
}

TEST_F(Root, InsertKeepsTheAskedPositionInItsEvent) {
    dom.InsertWorksheet(CsString("Sheet2"), 99);
    EXPECT_EQ(dom.GetWorkbook()->GetSheetCount(), 2);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"inserted99", "recalc"}));
    EXPECT_EQ(engine.builds, 2);
    EXPECT_EQ(engine.recalcs, 1);
}

TEST_F(Root, RejectedNamesSendNothing) {
    for (const char* bad : {"", "abcdefghijklmnopqrstuvwxyz012345", "'a", "a*", "a/", "a:", "a?", "a[", "a]", "a\\", "a\t", "sheet1"}) {
        EXPECT_EQ(Code([&] { dom.InsertWorksheet(CsString(bad), 1); }), 22544) << bad;
    }
    dom.InsertWorksheet(CsString("Two"), 1);
    log.seen.clear();
    EXPECT_EQ(Code([&] { dom.RenameWorksheet(1, CsString("SHEET1")); }), 22544);
    EXPECT_TRUE(log.seen.empty());
    dom.RenameWorksheet(0, CsString("Sheet1"));
    EXPECT_EQ(log.seen, (std::vector<std::string>{"renamed0"}));
}

TEST_F(Root, DeleteClearsHistoryAndSendsInOrder) {
    dom.InsertWorksheet(CsString("Two"), 1);
    SetNumber op(5);
    dom.ExecuteOperation(op, nullptr);
    ASSERT_TRUE(dom.CanUndo());
    log.seen.clear();
    dom.DeleteWorksheet(1);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"deleting1", "deleted", "recalc"}));
    EXPECT_FALSE(dom.CanUndo());
    EXPECT_FALSE(dom.CanRedo());
    log.seen.clear();
    EXPECT_EQ(Code([&] { dom.DeleteWorksheet(4); }), 22541);
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(Root, EditsUndoAndRedoReachObservers) {
    SetNumber op(5);
    TL_EditContextPtr ctx(new TL_EditContext_EditCellValue(dom.GetWorkbook()->GetSheet(0), 0, 0));
    dom.ExecuteOperation(op, ctx.get());
    dom.Undo();
    dom.Redo();
    EXPECT_EQ(log.seen, (std::vector<std::string>{"cell0", "cell0", "cell0"}));
    TCellData d(0, 0);
    ASSERT_TRUE(dom.GetWorkbook()->GetSheet(0)->GetCell(d));
    EXPECT_EQ(d.m_value.m_dNumber, 5);
}

TEST_F(Root, RecalculateCellAnnouncesOnlyWhenSomethingRan) {
    EXPECT_FALSE(dom.RecalculateCell(TCellRefEx(0, 0, dom.GetWorkbook()->GetSheet(0))));
    EXPECT_TRUE(log.seen.empty());
    engine.cellAnswer = true;
    EXPECT_TRUE(dom.RecalculateCell(TCellRefEx(0, 0, dom.GetWorkbook()->GetSheet(0))));
    EXPECT_EQ(log.seen, (std::vector<std::string>{"recalc"}));
}

TEST_F(Root, ObserversAddedTwiceHearTwice) {
    dom.AddDocumentObserver(&log);
    dom.AddDocumentObserver(nullptr);
    dom.RenameWorksheet(0, CsString("A"));
    EXPECT_EQ(log.seen.size(), 2u);
    EXPECT_TRUE(dom.RemoveDocumentObserver(&log));
    EXPECT_FALSE(dom.RemoveDocumentObserver(nullptr));
    log.seen.clear();
    dom.RenameWorksheet(0, CsString("B"));
    EXPECT_EQ(log.seen.size(), 1u);
}

TEST(RootWithoutWorkbook, DoesNothing) {
    Tallyra_DOM dom(nullptr, nullptr);
    SetNumber op(1);
    dom.ExecuteOperation(op, nullptr);
    dom.Recalculate();
    dom.Undo();
    EXPECT_FALSE(dom.RecalculateCell(TCellRefEx()));
    EXPECT_EQ(dom.GetWorkbook(), nullptr);
}
