// Array formulas loaded from real workbooks: each cell of an array range knows
// its place (the anchor holds the range's formula, the other cells are members),
// keeps the value the file stores through recalculation, and becomes #VALUE!
// rather than a wrong number once a precedent changes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "sheet/engine/CellFormula.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"

using namespace loadtest;

namespace {

struct ArrayCell {
    const char* cell;
    uint32_t rowOffset, columnOffset, rows, columns;
    double fileValue;
};

// Refs holds {=SUM(A2:A21*B2:B21)} in F2, {=A2:A4*10} in F3:F5,
// {=TRANSPOSE(A2:A4)} in G2:I2 and a 2x2 array in F7:G8.
const ArrayCell kArrayCells[] = {
    {"F2", 0, 0, 1, 1, 5740}, {"F3", 0, 0, 3, 1, 10}, {"F4", 1, 0, 3, 1, 20}, {"F5", 2, 0, 3, 1, 30},
    {"G2", 0, 0, 1, 3, 1},    {"H2", 0, 1, 1, 3, 2},  {"I2", 0, 2, 1, 3, 3},  {"F7", 0, 0, 2, 2, 11},
    {"G7", 0, 1, 2, 2, 22},
    {"F8", 1, 0, 2, 2, 22},   {"G8", 1, 1, 2, 2, 44},
};

const TCellFormula* FormulaAt(const Book& book, ISpreadSheet* sheet, const std::string& a1, TCellData& data) {
    int row = 0, column = 0;
    if (!sheet || !ParseCell(a1, row, column)) return nullptr;
    data = TCellData(row, column);
    if (!sheet->GetCell(data) || data.m_nFormula < 0) return nullptr;
    return book.wb->GetFormulas().At(data.m_nFormula);
}

class ArrayFormulaLoad : public ::testing::TestWithParam<std::string> {};

TEST_P(ArrayFormulaLoad, CellsOfAnArrayRangeKnowTheirPlaceAndKeepTheFileValues) {
    Book book;
    ASSERT_EQ(Load(book, "fixtures/sheet/" + GetParam()), kLoaded);
    book.engine.Build(*book.wb);
    book.engine.RecalculateAll(*book.wb);
    ISpreadSheet* refs = book.Sheet("Refs");
    ASSERT_NE(refs, nullptr);
    for (const ArrayCell& c : kArrayCells) {
        SCOPED_TRACE(c.cell);
        TCellData data;
        const TCellFormula* f = FormulaAt(book, refs, c.cell, data);
        ASSERT_NE(f, nullptr);
        const TArrayFormulaPlace& place = f->ArrayPlace();
        EXPECT_EQ(place.rowOffset, c.rowOffset);
        EXPECT_EQ(place.columnOffset, c.columnOffset);
        EXPECT_EQ(place.rows, c.rows);
        EXPECT_EQ(place.columns, c.columns);
        EXPECT_EQ(f->IsArrayAnchor(), c.rowOffset == 0 && c.columnOffset == 0);
        ASSERT_EQ(data.m_value.m_nType, kValueNumber);
        EXPECT_DOUBLE_EQ(data.m_value.m_dNumber, c.fileValue);
    }
    // Shared and ordinary formulas next to them are no array cells.
    for (const char* plain : {"B2", "C3", "D4", "K2"}) {
        TCellData data;
        const TCellFormula* f = FormulaAt(book, refs, plain, data);
        ASSERT_NE(f, nullptr) << plain;
        EXPECT_FALSE(f->IsArrayFormula()) << plain;
    }
}

TEST_P(ArrayFormulaLoad, AChangedPrecedentGivesAnErrorNotAWrongNumber) {
    Book book;
    ASSERT_EQ(Load(book, "fixtures/sheet/" + GetParam()), kLoaded);
    book.engine.Build(*book.wb);
    book.engine.RecalculateAll(*book.wb);
    ISpreadSheet* refs = book.Sheet("Refs");
    ASSERT_NE(refs, nullptr);
    TCellData a2(1, 0);
    ASSERT_TRUE(refs->GetCell(a2));
    a2.m_value = TCellValue::Number(100);
    refs->SetCell(a2);
    book.engine.CellChanged(*book.wb, TCellRefEx(1, 0, refs));
    // Every array cell reads A2; each shows an error, none a number computed
    // by implicit intersection.
    for (const ArrayCell& c : kArrayCells) {
        TCellData data;
        ASSERT_NE(FormulaAt(book, refs, c.cell, data), nullptr) << c.cell;
        ASSERT_EQ(data.m_value.m_nType, kValueError) << c.cell;
        EXPECT_EQ(data.m_value.m_nError, kCellErrValue) << c.cell;
    }
    // An ordinary formula on A2 is evaluated as before.
    TCellData b2;
    ASSERT_NE(FormulaAt(book, refs, "B2", b2), nullptr);
    ASSERT_EQ(b2.m_value.m_nType, kValueNumber);
    EXPECT_DOUBLE_EQ(b2.m_value.m_dNumber, 200);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ArrayFormulaLoad,
                         ::testing::Values("sheet_formulas.xls", "sheet_formulas.xlt", "sheet_formulas.gnumeric.xls"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char ch : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

}  // namespace
