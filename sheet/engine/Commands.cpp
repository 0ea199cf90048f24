// The command base, the compound command, the eleven concrete commands and the
// pool-adding functions; pools only grow, so undoing an addition leaves the entry.
#include "sheet/engine/Commands.h"

#include <algorithm>

#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

TL_CompoundCommand::~TL_CompoundCommand() {
    for (TL_Command* c : m_commands) delete c;
}

void TL_CompoundCommand::Add(TL_Command* command) {
    m_commands.push_back(command);
    if (m_commands.size() >= m_commands.capacity()) m_commands.reserve(m_commands.size() * 2);
}

bool TL_CompoundCommand::Do(CWorkbook& workbook) {
    if (m_commands.empty()) return false;
    for (TL_Command* c : m_commands) c->Do(workbook);
    return true;
}

void TL_CompoundCommand::Undo(CWorkbook& workbook) {
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) (*it)->Undo(workbook);
}

void TL_CompoundCommand::Redo(CWorkbook& workbook) {
    for (TL_Command* c : m_commands) c->Redo(workbook);
}

bool TL_Command_AddCellFont::Do(CWorkbook& workbook) {
    m_nIndex = workbook.GetFonts().FindOrAddFont(m_font);
    return true;
}

bool TL_Command_AddCellFormat::Do(CWorkbook& workbook) {
    m_nIndex = workbook.GetCellFormats().FindOrAdd(m_format);
    return true;
}

bool TL_Command_AddContentFormat::Do(CWorkbook& workbook) {
    auto& pool = workbook.GetContentFormats();
    int32_t largest = -1;
    for (int32_t i = 0; i < pool.GetCount(); ++i) {
        ExcelContentFormat* f = pool.At(i);
        if (!f) continue;
        if (f->GetCode() == m_code) {
            m_nIndex = i;
            return true;
        }
        largest = std::max(largest, f->GetId());
    }
    int32_t id = largest < kFirstCustomNumberFormatId ? kFirstCustomNumberFormatId : largest + 1;
    m_nIndex = pool.Add(new ExcelContentFormat(id, m_code));
    return true;
}

bool TL_Command_AddColor::Do(CWorkbook& workbook) {
    m_nIndex = workbook.GetPalette().Add(m_rgb);
    return true;
}

bool TL_Command_AddFormula::Do(CWorkbook& workbook) {
    TCellFormula* f = m_pFormula;
    m_pFormula = nullptr;  // the pool owns it now, or deleted it on failure
    m_nIndex = workbook.GetFormulas().Add(f);
    return true;
}

bool TL_Command_AddString::Do(CWorkbook& workbook) {
    bool isNew = false;
    m_nIndex = workbook.GetStringTable().FindOrAdd(new CsString(m_text), isNew);
    return isNew;
}

namespace {

RowOrColumnRangeInfoList& Runs(CWorkbook& workbook, int sheet, bool row) {
    ISpreadSheet* s = workbook.GetSheet(sheet);
    return row ? s->GetRowRuns() : s->GetColumnRuns();
}

bool IsDefaultInfo(const RunInfo& info) {
    return info.m_nSize < 0 && info.m_nFormat == -1 && !info.m_bHidden && info.m_nOutlineLevel == 0;
}

}  // namespace

bool TL_Command_InsRowOrColumn::Do(CWorkbook& workbook) {
    RowOrColumnRangeInfoList& runs = Runs(workbook, m_nSheet, m_bRow);
    runs.ShiftUpAt(m_nPosition);
    runs.SetRange(m_nPosition, m_nPosition, m_info);
    return true;
}

void TL_Command_InsRowOrColumn::Undo(CWorkbook& workbook) { Runs(workbook, m_nSheet, m_bRow).ShiftDownAt(m_nPosition); }

bool TL_Command_DelRowOrColumn::Do(CWorkbook& workbook) {
    RowOrColumnRangeInfoList& runs = Runs(workbook, m_nSheet, m_bRow);
    int32_t i = runs.FindRange(m_nPosition);
    m_bSaved = i >= 0;
    if (m_bSaved) m_saved = runs.At(static_cast<uint32_t>(i)).m_info;
    runs.ShiftDownAt(m_nPosition);
    return true;
}

void TL_Command_DelRowOrColumn::Undo(CWorkbook& workbook) {
    RowOrColumnRangeInfoList& runs = Runs(workbook, m_nSheet, m_bRow);
    runs.ShiftUpAt(m_nPosition);
    // A line that had no run gets none back (a run ending before it may have grown over it).
    if (m_bSaved)
        runs.SetRange(m_nPosition, m_nPosition, m_saved);
    else
        runs.ClearRange(m_nPosition, m_nPosition);
}

bool TL_Command_SetRowOrColumnRangeInfo::Do(CWorkbook& workbook) {
    RowOrColumnRangeInfoList& runs = Runs(workbook, m_nSheet, m_bRow);
    int32_t i = runs.FindRange(m_nFirst);
    if (i >= 0) {
        m_old = runs.At(static_cast<uint32_t>(i)).m_info;
        m_bOldFound = true;
    }
    if (m_bOldFound && m_old == m_new) return false;
    if (!m_bOldFound && IsDefaultInfo(m_new)) return false;
    if (IsDefaultInfo(m_new)) {
        runs.ClearRange(m_nFirst, m_nLast);
        return true;
    }
    runs.SetRange(m_nFirst, m_nLast, m_new);
    return true;
}

void TL_Command_SetRowOrColumnRangeInfo::Undo(CWorkbook& workbook) {
    RowOrColumnRangeInfoList& runs = Runs(workbook, m_nSheet, m_bRow);
    if (m_bOldFound)
        runs.SetRange(m_nFirst, m_nLast, m_old);
    else
        runs.ClearRange(m_nFirst, m_nLast);
}

bool TL_Command_SetCell::Swap(CWorkbook& workbook) {
    ISpreadSheet* sheet = workbook.GetSheet(m_nSheet);
    if (!IsValidCellKey(m_cell.m_key)) return false;  // outside the grid: nothing to change
    TCellData current;
    current.m_key = m_cell.m_key;
    sheet->GetCell(current);
    if (current == m_cell) return false;
    sheet->SetCell(m_cell);
    m_cell = current;
    return true;
}

bool TL_Command_SetCellFormat::Swap(CWorkbook& workbook) {
    ISpreadSheet* sheet = workbook.GetSheet(m_nSheet);
    if (!IsInGrid(m_nRow, m_nCol)) return false;  // outside the grid: nothing to change
    TCellData cell(m_nRow, m_nCol);
    sheet->GetCell(cell);
    if (cell.m_nFormat == m_nFormat) return false;
    int previous = cell.m_nFormat;
    cell.m_nFormat = m_nFormat;
    sheet->SetCell(cell);
    m_nFormat = previous;
    return true;
}

bool ExecuteCommand(CWorkbook& workbook, TL_CompoundCommand& commands, TL_Command* command) {
    std::unique_ptr<TL_Command> owned(command);
    if (!owned->Do(workbook)) return false;
    commands.Add(owned.get());
    owned.release();
    return true;
}

namespace {

template <class Command, class Value>
int32_t AddThrough(CWorkbook& workbook, TL_CompoundCommand& commands, const Value& value) {
    auto* c = new Command(value);
    std::unique_ptr<Command> guard(c);
    bool changed = c->Do(workbook);
    int32_t index = c->GetIndex();
    if (changed) {
        commands.Add(c);
        guard.release();
    }
    return index;
}

}  // namespace

int32_t addCellFont(CWorkbook& wb, TL_CompoundCommand& cc, const TCellFont& font) {
    return AddThrough<TL_Command_AddCellFont>(wb, cc, font);
}
int32_t addCellFormat(CWorkbook& wb, TL_CompoundCommand& cc, const TCellFormat& format) {
    return AddThrough<TL_Command_AddCellFormat>(wb, cc, format);
}
int32_t addContentFormat(CWorkbook& wb, TL_CompoundCommand& cc, const CsString& code) {
    return AddThrough<TL_Command_AddContentFormat>(wb, cc, code);
}
int32_t addColor(CWorkbook& wb, TL_CompoundCommand& cc, uint32_t rgb) {
    return AddThrough<TL_Command_AddColor>(wb, cc, rgb);
}
int32_t addString(CWorkbook& wb, TL_CompoundCommand& cc, const CsString& text) {
    return AddThrough<TL_Command_AddString>(wb, cc, text);
}
int32_t addFormula(CWorkbook& wb, TL_CompoundCommand& cc, TCellFormula* formula) {
    return AddThrough<TL_Command_AddFormula>(wb, cc, formula);
}

}  // namespace VRN::TL_Engine
