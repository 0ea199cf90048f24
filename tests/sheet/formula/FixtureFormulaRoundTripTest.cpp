// Every formula of a workbook written by another program reads as file text and
// prints back the same, except the reviewed differences named below.
#include "FormulaTestSupport.h"

#include <fstream>
#include <set>
#include <sstream>

namespace formula_test {
namespace {

// Minimal CSV reading: quoted fields with doubled quotes, commas, no newlines in fields.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    out.push_back(field);
    return out;
}

// Reviewed differences: calls of functions the BIFF8 function table has no index
// for (add-in and later functions, stored in files as external names), and the
// array-formula placeholder the fixture writes for a multi-cell formula.
const std::set<std::string> kReviewed = {
    "=AVERAGEIF(Data!A2:A11,\"<5\")",
    "=BESSELJ(1.9,2)",
    "=BIN2DEC(\"1010\")",
    "=CONVERT(1,\"mi\",\"km\")",
    "=COUNTIFS(Data!A2:A11,\">2\",Data!B2:B11,\"<80\")",
    "=CUMIPMT(0.09/12,360,125000,13,24,0)",
    "=DEC2BIN(10,8)",
    "=DEC2HEX(255)",
    "=DELTA(1,1)",
    "=EDATE(DATE(2024,1,31),1)",
    "=EFFECT(0.0525,4)",
    "=EOMONTH(DATE(2024,2,10),0)",
    "=GCD(24,36)",
    "=HEX2DEC(\"FF\")",
    "=IFERROR(1/0,\"div0\")",
    "=ISEVEN(4)",
    "=ISODD(4)",
    "=LCM(4,6)",
    "=MROUND(10,3)",
    "=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))",
    "=NOMINAL(0.053543,4)",
    "=OCT2DEC(\"17\")",
    "=QUOTIENT(7,2)",
    "=RANDBETWEEN(1,1)",
    "=SQRTPI(1)",
    "=SUMIFS(Data!A2:A11,Data!B2:B11,\">20\",Data!C2:C11,\"x*\")",
    "=WEEKNUM(45000,1)",
    "=WORKDAY(DATE(2024,1,5),3)",
    "=XIRR(Data!K2:K6,Data!L2:L6)",
    "=XNPV(0.09,Data!K2:K6,Data!L2:L6)",
    "=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),1)",
    "=_xlfn.IFNA(NA(),\"na\")",
    "=_xlfn.UNICHAR(8364)",
    "=_xlfn.UNICODE(\"€\")",
    "{array}",
};

TEST_F(FormulaFixture, FixtureFormulasReadAndPrintBackTheSame) {
    // The fixture's sheets and defined names.
    for (const char* name : {"Date", "Errors", "Financial", "Info_eng", "Logical", "Lookup", "Math", "Refs",
                             "Sheet With Space", "Stats", "Text", "Volatile"})
        wb->InsertSheet(CsString(name), wb->GetSheetCount());
    AddName("ConstTen", "=10");
    AddName("LocalName", "=2");
    AddName("Rate", "=0.05");
    AddName("Numbers", "=Data!A2:A11");

    std::ifstream in("fixtures/sheet/sheet_formulas.values.csv");
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    std::set<std::string> formulas;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fields = SplitCsv(line);
        if (fields.size() >= 6 && !fields[5].empty()) formulas.insert(fields[5]);
    }
    ASSERT_GT(formulas.size(), 200u);
    size_t same = 0;
    for (const std::string& f : formulas) {
        std::string back = RoundTrip(f, NumberTextForm::File);
        if (kReviewed.count(f)) {
            EXPECT_NE(back, f) << "no longer a difference: " << f;
            continue;
        }
        EXPECT_EQ(back, f);
        same += back == f;
    }
    EXPECT_EQ(same + kReviewed.size(), formulas.size());
}

}  // namespace
}  // namespace formula_test
