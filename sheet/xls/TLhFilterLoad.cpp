// Loading an Excel 97-2003 workbook into the engine, and the file-sharing checks.
#include "sheet/xls/TLhFilter.h"

#include "base/core/CsException.h"

namespace VRN::XlsFilter {

void TLhFilter::Load(void*, VRN::TL_Engine::CWorkbook&, iTLhFilterProgress*) { throw CsException(1010); }
int TLhFilter::GetProtectionInfo(void**, bool& writeReserved, bool& readOnlyRecommended) {
    writeReserved = readOnlyRecommended = false;
    throw CsException(1010);
}
bool TLhFilter::CheckWritePassword(void*, const lmstring&) { throw CsException(1010); }

}  // namespace VRN::XlsFilter
