// What the formula engine asks of the workbook's external-sheet and defined-name
// tables, which the binary record model keeps. The record model installs these
// services once; until it does, 3-D references and names do not resolve.
#pragma once

#include <cstdint>

#include "base/core/CsString.h"
#include "sheet/formula/FormulaTokens.h"

namespace VRN::TL_Engine {

class CWorkbook;
class ISpreadSheet;

struct FormulaLinkServices {
    // The first and last sheet positions of an XTI entry of the workbook itself, the
    // smaller first; -1 in both for a sheet beyond the workbook's. 22541 for an
    // index the table does not hold or an entry of another workbook.
    void (*sheetRangeOfXti)(const CWorkbook& workbook, int32_t xti, int32_t& first, int32_t& last);
    // The XTI index of the entry naming sheet positions first..last, added when
    // missing; 22541 when none can be had.
    int32_t (*xtiForSheets)(CWorkbook& workbook, int32_t first, int32_t last);
    // A defined name's formula (1-based index); 1006 for an index outside the table.
    void (*nameFormula)(const CWorkbook& workbook, int32_t nameIndex, FormulaEvaluation::ByteVector& tokens,
                        FormulaEvaluation::ByteVector& extra);
    // A defined name's text; 1006 outside the table, 1003 for a name without text.
    void (*nameText)(const CWorkbook& workbook, int32_t nameIndex, CsString& text);
    // The 1-based index of the defined name with this text (letter case ignored),
    // 0 when there is none; may be null.
    int32_t (*findName)(const CWorkbook& workbook, const CsString& text);
    // An add-in or later function's name, as files store it: an external name of
    // the add-in entry. Found or added for a text; its text for (XTI, index).
    // Either may be null; false when there is none.
    bool (*externalNameFor)(CWorkbook& workbook, const CsString& text, int32_t& xti, int32_t& nameIndex);
    bool (*externalNameText)(const CWorkbook& workbook, int32_t xti, int32_t nameIndex, CsString& text);
};

void SetFormulaLinkServices(const FormulaLinkServices* services);
const FormulaLinkServices* GetFormulaLinkServices();

// The sheet range of an XTI index as above; 22541 when no services are installed.
void GetSheetRangeOfXti(const ISpreadSheet& sheet, int32_t xti, int32_t& first, int32_t& last);
// The XTI index of one sheet alone, or of a span; 22541 when it cannot be had.
int32_t XtiForSheets(ISpreadSheet& sheet, int32_t firstPosition, int32_t lastPosition);
// True when the index resolves to a first and a last sheet that both exist.
bool ExternalSheetResolves(int32_t xti, const ISpreadSheet& sheet);

}  // namespace VRN::TL_Engine
