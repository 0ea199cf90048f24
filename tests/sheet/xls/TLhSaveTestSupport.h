// Helpers of the workbook saving tests: a document whose row and column edits
// the filter's edit log follows, and loading and saving through the filter with
// the code it threw as the result.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/XlSheetEditLog.h"
#include "tests/sheet/xls/XlsTestSupport.h"

namespace savetest {

using namespace VRN::TL_Engine;

// A new workbook of the engine with the observer that logs its row and column
// edits for a save over its source.
struct Document {
    VRN::TL_App::WorkbookStrings strings;
    TL_DependencyRecalcEngine engine;
    Tallyra_DOM dom{&strings, &engine};
    VRN::XlsFilter::XlSheetEditObserver edits;
    CWorkbook* wb = nullptr;
    Document() {
        dom.NewWorkbook();
        wb = dom.GetWorkbook();
        dom.AddDocumentObserver(&edits);
    }
    ~Document() { dom.RemoveDocumentObserver(&edits); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void Number(int sheet, int row, int column, double value) {
        TCellData c(row, column);
        c.m_value = TCellValue::Number(value);
        wb->GetSheet(sheet)->SetCell(c);
    }
    // Inserts one row before row, as the editor does.
    void InsertRow(int sheetIndex, int row) {
        engine.Build(*wb);
        ISpreadSheet* sheet = wb->GetSheet(sheetIndex);
        TL_Operation_InsertRow op(row, 1, 0, sheet, &engine);
        CellRangeCollectionPtr area(new CellRangeCollection);
        area->Add(AffectedRowArea(row, sheet));
        TL_EditContextPtr ctx(new TL_EditContext_InsertRow(sheet, row, 1, area.get()));
        dom.ExecuteOperation(op, ctx.get());
    }
    // The index of the sheet of that name, -1 when there is none.
    int SheetNamed(const std::u16string& name) const {
        for (int i = 0; i < wb->GetSheetCount(); ++i) {
            const CsString& n = wb->GetSheet(i)->GetName();
            if (std::u16string(n.GetBuffer() ? n.GetBuffer() : u"", n.GetLength()) == name) return i;
        }
        return -1;
    }
};

// 0 when loaded, else the code Load threw (-1001 for code 0, -1000 when the
// file does not open).
inline int32_t Load(CWorkbook& wb, const std::string& path, const std::u16string& password = u"") {
    xlstest::InstallDefaultFileOps();
    void* file = FileOps_fopen(path.c_str(), "rb");
    if (!file) return -1000;
    VRN::XlsFilter::TLhFilter filter;
    filter.SetPassword(lmstring(password));
    int32_t code = 0;
    try {
        filter.Load(file, wb, nullptr);
    } catch (const CsException& e) {
        code = e.code == 0 ? -1001 : e.code;
    }
    FileOps_fclose(file);
    return code;
}

inline int32_t Load(Document& doc, const std::string& path, const std::u16string& password = u"") {
    return Load(*doc.wb, path, password);
}

// 0 when saved over source into output, else the code the save threw.
inline int32_t SaveFrom(CWorkbook& wb, const std::string& source, const std::string& output,
                        const std::u16string& password = u"") {
    xlstest::InstallDefaultFileOps();
    void* out = FileOps_fopen(output.c_str(), "w+");
    void* in = FileOps_fopen(source.c_str(), "r");
    if (!out || !in) {
        if (out) FileOps_fclose(out);
        if (in) FileOps_fclose(in);
        return -1000;
    }
    VRN::XlsFilter::TLhFilter filter;
    filter.SetPassword(lmstring(password));
    int32_t code = 0;
    try {
        filter.SaveWithSource(out, in, wb, nullptr);
    } catch (const CsException& e) {
        code = e.code == 0 ? -1001 : e.code;
    }
    FileOps_fclose(out);
    FileOps_fclose(in);
    return code;
}

inline int32_t SaveFrom(Document& doc, const std::string& source, const std::string& output,
                        const std::u16string& password = u"") {
    return SaveFrom(*doc.wb, source, output, password);
}

}  // namespace savetest
