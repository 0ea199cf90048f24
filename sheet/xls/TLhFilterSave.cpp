// Saving the engine's workbook as an Excel 97-2003 workbook.
#include "sheet/xls/TLhFilter.h"

#include "base/core/CsException.h"

namespace VRN::XlsFilter {

void TLhFilter::SaveWithSource(void*, void*, VRN::TL_Engine::CWorkbook&, iTLhFilterProgress*) { throw CsException(1010); }
void TLhFilter::Save(void* output, VRN::TL_Engine::CWorkbook& workbook, iTLhFilterProgress* progress) {
    SaveWithSource(output, nullptr, workbook, progress);
}

}  // namespace VRN::XlsFilter
