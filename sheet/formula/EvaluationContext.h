// The record every evaluation step carries: the formula's own cell and its sheet,
// from which the workbook, its strings, names, link table and functions are reached.
#pragma once

#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

class ISpreadSheet;

struct EvaluationContext {
    const TCellRef* cell;  // never written; used for implicit intersection
    ISpreadSheet* sheet;

    EvaluationContext(const TCellRef* c, ISpreadSheet* s) : cell(c), sheet(s) {}
};

}  // namespace VRN::TL_Engine
