// Cell input: what typed text becomes, and the shared numeric and text routines.
#include "FormulaTestSupport.h"

#include <cmath>

#include "sheet/engine/Commands.h"
#include "sheet/formula/CellInput.h"
#include "sheet/formula/FunctionDescriptions.h"
#include "sheet/formula/SharedRoutines.h"

namespace formula_test {
namespace {

class CellInput : public FormulaFixture {
protected:
    TCellData Type(const char* text, int32_t row = 0, int32_t col = 0, CsString* proposed = nullptr) {
        TL_CompoundCommand undo;
        CsString p = ExecuteSetCellText(SetCellTextRequest(0, {row, col}, FromUtf8(text)), *wb, undo);
        if (proposed) *proposed = p;
        TCellData d(row, col);
        Sheet()->GetCell(d);
        return d;
    }
};

TEST_F(CellInput, TextBecomesTheRightKindOfValue) {
    TCellData f = Type("=1+1");
    EXPECT_GE(f.m_nFormula, 0);
    TCellData eq = Type("=");
    EXPECT_EQ(eq.m_nFormula, -1);
    EXPECT_EQ(StringOf(eq.m_value), "=");
    for (const char* t : {"true", "TRUE", "True"}) {
        TCellData b = Type(t);
        EXPECT_EQ(b.m_value.m_nType, kValueBoolean);
        EXPECT_TRUE(b.m_value.m_bBoolean);
    }
    EXPECT_FALSE(Type("false").m_value.m_bBoolean);
    TCellData n = Type("12.5");
    EXPECT_EQ(n.m_value.m_nType, kValueNumber);
    EXPECT_EQ(n.m_value.m_dNumber, 12.5);
    EXPECT_EQ(n.m_nFormula, -1);
    TCellData s = Type("12 apples");
    EXPECT_EQ(StringOf(s.m_value), "12 apples");
    CsString code;
    TCellData g = Type("1,234.5", 0, 0, &code);
    EXPECT_EQ(g.m_value.m_dNumber, 1234.5);
    EXPECT_EQ(Utf8(code), "#,##0.0");
    TCellData p = Type("15%", 0, 0, &code);
    EXPECT_DOUBLE_EQ(p.m_value.m_dNumber, 0.15);
    EXPECT_EQ(Utf8(code), "0%");
}

TEST_F(CellInput, DatesAndTimesTakeASerialAndADateFormat) {
    TCellData d = Type("3/14/2024", 2, 2);
    EXPECT_EQ(d.m_value.m_nType, kValueNumber);
    EXPECT_EQ(d.m_value.m_dNumber, 45365);
    const TCellFormat& format = wb->GetCellFormats().At(d.m_nFormat);
    EXPECT_TRUE(IsDateFormat(*wb->GetContentFormats().At(format.m_nNumberFormat)));
    TCellData t = Type("13:30", 3, 2);
    EXPECT_DOUBLE_EQ(t.m_value.m_dNumber, 13.5 / 24);
}

TEST_F(CellInput, ABadFormulaChangesNothing) {
    Type("5");
    TL_CompoundCommand undo;
    EXPECT_EQ(CodeOf([&] { ExecuteSetCellText(SetCellTextRequest(0, {0, 0}, CsString("=1+")), *wb, undo); }), 22538);
    EXPECT_EQ(CellValue("A1").m_dNumber, 5);
}

TEST_F(CellInput, EmptyTextKeepsTheFormat) {
    TCellData d(0, 0);
    d.m_nFormat = 3;
    d.m_value = TCellValue::Number(1);
    Sheet()->SetCell(d);
    TCellData e = Type("");
    EXPECT_EQ(e.m_nFormat, 3);
    EXPECT_EQ(e.m_value.m_nType, kValueEmpty);
}

TEST(SharedRoutines, RoundingAndDoubleTests) {
    EXPECT_EQ(RoundToDecimals(2.5, 0), 3);
    EXPECT_EQ(RoundToDecimals(-2.5, 0), -3);
    EXPECT_EQ(RoundToDecimals(1234.5678, -2), 1200);
    EXPECT_EQ(RoundToDecimals(7, -400), 0);
    EXPECT_TRUE(IsZero(-0.0));
    EXPECT_TRUE(IsInfinite(-INFINITY));
    EXPECT_FALSE(IsNotANumber(INFINITY));
    EXPECT_TRUE(IsNotANumber(NAN));
    EXPECT_EQ(CompareText(false, u"true", 4, u"TRUE", 4), 0);
    EXPECT_NE(CompareText(true, u"true", 4, u"TRUE", 4), 0);
    double r = RandomFraction();
    EXPECT_TRUE(r >= 0 && r <= 1);
    const double v[] = {1, 2, 3, 10};
    MomentStatistics s{4, 0, std::sqrt(((9.0 + 4 + 1 + 36) / 3))};
    EXPECT_NEAR(SkewnessSum(v, v + 4, s), 1.7638, 1e-3);  // SKEW(1,2,3,10)
}

}  // namespace
}  // namespace formula_test

namespace formula_test {
namespace {

uint32_t NameIndex(const std::string& name) {
    for (uint32_t i = 0; i < kBuiltInFunctionNameCount; ++i)
        if (name == BuiltInFunctionNameAt(i)) return i;
    return 9999;
}

TEST(FunctionDescriptions, IdsClassesAndMissingEntries) {
    int32_t index = -7, count = 0;
    GetBuiltInFunctionIds(NameIndex("SUM"), index, count);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(count, -1);
    GetBuiltInFunctionIds(NameIndex("ABS"), index, count);
    EXPECT_EQ(index, 24);
    EXPECT_EQ(count, 1);
    GetBuiltInFunctionIds(NameIndex("PI"), index, count);
    EXPECT_EQ(index, 19);
    EXPECT_EQ(count, 0);
    index = -7;
    GetBuiltInFunctionIds(NameIndex("EFFECT"), index, count);
    EXPECT_EQ(index, -7);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(CodeOf([] { GetBuiltInFunctionEntry(NameIndex("NOMINAL")); }), 22541);
    EXPECT_EQ(DescriptionArgumentClass(GetBuiltInFunctionEntry(NameIndex("CHOOSE")), 5), 2);
    EXPECT_EQ(DescriptionArgumentClass(GetBuiltInFunctionEntry(NameIndex("INDEX")), 0), 2);
}

TEST_F(FormulaFixture, AddInCallsGiveNameError) {
    // An add-in call as files store it: the external name, an argument, call 255.
    TCellFormula f;
    f.Tokens() = {0x59, 0, 0, 1, 0, 0, 0, 0x1E, 1, 0, 0x42, 2, 0xFF, 0};
    TCellValue v = Eval(f);
    EXPECT_EQ(v.m_nType, kValueError);
    EXPECT_EQ(v.m_nError, kCellErrName);
}

}  // namespace
}  // namespace formula_test
