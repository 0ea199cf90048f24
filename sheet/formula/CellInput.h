// What the user types into a cell becomes its content: a formula, a logical
// value, a date or time, a number (with the number format its separators or
// currency suggest), or a string; run as an undoable set-cell command.
#pragma once

#include <cstdint>
#include <utility>

#include "base/core/CsString.h"
#include "sheet/engine/CellRef.h"
#include "sheet/engine/Pools.h"

namespace VRN::TL_Engine {

class CWorkbook;
class ISpreadSheet;
class TL_CompoundCommand;

struct SetCellTextRequest {
    SetCellTextRequest(int32_t sheet, std::pair<int32_t, int32_t> position, const CsString& text)
        : m_nSheet(sheet), m_position(position), m_text(text) {}
    int32_t m_nSheet;
    std::pair<int32_t, int32_t> m_position;  // row, column
    CsString m_text;
};

template <class T>
bool IsValidPoolIndex(const TL_Pool<T>& pool, int32_t index) {
    return index >= 0 && index < pool.GetCount();
}

// Fills the record from text; answers the number-format code proposed for a number
// written with grouping separators, a currency symbol or a percent sign, else
// empty. A formula that does not parse throws 22538 and leaves everything unchanged.
CsString InterpretCellText(const CsString& text, TCellData& cell, ISpreadSheet& sheet, TL_CompoundCommand& undo);

// Interprets the text for the cell and stores it with a set-cell command recorded
// in undo; answers the proposed format code, empty when the command failed.
CsString ExecuteSetCellText(const SetCellTextRequest& request, CWorkbook& workbook, TL_CompoundCommand& undo);

}  // namespace VRN::TL_Engine
