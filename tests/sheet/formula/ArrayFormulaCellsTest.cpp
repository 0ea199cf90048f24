// Cells of an array formula in the formula engine: evaluated alone they would
// give a wrong number by implicit intersection, so they evaluate to #VALUE!;
// their place in the range survives reference shifts. Also the file form of
// number constants: the shortest text that reads back as the same double.
#include "FormulaTestSupport.h"

#include "sheet/engine/FormatActions.h"
#include "sheet/formula/DependencyRecalcEngine.h"

namespace formula_test {
namespace {

class ArrayFormulaCells : public FormulaFixture {};

TCellFormula WithPlace(TCellFormula f, uint32_t rowOffset, uint32_t columnOffset, uint32_t rows, uint32_t columns) {
    TArrayFormulaPlace place;
    place.rowOffset = rowOffset;
    place.columnOffset = columnOffset;
    place.rows = rows;
    place.columns = columns;
    f.SetArrayPlace(place);
    return f;
}

TEST_F(ArrayFormulaCells, AnArrayCellEvaluatesToAnErrorNotTheIntersection) {
    SetNumber("A2", 1);
    SetNumber("A3", 2);
    SetNumber("A4", 3);
    SetNumber("B2", 1);
    // As an ordinary formula in F3, A2:A4 intersects row 3: 20, not the
    // array's first element 10.
    const TCellFormula times = Parse("=A2:A4*10", "F3");
    TCellValue plain = Eval(times, "F3");
    ASSERT_EQ(plain.m_nType, kValueNumber);
    EXPECT_EQ(plain.m_dNumber, 20);
    struct Case {
        const char* formula;
        const char* cell;
        uint32_t rowOffset, rows;
    };
    const Case cases[] = {{"=A2:A4*10", "F3", 0, 3}, {"=A2:A4*10", "F4", 1, 3}, {"=SUM(A2:A4*B2:B4)", "F2", 0, 1}};
    for (const Case& c : cases) {
        TCellValue v = Eval(WithPlace(Parse(c.formula, c.cell), c.rowOffset, 0, c.rows, 1), c.cell);
        ASSERT_EQ(v.m_nType, kValueError) << c.formula << " in " << c.cell;
        EXPECT_EQ(v.m_nError, kCellErrValue) << c.formula << " in " << c.cell;
    }
}

TEST_F(ArrayFormulaCells, VolatileRecalculationKeepsTheStoredValue) {
    // {=NOW()*0+A2} stored with 7 in B1, and the same formula as an ordinary one in C1.
    SetNumber("A2", 1);
    PutFormula("B1", WithPlace(Parse("=NOW()*0+A2", "B1"), 0, 0, 1, 1));
    SetValue("B1", TCellValue::Number(7));
    SetFormula("C1", "=NOW()*0+A2");
    SetValue("C1", TCellValue::Number(7));
    TL_DependencyRecalcEngine engine;
    engine.Build(*wb);
    engine.RecalculateVolatile();
    ASSERT_EQ(CellValue("B1").m_nType, kValueNumber);
    EXPECT_EQ(CellValue("B1").m_dNumber, 7);
    ASSERT_EQ(CellValue("C1").m_nType, kValueNumber);
    EXPECT_EQ(CellValue("C1").m_dNumber, 1);
    // A changed precedent evaluates the array cell, to an error.
    SetNumber("A2", 2);
    int32_t r, c;
    ParseCellRefText(CsString("A2"), r, c);
    engine.CellChanged(*wb, TCellRefEx(r, c, Sheet()));
    ASSERT_EQ(CellValue("B1").m_nType, kValueError);
    EXPECT_EQ(CellValue("B1").m_nError, kCellErrValue);
    EXPECT_EQ(CellValue("C1").m_dNumber, 2);
}

TEST_F(ArrayFormulaCells, PlacesAndKindsFollowTheOffsets) {
    const TCellFormula f = Parse("=A2:A4*10");
    EXPECT_FALSE(f.IsArrayFormula());
    EXPECT_TRUE(WithPlace(f, 0, 0, 3, 1).IsArrayAnchor());
    EXPECT_FALSE(WithPlace(f, 0, 0, 3, 1).IsArrayMember());
    EXPECT_TRUE(WithPlace(f, 2, 0, 3, 1).IsArrayMember());
    EXPECT_TRUE(WithPlace(f, 0, 1, 1, 3).IsArrayMember());
    // A formula and its array form are different pool entries.
    EXPECT_FALSE(f == WithPlace(f, 0, 0, 3, 1));
    TCellFormula cleared = WithPlace(f, 1, 0, 3, 1);
    ClearFormulaRecord(cleared);
    EXPECT_FALSE(cleared.IsArrayFormula());
}

TEST_F(ArrayFormulaCells, ReferenceShiftsKeepTheArrayPlace) {
    const TCellFormula member = WithPlace(Parse("=A2:A4*10", "F4"), 1, 0, 3, 1);
    TCellFormula shifted;
    ASSERT_TRUE(
        ShiftFormulaReferences(ReferenceShift::kRowsInserted, 0, 2, Sheet(), member, *wb, shifted, Sheet()));
    EXPECT_EQ(Text(shifted, "F6", 0, NumberTextForm::File), "=A4:A6*10");
    EXPECT_TRUE(shifted.ArrayPlace() == member.ArrayPlace());
}

TEST_F(ArrayFormulaCells, FileTextWritesTheShortestNumberThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1234.567, "=1234.567"},
        {0.1 + 0.2, "=0.30000000000000004"},
        {1.0 / 3, "=0.3333333333333333"},
        {123456789.123456789, "=123456789.12345679"},
        {2.5e-7, "=2.5E-7"},
        {1e300, "=1E+300"},
        {65536.5, "=65536.5"},
    };
    for (const Case& c : cases) {
        TCellFormula f;
        tNum(c.value).Serialize(f.Tokens(), f.Extra());
        EXPECT_EQ(Text(f, "A1", 0, NumberTextForm::File), c.text);
    }
    // Typed constants keep the digits they were typed with.
    EXPECT_EQ(RoundTrip("=TEXT(1234.567,\"#,##0.0\")", NumberTextForm::File), "=TEXT(1234.567,\"#,##0.0\")");
    EXPECT_EQ(RoundTrip("=FIXED(1234.567,1,TRUE)", NumberTextForm::File), "=FIXED(1234.567,1,TRUE)");
}

}  // namespace
}  // namespace formula_test
