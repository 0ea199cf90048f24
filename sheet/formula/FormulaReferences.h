// Reference operations beyond the tokens' own: reference lists from 2-D
// references, and 3-D references resolved to cell values through the workbook's
// external-sheet entries.
#pragma once

#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine::FormulaEvaluation {

// One tRef3d / tArea3d on the sheet alone (relative bits kept); 22541 when the
// workbook has no entry for that sheet.
tRefList* MakeRefListFromRef(const tRef& ref, ISpreadSheet& sheet);
tRefList* MakeRefListFromArea(const tArea& area, ISpreadSheet& sheet);

// A new value token: #REF! when the index does not resolve, #VALUE! over more
// than one sheet, otherwise the cell (area: by implicit intersection) on that sheet.
OperandToken* Resolve3dCellReference(const tRef3d& ref, EvaluationContext& context);
OperandToken* Resolve3dAreaReference(const tArea3d& area, EvaluationContext& context);

}  // namespace VRN::TL_Engine::FormulaEvaluation
