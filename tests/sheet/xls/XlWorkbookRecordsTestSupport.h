// A new engine workbook for the tests of the records a save builds from it:
// cells put in directly, and the workbook globals built as a save builds them.
#pragma once

#include <memory>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/XlWorkbookRecords.h"

namespace recordstest {

using namespace VRN::TL_Engine;

struct Book {
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, nullptr)};
    ISpreadSheet& sheet() { return *wb->GetSheet(0); }
    void Number(int row, int col, double v, int format = 0) {
        TCellData c(row, col);
        c.m_value = TCellValue::Number(v);
        c.m_nFormat = format;
        sheet().SetCell(c);
    }
    // A cell holding a new entry of the string table; its index.
    int Text(int row, int col, const char* text) {
        const int index = wb->GetStringTable().AddString(new CsString(text));
        TCellData c(row, col);
        c.m_value = TCellValue::String(index);
        sheet().SetCell(c);
        return index;
    }
    // Palette, fonts, number formats and cell formats, in the order a save builds them.
    void BuildGlobals(VRN::XlsFilter::XlSaveMaps& maps) {
        XlColorTable colours;
        XlFontTable fonts;
        XlContentFormatTable formats;
        XlCellFormatTable xfs;
        VRN::XlsFilter::BuildColorTable(*wb, colours, maps);
        VRN::XlsFilter::BuildFontTable(*wb, fonts, maps);
        VRN::XlsFilter::BuildFormatTable(*wb, formats, maps);
        VRN::XlsFilter::BuildCellFormatTable(*wb, xfs, maps);
    }
};

}  // namespace recordstest
