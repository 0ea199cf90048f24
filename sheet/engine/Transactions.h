// Operations, transactions and the undo history: an operation applied once keeps
// the commands that changed the workbook in a transaction, which the bounded
// history (fifteen steps each way) undoes and redoes with its edit context's
// events and the interface state taken before and after.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "base/core/ChAutoPointable.h"
#include "base/core/SmartPtr.h"
#include "sheet/engine/Commands.h"
#include "sheet/engine/DocEvents.h"
#include "sheet/engine/EngineLimits.h"

namespace VRN::TL_Engine {

class CWorkbook;
class TL_RecalcEngine;

class TL_Operation {
public:
    virtual ~TL_Operation() = default;
    // Performs the edit; every command that changed the workbook is appended to
    // commands in execution order.
    virtual void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) = 0;
};

// Several operations applied as one.
class TL_CompoundOperation : public TL_Operation {
public:
    TL_CompoundOperation() = default;
    ~TL_CompoundOperation() override;
    TL_CompoundOperation(const TL_CompoundOperation&) = delete;
    TL_CompoundOperation& operator=(const TL_CompoundOperation&) = delete;

    // Takes ownership.
    void Add(TL_Operation* operation);
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;
    size_t GetCount() const { return m_operations.size(); }

private:
    std::vector<TL_Operation*> m_operations;
};

// The interface state (active cell, selection) captured around an edit.
class TL_UiMemento : public VRN::RefCount {
public:
    virtual ~TL_UiMemento() = default;
    virtual void Restore() = 0;
};
using TL_UiMementoPtr = Smart_ptr<TL_UiMemento>;

class TL_UiMementoFactory : public VRN::RefCount {
public:
    virtual ~TL_UiMementoFactory() = default;
    virtual TL_UiMementoPtr CreateMemento() = 0;
};
using TL_UiMementoFactoryPtr = Smart_ptr<TL_UiMementoFactory>;

class TL_Transaction : public ChAutoPointable {
public:
    TL_Transaction() = default;
    ~TL_Transaction() override;
    TL_Transaction(const TL_Transaction&) = delete;
    TL_Transaction& operator=(const TL_Transaction&) = delete;

    void SetEditContext(TL_EditContext* context) { m_context = context; }
    void SetMementoBefore(TL_UiMemento* memento) { m_before = memento; }
    void SetMementoAfter(TL_UiMemento* memento) { m_after = memento; }
    TL_EditContext* GetEditContext() const { return m_context.get(); }
    TL_UiMemento* GetMementoBefore() const { return m_before.get(); }
    TL_UiMemento* GetMementoAfter() const { return m_after.get(); }
    TL_CompoundCommand& Commands() { return m_commands; }
    bool IsEmpty() const { return m_commands.IsEmpty(); }

    // Each runs the commands, then returns the context's event (null without a context).
    virtual TL_DocEventPtr Do(CWorkbook& workbook);
    virtual TL_DocEventPtr Undo(CWorkbook& workbook);
    virtual TL_DocEventPtr Redo(CWorkbook& workbook);

private:
    TL_CompoundCommand m_commands;
    TL_EditContextPtr m_context;
    TL_UiMementoPtr m_before;
    TL_UiMementoPtr m_after;
};

class UndoStackObserver {
public:
    virtual ~UndoStackObserver() = default;
    virtual void StackCleared() = 0;
    virtual void TransactionPushed(TL_Transaction& transaction) = 0;
    virtual void TransactionUndone(CWorkbook& workbook) = 0;
    virtual void TransactionRedone(CWorkbook& workbook) = 0;
};

class IUndoManagerCallbackObserver {
public:
    virtual void OnUndoRedoEvent(TL_DocEvent*& event) = 0;

protected:
    ~IUndoManagerCallbackObserver() = default;
};

class UndoManager {
public:
    static constexpr size_t kHistoryLimit = kUndoHistoryLimit;

    UndoManager() = default;
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Empties the redo side, drops the oldest step past the limit, takes ownership.
    void Push(TL_Transaction* transaction);
    // Nothing when there is nothing to undo (redo).
    void Undo(CWorkbook& workbook);
    void Redo(CWorkbook& workbook);
    void Clear();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    size_t UndoCount() const { return m_undo.size(); }
    size_t RedoCount() const { return m_redo.size(); }
    // Takes ownership; the previous observer is deleted.
    void SetObserver(UndoStackObserver* observer);
    void AddCallbackObserver(IUndoManagerCallbackObserver* observer);
    void RemoveCallbackObserver(IUndoManagerCallbackObserver* observer);

    // The transaction at the back of a stack; 22543 when it is empty.
    TL_Transaction& UndoBack();
    TL_Transaction& RedoBack();

private:
    using Stack = std::deque<TL_Transaction*>;
    static void ClearStack(Stack& stack);
    static void AppendBounded(Stack& stack, TL_Transaction* t);
    void Move(CWorkbook& workbook, bool undo);

    Stack m_undo;
    Stack m_redo;
    UndoStackObserver* m_pObserver = nullptr;
    std::vector<IUndoManagerCallbackObserver*> m_callbacks;
};

// Runs an operation as one transaction of history: commands it kept go onto the
// history and the context's apply event goes to notify; an operation that kept
// nothing leaves no trace; one that throws is undone and the exception passes on.
void ExecuteOperationInHistory(CWorkbook& workbook, UndoManager& history, TL_Operation& operation,
                               TL_EditContext* context, TL_UiMementoFactory* mementos,
                               const std::function<void(TL_DocEvent*)>& notify);

// Reset the recalculation engine (rebuild, then recalculate all) on undo.
class TL_Command_ResetRecalcEngineOnUndo : public TL_Command {
public:
    explicit TL_Command_ResetRecalcEngineOnUndo(TL_RecalcEngine* engine) : m_pEngine(engine) {}
    bool Do(CWorkbook&) override { return true; }
    void Undo(CWorkbook& workbook) override;
    void Redo(CWorkbook&) override {}

private:
    TL_RecalcEngine* m_pEngine;
};

// Reset the recalculation engine on apply and on redo.
class TL_Command_ResetRecalcEngineOnApplyAndRedo : public TL_Command {
public:
    explicit TL_Command_ResetRecalcEngineOnApplyAndRedo(TL_RecalcEngine* engine) : m_pEngine(engine) {}
    bool Do(CWorkbook& workbook) override;
    void Undo(CWorkbook&) override {}
    void Redo(CWorkbook& workbook) override { Do(workbook); }

private:
    TL_RecalcEngine* m_pEngine;
};

// Appends an edit's commands to commands, wrapped in the two engine resets when
// the edit moved or rewrote formulas; nothing when the edit kept no command.
void AppendStructuralEdit(CWorkbook& workbook, TL_CompoundCommand& commands, TL_CompoundCommand* edit,
                          bool formulasChanged, TL_RecalcEngine* engine);

}  // namespace VRN::TL_Engine
