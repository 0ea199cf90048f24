// Worksheet edits with their events, recalculation announcements, and edits run
// through the undo history of the document root.
#include "sheet/engine/DocumentRoot.h"

#include <algorithm>

#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/RecalcEngine.h"
#include "sheet/functions/BuiltInFunction.h"

namespace VRN::TL_Engine {

Tallyra_DOM::Tallyra_DOM(IWorkbookStrings* strings, TL_RecalcEngine* engine) : m_pStrings(strings), m_pEngine(engine) {
    m_history.AddCallbackObserver(this);
    functionRegistry = new BuiltInFunctionRegistry();
}

Tallyra_DOM::~Tallyra_DOM() {
    m_history.Clear();
    CloseWorkbook();
    delete functionRegistry;
    functionRegistry = nullptr;
    m_mementos.Release();
}

void Tallyra_DOM::NewWorkbook() {
    CWorkbook* wb = CreateWorkbook(m_pStrings, functionRegistry);
    delete m_pWorkbook;
    m_pWorkbook = wb;
    if (m_pEngine) m_pEngine->Build(*m_pWorkbook);
}

void Tallyra_DOM::CloseWorkbook() {
    m_history.Clear();
    delete m_pWorkbook;
    m_pWorkbook = nullptr;
}

void Tallyra_DOM::AddDocumentObserver(TL_IDocumentObserver* observer) {
    if (observer) m_observers.push_back(observer);
}

bool Tallyra_DOM::RemoveDocumentObserver(TL_IDocumentObserver* observer) {
    if (!observer) return false;
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end()) return false;
    m_observers.erase(it);
    return true;
}

void Tallyra_DOM::NotifyDocumentObservers(TL_DocEvent* event) {
    if (!event) return;
    for (TL_IDocumentObserver* o : m_observers) o->OnDocEvent(*event);
}

void Tallyra_DOM::OnUndoRedoEvent(TL_DocEvent*& event) {
    TL_DocEventPtr held(event);
    NotifyDocumentObservers(held.get());
}

void Tallyra_DOM::Send(TL_DocEvent* event) {
    TL_DocEventPtr held(event);
    NotifyDocumentObservers(held.get());
}

void Tallyra_DOM::InsertWorksheet(const CsString& name, int position) {
    if (!m_pWorkbook) return;
    m_pWorkbook->InsertSheet(name, position);
    if (m_pEngine) m_pEngine->Build(*m_pWorkbook);
    Send(new TL_DocEvent_WorksheetInserted(position));
    Recalculate();
}

void Tallyra_DOM::RenameWorksheet(int position, const CsString& name) {
    if (!m_pWorkbook) return;
    m_pWorkbook->RenameSheet(position, name);
    Send(new TL_DocEvent_WorksheetRenamed(position));
}

void Tallyra_DOM::DeleteWorksheet(int position) {
    if (!m_pWorkbook) return;
    m_pWorkbook->GetSheet(position);  // 22541 before anything is sent
    Send(new TL_DocEvent_WorksheetAboutToBeDeleted(position));
    m_pWorkbook->DeleteSheet(position);
    if (m_pEngine) m_pEngine->Build(*m_pWorkbook);
    m_history.Clear();
    Send(new TL_DocEvent_WorksheetDeletionComplete());
    Recalculate();
}

void Tallyra_DOM::Recalculate() {
    if (!m_pWorkbook) return;
    if (m_pEngine) m_pEngine->RecalculateAll(*m_pWorkbook);
    Send(new TL_DocEvent_Recalc());
}

bool Tallyra_DOM::RecalculateCell(const TCellRefEx& cell) {
    if (!m_pWorkbook || !m_pEngine) return false;
    const bool any = m_pEngine->CellChanged(*m_pWorkbook, cell);
    if (any) Send(new TL_DocEvent_Recalc());
    return any;
}

bool Tallyra_DOM::RecalculateRanges(CellRangeCollection* ranges) {
    if (!m_pWorkbook || !m_pEngine || !ranges) return false;
    const bool any = m_pEngine->RangesChanged(*m_pWorkbook, *ranges);
    if (any) Send(new TL_DocEvent_Recalc());
    return any;
}

void Tallyra_DOM::RecalculateVolatile() {
    if (m_pWorkbook && m_pEngine) m_pEngine->RecalculateVolatile();
}

void Tallyra_DOM::ExecuteOperation(TL_Operation& operation, TL_EditContext* context) {
    if (!m_pWorkbook) return;
    ExecuteOperationInHistory(*m_pWorkbook, m_history, operation, context, m_mementos.get(),
                              [this](TL_DocEvent* e) { NotifyDocumentObservers(e); });
}

void Tallyra_DOM::Undo() {
    if (m_pWorkbook) m_history.Undo(*m_pWorkbook);
}

void Tallyra_DOM::Redo() {
    if (m_pWorkbook) m_history.Redo(*m_pWorkbook);
}

}  // namespace VRN::TL_Engine
