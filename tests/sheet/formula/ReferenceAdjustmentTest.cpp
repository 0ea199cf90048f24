// Reference adjustment: inserted and deleted rows and columns, re-based formulas,
// references that fall off the grid, and IF/CHOOSE jumps that must still land on
// the same tokens after a rewrite.
#include "FormulaTestSupport.h"

#include "sheet/engine/FormatActions.h"
#include "sheet/formula/ReferenceAdjustment.h"

namespace formula_test {
namespace {

class Adjust : public FormulaFixture {
protected:
    std::string Shifted(const std::string& text, ReferenceShift kind, int32_t first, int32_t count,
                        bool* changed = nullptr) {
        TCellFormula f = Parse(text, "J20");
        TCellFormula out;
        bool c = ShiftFormulaReferences(kind, first, count, Sheet(), f, *wb, out);
        if (changed) *changed = c;
        return Text(c ? out : f, "J20");
    }
    std::string Moved(const std::string& text, int rows, int cols) {
        TCellFormula f = Parse(text, "C3");
        std::unique_ptr<TCellFormula> m(f.Moved(TCellRef(2, 2), TCellRef(2 + rows, 2 + cols), &registry));
        return Text(*m, "C3");
    }
};

TEST_F(Adjust, InsertingColumnsAndRows) {
    const int C = 2;
    EXPECT_EQ(Shifted("=A1+C1+$D$1", ReferenceShift::kColumnsInserted, C, 2), "=A1+E1+$F$1");
    EXPECT_EQ(Shifted("=SUM(A1:C1)", ReferenceShift::kColumnsInserted, C, 2), "=SUM(A1:E1)");
    EXPECT_EQ(Shifted("=SUM(D1:E1)", ReferenceShift::kColumnsInserted, C, 2), "=SUM(F1:G1)");
    bool changed = true;
    EXPECT_EQ(Shifted("=B1", ReferenceShift::kColumnsInserted, C, 2, &changed), "=B1");
    EXPECT_FALSE(changed);
    EXPECT_EQ(Shifted("=A65536", ReferenceShift::kRowsInserted, 65534, 1), "=#REF!");
    EXPECT_EQ(Shifted("=SUM(A2:A3)", ReferenceShift::kRowsInserted, 1, 3), "=SUM(A5:A6)");
}

TEST_F(Adjust, DeletingColumns) {
    const int C = 2;
    EXPECT_EQ(Shifted("=C1", ReferenceShift::kColumnsDeleted, C, 1), "=#REF!");
    EXPECT_EQ(Shifted("=D1", ReferenceShift::kColumnsDeleted, C, 1), "=C1");
    EXPECT_EQ(Shifted("=SUM(A1:C1)", ReferenceShift::kColumnsDeleted, C, 1), "=SUM(A1:B1)");
    EXPECT_EQ(Shifted("=SUM(C1:C5)", ReferenceShift::kColumnsDeleted, C, 1), "=SUM(#REF!)");
    EXPECT_EQ(Shifted("=SUM(C1:E1)", ReferenceShift::kColumnsDeleted, C, 1), "=SUM(C1:D1)");
    EXPECT_EQ(Shifted("=D1+E1+F1", ReferenceShift::kColumnsDeleted, C, 3), "=#REF!+#REF!+C1");
    EXPECT_EQ(Shifted("=SUM(B1:D1)", ReferenceShift::kColumnsDeleted, C, 3), "=SUM(B1:B1)");
    EXPECT_EQ(Shifted("=SUM(D1:G1)", ReferenceShift::kColumnsDeleted, C, 3), "=SUM(C1:D1)");
}

TEST_F(Adjust, OnlyReferencesToTheEditedSheetShift) {
    EXPECT_EQ(Shifted("=Data!C1+C1", ReferenceShift::kColumnsInserted, 2, 1), "=Data!C1+D1");
    EXPECT_EQ(Shifted("=SUM(Sheet1:Data!C1:C2)", ReferenceShift::kColumnsInserted, 2, 1), "=SUM(Sheet1:Data!C1:C2)");
    EXPECT_EQ(Shifted("=Sheet1!C1", ReferenceShift::kColumnsInserted, 2, 1), "=Sheet1!D1");
}

// A formula held by another sheet: its plain references mean that sheet and stay.
TEST_F(Adjust, PlainReferencesOfAnotherSheetsFormulaStay) {
    struct Case {
        ReferenceShift kind;
        int32_t first, count;
        const char* in;
        const char* out;
    } cases[] = {
        {ReferenceShift::kRowsInserted, 0, 1, "=Sheet1!C5+C5+SUM(C1:D9)", "=Sheet1!C6+C5+SUM(C1:D9)"},
        {ReferenceShift::kRowsDeleted, 4, 1, "=Sheet1!C5+C5+SUM(C1:D9)", "=Sheet1!#REF!+C5+SUM(C1:D9)"},
        {ReferenceShift::kColumnsInserted, 0, 2, "=Sheet1!C5+C5", "=Sheet1!E5+C5"},
        {ReferenceShift::kColumnsDeleted, 0, 1, "=SUM(Sheet1!B1:C2)+C5", "=SUM(Sheet1!A1:B2)+C5"},
        {ReferenceShift::kColumnsDeleted, 2, 1, "=C5+SUM(Sheet1:Data!C1:C2)", "=C5+SUM(Sheet1:Data!C1:C2)"},
    };
    for (const Case& c : cases) {
        TCellFormula f = Parse(c.in, "J20");
        TCellFormula out;
        bool changed = ShiftFormulaReferences(c.kind, c.first, c.count, Sheet(0), f, *wb, out, Sheet(1));
        EXPECT_EQ(Text(changed ? out : f, "J20"), c.out) << c.in;
        // The same formula held by the edited sheet moves its plain references too.
        EXPECT_TRUE(ShiftFormulaReferences(c.kind, c.first, c.count, Sheet(0), f, *wb, out, Sheet(0))) << c.in;
    }
}

TEST_F(Adjust, RebasingMovesRelativeReferencesOnly) {
    EXPECT_EQ(Moved("=A1+$B$1", 1, 1), "=B2+$B$1");
    EXPECT_EQ(Moved("=A1", -1, 0), "=#REF!");
    EXPECT_EQ(Moved("=SUM(A1:B$2)", 3, 0), "=SUM(A4:B$2)");
}

TEST_F(Adjust, ErrorsKeepTheLengthOfTheReferenceTheyReplace) {
    // =IF(A1,B1,C1) with its jumps: deleting row 1 turns the three references into
    // errors of five bytes each, so the jumps stay as they are.
    ByteVector tokens = {0x44, 0, 0, 0, 0xC0, 0x19, 0x02, 9, 0, 0x24, 0, 0, 1, 0xC0, 0x19, 0x08, 8, 0,
                         0x24, 0, 0, 2, 0xC0, 0x42, 3, 1, 0};
    TCellFormula f;
    f.Tokens() = tokens;
    TCellFormula out;
    ASSERT_TRUE(ShiftFormulaReferences(ReferenceShift::kRowsDeleted, 0, 1, Sheet(), f, *wb, out));
    ASSERT_EQ(out.Tokens().size(), tokens.size());
    EXPECT_EQ(out.Tokens()[0], 0x4A);
    EXPECT_EQ(out.Tokens()[7], 9);
    EXPECT_EQ(out.Tokens()[16], 8);
    EXPECT_EQ(Text(out), "=IF(#REF!,#REF!,#REF!)");
}

TEST_F(Adjust, JumpsFollowTokensThatChangeLength) {
    // =IF(A1,B2,C1) where the true branch carries a memory area (7 bytes and its
    // rectangles), which a rewrite drops: the IF jump must shrink by 7.
    ByteVector tokens = {0x44, 0, 0, 0, 0xC0,                          // A1
                         0x19, 0x02, 16, 0,                            // if: past B2 and the skip
                         0x26, 0, 0, 0, 0, 5, 0,                       // memory area over 5 bytes
                         0x24, 1, 0, 1, 0xC0,                          // B2
                         0x19, 0x08, 8, 0,                             // skip: past C1 and IF
                         0x24, 0, 0, 2, 0xC0,                          // C1
                         0x42, 3, 1, 0};
    ByteVector extra = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    TCellFormula f(tokens, extra);
    TCellFormula out;
    ASSERT_TRUE(ShiftFormulaReferences(ReferenceShift::kColumnsInserted, 1, 1, Sheet(), f, *wb, out));
    ByteVector expected = {0x44, 0, 0, 0, 0xC0, 0x19, 0x02, 9, 0, 0x24, 1, 0, 2, 0xC0,
                           0x19, 0x08, 8, 0, 0x24, 0, 0, 3, 0xC0, 0x42, 3, 1, 0};
    EXPECT_EQ(out.Tokens(), expected);
    EXPECT_TRUE(out.Extra().empty());
    // CHOOSE(1,A1,B1): offsets counted from the start of the table follow too.
    ByteVector choose = {0x1E, 1, 0,                                      // index
                         0x19, 0x04, 2, 0, 6, 0, 22, 0, 31, 0,            // table: two cases and past
                         0x26, 0, 0, 0, 0, 5, 0,                          // memory area
                         0x24, 0, 0, 0, 0xC0, 0x19, 0x08, 12, 0,          // case 1: A1, skip
                         0x24, 0, 0, 1, 0xC0, 0x19, 0x08, 3, 0,           // case 2: B1, skip
                         0x42, 3, 100, 0};
    TCellFormula g(choose, {0, 0});
    TCellFormula moved;
    ASSERT_TRUE(ShiftFormulaReferences(ReferenceShift::kRowsInserted, 0, 1, Sheet(), g, *wb, moved));
    const ByteVector& m = moved.Tokens();
    ASSERT_EQ(m.size(), choose.size() - 7);
    // Offsets from the table start (byte 7) reach A1 at 13, B1 at 22 and the call at 31;
    // the first skip still ends past the call.
    EXPECT_EQ(m[7], 6);
    EXPECT_EQ(m[9], 15);
    EXPECT_EQ(m[11], 24);
    EXPECT_EQ(m[20], 12);
    EXPECT_EQ(Text(moved), "=CHOOSE(1,A2,B2)");
}

TEST_F(Adjust, AdjustCellFormulaReportsAndStoresChanges) {
    SetFormula("A5", "=D1*2");
    TCellData cell(4, 0);
    Sheet()->GetCell(cell);
    int32_t before = cell.m_nFormula;
    ShiftColumnReferences shift(3, 1, Sheet());
    EXPECT_EQ(AdjustCellFormula(cell, *Sheet(), shift), 1);
    EXPECT_NE(cell.m_nFormula, before);
    EXPECT_EQ(Text(*wb->GetFormulas().At(cell.m_nFormula)), "=E1*2");
    ShiftColumnReferences later(10, 1, Sheet());
    EXPECT_EQ(AdjustCellFormula(cell, *Sheet(), later), 0);
}

}  // namespace
}  // namespace formula_test
