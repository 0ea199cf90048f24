// Inserting and deleting rows and columns: the four structural operations, the
// merged-region command they record, their edit contexts and events, and the
// updater that rewrites formulas elsewhere that refer to the moved cells.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>

#include "sheet/engine/CellRangeCollection.h"
#include "sheet/engine/DocEvents.h"
#include "sheet/engine/FormatActions.h"
#include "sheet/engine/Transactions.h"
#include "sheet/formula/RecalcEngine.h"

namespace VRN::TL_Engine {

class ISpreadSheet;

// Replaces one merged region by another; Do is Redo.
class TL_Command_ModifyMergedRegion : public TL_Command {
public:
    TL_Command_ModifyMergedRegion(int sheet, const TCellRange& oldRegion, const TCellRange& newRegion)
        : m_nSheet(sheet), m_old(oldRegion), m_new(newRegion) {}
    bool Do(CWorkbook& workbook) override {
        Redo(workbook);
        return true;
    }
    void Undo(CWorkbook& workbook) override;
    void Redo(CWorkbook& workbook) override;

private:
    int m_nSheet;
    TCellRange m_old;
    TCellRange m_new;
};

// The four structural events: sheet, first index, count and the affected area.
class TL_DocEvent_RowOrColumnEdit : public TL_DocEvent {
public:
    TL_DocEvent_RowOrColumnEdit(ISpreadSheet* sheet, int first, int count, CellRangeCollection* ranges)
        : m_pSheet(sheet), m_nFirst(first), m_nCount(count), m_ranges(ranges) {}
    ISpreadSheet* GetSheet() const { return m_pSheet; }
    int GetFirst() const { return m_nFirst; }
    int GetCount() const { return m_nCount; }
    CellRangeCollection* GetRanges() const { return m_ranges.get(); }

private:
    ISpreadSheet* m_pSheet;
    int m_nFirst;
    int m_nCount;
    CellRangeCollectionPtr m_ranges;
};

class TL_DocEvent_RowInserted : public TL_DocEvent_RowOrColumnEdit {
public:
    using TL_DocEvent_RowOrColumnEdit::TL_DocEvent_RowOrColumnEdit;
    void Accept(TL_DocEventVisitor& v) override { v.VisitRowInserted(*this); }
};
class TL_DocEvent_RowDeleted : public TL_DocEvent_RowOrColumnEdit {
public:
    using TL_DocEvent_RowOrColumnEdit::TL_DocEvent_RowOrColumnEdit;
    void Accept(TL_DocEventVisitor& v) override { v.VisitRowDeleted(*this); }
};
class TL_DocEvent_ColumnInserted : public TL_DocEvent_RowOrColumnEdit {
public:
    using TL_DocEvent_RowOrColumnEdit::TL_DocEvent_RowOrColumnEdit;
    void Accept(TL_DocEventVisitor& v) override { v.VisitColumnInserted(*this); }
};
class TL_DocEvent_ColumnDeleted : public TL_DocEvent_RowOrColumnEdit {
public:
    using TL_DocEvent_RowOrColumnEdit::TL_DocEvent_RowOrColumnEdit;
    void Accept(TL_DocEventVisitor& v) override { v.VisitColumnDeleted(*this); }
};

// Apply and redo send Done, undo sends its opposite.
template <class Done, class Undone>
class TL_EditContext_RowOrColumnEdit : public TL_EditContext {
public:
    TL_EditContext_RowOrColumnEdit(ISpreadSheet* sheet, int first, int count, CellRangeCollection* ranges)
        : m_pSheet(sheet), m_nFirst(first), m_nCount(count), m_ranges(ranges) {}
    TL_DocEventPtr MakeApplyEvent() override { return TL_DocEventPtr(new Done(m_pSheet, m_nFirst, m_nCount, m_ranges.get())); }
    TL_DocEventPtr MakeUndoEvent() override { return TL_DocEventPtr(new Undone(m_pSheet, m_nFirst, m_nCount, m_ranges.get())); }
    TL_DocEventPtr MakeRedoEvent() override { return MakeApplyEvent(); }

private:
    ISpreadSheet* m_pSheet;
    int m_nFirst;
    int m_nCount;
    CellRangeCollectionPtr m_ranges;
};

class TL_EditContext_InsertRow : public TL_EditContext_RowOrColumnEdit<TL_DocEvent_RowInserted, TL_DocEvent_RowDeleted> {
    using TL_EditContext_RowOrColumnEdit::TL_EditContext_RowOrColumnEdit;
};
class TL_EditContext_DeleteRow : public TL_EditContext_RowOrColumnEdit<TL_DocEvent_RowDeleted, TL_DocEvent_RowInserted> {
    using TL_EditContext_RowOrColumnEdit::TL_EditContext_RowOrColumnEdit;
};
class TL_EditContext_InsertColumn
    : public TL_EditContext_RowOrColumnEdit<TL_DocEvent_ColumnInserted, TL_DocEvent_ColumnDeleted> {
    using TL_EditContext_RowOrColumnEdit::TL_EditContext_RowOrColumnEdit;
};
class TL_EditContext_DeleteColumn
    : public TL_EditContext_RowOrColumnEdit<TL_DocEvent_ColumnDeleted, TL_DocEvent_ColumnInserted> {
    using TL_EditContext_RowOrColumnEdit::TL_EditContext_RowOrColumnEdit;
};

// The cells an edit at first may move, one row and one column past the used area.
TCellRangeEx AffectedRowArea(int first, ISpreadSheet* sheet);
TCellRangeEx AffectedColumnArea(int first, ISpreadSheet* sheet);

// Shared by the four: the structural change's commands, wrapped in the engine
// resets when a formula was rewritten.
class TL_Operation_InsertDeleteBase : public TL_Operation {
public:
    explicit TL_Operation_InsertDeleteBase(TL_RecalcEngine* engine) : m_pEngine(engine) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

protected:
    // True when a formula was rewritten.
    virtual bool ApplyStructuralChange(CWorkbook& workbook, TL_CompoundCommand& commands) = 0;
    // Rewrites formulas outside the moved block that refer into it.
    bool UpdateDependents(CWorkbook& workbook, const TCellRangeEx& area, FormulaMovementStrategy& strategy,
                          TL_CompoundCommand& commands);

    TL_RecalcEngine* m_pEngine;
};

// Inserting and deleting are refused (false, nothing changed) when the count is
// not positive, the first index lies outside the sheet, or an insertion would
// push a cell or a merged region past the sheet's last row or column.
class TL_Operation_InsertRow : public TL_Operation_InsertDeleteBase {
public:
    TL_Operation_InsertRow(int first, int count, int templateRow, ISpreadSheet* sheet, TL_RecalcEngine* engine)
        : TL_Operation_InsertDeleteBase(engine), m_nFirst(first), m_nCount(count), m_nTemplate(templateRow), m_pSheet(sheet) {}

protected:
    bool ApplyStructuralChange(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nFirst;
    int m_nCount;
    int m_nTemplate;
    ISpreadSheet* m_pSheet;
};

class TL_Operation_DeleteRow : public TL_Operation_InsertDeleteBase {
public:
    TL_Operation_DeleteRow(int first, int count, ISpreadSheet* sheet, TL_RecalcEngine* engine)
        : TL_Operation_InsertDeleteBase(engine), m_nFirst(first), m_nCount(count), m_pSheet(sheet) {}

protected:
    bool ApplyStructuralChange(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nFirst;
    int m_nCount;
    ISpreadSheet* m_pSheet;
};

class TL_Operation_InsertColumn : public TL_Operation_InsertDeleteBase {
public:
    TL_Operation_InsertColumn(int first, int count, int templateColumn, ISpreadSheet* sheet, TL_RecalcEngine* engine)
        : TL_Operation_InsertDeleteBase(engine), m_nFirst(first), m_nCount(count), m_nTemplate(templateColumn), m_pSheet(sheet) {}

protected:
    bool ApplyStructuralChange(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nFirst;
    int m_nCount;
    int m_nTemplate;
    ISpreadSheet* m_pSheet;
};

class TL_Operation_DeleteColumn : public TL_Operation_InsertDeleteBase {
public:
    TL_Operation_DeleteColumn(int first, int count, ISpreadSheet* sheet, TL_RecalcEngine* engine)
        : TL_Operation_InsertDeleteBase(engine), m_nFirst(first), m_nCount(count), m_pSheet(sheet) {}

protected:
    bool ApplyStructuralChange(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nFirst;
    int m_nCount;
    ISpreadSheet* m_pSheet;
};

// Called by the recalculation engine for every formula cell that depends on the
// affected area: rewrites each such cell outside the moved block once.
class DependentFormulaUpdater : public TL_RecalcEngine::CellFunctor {
public:
    DependentFormulaUpdater(const TCellRangeEx* area, CWorkbook& workbook, FormulaMovementStrategy* strategy,
                            TL_CompoundCommand* commands);
    void operator()(const TCellRefEx& cell) override;
    bool Changed() const { return m_bChanged; }

private:
    struct Order {
        bool operator()(const TCellRefEx& a, const TCellRefEx& b) const {
            return std::tie(a.m_pWorksheet, a.m_nRow, a.m_nCol) < std::tie(b.m_pWorksheet, b.m_nRow, b.m_nCol);
        }
    };
    std::set<TCellRefEx, Order> m_visited;
    const TCellRangeEx* m_pArea;
    int m_nFirstSheet = -1;
    int m_nLastSheet = -1;
    CWorkbook& m_workbook;
    FormulaMovementStrategy* m_pStrategy;
    TL_CompoundCommand* m_pCommands;
    bool m_bChanged = false;
};

}  // namespace VRN::TL_Engine
