// The compound operation, the transaction, the bounded undo history, running an
// operation as a transaction, and the recalculation-engine reset commands.
#include "sheet/engine/Transactions.h"

#include <algorithm>
#include <memory>

#include "sheet/engine/SheetErrors.h"
#include "sheet/formula/RecalcEngine.h"

namespace VRN::TL_Engine {

TL_CompoundOperation::~TL_CompoundOperation() {
    for (TL_Operation* op : m_operations) delete op;
}

void TL_CompoundOperation::Add(TL_Operation* operation) {
    std::unique_ptr<TL_Operation> owned(operation);
    m_operations.push_back(owned.get());
    owned.release();
}

void TL_CompoundOperation::Apply(CWorkbook& workbook, TL_CompoundCommand& commands) {
    const size_t count = m_operations.size();
    for (size_t i = 0; i < count; ++i) m_operations[i]->Apply(workbook, commands);
}

TL_Transaction::~TL_Transaction() {
    m_after.Release();
    m_before.Release();
    m_context.Release();
}

TL_DocEventPtr TL_Transaction::Do(CWorkbook& workbook) {
    m_commands.Do(workbook);
    return m_context ? m_context->MakeApplyEvent() : TL_DocEventPtr();
}

TL_DocEventPtr TL_Transaction::Undo(CWorkbook& workbook) {
    m_commands.Undo(workbook);
    return m_context ? m_context->MakeUndoEvent() : TL_DocEventPtr();
}

TL_DocEventPtr TL_Transaction::Redo(CWorkbook& workbook) {
    m_commands.Redo(workbook);
    return m_context ? m_context->MakeRedoEvent() : TL_DocEventPtr();
}

UndoManager::~UndoManager() {
    delete m_pObserver;
    m_pObserver = nullptr;
    for (TL_Transaction* t : m_redo) delete t;
    for (TL_Transaction* t : m_undo) delete t;
}

void UndoManager::ClearStack(Stack& stack) {
    while (!stack.empty()) {
        TL_Transaction* t = stack.back();
        stack.pop_back();
        delete t;
    }
}

void UndoManager::AppendBounded(Stack& stack, TL_Transaction* t) {
    if (stack.size() >= kHistoryLimit) {
        delete stack.front();
        stack.pop_front();
    }
    stack.push_back(t);
}

void UndoManager::Push(TL_Transaction* transaction) {
    ClearStack(m_redo);
    AppendBounded(m_undo, transaction);
    if (m_pObserver) m_pObserver->TransactionPushed(*transaction);
}

void UndoManager::Clear() {
    ClearStack(m_undo);
    ClearStack(m_redo);
    if (m_pObserver) m_pObserver->StackCleared();
}

TL_Transaction& UndoManager::UndoBack() {
    if (m_undo.empty()) throw CsException(SheetError::EmptyHistory);
    return *m_undo.back();
}

TL_Transaction& UndoManager::RedoBack() {
    if (m_redo.empty()) throw CsException(SheetError::EmptyHistory);
    return *m_redo.back();
}

void UndoManager::Move(CWorkbook& workbook, bool undo) {
    Stack& from = undo ? m_undo : m_redo;
    Stack& to = undo ? m_redo : m_undo;
    if (from.empty()) return;
    const std::vector<IUndoManagerCallbackObserver*> callbacks = m_callbacks;
    TL_Transaction* t = from.back();
    AppendBounded(to, t);
    TL_DocEventPtr event;
    try {
        event = undo ? t->Undo(workbook) : t->Redo(workbook);
        TL_UiMemento* m = undo ? t->GetMementoBefore() : t->GetMementoAfter();
        if (m) m->Restore();
    } catch (...) {
        to.pop_back();
        throw;
    }
    from.pop_back();
    for (IUndoManagerCallbackObserver* cb : callbacks) {
        TL_DocEvent* e = event.get();
        cb->OnUndoRedoEvent(e);
    }
    event.Release();
    if (m_pObserver) {
        if (undo)
            m_pObserver->TransactionUndone(workbook);
        else
            m_pObserver->TransactionRedone(workbook);
    }
}

void UndoManager::Undo(CWorkbook& workbook) { Move(workbook, true); }
void UndoManager::Redo(CWorkbook& workbook) { Move(workbook, false); }

void UndoManager::SetObserver(UndoStackObserver* observer) {
    if (observer != m_pObserver) delete m_pObserver;
    m_pObserver = observer;
}

void UndoManager::AddCallbackObserver(IUndoManagerCallbackObserver* observer) { m_callbacks.push_back(observer); }

void UndoManager::RemoveCallbackObserver(IUndoManagerCallbackObserver* observer) {
    m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), observer), m_callbacks.end());
}

void ExecuteOperationInHistory(CWorkbook& workbook, UndoManager& history, TL_Operation& operation,
                               TL_EditContext* context, TL_UiMementoFactory* mementos,
                               const std::function<void(TL_DocEvent*)>& notify) {
    std::unique_ptr<TL_Transaction> t(new TL_Transaction());
    t->SetEditContext(context);
    if (mementos) t->SetMementoBefore(mementos->CreateMemento().get());
    try {
        operation.Apply(workbook, t->Commands());
    } catch (...) {
        t->Commands().Undo(workbook);
        throw;
    }
    if (t->IsEmpty()) return;
    if (mementos) t->SetMementoAfter(mementos->CreateMemento().get());
    TL_Transaction* kept = t.release();
    history.Push(kept);
    if (context) {
        TL_DocEventPtr event = context->MakeApplyEvent();
        if (notify && event) notify(event.get());
    }
}

namespace {
void ResetEngine(TL_RecalcEngine* engine, CWorkbook& workbook) {
    if (!engine) return;
    engine->Build(workbook);
    engine->RecalculateAll(workbook);
}
}  // namespace

void TL_Command_ResetRecalcEngineOnUndo::Undo(CWorkbook& workbook) { ResetEngine(m_pEngine, workbook); }

bool TL_Command_ResetRecalcEngineOnApplyAndRedo::Do(CWorkbook& workbook) {
    ResetEngine(m_pEngine, workbook);
    return true;
}

void AppendStructuralEdit(CWorkbook& workbook, TL_CompoundCommand& commands, TL_CompoundCommand* edit,
                          bool formulasChanged, TL_RecalcEngine* engine) {
    std::unique_ptr<TL_CompoundCommand> owned(edit);
    if (!owned || owned->IsEmpty()) return;
    if (!formulasChanged) {
        commands.Add(owned.release());
        return;
    }
    commands.Add(new TL_Command_ResetRecalcEngineOnUndo(engine));
    commands.Add(owned.release());
    ExecuteCommand(workbook, commands, new TL_Command_ResetRecalcEngineOnApplyAndRedo(engine));
}

}  // namespace VRN::TL_Engine
