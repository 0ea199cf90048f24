// The root of an open spreadsheet: owns the workbook, its undo history and the
// function registry, holds the texts and the recalculation engine its document
// gives it, and is the one way worksheets are inserted, renamed and deleted,
// edits are executed and recalculation results announced.
#pragma once

#include <vector>

#include "base/core/CsString.h"
#include "sheet/engine/DocEvents.h"
#include "sheet/engine/Transactions.h"

namespace VRN::TL_Engine {

class CWorkbook;
class IWorkbookStrings;
class BuiltInFunctionRegistry;
class TL_RecalcEngine;

class TL_IDocumentObserver {
public:
    virtual void OnDocEvent(TL_DocEvent& event) = 0;
    virtual ~TL_IDocumentObserver() = default;
};

class Tallyra_DOM : public IUndoManagerCallbackObserver {
public:
    // The engine may be null (nothing is rebuilt or recalculated then).
    Tallyra_DOM(IWorkbookStrings* strings, TL_RecalcEngine* engine);
    virtual ~Tallyra_DOM();
    Tallyra_DOM(const Tallyra_DOM&) = delete;
    Tallyra_DOM& operator=(const Tallyra_DOM&) = delete;

    void OnUndoRedoEvent(TL_DocEvent*& event) override;

    void NewWorkbook();
    void CloseWorkbook();
    CWorkbook* GetWorkbook() const { return m_pWorkbook; }
    TL_RecalcEngine* GetRecalcEngine() const { return m_pEngine; }
    BuiltInFunctionRegistry* GetFunctionRegistry() const { return functionRegistry; }

    void AddDocumentObserver(TL_IDocumentObserver* observer);
    bool RemoveDocumentObserver(TL_IDocumentObserver* observer);
    void NotifyDocumentObservers(TL_DocEvent* event);

    // 22544 for a rejected name, before anything changes or is sent.
    void InsertWorksheet(const CsString& name, int position);
    void RenameWorksheet(int position, const CsString& name);
    // 22541 for a position outside the list, before anything is sent.
    void DeleteWorksheet(int position);

    void Recalculate();
    bool RecalculateCell(const TCellRefEx& cell);
    bool RecalculateRanges(CellRangeCollection* ranges);
    void RecalculateVolatile();

    // Runs the operation as one transaction (nothing without a workbook).
    void ExecuteOperation(TL_Operation& operation, TL_EditContext* context);
    void Undo();
    void Redo();
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    void SetUndoObserver(UndoStackObserver* observer) { m_history.SetObserver(observer); }
    void SetMementoFactory(TL_UiMementoFactory* factory) { m_mementos = factory; }
    UndoManager& GetHistory() { return m_history; }

private:
    void Send(TL_DocEvent* event);

    IWorkbookStrings* m_pStrings;
    TL_RecalcEngine* m_pEngine;
    UndoManager m_history;
    std::vector<TL_IDocumentObserver*> m_observers;
    CWorkbook* m_pWorkbook = nullptr;
    BuiltInFunctionRegistry* functionRegistry = nullptr;
    TL_UiMementoFactoryPtr m_mementos;
};

}  // namespace VRN::TL_Engine
