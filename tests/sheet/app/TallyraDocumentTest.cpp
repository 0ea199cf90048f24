// The spreadsheet document over scripted filters: the filter chosen by content
// and by extension, password bytes, loading, and saving through a temporary
// file that replaces the target only when the whole write succeeded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "platform/foundation/Paths.h"
#include "sheet/app/TallyraDocument.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/Workbook.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::TL_App::TallyraDocument;

namespace {

// What the scripted filters were asked to do.
struct FilterLog {
    std::vector<std::string> calls;  // "binary", "package", "package-macro", "save", "save-with:<source bytes>"
    bool throwOnSave = false;
    bool locked = false;  // files need the open password "secret"
    std::u16string savedPassword;
};
FilterLog g_log;

std::string ReadHandle(void* h) {
    std::string s;
    char buf[256];
    size_t n;
    while (h && (n = FileOps_fread(buf, 1, sizeof buf, h)) > 0) s.append(buf, n);
    return s;
}

// Writes "book:<value of A1>" and reads the same back into A1 of the first sheet.
class ScriptedFilter : public iTLhFilter {
public:
    void Load(void* file, CWorkbook& wb, iTLhFilterProgress*) override {
        std::string s = ReadHandle(file);
        TCellData cell(0, 0);
        cell.m_value = TCellValue::Number(std::stod(s.substr(s.find(':') + 1)));
        wb.GetSheet(0)->SetCell(cell);
    }
    void SaveWithSource(void* out, void* source, CWorkbook& wb, iTLhFilterProgress* p) override {
        g_log.calls.push_back("save-with:" + ReadHandle(source));
        Write(out, wb, p);
    }
    void Save(void* out, CWorkbook& wb, iTLhFilterProgress* p) override {
        g_log.calls.push_back("save");
        g_log.savedPassword = m_password;
        Write(out, wb, p);
    }

    int GetProtectionInfo(void**, bool& writeReserved, bool& readOnly) override {
        writeReserved = readOnly = false;
        return g_log.locked && m_password != u"secret" ? 1 : 0;
    }

private:
    void Write(void* out, CWorkbook& wb, iTLhFilterProgress*) {
        if (g_log.throwOnSave) throw CsException(0);
        TCellData cell(0, 0);
        wb.GetSheet(0)->GetCell(cell);
        std::string s = "book:" + std::to_string(static_cast<int>(cell.m_value.m_dNumber));
        if (FileOps_fwrite(s.data(), 1, s.size(), out) != s.size()) throw CsException(CsError::ShortWrite);
    }
};

iTLhFilter* MakeBinary() {
    g_log.calls.push_back("binary");
    return new ScriptedFilter();
}
iTLhFilter* MakePackage(bool macro) {
    g_log.calls.push_back(macro ? "package-macro" : "package");
    return new ScriptedFilter();
}
// Files starting "PK" are packages; macro-enabled by extension.
bool IsPackage(const char* path, uint8_t& macro) {
    std::ifstream in(path, std::ios::binary);
    char b[2] = {};
    if (!in.read(b, 2) || b[0] != 'P' || b[1] != 'K') return false;
    std::string p(path);
    macro = p.ends_with(".xlsm") || p.ends_with(".xltm") || p.ends_with(".xlam");
    return true;
}
const WorkbookFilterMakers kMakers{&MakeBinary, &MakePackage, &IsPackage};

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
lmstring L(const std::string& s) { return FileOps_PathFromUtf8(s.c_str()); }

class TallyraDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::Paths::setRoot(m_dir.path());
        m_ops = std::make_shared<VRN::LMDefaultFileOperations>();
        VRN::LMInstallFileOperations(m_ops);
        SetWorkbookFilterMakers(&kMakers);
        g_log = FilterLog();
    }
    void TearDown() override {
        SetWorkbookFilterMakers(nullptr);
        VRN::LMInstallFileOperations(nullptr);
    }
    // A loaded document whose A1 holds value.
    std::unique_ptr<TallyraDocument> Loaded(const std::string& name, const std::string& bytes) {
        WriteFile(m_dir / name, bytes);
        auto doc = std::make_unique<TallyraDocument>(L(m_dir / name));
        doc->load(nullptr);
        return doc;
    }
    static void SetA1(TallyraDocument& doc, int v) {
        TCellData cell(0, 0);
        cell.m_value = TCellValue::Number(v);
        doc.getWorkbook()->GetSheet(0)->SetCell(cell);
    }
    bool TemporaryLeft() const { return std::filesystem::exists(m_dir / "currTLDoc.tmp"); }

    TempFolder m_dir;
    std::shared_ptr<VRN::LM_FileOperations> m_ops;
};

TEST_F(TallyraDocumentTest, FilterByExtension) {
    TallyraDocument doc;
    struct Case {
        const char* path;
        const char* made;  // null: no filter
    } cases[] = {
        {"a.xls", "binary"},   {"a.XLT", "binary"},          {"a.xlsx", "package"},      {"a.XLSX", "package"},
        {"a.xltx", "package"}, {"a.xlsm", "package-macro"},  {"a.xltm", "package-macro"}, {"a.xlam", "package-macro"},
        {"a.xlsb", nullptr},   {"noextension", nullptr},
    };
    for (const Case& c : cases) {
        g_log = FilterLog();
        std::unique_ptr<iTLhFilter> f(doc.createFilter(L(c.path), false));
        EXPECT_EQ(f != nullptr, c.made != nullptr) << c.path;
        if (c.made) EXPECT_EQ(g_log.calls, std::vector<std::string>{c.made}) << c.path;
    }
    EXPECT_EQ(doc.createFilter(std::nullopt, true), nullptr);
    EXPECT_EQ(doc.GetFileType(), VRN::TL_App::kBinaryWorkbookType);
}

TEST_F(TallyraDocumentTest, ContentDecidesOverAMisleadingExtension) {
    WriteFile(m_dir / "binary.xlsx", "book:1");
    TallyraDocument binary(L(m_dir / "binary.xlsx"));
    EXPECT_EQ(g_log.calls, std::vector<std::string>{"binary"});
    EXPECT_EQ(binary.GetFileType(), VRN::TL_App::kBinaryWorkbookType);

    g_log = FilterLog();
    WriteFile(m_dir / "package.xlsm", "PK:2");
    TallyraDocument package(L(m_dir / "package.xlsm"));
    EXPECT_EQ(g_log.calls, std::vector<std::string>{"package-macro"});
    EXPECT_EQ(package.GetFileType(), VRN::TL_App::kPackageWorkbookType);
    EXPECT_EQ(package.fileTypeAtPath(L(m_dir / "package.xlsm")), VRN::TL_App::kPackageWorkbookType);
    EXPECT_EQ(package.fileTypeAtPath(L(m_dir / "absent.xls")), "");
    EXPECT_EQ(package.fileTypeAtPath(std::nullopt), "");
}

TEST_F(TallyraDocumentTest, WithoutInstalledFiltersTheFileCannotBeOpened) {
    SetWorkbookFilterMakers(nullptr);
    WriteFile(m_dir / "a.xls", "book:1");
    try {
        TallyraDocument doc(L(m_dir / "a.xls"));
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, CsError::CannotOpen);
    }
}

TEST_F(TallyraDocumentTest, PasswordBytes) {
    struct Case {
        std::u16string password;
        std::vector<uint8_t> bytes;  // the rest are 0
    } cases[] = {
        {u"ab", {'a', 'b'}},
        {u"", {}},
        {u"\u0100x", {0x01, 'x'}},  // a unit whose low byte is 0 gives its high byte
        {u"abcdefghijklmnopqrst", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'}},
        {u"\u0441", {0x41}},
    };
    for (const Case& c : cases) {
        ScriptedFilter f;
        f.SetPassword(lmstring(c.password));
        std::vector<uint8_t> expected = c.bytes;
        expected.resize(16, 0);
        EXPECT_EQ(std::vector<uint8_t>(f.GetPasswordBytes(), f.GetPasswordBytes() + 16), expected);
    }
}

TEST_F(TallyraDocumentTest, NewWorkbookAndLoad) {
    TallyraDocument blank;
    EXPECT_EQ(blank.getDOM(), nullptr);
    EXPECT_EQ(blank.getActiveSheetIndex(), -1);
    blank.newWorkbook();
    ASSERT_NE(blank.getWorkbook(), nullptr);
    EXPECT_EQ(blank.getActiveSheetIndex(), 0);
    EXPECT_EQ(blank.getActiveSheet(), blank.getWorkbook()->GetSheet(0));
    EXPECT_EQ(blank.getActiveSheet()->GetDefaultRowHeight(), 300);
    EXPECT_EQ(blank.getActiveSheet()->GetDefaultColumnWidth(), 1000);
    EXPECT_TRUE(blank.getWorkbook()->IsAutoRecalc());
    try {
        blank.load(nullptr);  // no file was opened
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, CsError::CannotOpen);
    }

    auto doc = Loaded("a.xls", "book:42");
    TCellData cell(0, 0);
    ASSERT_TRUE(doc->getWorkbook()->GetSheet(0)->GetCell(cell));
    EXPECT_EQ(cell.m_value.m_dNumber, 42);
    EXPECT_FALSE(doc->HasFilter());
    EXPECT_EQ(doc->GetFileHandle(), nullptr);
}

TEST_F(TallyraDocumentTest, SaveToANewFileAndWithoutTarget) {
    auto doc = Loaded("a.xls", "book:7");
    EXPECT_FALSE(doc->saveToPath(std::nullopt, L(m_dir / "a.xls"), nullptr, nullptr));
    EXPECT_FALSE(TemporaryLeft());
    TallyraDocument empty;
    EXPECT_FALSE(empty.saveToPath(L(m_dir / "b.xls"), std::nullopt, nullptr, nullptr));

    SetA1(*doc, 8);
    g_log = FilterLog();
    ASSERT_TRUE(doc->saveToPath(L(m_dir / "b.xls"), L(m_dir / "a.xls"), nullptr, nullptr));
    EXPECT_EQ(ReadFile(m_dir / "b.xls"), "book:8");
    EXPECT_EQ(ReadFile(m_dir / "a.xls"), "book:7");
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"binary", "save-with:book:7"}));
    EXPECT_FALSE(TemporaryLeft());

    g_log = FilterLog();
    ASSERT_TRUE(doc->saveToPath(L(m_dir / "c.xlsx"), std::nullopt, nullptr, nullptr));
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"package", "save"}));
    EXPECT_FALSE(doc->saveToPath(L(m_dir / "c.xlsb"), std::nullopt, nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "c.xlsb"));
}

TEST_F(TallyraDocumentTest, SaveAsOverAnUnrelatedFileReadsTheSource) {
    auto doc = Loaded("a.xls", "book:7");
    WriteFile(m_dir / "other.xls", "book:99");
    g_log = FilterLog();
    ASSERT_TRUE(doc->saveToPath(L(m_dir / "other.xls"), L(m_dir / "a.xls"), nullptr, nullptr));
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"binary", "save-with:book:7"}));
    EXPECT_EQ(ReadFile(m_dir / "other.xls"), "book:7");
}

TEST_F(TallyraDocumentTest, SaveInPlaceKeepsABackup) {
    auto doc = Loaded("a.xls", "book:7");
    SetA1(*doc, 9);
    std::string backup = m_dir.path() + "/Tmp/a.xls";
    ASSERT_FALSE(std::filesystem::exists(backup));  // no earlier backup: no error
    ASSERT_TRUE(doc->saveToPath(L(m_dir / "a.xls"), L(m_dir / "a.xls"), nullptr, nullptr));
    EXPECT_EQ(ReadFile(m_dir / "a.xls"), "book:9");
    EXPECT_EQ(ReadFile(backup), "book:7");
    SetA1(*doc, 10);
    ASSERT_TRUE(doc->saveToPath(L(m_dir / "a.xls"), L(m_dir / "a.xls"), nullptr, nullptr));
    EXPECT_EQ(ReadFile(backup), "book:9");
    EXPECT_FALSE(TemporaryLeft());
}

TEST_F(TallyraDocumentTest, MacroEnabledWorkbookSavedInPlaceStaysMacroEnabled) {
    auto doc = Loaded("m.xlsm", "PK:5");
    g_log = FilterLog();
    ASSERT_TRUE(doc->saveToPath(L(m_dir / "m.xlsm"), L(m_dir / "m.xlsm"), nullptr, nullptr));
    ASSERT_EQ(g_log.calls.size(), 2u);
    EXPECT_EQ(g_log.calls[0], "package-macro");
    EXPECT_EQ(g_log.calls[1], "save-with:PK:5");
}

TEST_F(TallyraDocumentTest, PasswordProtectedPackageIsSavedWithoutItsSource) {
    g_log.locked = true;
    WriteFile(m_dir / "q.xlsx", "PK:6");
    TallyraDocument doc(L(m_dir / "q.xlsx"));
    ASSERT_TRUE(doc.IsPasswordRequired());
    ASSERT_TRUE(doc.ValidateOpenPassword(lmstring(u"secret")));
    doc.load(nullptr);
    g_log.calls.clear();
    ASSERT_TRUE(doc.saveToPath(L(m_dir / "q.xlsx"), L(m_dir / "q.xlsx"), nullptr, nullptr));
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"package", "save"}));
    EXPECT_EQ(g_log.savedPassword, u"secret");
}

TEST_F(TallyraDocumentTest, FailedFilterLeavesTheTargetAndReportsCantSaveFile) {
    auto doc = Loaded("a.xls", "book:7");
    doc->SetTextLookup([](const std::string& key) { return key + " %@"; });
    WriteFile(m_dir / "b.xls", "book:1");
    g_log.throwOnSave = true;
    std::string error;
    EXPECT_FALSE(doc->saveToPath(L(m_dir / "b.xls"), L(m_dir / "a.xls"), nullptr, &error));
    EXPECT_EQ(error, "CantSaveFile " + (m_dir / "b.xls"));
    EXPECT_EQ(ReadFile(m_dir / "b.xls"), "book:1");
    EXPECT_FALSE(TemporaryLeft());

    g_log.throwOnSave = false;
    error.clear();
    EXPECT_FALSE(doc->saveToPath(L(m_dir / "missing/b.xls"), std::nullopt, nullptr, &error));
    EXPECT_EQ(error, "CantCreateFile " + (m_dir / "missing/b.xls"));
}

// Every file call of a save fails in turn: the target holds either the old
// file or the whole new one, and a true result means the new one.
TEST_F(TallyraDocumentTest, FaultLoopNeverLosesTheTarget) {
    for (bool inPlace : {false, true}) {
        for (uint64_t n = 1;; ++n) {
            VRN::LMInstallFileOperations(m_ops);
            WriteFile(m_dir / "a.xls", "book:7");
            WriteFile(m_dir / "b.xls", "book:1");
            std::filesystem::remove_all(m_dir / "Tmp");
            auto doc = Loaded("a.xls", "book:7");
            SetA1(*doc, 8);
            auto fault = std::make_shared<VRN::LM_FaultFileOperations>(m_ops);
            VRN::LMInstallFileOperations(fault);
            fault->FailAt(VRN::LM_FaultFileOperations::OpAll, n);
            std::string target = inPlace ? m_dir / "a.xls" : m_dir / "b.xls";
            std::string old = inPlace ? "book:7" : "book:1";
            bool ok = doc->saveToPath(L(target), L(m_dir / "a.xls"), nullptr, nullptr);
            bool fired = fault->Fired();
            VRN::LMInstallFileOperations(m_ops);
            EXPECT_EQ(ReadFile(target), ok ? "book:8" : old) << "call " << n << (inPlace ? " in place" : "");
            if (!fired) {
                EXPECT_TRUE(ok);
                break;
            }
            ASSERT_LT(n, 100u);
        }
    }
}

}  // namespace
