// Every formula stored in the LibreOffice-written workbooks among the fixtures
// (data/fixture_formulas.txt, made by data/make_fixture_formulas.py from their
// xlsx files) reads as file text and prints back the same text.
#include "FormulaTestSupport.h"

#include <fstream>
#include <sstream>

namespace formula_test {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

class FixtureFileFormulas : public FormulaFixture {
protected:
    // A fresh workbook holding the book's sheets: fields 1 onwards of the line.
    void StartBook(const std::vector<std::string>& sheets) {
        SetFormulaLinkServices(nullptr);
        wb.reset(CreateWorkbook(&strings, &registry));
        links = FakeLinks();
        FakeLinks::Current() = &links;
        SetFormulaLinkServices(FakeLinks::Services());
        wb->RenameSheet(0, FromUtf8(sheets[1]));
        for (size_t i = 2; i < sheets.size(); ++i) wb->InsertSheet(FromUtf8(sheets[i]), wb->GetSheetCount());
    }
};

TEST_F(FixtureFileFormulas, EveryStoredFormulaPrintsBackTheSame) {
    std::ifstream in("sheet/formula/data/fixture_formulas.txt");
    ASSERT_TRUE(in.good());
    std::string line, book;
    size_t checked = 0, books = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() < 2) continue;
        if (f[0] == "book") {
            book = f[1];
            ++books;
        } else if (f[0] == "sheets") {
            StartBook(f);
        } else if (f[0] == "name" && f.size() >= 3) {
            AddName(f[1], f[2]);
        } else if (f[0] == "formula") {
            SCOPED_TRACE(book);
            EXPECT_EQ(RoundTrip(f[1], NumberTextForm::File), f[1]);
            ++checked;
        }
    }
    EXPECT_EQ(books, 4u);
    EXPECT_GT(checked, 20000u);
}

}  // namespace
}  // namespace formula_test
