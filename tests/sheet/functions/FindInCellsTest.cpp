// Find in cells over a small workbook: reading order and wrap-around within a
// sheet, row and column scopes, the whole-workbook order, look-in values or
// formulas, and the backward search.
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Locale.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/functions/BuiltInFunction.h"
#include "sheet/functions/FindInCells.h"

using namespace VRN::TL_Engine;

namespace {

class FindInCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
        m_book.reset(CreateWorkbook(&m_strings, &m_registry));
        m_book->InsertSheet(CsString("Two"), 1);
        m_book->InsertSheet(CsString("Three"), 2);
    }
    ISpreadSheet* Sheet(int i) { return m_book->GetSheet(i); }
    void Text(int sheet, int row, int col, const char* s) {
        TCellData cell(row, col);
        cell.m_value = TCellValue::String(m_book->GetStringTable().AddString(new CsString(s)));
        Sheet(sheet)->SetCell(cell);
    }
    void Number(int sheet, int row, int col, double v) {
        TCellData cell(row, col);
        cell.m_value = TCellValue::Number(v);
        Sheet(sheet)->SetCell(cell);
    }
    // =SUM(A1) in the cell, holding value.
    void SumOfA1(int sheet, int row, int col, double value) {
        const std::vector<uint8_t> tokens = {0x24, 0, 0, 0, 0, 0x42, 1, 4, 0};  // tRef A1, tFuncVar SUM
        TCellData cell(row, col);
        cell.m_nFormula = m_book->GetFormulas().Add(new TCellFormula(tokens, {}));
        cell.m_value = TCellValue::Number(value);
        Sheet(sheet)->SetCell(cell);
    }
    FindContext Context(const char* text, int sheet, int row, int col, int scope = 2, int lookIn = 0) {
        TL_FindReplaceInfo info;
        info.m_searchText = CsString(text);
        info.m_nScope = scope;
        info.m_nLookIn = lookIn;
        return FindContext(info, m_book.get(), TCellRefEx(row, col, Sheet(sheet)));
    }
    static void ExpectAt(const FindResult& f, ISpreadSheet* sheet, int row, int col) {
        EXPECT_EQ(f.m_pSheet, sheet);
        EXPECT_EQ(f.m_nRow, row);
        EXPECT_EQ(f.m_nCol, col);
    }

    VRN::TL_App::WorkbookStrings m_strings;
    BuiltInFunctionRegistry m_registry;
    std::unique_ptr<CWorkbook> m_book;
};

TEST_F(FindInCellsTest, ForwardInReadingOrderThenFromTheTop) {
    Text(0, 0, 0, "abc");
    Text(0, 2, 1, "xABCDx");
    Number(0, 4, 4, 1);
    FindContext c = Context("abc", 0, 1, 3);
    ExpectAt(FindByScope(c), Sheet(0), 2, 1);  // after the current cell first, ignoring case
    EXPECT_EQ(c.m_position.m_nRow, 2);
    ExpectAt(FindByScope(c), Sheet(0), 0, 0);  // wraps to the top
    ExpectAt(FindByScope(c), Sheet(0), 2, 1);
    // FindNext does not wrap.
    EXPECT_FALSE(FindNext(Context("abc", 0, 3, 0)).Found());
    // The only match is the current cell: found again last.
    FindContext only = Context("xabcd", 0, 2, 1);
    ExpectAt(FindByScope(only), Sheet(0), 2, 1);
    FindContext empty = Context("", 0, 0, 0);
    EXPECT_FALSE(FindByScope(empty).Found());  // an empty search text finds nothing
}

TEST_F(FindInCellsTest, RowAndColumnScopes) {
    Text(0, 0, 0, "key");
    Text(0, 0, 3, "key");
    Text(0, 3, 0, "key");
    Number(0, 5, 5, 0);
    FindContext row = Context("key", 0, 0, 3, 0);
    ExpectAt(FindByScope(row), Sheet(0), 0, 0);  // the row's end wraps to its start
    FindContext column = Context("key", 0, 0, 0, 1);
    ExpectAt(FindByScope(column), Sheet(0), 3, 0);
    FindContext other = Context("key", 0, 2, 2, 0);
    EXPECT_FALSE(FindByScope(other).Found());  // only the current row
}

TEST_F(FindInCellsTest, WholeWorkbookOrder) {
    Text(0, 0, 0, "hit");
    Text(1, 0, 0, "hit");
    Text(1, 5, 0, "hit");
    Text(2, 0, 0, "hit");
    FindContext c = Context("hit", 1, 2, 0, 3);
    ExpectAt(FindByScope(c), Sheet(1), 5, 0);  // rest of sheet 2
    ExpectAt(FindByScope(c), Sheet(2), 0, 0);  // sheet 3
    ExpectAt(FindByScope(c), Sheet(0), 0, 0);  // sheet 1
    ExpectAt(FindByScope(c), Sheet(1), 0, 0);  // start of sheet 2
    // From the last used cell of a sheet the search goes on to the next sheet.
    FindContext last = Context("hit", 1, 5, 0, 3);
    ExpectAt(FindByScope(last), Sheet(2), 0, 0);
    EXPECT_FALSE(FindNext(Context("hit", 2, 0, 0)).Found());
}

TEST_F(FindInCellsTest, LookInValuesOrFormulas) {
    Number(0, 0, 0, 42);
    SumOfA1(0, 1, 0, 42);
    Text(0, 2, 0, "sum of things");
    FindContext formulas = Context("sum", 0, 2, 0, 2, 1);
    ExpectAt(FindByScope(formulas), Sheet(0), 1, 0);
    ExpectAt(FindByScope(formulas), Sheet(0), 1, 0);  // never the plain text
    FindContext values = Context("42", 0, 0, 0, 2, 0);
    ExpectAt(FindByScope(values), Sheet(0), 1, 0);  // the formula's value
    FindContext both = Context("sum", 0, 0, 0, 2, 2);
    ExpectAt(FindByScope(both), Sheet(0), 1, 0);
    ExpectAt(FindByScope(both), Sheet(0), 2, 0);
}

TEST_F(FindInCellsTest, BackwardWithoutWrapAround) {
    Text(0, 0, 2, "x");
    Text(0, 1, 0, "x");
    Text(0, 1, 1, "x");
    Text(0, 3, 3, "x");
    ExpectAt(FindPrevious(Context("x", 0, 1, 1)), Sheet(0), 1, 0);
    ExpectAt(FindPrevious(Context("x", 0, 1, 0)), Sheet(0), 0, 2);
    EXPECT_FALSE(FindPrevious(Context("x", 0, 0, 0)).Found());
    EXPECT_FALSE(FindPrevious(Context("x", 2, 3, 3)).Found());  // an empty sheet
}

}  // namespace
