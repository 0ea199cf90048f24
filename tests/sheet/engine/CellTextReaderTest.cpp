// Cell edit and display texts: dates and times under a date format, plain
// numbers, booleans, strings, error texts and formulas.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/core/PlatformString.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/CellTextReader.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"

using namespace VRN::TL_Engine;

namespace {

std::string Utf8(CsString* s) {
    std::unique_ptr<CsString> owned(s);
    return PlatformStringFromLmstring(lmstring(owned->GetBuffer() ? owned->GetBuffer() : u"", owned->GetLength()));
}

class CellText : public ::testing::Test {
protected:
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, nullptr)};
    ISpreadSheet* sheet() { return wb->GetSheet(0); }

    void Put(int row, int col, const TCellValue& v, int format = 15) {
        TCellData d(row, col);
        d.m_value = v;
        d.m_nFormat = format;
        sheet()->SetCell(d);
    }
    int DateFormat() {
        TCellFormat f = wb->GetCellFormats().At(15);
        f.m_nNumberFormat = 14;  // m/d/yyyy
        return wb->GetCellFormats().FindOrAdd(f);
    }
    std::string Edit(int row, int col) { return Utf8(CellTextReader(sheet(), TCellRef(row, col)).GetEditText()); }
    std::string Display(int row, int col) { return Utf8(CellTextReader(sheet(), TCellRef(row, col)).GetDisplayText(false)); }
};

}  // namespace

TEST_F(CellText, DatesUnderADateFormat) {
    const int date = DateFormat();
    struct Case {
        double v;
        const char* edit;
    } cases[] = {
        {45000.5, "3/15/2023 12:00:00 PM"},
        {45000, "3/15/2023"},
        {45000.00000000001, "3/15/2023"},  // below one microsecond
        {0.25, "6:00:00 AM"},
        {-1, "-1"},
        {2958466, "2958466"},
        {2958465.75, "12/31/9999 6:00:00 PM"},
    };
    for (const Case& c : cases) {
        Put(0, 0, TCellValue::Number(c.v), date);
        EXPECT_EQ(Edit(0, 0), c.edit) << c.v;
    }
}

TEST_F(CellText, PlainValues) {
    Put(0, 0, TCellValue::Number(1.25));
    Put(0, 1, TCellValue::Boolean(true));
    Put(0, 2, TCellValue::Error(8));
    Put(0, 3, TCellValue::Error(1));
    Put(0, 4, TCellValue::String(wb->GetStringTable().AddString(new CsString("text"))));
    EXPECT_EQ(Edit(0, 0), "1.25");
    EXPECT_EQ(Display(0, 0), "1.25");
    EXPECT_EQ(Edit(0, 1), "TRUE");
    EXPECT_EQ(Display(0, 1), "TRUE");
    EXPECT_EQ(Edit(0, 2), "#ERR");
    EXPECT_EQ(Edit(0, 3), "#DIV/0!");
    EXPECT_EQ(Display(0, 3), "#DIV/0!");
    EXPECT_EQ(Edit(0, 4), "text");
    EXPECT_EQ(Display(0, 4), "text");
    EXPECT_EQ(Edit(9, 9), "");
    EXPECT_EQ(Display(9, 9), "");
}

TEST_F(CellText, FormulaCellsShowTheirTextAndCachedValue) {
    int f = wb->GetFormulas().Add(new TCellFormula({0x1E, 3, 0, 0x1E, 4, 0, 0x03}, {}));  // 3+4
    TCellData d(1, 1);
    d.m_nFormula = f;
    d.m_value = TCellValue::Number(7);
    sheet()->SetCell(d);
    EXPECT_EQ(Edit(1, 1), "=3+4");
    EXPECT_EQ(Display(1, 1), "7");
    d.m_nFormula = 99;  // not in the pool
    sheet()->SetCell(d);
    try {
        Edit(1, 1);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 22541);
    }
}
