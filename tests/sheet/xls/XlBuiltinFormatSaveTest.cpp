// The built-in number formats a saved workbook states in its FORMAT records:
// their texts are the ones other programs display the cells with.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/TallyraDocument.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/TLhFilter.h"
#include "tests/support/OfficePeer.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::TL_App::TallyraDocument;

namespace {

// gnumeric's workbook: C11 is in built-in format 48, C25 in 47, C29 a date.
constexpr const char* kSource = "fixtures/sheet/sheet_numfmt.gnumeric.xls";

// "ifmt<TAB>text" for every FORMAT record of the workbook globals.
std::string FormatRecords(const std::string& path) {
    return xlstest::RunPythonOn(
        "import sys, struct\n"
        "try:\n    import olefile\nexcept ImportError:\n    sys.exit(0)\n"
        "d = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()\n"
        "p = 0; bofs = 0\n"
        "while p + 4 <= len(d):\n"
        "    n, l = struct.unpack('<HH', d[p:p+4]); b = d[p+4:p+4+l]\n"
        "    if n == 0x0809:\n"
        "        bofs += 1\n"
        "        if bofs > 1: break\n"
        "    if n == 0x041E:\n"
        "        ifmt, cch, fl = struct.unpack('<HHB', b[:5])\n"
        "        t = b[5:5+2*cch].decode('utf-16-le') if fl & 1 else b[5:5+cch].decode('latin-1')\n"
        "        print('%d\\t%s' % (ifmt, t))\n"
        "    p += 4 + l\n",
        path);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Saves the source with C29 of its first sheet put in built-in format 15.
void SaveWithFormat15Date(const std::string& target) {
    TallyraDocument doc(FileOps_PathFromUtf8(kSource));
    doc.load(nullptr);
    CWorkbook& wb = *doc.getWorkbook();
    ISpreadSheet* sheet = wb.GetSheet(0);
    TCellData cell(28, 2);
    ASSERT_TRUE(sheet->GetCell(cell));
    ASSERT_EQ(cell.m_value.m_nType, kValueNumber);
    ASSERT_EQ(cell.m_value.m_dNumber, 45000);
    int32_t position = -1;
    for (int32_t i = 0; i < wb.GetContentFormats().GetCount(); ++i)
        if (wb.GetContentFormats().At(i)->GetId() == 15) position = i;
    ASSERT_GE(position, 0);
    TCellFormat format;
    wb.GetCellFormats().GetFormat(cell.m_nFormat, format);
    format.m_nNumberFormat = position;
    cell.m_nFormat = wb.GetCellFormats().FindOrAdd(format);
    sheet->SetCell(cell);
    std::string error;
    ASSERT_TRUE(doc.saveToPath(FileOps_PathFromUtf8(target.c_str()), FileOps_PathFromUtf8(kSource), nullptr, &error))
        << error;
}

class XlBuiltinFormatSave : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
        VRN::XlsFilter::InstallWorkbookFilter();
    }
};

TEST_F(XlBuiltinFormatSave, FormatRecordsHoldTheBuiltInTexts) {
    TempFolder folder;
    const std::string saved = folder / "formats.xls";
    SaveWithFormat15Date(saved);
    if (HasFatalFailure()) return;
    const std::string records = FormatRecords(saved);
    if (records.empty()) GTEST_SKIP() << "no olefile";
    for (const char* expected : {"14\tm/d/yy\n", "15\td-mmm-yy\n", "22\tm/d/yy h:mm\n", "47\tmm:ss.0\n",
                                 "48\t##0.0E+0\n", "49\t@\n"})
        EXPECT_NE(records.find(expected), std::string::npos) << expected << "\n" << records;
    // The engine's own built-in codes agree with what goes into the file.
    TallyraDocument doc(FileOps_PathFromUtf8(saved.c_str()));
    doc.load(nullptr);
    IWorkbookStrings* strings = doc.getWorkbook()->GetWorkbookStrings();
    ASSERT_NE(strings, nullptr);
    for (unsigned k : {15u, 33u, 34u}) {
        std::unique_ptr<CsString> code(strings->GetNumberFormat(k));
        const std::string text = FileOps_PathToUtf8(lmstring(code->GetBuffer() ? code->GetBuffer() : u"", code->GetLength()));
        const std::string line = std::to_string(BuiltInNumberFormatId(k)) + "\t" + text + "\n";
        EXPECT_NE(records.find(line), std::string::npos) << line;
    }
}

TEST_F(XlBuiltinFormatSave, LibreOfficeShowsTheSavedCellsLikeTheSource) {
    if (!officepeer::Available()) GTEST_SKIP() << "no LibreOffice";
    TempFolder folder;
    const std::string saved = folder / "formats.xls";
    SaveWithFormat15Date(saved);
    if (HasFatalFailure()) return;
    TempFolder a, b;
    const officepeer::Conversion source = officepeer::Convert(kSource, "csv:Text - txt - csv (StarCalc):44,34,76", a);
    const officepeer::Conversion written = officepeer::Convert(saved, "csv:Text - txt - csv (StarCalc):44,34,76", b);
    ASSERT_TRUE(source.produced) << source.log;
    ASSERT_TRUE(written.produced) << written.log;
    const std::vector<std::string> before = Lines(source.text), after = Lines(written.text);
    ASSERT_GE(before.size(), 29u);
    ASSERT_GE(after.size(), 29u);
    // Rows 11 (format 48), 25 (format 47) and 29 (the date now in format 15).
    for (size_t row : {11u, 25u, 29u}) EXPECT_EQ(after[row - 1], before[row - 1]) << "row " << row;
    EXPECT_NE(after[28].find("15-Mar-23"), std::string::npos) << after[28];
}

}  // namespace
