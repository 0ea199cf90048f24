// Array formulas written back: the range's first cell carries the ARRAY record
// and every cell names it, so the ranges load again as arrays with their values;
// cells whose first cell no longer holds the array keep their own formula.
#include <gtest/gtest.h>

#include <string>

#include "sheet/engine/CellFormula.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace loadtest;

namespace {

void SaveWithSource(CWorkbook& wb, const std::string& path, const std::string& source) {
    void* out = FileOps_fopen(path.c_str(), "w+");
    void* in = FileOps_fopen(source.c_str(), "r");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    VRN::XlsFilter::TLhFilter filter;
    filter.SaveWithSource(out, in, wb, nullptr);
    FileOps_fclose(in);
    FileOps_fclose(out);
}

const TCellFormula* FormulaAt(const Book& book, ISpreadSheet* sheet, int row, int column, TCellData& data) {
    data = TCellData(row, column);
    if (!sheet->GetCell(data) || data.m_nFormula < 0) return nullptr;
    return book.wb->GetFormulas().At(data.m_nFormula);
}

TEST(TLhArrayFormulaSave, RangesLoadAgainAsArraysWithTheirValues) {
    const std::string source = "fixtures/sheet/sheet_formulas.xls";
    Book book;
    ASSERT_EQ(Load(book, source), kLoaded);
    ISpreadSheet* refs = book.Sheet("Refs");
    ASSERT_NE(refs, nullptr);
    // F7 held the anchor of the 2x2 range F7:G8; a plain number replaces it.
    TCellData f7(6, 5);
    ASSERT_TRUE(refs->GetCell(f7));
    f7.m_nFormula = -1;
    f7.m_value = TCellValue::Number(11);
    refs->SetCell(f7);

    TempFolder folder;
    const std::string path = folder / "arrays.xls";
    SaveWithSource(*book.wb, path, source);
    Book back;
    ASSERT_EQ(Load(back, path), kLoaded);
    ISpreadSheet* again = back.Sheet("Refs");
    ASSERT_NE(again, nullptr);

    struct Case {
        int row, column;
        uint32_t rowOffset, columnOffset, rows, columns;
        double value;
    };
    const Case arrays[] = {{1, 5, 0, 0, 1, 1, 5740}, {2, 5, 0, 0, 3, 1, 10}, {3, 5, 1, 0, 3, 1, 20},
                           {4, 5, 2, 0, 3, 1, 30},   {1, 6, 0, 0, 1, 3, 1},  {1, 8, 0, 2, 1, 3, 3}};
    for (const Case& c : arrays) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        TCellData data;
        const TCellFormula* f = FormulaAt(back, again, c.row, c.column, data);
        ASSERT_NE(f, nullptr);
        const TArrayFormulaPlace& place = f->ArrayPlace();
        EXPECT_EQ(place.rowOffset, c.rowOffset);
        EXPECT_EQ(place.columnOffset, c.columnOffset);
        EXPECT_EQ(place.rows, c.rows);
        EXPECT_EQ(place.columns, c.columns);
        ASSERT_EQ(data.m_value.m_nType, kValueNumber);
        EXPECT_DOUBLE_EQ(data.m_value.m_dNumber, c.value);
    }
    // The other cells of F7:G8 name no array any more: each keeps its formula.
    for (auto [row, column] : {std::pair{6, 6}, std::pair{7, 5}, std::pair{7, 6}}) {
        TCellData data;
        const TCellFormula* f = FormulaAt(back, again, row, column, data);
        ASSERT_NE(f, nullptr) << row << "," << column;
        EXPECT_FALSE(f->IsArrayFormula()) << row << "," << column;
    }
    TCellData number(6, 5);
    ASSERT_TRUE(again->GetCell(number));
    EXPECT_LT(number.m_nFormula, 0);
}

}  // namespace
