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

// Reviewed difference: the placeholder the fixture writes for a multi-cell array
// formula, which is no formula text.
const std::set<std::string> kReviewed = {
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
