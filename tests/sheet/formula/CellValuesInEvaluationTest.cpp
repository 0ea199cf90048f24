// Cell values met while evaluating: the element of an area at an offset, the
// sheet count of 3-D references, and what a text's punctuation says before it
// is read as a number or a date.
#include "FormulaTestSupport.h"

#include "sheet/functions/FunctionArguments.h"

namespace formula_test {
namespace {

class CellValuesInEvaluation : public FormulaFixture {
protected:
    // The element's number, or -1 for #N/A, -2 for anything else.
    double Element(const tArea& area, int32_t row, int32_t column) {
        TCellRef at(19, 7);
        EvaluationContext c(&at, Sheet());
        std::unique_ptr<OperandToken> t(EvaluateAreaElement(area, row, column, c));
        if (auto* n = dynamic_cast<tNum*>(t.get())) return n->m_value;
        if (auto* e = dynamic_cast<tErr*>(t.get())) return e->m_value == kErrNA ? -1 : -2;
        if (dynamic_cast<tMissArg*>(t.get())) return 0;
        return -2;
    }
};

TEST_F(CellValuesInEvaluation, AreaElementsByOffset) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) SetValue((std::string(1, char('A' + c)) + std::to_string(r + 1)).c_str(),
                                             TCellValue::Number(10 * (r + 1) + c + 1));
    const tArea a1b3(0, 0, 2, 1), b3a1(2, 1, 0, 0), c5(4, 2, 4, 2);
    EXPECT_EQ(Element(a1b3, 0, 0), 11);
    EXPECT_EQ(Element(a1b3, 2, 1), 32);
    EXPECT_EQ(Element(b3a1, 1, 0), 21);  // corners given either way round
    EXPECT_EQ(Element(a1b3, 3, 0), -1);  // below the area
    EXPECT_EQ(Element(a1b3, 0, 2), -1);  // right of it
    EXPECT_EQ(Element(a1b3, -1, 0), -1);
    SetNumber("C5", 7);
    EXPECT_EQ(Element(c5, 5, 9), 7);  // one cell stands for every element
}

TEST_F(CellValuesInEvaluation, ThreeDimensionalReferencesCountTheirSheets) {
    wb->InsertSheet(CsString("Fourth"), 3);
    links.xti = {{1, 3}, {3, 1}, {2, 2}, {2, 9}};
    TCellRef at(0, 0);
    EvaluationContext c(&at, Sheet());
    EXPECT_EQ(SheetCount3d(0, c), 3);
    EXPECT_EQ(SheetCount3d(1, c), 3);
    EXPECT_EQ(SheetCount3d(2, c), 1);
    EXPECT_EQ(SheetCount3d(3, c), 0);   // a sheet past the workbook's
    EXPECT_EQ(SheetCount3d(40, c), 0);  // an index past the table
}

TEST(TextLooksNumeric, DotsColonsAndSlashes) {
    struct Case {
        const char* text;
        bool plainNumber, atMostOneDot;
    };
    const Case kCases[] = {
        {"", true, true},          {"12.5", true, true},      {"1.2.3", false, false}, {"3/14", false, true},
        {"13:30", false, true},    {"14.3.2024", false, false}, {"abc", true, true},    {"1.5:", false, true},
    };
    for (const Case& c : kCases) {
        const NumericLook look = TextLooksNumeric(CsString(c.text));
        EXPECT_EQ(look.plainNumber, c.plainNumber) << c.text;
        EXPECT_EQ(look.atMostOneDot, c.atMostOneDot) << c.text;
    }
}

}  // namespace
}  // namespace formula_test
