// Transactions and the undo history: the fifteen-step bound, the redo side
// emptied by a new edit, mementos restored, events delivered, failed and empty
// edits leaving no trace; edit contexts and their events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Transactions.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/RecalcEngine.h"

using namespace VRN::TL_Engine;

namespace {

// Sets one cell to a number.
class SetNumber : public TL_Operation {
public:
    SetNumber(int row, int col, double v) : m_row(row), m_col(col), m_v(v) {}
    void Apply(CWorkbook& wb, TL_CompoundCommand& cc) override {
        TCellData d(m_row, m_col);
        d.m_value = TCellValue::Number(m_v);
        ExecuteCommand(wb, cc, new TL_Command_SetCell(0, d));
    }

private:
    int m_row, m_col;
    double m_v;
};

class Throwing : public TL_Operation {
public:
    void Apply(CWorkbook& wb, TL_CompoundCommand& cc) override {
        SetNumber(0, 0, 99).Apply(wb, cc);
        throw CsException(22541);
    }
};

struct Recorder : UndoStackObserver, IUndoManagerCallbackObserver {
    std::string* log;
    explicit Recorder(std::string* l) : log(l) {}
    void StackCleared() override { *log += "C"; }
    void TransactionPushed(TL_Transaction&) override { *log += "P"; }
    void TransactionUndone(CWorkbook&) override { *log += "U"; }
    void TransactionRedone(CWorkbook&) override { *log += "R"; }
    void OnUndoRedoEvent(TL_DocEvent*& e) override { *log += e ? "e" : "0"; }
};

struct Memento : TL_UiMemento {
    std::string* log;
    std::string name;
    Memento(std::string* l, std::string n) : log(l), name(std::move(n)) {}
    void Restore() override { *log += "[" + name + "]"; }
};

struct Factory : TL_UiMementoFactory {
    std::string* log;
    int made = 0;
    explicit Factory(std::string* l) : log(l) {}
    TL_UiMementoPtr CreateMemento() override { return TL_UiMementoPtr(new Memento(log, std::to_string(made++))); }
};

class History : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, nullptr)};
    UndoManager history;
    std::vector<TL_DocEventPtr> events;

    void Run(TL_Operation& op, TL_UiMementoFactory* f = nullptr) {
        TL_EditContextPtr ctx(new TL_EditContext_EditCellValue(wb->GetSheet(0), 0, 0));
        ExecuteOperationInHistory(*wb, history, op, ctx.get(), f, [this](TL_DocEvent* e) { events.push_back(e); });
    }
    double Value(int row, int col) {
        TCellData d(row, col);
        return wb->GetSheet(0)->GetCell(d) ? d.m_value.m_dNumber : -1;
    }
};

}  // namespace

TEST_F(History, FifteenStepsEachWay) {
    for (int i = 0; i < 16; ++i) {
        SetNumber op(i, 0, i);
        Run(op);
    }
    EXPECT_EQ(history.UndoCount(), 15u);
    EXPECT_EQ(events.size(), 16u);
    for (int i = 0; i < 15; ++i) history.Undo(*wb);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(Value(0, 0), 0);  // the first edit is beyond the history
    EXPECT_EQ(Value(1, 0), -1);
    history.Undo(*wb);  // nothing
    EXPECT_EQ(history.RedoCount(), 15u);
    SetNumber op(40, 0, 1);
    Run(op);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoCount(), 1u);
}

TEST_F(History, UndoRedoRestoreCellsMementosAndNotify) {
    std::string log;
    history.SetObserver(new Recorder(&log));
    Recorder callbacks(&log);
    history.AddCallbackObserver(&callbacks);
    TL_UiMementoFactoryPtr factory(new Factory(&log));
    SetNumber op(2, 2, 5);
    Run(op, factory.get());
    EXPECT_EQ(Value(2, 2), 5);
    history.Undo(*wb);
    EXPECT_EQ(Value(2, 2), -1);
    history.Redo(*wb);
    EXPECT_EQ(Value(2, 2), 5);
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    // Pushed; undo restores the memento taken before (0), redo the one after (1).
    EXPECT_EQ(log, "P[0]eU[1]eRC");
}

TEST_F(History, EditThatChangesNothingLeavesNoTrace) {
    std::string log;
    history.SetObserver(new Recorder(&log));
    SetNumber op(1, 1, 3);
    Run(op);
    Run(op);  // same value again
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(events.size(), 1u);
    TL_CompoundOperation empty;
    Run(empty);
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(log, "P");
}

TEST_F(History, ThrowingOperationIsUndone) {
    SetNumber first(5, 5, 1);
    Run(first);
    Throwing bad;
    try {
        Run(bad);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 22541);
    }
    EXPECT_EQ(Value(0, 0), -1);
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(History, EmptyStackAccessThrows) {
    try {
        history.UndoBack();
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 22543);
    }
}

TEST_F(History, FailingUndoLeavesStacks) {
    struct BadUndo : TL_Command {
        bool Do(CWorkbook&) override { return true; }
        void Undo(CWorkbook&) override { throw CsException(1); }
        void Redo(CWorkbook&) override {}
    };
    struct Op : TL_Operation {
        void Apply(CWorkbook& wb, TL_CompoundCommand& cc) override { ExecuteCommand(wb, cc, new BadUndo); }
    } op;
    Run(op);
    EXPECT_THROW(history.Undo(*wb), CsException);
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(history.RedoCount(), 0u);
}

TEST_F(History, CompoundOperationAppliesInOrder) {
    TL_CompoundOperation ops;
    ops.Add(new SetNumber(0, 0, 1));
    ops.Add(new SetNumber(0, 0, 2));
    Run(ops);
    EXPECT_EQ(Value(0, 0), 2);
    EXPECT_EQ(history.UndoBack().Commands().GetCount(), 2u);
    history.Undo(*wb);
    EXPECT_EQ(Value(0, 0), -1);
}

TEST_F(History, StructuralEditResetsEngineAllThreeWays) {
    struct Engine : TL_RecalcEngine {
        int builds = 0, recalcs = 0;
        void Build(CWorkbook&) override { ++builds; }
        void RecalculateAll(CWorkbook&) override { ++recalcs; }
        void RecalculateVolatile() override {}
        bool CellChanged(CWorkbook&, const TCellRefEx&) override { return false; }
        bool RangesChanged(CWorkbook&, CellRangeCollection&) override { return false; }
        void FormulaCellChanged(const TCellRefEx&) override {}
        void CellsReplaced(CellRangeCollection&) override {}
        void SheetRemoved(CWorkbook&, int) override {}
        void ResolvePending(CWorkbook&) override {}
        void ForEachDependent(CellRangeCollection&, CellFunctor&) override {}
    } engine;
    struct Op : TL_Operation {
        Engine* e;
        bool formulas;
        void Apply(CWorkbook& wb, TL_CompoundCommand& cc) override {
            auto* edit = new TL_CompoundCommand;
            TCellData d(9, 9);
            d.m_value = TCellValue::Number(formulas ? 1 : 2);
            ExecuteCommand(wb, *edit, new TL_Command_SetCell(0, d));
            AppendStructuralEdit(wb, cc, edit, formulas, e);
        }
    } op;
    op.e = &engine;
    op.formulas = true;
    Run(op);
    EXPECT_EQ(engine.builds, 1);
    history.Undo(*wb);
    EXPECT_EQ(engine.builds, 2);
    history.Redo(*wb);
    EXPECT_EQ(engine.builds, 3);
    EXPECT_EQ(engine.recalcs, 3);
    op.formulas = false;
    Run(op);
    EXPECT_EQ(engine.builds, 3);
    EXPECT_EQ(history.UndoBack().Commands().GetCount(), 1u);
}

namespace {
struct SlotVisitor : TL_DocEventVisitor {
    std::string seen;
    void VisitCellValueChanged(TL_DocEvent_CellValueChanged&) override { seen += "cell "; }
    void VisitFormatChanged(TL_DocEvent_FormatChanged&) override { seen += "format "; }
    void VisitValuesChanged(TL_DocEvent_ValuesChanged&) override { seen += "values "; }
    void VisitRangeValuesChanged(TL_DocEvent_RangeValuesChanged&) override { seen += "paste "; }
    void VisitReplace(TL_DocEvent_Replace&) override { seen += "replace "; }
    void VisitWorksheetRenamed(TL_DocEvent_WorksheetRenamed&) override { seen += "renamed "; }
    void VisitWorksheetInserted(TL_DocEvent_WorksheetInserted&) override { seen += "inserted "; }
    void VisitRecalc(TL_DocEvent_Recalc&) override { seen += "recalc "; }
    void VisitRowOrColumnSizeChanged(TL_DocEvent_RowOrColumnSizeChanged&) override { seen += "size "; }
    void VisitWorksheetAboutToBeDeleted(TL_DocEvent_WorksheetAboutToBeDeleted&) override {}
    void VisitWorksheetDeletionComplete(TL_DocEvent_WorksheetDeletionComplete&) override {}
    void VisitRowInserted(TL_DocEvent_RowInserted&) override {}
    void VisitRowDeleted(TL_DocEvent_RowDeleted&) override {}
    void VisitColumnInserted(TL_DocEvent_ColumnInserted&) override {}
    void VisitColumnDeleted(TL_DocEvent_ColumnDeleted&) override {}
};
}  // namespace

TEST(EditContexts, EventsAreDistinctAndShareTheCollection) {
    CellRangeCollectionPtr ranges(new CellRangeCollection(TCellRefEx(1, 1, nullptr)));
    TL_EditContextPtr format(new TL_EditContext_ModifyFormat(nullptr, ranges.get()));
    EXPECT_EQ(ranges->GetRefCount(), 2u);
    {
        TL_DocEventPtr a = format->MakeApplyEvent();
        TL_DocEventPtr u = format->MakeUndoEvent();
        EXPECT_NE(a.get(), u.get());
        EXPECT_EQ(a->GetRefCount(), 1u);
        EXPECT_EQ(ranges->GetRefCount(), 4u);
        EXPECT_EQ(static_cast<TL_DocEvent_FormatChanged*>(a.get())->GetRanges(), ranges.get());
    }
    EXPECT_EQ(ranges->GetRefCount(), 2u);
    format.Release();
    EXPECT_EQ(ranges->GetRefCount(), 1u);
}

TEST(EditContexts, ReplaceReportsFirstOnUndoAndLastOtherwise) {
    TL_EditContext_Replace* r = new TL_EditContext_Replace;
    TL_EditContextPtr ctx(r);
    r->SetFirstChangedCell(TCellRefEx(1, 1, nullptr));
    r->SetLastCellReached(TCellRefEx(9, 9, nullptr));
    r->AddChangedCell(TCellRefEx(1, 1, nullptr));
    r->AddChangedCell(TCellRefEx(5, 5, nullptr));
    TL_DocEventPtr undo = ctx->MakeUndoEvent();
    TL_DocEventPtr redo = ctx->MakeRedoEvent();
    auto* u = static_cast<TL_DocEvent_Replace*>(undo.get());
    auto* d = static_cast<TL_DocEvent_Replace*>(redo.get());
    EXPECT_EQ(u->GetCell().m_nRow, 1);
    EXPECT_EQ(d->GetCell().m_nRow, 9);
    EXPECT_EQ(u->GetRanges().GetCount(), 2u);
    EXPECT_EQ(d->GetRanges().GetCount(), 2u);
}

TEST(EditContexts, AcceptReachesItsSlot) {
    SlotVisitor v;
    CellRangeCollectionPtr ranges(new CellRangeCollection);
    TL_DocEventPtr events[] = {
        TL_DocEventPtr(new TL_DocEvent_CellValueChanged(nullptr, 0, 0)),
        TL_DocEventPtr(new TL_DocEvent_FormatChanged(nullptr, ranges.get())),
        TL_DocEventPtr(new TL_DocEvent_ValuesChanged(nullptr, ranges.get())),
        TL_DocEventPtr(new TL_DocEvent_RangeValuesChanged(nullptr, TCellRange())),
        TL_DocEventPtr(new TL_DocEvent_Replace(TCellRefEx(), *ranges)),
        TL_DocEventPtr(new TL_DocEvent_WorksheetRenamed(2)),
        TL_DocEventPtr(new TL_DocEvent_RowOrColumnSizeChanged(nullptr, ranges.get())),
    };
    for (auto& e : events) e->Accept(v);
    EXPECT_EQ(v.seen, "cell format values paste replace renamed size ");
}

TEST(CellRangeCollection, BoundsAndDuplicates) {
    CellRangeCollection c;
    c.Add(TCellRangeEx(TCellRange(2, 3, 4, 5), nullptr, nullptr));
    c.Add(TCellRangeEx(TCellRange(), nullptr, nullptr));
    EXPECT_EQ(c.GetBounds(), TCellRange(2, 3, 4, 5));
    c.Add(TCellRangeEx(TCellRange(0, 7, 1, 9), nullptr, nullptr));
    EXPECT_EQ(c.GetBounds(), TCellRange(0, 3, 4, 9));
    EXPECT_EQ(c.Add(c.At(0)), 4u);
    EXPECT_EQ(CellRangeCollection().GetBounds(), TCellRange());
}
