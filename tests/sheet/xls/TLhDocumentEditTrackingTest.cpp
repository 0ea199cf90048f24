// The spreadsheet document with a loaded binary workbook: rows inserted through
// its operations move the comments, hyperlinks and validations a save carries
// over from the source; undo puts them back, and a save over the file itself
// makes it the source of the next save without moving them twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/TallyraDocument.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::TL_App::TallyraDocument;

namespace {

constexpr const char* kFixture = "fixtures/sheet/sheet_formatting.xls";

// "SHEET NOTE r c", "SHEET HLINK r1 r2 c1 c2" and "SHEET DV r1 r2 c1 c2" lines
// of a file's sheets as the records stand, walked with olefile; empty without it.
std::string Addresses(const std::string& path) {
    return xlstest::RunPythonOn(
        "import sys, struct\n"
        "try:\n    import olefile\nexcept ImportError:\n    sys.exit(0)\n"
        "d = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()\n"
        "p = 0; sheet = -2; depth = 0\n"
        "while p + 4 <= len(d):\n"
        "    n, l = struct.unpack('<HH', d[p:p+4]); b = d[p+4:p+4+l]\n"
        "    if n == 0x0809:\n"
        "        if depth == 0: sheet += 1\n"
        "        depth += 1\n"
        "    if n == 0x000A: depth -= 1\n"
        "    if depth == 1 and n == 0x001C: print(sheet, 'NOTE %d %d' % struct.unpack('<HH', b[:4]))\n"
        "    if depth == 1 and n == 0x01B8: print(sheet, 'HLINK %d %d %d %d' % struct.unpack('<4H', b[:8]))\n"
        "    if depth == 1 and n == 0x01BE:\n"
        "        q = 4\n"
        "        for i in range(4):\n"
        "            cch, fl = struct.unpack('<HB', b[q:q+3]); q += 3 + cch * (2 if fl & 1 else 1)\n"
        "        for i in range(2):\n"
        "            q += 4 + struct.unpack('<H', b[q:q+2])[0]\n"
        "        cnt = struct.unpack('<H', b[q:q+2])[0]\n"
        "        for k in range(cnt): print(sheet, 'DV %d %d %d %d' % struct.unpack('<4H', b[q+2+8*k:q+10+8*k]))\n"
        "    p += 4 + l\n",
        path);
}

// xlrd's comments and hyperlinks: "SHEET note r c" and "SHEET link r c", sorted.
std::string XlrdAddresses(const std::string& path) {
    return xlstest::RunPythonOn(
        "import sys\n"
        "try:\n    import xlrd\nexcept ImportError:\n    sys.exit(0)\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "for s in b.sheets():\n"
        "    for r, c in sorted(s.cell_note_map): print(s.name, 'note', r, c)\n"
        "    for r, c in sorted(s.hyperlink_map): print(s.name, 'link', r, c)\n",
        path);
}

// The lines of Addresses with the rows of the sheets in moved pushed down by one
// from row `at` on (a range's last row at the sheet's end stays there).
std::string RowsDown(const std::string& lines, const std::vector<int>& moved, int at) {
    std::istringstream in(lines);
    std::ostringstream out;
    std::string line;
    auto down = [&](int row) { return row >= at && row < 65535 ? row + 1 : row; };
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int sheet = 0, a = 0, b = 0;
        std::string what, rest;
        words >> sheet >> what >> a >> b;
        std::getline(words, rest);
        bool shift = false;
        for (int m : moved) shift = shift || m == sheet;
        if (shift) {
            a = down(a);
            if (what != "NOTE") b = down(b);
        }
        out << sheet << " " << what << " " << a << " " << b << rest << "\n";
    }
    return out.str();
}

std::string XlrdRowsDown(const std::string& lines, const std::string& sheetName, int at) {
    std::istringstream in(lines);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string sheet, what;
        int r = 0, c = 0;
        words >> sheet >> what >> r >> c;
        if (sheet == sheetName && r >= at) ++r;
        out << sheet << " " << what << " " << r << " " << c << "\n";
    }
    return out.str();
}

int SheetNamed(CWorkbook& wb, const std::u16string& name) {
    for (int i = 0; i < wb.GetSheetCount(); ++i) {
        const CsString& n = wb.GetSheet(i)->GetName();
        if (std::u16string(n.GetBuffer() ? n.GetBuffer() : u"", n.GetLength()) == name) return i;
    }
    return -1;
}

// Inserts one row at `row` of the sheet through the document's operations.
void InsertRow(TallyraDocument& doc, int sheetIndex, int row) {
    ISpreadSheet* sheet = doc.getWorkbook()->GetSheet(sheetIndex);
    auto* engine = static_cast<TL_DependencyRecalcEngine*>(doc.getDOM()->GetRecalcEngine());
    TL_Operation_InsertRow op(row, 1, row, sheet, engine);
    CellRangeCollectionPtr area(new CellRangeCollection);
    area->Add(AffectedRowArea(row, sheet));
    TL_EditContextPtr ctx(new TL_EditContext_InsertRow(sheet, row, 1, area.get()));
    doc.getDOM()->ExecuteOperation(op, ctx.get());
}

bool Save(TallyraDocument& doc, const std::string& target, const std::string& source) {
    std::string error;
    const bool saved =
        doc.saveToPath(FileOps_PathFromUtf8(target.c_str()), FileOps_PathFromUtf8(source.c_str()), nullptr, &error);
    EXPECT_TRUE(saved) << error;
    return saved;
}

// A cell's value and row on the named sheet of a freshly loaded file: the
// first number cell in column `column`, as "row:value".
std::string FirstNumberInColumn(const std::string& path, const std::u16string& sheetName, int column) {
    TallyraDocument doc(FileOps_PathFromUtf8(path.c_str()));
    doc.load(nullptr);
    const int index = SheetNamed(*doc.getWorkbook(), sheetName);
    if (index < 0) return "no sheet";
    ISpreadSheet* sheet = doc.getWorkbook()->GetSheet(index);
    for (int row = 0; row < 200; ++row) {
        TCellData cell(row, column);
        if (sheet->GetCell(cell) && cell.m_value.m_nType == kValueNumber) {
            std::ostringstream out;
            out << row << ":" << cell.m_value.m_dNumber;
            return out.str();
        }
    }
    return "none";
}

class TLhDocumentEditTracking : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
        VRN::XlsFilter::InstallWorkbookFilter();
    }
};

TEST_F(TLhDocumentEditTracking, AnInsertedRowMovesCommentsHyperlinksAndValidationsOfTheSavedFile) {
    TempFolder folder;
    const std::string saved = folder / "inserted.xls";
    const std::string before = Addresses(kFixture);
    if (before.empty()) GTEST_SKIP() << "no olefile";
    ASSERT_NE(before.find("NOTE 1 0"), std::string::npos) << before;
    ASSERT_NE(before.find("HLINK"), std::string::npos) << before;
    ASSERT_NE(before.find("DV"), std::string::npos) << before;

    std::vector<int> moved;
    {
        TallyraDocument doc(FileOps_PathFromUtf8(kFixture));
        doc.load(nullptr);
        // Above the comment on A2 of Misc, and above the validations' rows.
        for (const char16_t* name : {u"Misc", u"Validation"}) {
            const int index = SheetNamed(*doc.getWorkbook(), name);
            ASSERT_GE(index, 0);
            moved.push_back(index);
            InsertRow(doc, index, 1);
        }
        ASSERT_TRUE(Save(doc, saved, kFixture));
    }
    const std::string after = Addresses(saved);
    EXPECT_EQ(after, RowsDown(before, moved, 1));
    EXPECT_NE(after.find("NOTE 2 0"), std::string::npos) << after;

    const std::string xlrdBefore = XlrdAddresses(kFixture);
    if (!xlrdBefore.empty()) {
        ASSERT_NE(xlrdBefore.find("Misc note 1 0"), std::string::npos) << xlrdBefore;
        EXPECT_EQ(XlrdAddresses(saved), XlrdRowsDown(xlrdBefore, "Misc", 1));
    }
    // Our reader finds the cells moved with them.
    const std::string cellBefore = FirstNumberInColumn(kFixture, u"Validation", 1);
    const std::string cellAfter = FirstNumberInColumn(saved, u"Validation", 1);
    ASSERT_NE(cellBefore, "none");
    const size_t colon = cellBefore.find(':');
    const int row = std::stoi(cellBefore.substr(0, colon));
    EXPECT_EQ(cellAfter, (row >= 1 ? std::to_string(row + 1) : std::to_string(row)) + cellBefore.substr(colon));
}

TEST_F(TLhDocumentEditTracking, UndoneInsertsLeaveEverythingWhereTheSourceHasIt) {
    TempFolder folder;
    const std::string saved = folder / "undone.xls";
    const std::string before = Addresses(kFixture);
    if (before.empty()) GTEST_SKIP() << "no olefile";
    TallyraDocument doc(FileOps_PathFromUtf8(kFixture));
    doc.load(nullptr);
    const int misc = SheetNamed(*doc.getWorkbook(), u"Misc");
    const int validation = SheetNamed(*doc.getWorkbook(), u"Validation");
    ASSERT_GE(misc, 0);
    ASSERT_GE(validation, 0);
    InsertRow(doc, misc, 1);
    InsertRow(doc, validation, 0);
    doc.getDOM()->Undo();
    doc.getDOM()->Undo();
    ASSERT_TRUE(Save(doc, saved, kFixture));
    EXPECT_EQ(Addresses(saved), before);
}

TEST_F(TLhDocumentEditTracking, ASaveOverTheFileItselfBecomesTheNextSource) {
    TempFolder folder;
    const std::string book = folder / "book.xls";
    std::filesystem::copy_file(kFixture, book);
    const std::string before = Addresses(book);
    if (before.empty()) GTEST_SKIP() << "no olefile";
    TallyraDocument doc(FileOps_PathFromUtf8(book.c_str()));
    doc.load(nullptr);
    const int misc = SheetNamed(*doc.getWorkbook(), u"Misc");
    ASSERT_GE(misc, 0);
    InsertRow(doc, misc, 1);
    ASSERT_TRUE(Save(doc, book, book));
    const std::string once = RowsDown(before, {misc}, 1);
    EXPECT_EQ(Addresses(book), once);
    // Saved again unedited: nothing moves a second time.
    ASSERT_TRUE(Save(doc, book, book));
    EXPECT_EQ(Addresses(book), once);
    // Undoing the insert now moves them back from the saved file's rows.
    doc.getDOM()->Undo();
    ASSERT_TRUE(Save(doc, book, book));
    EXPECT_EQ(Addresses(book), before);
}

}  // namespace
