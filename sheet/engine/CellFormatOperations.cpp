// The two operations that add their colour to the palette before the walk.
#include "sheet/engine/CellFormatOperations.h"

#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {

namespace {
int32_t AddColour(CWorkbook& wb, TL_CompoundCommand& cc, int rgb) {
    return addColor(wb, cc, static_cast<uint32_t>(rgb));
}
}  // namespace

void TL_Operation_AddAndApplyFontColor::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    m_value = TL_Color::Indexed(AddColour(wb, cc, m_nRgb));
    TL_Operation_MultiCellsBase::Apply(wb, cc);
}

void TL_Operation_AddAndApplyCellColor::Apply(CWorkbook& wb, TL_CompoundCommand& cc) {
    m_value = TL_Color::Indexed(AddColour(wb, cc, m_nRgb));
    TL_Operation_MultiCellsBase::Apply(wb, cc);
}

}  // namespace VRN::TL_Engine
