// The spreadsheet engine's filter for Excel 97-2003 workbooks and templates: it
// drives the record stream reader and writer and converts between the record
// model's collections and the engine's workbook.
#pragma once

#include "sheet/engine/WorkbookFilter.h"

namespace VRN::XlsFilter {

class TLhFilter : public VRN::TL_Engine::iTLhFilter {
public:
    // Reading: the workbook globals, then every sheet in file order.
    void Load(void* file, VRN::TL_Engine::CWorkbook& workbook, iTLhFilterProgress* progress) override;
    // Writing: what the engine models is rebuilt from the workbook, the rest is
    // copied from source (the file the workbook was loaded from, or null).
    void SaveWithSource(void* output, void* source, VRN::TL_Engine::CWorkbook& workbook,
                        iTLhFilterProgress* progress) override;
    void Save(void* output, VRN::TL_Engine::CWorkbook& workbook, iTLhFilterProgress* progress) override;
    int GetProtectionInfo(void** file, bool& writeReserved, bool& readOnlyRecommended) override;
    bool CheckWritePassword(void* file, const lmstring& password) override;
};

}  // namespace VRN::XlsFilter
