// The formula movement strategies: the formula engine's shift visitor rewrites a
// moving cell's formula, and a changed formula enters the pool as a new entry.
#include <memory>

#include "sheet/engine/FormatActions.h"
#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

template <ReferenceShift Kind>
bool ShiftingFormulaStrategy<Kind>::UpdateFormula(TCellData& cell, CWorkbook& wb, TL_CompoundCommand& cc,
                                                  ISpreadSheet* cellSheet) {
    const TCellFormula* formula = wb.GetFormulas().At(cell.m_nFormula);
    if (!formula) return false;
    auto rewritten = std::make_unique<TCellFormula>();
    if (!ShiftFormulaReferences(Kind, m_nFirst, m_nCount, m_pSheet, *formula, wb, *rewritten, cellSheet)) return false;
    cell.m_nFormula = addFormula(wb, cc, rewritten.release());
    return true;
}

template class ShiftingFormulaStrategy<ReferenceShift::kRowsInserted>;
template class ShiftingFormulaStrategy<ReferenceShift::kRowsDeleted>;
template class ShiftingFormulaStrategy<ReferenceShift::kColumnsInserted>;
template class ShiftingFormulaStrategy<ReferenceShift::kColumnsDeleted>;

}  // namespace VRN::TL_Engine
