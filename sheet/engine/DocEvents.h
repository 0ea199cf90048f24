// Document events and edit contexts: what observers learn about an edit. An edit
// context, created with the edit, builds the event sent after apply, undo and
// redo; events are small counted objects that dispatch to a visitor.
#pragma once

#include "base/core/SmartPtr.h"
#include "sheet/engine/CellRangeCollection.h"
#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

class ISpreadSheet;
class TL_DocEventVisitor;

class TL_DocEvent : public VRN::RefCount {
public:
    virtual ~TL_DocEvent() = default;
    virtual void Accept(TL_DocEventVisitor& visitor) = 0;
};
using TL_DocEventPtr = Smart_ptr<TL_DocEvent>;

class TL_DocEvent_CellValueChanged;
class TL_DocEvent_FormatChanged;
class TL_DocEvent_ValuesChanged;
class TL_DocEvent_RangeValuesChanged;
class TL_DocEvent_Replace;
class TL_DocEvent_WorksheetRenamed;
class TL_DocEvent_WorksheetInserted;
class TL_DocEvent_Recalc;
class TL_DocEvent_RowOrColumnSizeChanged;
class TL_DocEvent_WorksheetAboutToBeDeleted;
class TL_DocEvent_WorksheetDeletionComplete;
class TL_DocEvent_RowInserted;
class TL_DocEvent_RowDeleted;
class TL_DocEvent_ColumnInserted;
class TL_DocEvent_ColumnDeleted;

class TL_DocEventVisitor {
public:
    virtual void VisitCellValueChanged(TL_DocEvent_CellValueChanged& e) = 0;
    virtual void VisitFormatChanged(TL_DocEvent_FormatChanged& e) = 0;
    virtual void VisitValuesChanged(TL_DocEvent_ValuesChanged& e) = 0;
    virtual void VisitRangeValuesChanged(TL_DocEvent_RangeValuesChanged& e) = 0;
    virtual void VisitReplace(TL_DocEvent_Replace& e) = 0;
    virtual void VisitWorksheetRenamed(TL_DocEvent_WorksheetRenamed& e) = 0;
    virtual void VisitWorksheetInserted(TL_DocEvent_WorksheetInserted& e) = 0;
    virtual void VisitRecalc(TL_DocEvent_Recalc& e) = 0;
    virtual void VisitRowOrColumnSizeChanged(TL_DocEvent_RowOrColumnSizeChanged& e) = 0;
    virtual void VisitWorksheetAboutToBeDeleted(TL_DocEvent_WorksheetAboutToBeDeleted& e) = 0;
    virtual void VisitWorksheetDeletionComplete(TL_DocEvent_WorksheetDeletionComplete& e) = 0;
    virtual void VisitRowInserted(TL_DocEvent_RowInserted& e) = 0;
    virtual void VisitRowDeleted(TL_DocEvent_RowDeleted& e) = 0;
    virtual void VisitColumnInserted(TL_DocEvent_ColumnInserted& e) = 0;
    virtual void VisitColumnDeleted(TL_DocEvent_ColumnDeleted& e) = 0;

protected:
    ~TL_DocEventVisitor() = default;
};

class TL_DocEvent_CellValueChanged : public TL_DocEvent {
public:
    TL_DocEvent_CellValueChanged(ISpreadSheet* sheet, int row, int column) : m_pSheet(sheet), m_nRow(row), m_nCol(column) {}
    void Accept(TL_DocEventVisitor& v) override { v.VisitCellValueChanged(*this); }
    ISpreadSheet* GetSheet() const { return m_pSheet; }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nCol; }

private:
    ISpreadSheet* m_pSheet;
    int m_nRow;
    int m_nCol;
};

// An event naming a sheet and a shared list of ranges.
class TL_DocEvent_SheetRanges : public TL_DocEvent {
public:
    TL_DocEvent_SheetRanges(ISpreadSheet* sheet, CellRangeCollection* ranges) : m_pSheet(sheet), m_ranges(ranges) {}
    ISpreadSheet* GetSheet() const { return m_pSheet; }
    CellRangeCollection* GetRanges() const { return m_ranges.get(); }

private:
    ISpreadSheet* m_pSheet;
    CellRangeCollectionPtr m_ranges;
};

class TL_DocEvent_FormatChanged : public TL_DocEvent_SheetRanges {
public:
    using TL_DocEvent_SheetRanges::TL_DocEvent_SheetRanges;
    void Accept(TL_DocEventVisitor& v) override { v.VisitFormatChanged(*this); }
};

class TL_DocEvent_ValuesChanged : public TL_DocEvent_SheetRanges {
public:
    using TL_DocEvent_SheetRanges::TL_DocEvent_SheetRanges;
    void Accept(TL_DocEventVisitor& v) override { v.VisitValuesChanged(*this); }
};

class TL_DocEvent_RowOrColumnSizeChanged : public TL_DocEvent_SheetRanges {
public:
    using TL_DocEvent_SheetRanges::TL_DocEvent_SheetRanges;
    void Accept(TL_DocEventVisitor& v) override { v.VisitRowOrColumnSizeChanged(*this); }
};

class TL_DocEvent_RangeValuesChanged : public TL_DocEvent {
public:
    TL_DocEvent_RangeValuesChanged(ISpreadSheet* sheet, const TCellRange& range) : m_pSheet(sheet), m_range(range) {}
    void Accept(TL_DocEventVisitor& v) override { v.VisitRangeValuesChanged(*this); }
    ISpreadSheet* GetSheet() const { return m_pSheet; }
    const TCellRange& GetRange() const { return m_range; }

private:
    ISpreadSheet* m_pSheet;
    TCellRange m_range;
};

class TL_DocEvent_Replace : public TL_DocEvent {
public:
    TL_DocEvent_Replace(const TCellRefEx& cell, const CellRangeCollection& ranges) : m_cell(cell), m_ranges(ranges) {}
    void Accept(TL_DocEventVisitor& v) override { v.VisitReplace(*this); }
    const TCellRefEx& GetCell() const { return m_cell; }
    const CellRangeCollection& GetRanges() const { return m_ranges; }

private:
    TCellRefEx m_cell;
    CellRangeCollection m_ranges;
};

class TL_DocEvent_WorksheetRenamed : public TL_DocEvent {
public:
    explicit TL_DocEvent_WorksheetRenamed(int sheet) : m_nSheet(sheet) {}
    void Accept(TL_DocEventVisitor& v) override { v.VisitWorksheetRenamed(*this); }
    int GetSheetIndex() const { return m_nSheet; }

private:
    int m_nSheet;
};

// Events the document root sends about worksheets and recalculation.
class TL_DocEvent_WorksheetInserted : public TL_DocEvent {
public:
    explicit TL_DocEvent_WorksheetInserted(int position) : m_nPosition(position) {}
    void Accept(TL_DocEventVisitor& v) override { v.VisitWorksheetInserted(*this); }
    int GetPosition() const { return m_nPosition; }

private:
    int m_nPosition;
};

class TL_DocEvent_WorksheetAboutToBeDeleted : public TL_DocEvent {
public:
    explicit TL_DocEvent_WorksheetAboutToBeDeleted(int position) : m_nPosition(position) {}
    void Accept(TL_DocEventVisitor& v) override { v.VisitWorksheetAboutToBeDeleted(*this); }
    int GetPosition() const { return m_nPosition; }

private:
    int m_nPosition;
};

class TL_DocEvent_WorksheetDeletionComplete : public TL_DocEvent {
public:
    void Accept(TL_DocEventVisitor& v) override { v.VisitWorksheetDeletionComplete(*this); }
};

class TL_DocEvent_Recalc : public TL_DocEvent {
public:
    void Accept(TL_DocEventVisitor& v) override { v.VisitRecalc(*this); }
};

// Describes one edit to observers: the events to send after it was applied,
// undone and redone. Each call builds a new event with one reference.
class TL_EditContext : public VRN::RefCount {
public:
    virtual ~TL_EditContext() = default;
    virtual TL_DocEventPtr MakeApplyEvent() = 0;
    virtual TL_DocEventPtr MakeUndoEvent() = 0;
    virtual TL_DocEventPtr MakeRedoEvent() = 0;
};
using TL_EditContextPtr = Smart_ptr<TL_EditContext>;

// The same event after apply, undo and redo.
class TL_EditContext_SameEvent : public TL_EditContext {
public:
    TL_DocEventPtr MakeApplyEvent() override { return MakeEvent(); }
    TL_DocEventPtr MakeUndoEvent() override { return MakeEvent(); }
    TL_DocEventPtr MakeRedoEvent() override { return MakeEvent(); }

protected:
    virtual TL_DocEventPtr MakeEvent() = 0;
};

class TL_EditContext_EditCellValue : public TL_EditContext_SameEvent {
public:
    TL_EditContext_EditCellValue(ISpreadSheet* sheet, int row, int column) : m_pSheet(sheet), m_nRow(row), m_nCol(column) {}

protected:
    TL_DocEventPtr MakeEvent() override { return TL_DocEventPtr(new TL_DocEvent_CellValueChanged(m_pSheet, m_nRow, m_nCol)); }

private:
    ISpreadSheet* m_pSheet;
    int m_nRow;
    int m_nCol;
};

template <class Event>
class TL_EditContext_SheetRanges : public TL_EditContext_SameEvent {
public:
    TL_EditContext_SheetRanges(ISpreadSheet* sheet, CellRangeCollection* ranges) : m_pSheet(sheet), m_ranges(ranges) {}
    ISpreadSheet* GetSheet() const { return m_pSheet; }
    CellRangeCollection* GetRanges() const { return m_ranges.get(); }

protected:
    TL_DocEventPtr MakeEvent() override { return TL_DocEventPtr(new Event(m_pSheet, m_ranges.get())); }

private:
    ISpreadSheet* m_pSheet;
    CellRangeCollectionPtr m_ranges;
};

class TL_EditContext_ModifyFormat : public TL_EditContext_SheetRanges<TL_DocEvent_FormatChanged> {
    using TL_EditContext_SheetRanges::TL_EditContext_SheetRanges;
};
class TL_EditContext_ModifyValues : public TL_EditContext_SheetRanges<TL_DocEvent_ValuesChanged> {
    using TL_EditContext_SheetRanges::TL_EditContext_SheetRanges;
};
class TL_EditContext_ChangeRowOrColumnSize : public TL_EditContext_SheetRanges<TL_DocEvent_RowOrColumnSizeChanged> {
    using TL_EditContext_SheetRanges::TL_EditContext_SheetRanges;
};

class TL_EditContext_Paste : public TL_EditContext_SameEvent {
public:
    TL_EditContext_Paste(ISpreadSheet* sheet, const TCellRange& range) : m_pSheet(sheet), m_range(range) {}

protected:
    TL_DocEventPtr MakeEvent() override { return TL_DocEventPtr(new TL_DocEvent_RangeValuesChanged(m_pSheet, m_range)); }

private:
    ISpreadSheet* m_pSheet;
    TCellRange m_range;
};

// Filled by the replace operation while it runs.
class TL_EditContext_Replace : public TL_EditContext {
public:
    TL_DocEventPtr MakeApplyEvent() override { return TL_DocEventPtr(new TL_DocEvent_Replace(m_last, m_changed)); }
    TL_DocEventPtr MakeUndoEvent() override { return TL_DocEventPtr(new TL_DocEvent_Replace(m_first, m_changed)); }
    TL_DocEventPtr MakeRedoEvent() override { return MakeApplyEvent(); }

    void SetFirstChangedCell(const TCellRefEx& c) { m_first = c; }
    void SetLastCellReached(const TCellRefEx& c) { m_last = c; }
    void AddChangedCell(const TCellRefEx& c) { m_changed.AddCell(c); }
    const TCellRefEx& GetFirstChangedCell() const { return m_first; }
    const TCellRefEx& GetLastCellReached() const { return m_last; }
    const CellRangeCollection& GetChangedCells() const { return m_changed; }

private:
    TCellRefEx m_first;
    TCellRefEx m_last;
    CellRangeCollection m_changed;
};

}  // namespace VRN::TL_Engine
