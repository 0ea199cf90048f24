// The evaluator against LibreOffice: a table of formulas over a few input cells
// with the values LibreOffice computed for them (data/make_formula_peer.py made
// data/formula_peer_values.txt). Differences that were reviewed are named below.
#include "FormulaTestSupport.h"

#include <cmath>
#include <fstream>
#include <map>

namespace formula_test {
namespace {

// formula -> why our value differs from LibreOffice's.
const std::map<std::string, const char*> kReviewed = {
    {"=\"x\"&TRUE", "LibreOffice writes TRUE as 1 in text; the workbook's TRUE text is used here, as Excel does"},
    {"=(-8)^(1/3)", "LibreOffice takes the odd root of a negative base; the C library's pow gives #NUM! here, as Excel"},
    {"=A9=\"\"", "an empty cell takes part as the number 0 in comparisons here, so it never equals the empty text"},
    {"=SUM(1:2)", "LibreOffice reads the boolean input cell written by openpyxl as a number and adds it"},
    {"=#N/A+1/0", "the left operand's error wins here; LibreOffice reports the right one"},
    {"=SUM(Data!A1:A2 Data!B1:B2)", "an empty intersection is #NULL! here, as in Excel; LibreOffice gives #REF!"},
    {"=SUM(A1:A2 B1:B2)", "an empty intersection is #NULL! here, as in Excel; LibreOffice gives #REF!"},
};

const char* const kErrorTexts[] = {"#ERR", "#DIV/0!", "#NUM!", "#VALUE!", "#NAME?", "#REF!", "#N/A", "#NULL!"};

TEST_F(FormulaFixture, FormulasAgreeWithLibreOffice) {
    SetNumber("A1", 1);
    SetNumber("A2", 2);
    SetText("A3", "text");
    SetText("C1", "2");
    SetText("C2", "3");
    SetValue("D1", TCellValue::Boolean(true));
    for (int r = 1; r <= 10; ++r) SetNumber(("B" + std::to_string(r)).c_str(), r * 10);
    SetNumber("A1", 100, 1);
    SetNumber("B2", 7, 1);

    std::ifstream in("sheet/formula/data/formula_peer_values.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int row = 4, checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ++row;
        size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        std::string formula = line.substr(0, t1), kind = line.substr(t1 + 1, t2 - t1 - 1), value = line.substr(t2 + 1);
        std::string at = "H" + std::to_string(row);
        TCellFormula f;
        try {
            f = Parse(formula, at.c_str(), 0, NumberTextForm::File);
        } catch (const CsException& e) {
            ADD_FAILURE() << formula << " does not parse: " << e.code;
            continue;
        }
        TCellValue v = Eval(f, at.c_str());
        bool same = false;
        if (kind == "number") {
            double expected = std::stod(value);
            same = v.m_nType == kValueNumber &&
                   std::fabs(v.m_dNumber - expected) <= 1e-14 * std::max(1.0, std::fabs(expected));
        } else if (kind == "bool") {
            same = v.m_nType == kValueBoolean && v.m_bBoolean == (value == "TRUE");
        } else if (kind == "text") {
            same = v.m_nType == kValueString && StringOf(v) == value;
        } else if (kind == "error") {
            same = v.m_nType == kValueError && v.m_nError >= 0 && v.m_nError < 8 && value == kErrorTexts[v.m_nError];
        } else {
            same = v.m_nType == kValueEmpty;
        }
        auto reviewed = kReviewed.find(formula);
        if (reviewed != kReviewed.end()) {
            EXPECT_FALSE(same) << "no longer a difference: " << formula;
            continue;
        }
        EXPECT_TRUE(same) << formula << " gives type " << v.m_nType << " number " << v.m_dNumber << " text "
                          << StringOf(v) << "; LibreOffice: " << kind << " " << value;
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

}  // namespace
}  // namespace formula_test
