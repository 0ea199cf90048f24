// The spreadsheet engine's filter for Excel 97-2003 workbooks and templates: it
// drives the record stream reader and writer and converts between the record
// model's collections and the engine's workbook.
#pragma once

#include "sheet/engine/WorkbookFilter.h"

namespace VRN::TL_Engine {
struct WorkbookLinkServices;
struct FormulaLinkServices;
}  // namespace VRN::TL_Engine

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
    // Logs the rows and columns inserted and deleted in each sheet, so that a
    // save moves what it carries over from the source with them.
    VRN::TL_Engine::TL_IDocumentObserver* MakeEditObserver() override;
    void ForgetSourceEdits(VRN::TL_Engine::CWorkbook& workbook) override;

    // The password workbooks encrypted without a user password open with.
    static const char16_t* DefaultPassword();
};

// Makes the spreadsheet document find this filter for binary workbooks, and
// gives the workbook and its formula engine the link and name services of the
// record model. The program calls it once at start-up, before any document opens.
void InstallWorkbookFilter();

// The link and name services alone, each installed only where none is yet
// (Load makes sure of them, so a workbook it fills can release its tables).
void InstallLinkServices();
const VRN::TL_Engine::WorkbookLinkServices* WorkbookLinks();
const VRN::TL_Engine::FormulaLinkServices* FormulaLinks();

}  // namespace VRN::XlsFilter
