// The FileOps_* functions over the default implementation: handle operations,
// file and folder operations, path builders, installation and fault injection.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TempFolder.h"

using VRN::LM_FileInfo;

namespace {

lmstring L(const std::string& s) { return FileOps_PathFromUtf8(s.c_str()); }

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::Paths::setRoot(m_dir.path());
        LMInitializerFileOperation();
    }
    void TearDown() override { VRN::LMInstallFileOperations(nullptr); }
    TempFolder m_dir;
};

TEST(FileOpsWithoutObject, EveryFunctionAnswersItsEmptyValue) {
    VRN::LMInstallFileOperations(nullptr);
    EXPECT_EQ(FileOps_fopen("/etc/hostname", "rb"), nullptr);
    EXPECT_EQ(FileOps_ftell(nullptr), -1);
    EXPECT_EQ(FileOps_fseek(nullptr, 0, 0), -1);
    EXPECT_EQ(FileOps_fclose(nullptr), -1);
    EXPECT_EQ(FileOps_fflush(nullptr), -1);
    char b[4];
    EXPECT_EQ(FileOps_fread(b, 1, 4, nullptr), 0u);
    EXPECT_EQ(FileOps_fwrite(b, 1, 4, nullptr), 0u);
    EXPECT_TRUE(FileOps_FileName(u"a/b").empty());
    EXPECT_TRUE(FileOps_TemporaryFileNamed(u"x").empty());
    EXPECT_FALSE(FileOps_FileExists(u"/etc/hostname"));
    EXPECT_FALSE(FileOps_ReplaceFile(u"/a", u"/b"));
}

TEST_F(FileOpsTest, ReadCountsWholeElements) {
    std::string path = m_dir / "ten";
    WriteFile(path, "0123456789");
    void* f = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(FileOps_fread(buf, 4, 3, f), 2u);  // 10 bytes read, 2 whole elements
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(FileOps_fread(buf, 0, 3, f), 0u);
    EXPECT_EQ(FileOps_fclose(f), 0);
}

TEST_F(FileOpsTest, WriteSeekTellAndReadBackInReadWriteMode) {
    std::string path = m_dir / "rw";
    void* f = FileOps_fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileOps_fwrite("abcdef", 1, 6, f), 6u);
    EXPECT_EQ(FileOps_ftell(f), 6);
    EXPECT_EQ(FileOps_fseek(f, 10, 0), 0);  // beyond the end
    EXPECT_EQ(FileOps_fwrite("Z", 1, 1, f), 1u);
    EXPECT_EQ(FileOps_fseek(f, 2, 0), 0);
    char two[2];
    EXPECT_EQ(FileOps_fread(two, 1, 2, f), 2u);
    EXPECT_EQ(std::string(two, 2), "cd");
    EXPECT_EQ(FileOps_fseek(f, -1, 2), 0);
    EXPECT_EQ(FileOps_ftell(f), 10);
    EXPECT_EQ(FileOps_fseek(f, 0, 7), -1);  // no such origin
    EXPECT_EQ(FileOps_fflush(f), 0);
    EXPECT_EQ(FileOps_fclose(f), 0);
    std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 11u);
    EXPECT_EQ(bytes.substr(0, 6), "abcdef");
    EXPECT_EQ(bytes[10], 'Z');
}

TEST_F(FileOpsTest, ForeignClosedAndNullHandlesFailCleanly) {
    std::string path = m_dir / "h";
    WriteFile(path, "x");
    void* f = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(FileOps_fclose(f), 0);
    int local = 0;
    for (void* bad : {static_cast<void*>(nullptr), f, static_cast<void*>(&local)}) {
        char b[1];
        EXPECT_EQ(FileOps_fclose(bad), -1);
        EXPECT_EQ(FileOps_fread(b, 1, 1, bad), 0u);
        EXPECT_EQ(FileOps_fwrite(b, 1, 1, bad), 0u);
        EXPECT_EQ(FileOps_ftell(bad), -1);
        EXPECT_EQ(FileOps_fseek(bad, 0, 0), -1);
        EXPECT_EQ(FileOps_fflush(bad), -1);
        EXPECT_TRUE(VRN::LMInstalledFileOperations()->IsEndOfFile(bad));
    }
}

TEST_F(FileOpsTest, OpenRefusesMissingFilesFoldersAndUnknownModes) {
    EXPECT_EQ(FileOps_fopen((m_dir / "missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(FileOps_fopen(m_dir.path().c_str(), "rb"), nullptr);
    WriteFile(m_dir / "f", "x");
    EXPECT_EQ(FileOps_fopen((m_dir / "f").c_str(), "rq"), nullptr);
    EXPECT_EQ(FileOps_fopen((m_dir / "f").c_str(), ""), nullptr);
}

TEST_F(FileOpsTest, PathBuildersKeepTrailingSlashes) {
    struct Case {
        lmstring got, want;
    } cases[] = {
        {FileOps_FileName(u"a/b/"), u"b/"},
        {FileOps_FileName(u"a/b.txt"), u"b.txt"},
        {FileOps_FileExtension(u"x.docx"), u"docx"},
        {FileOps_FileExtension(u"dir.d/x"), u""},
        {FileOps_FileExtension(u"archive.tar.gz"), u"gz"},
        {FileOps_FilePath(u"/a/b/c.doc"), u"/a/b"},
        {FileOps_FilePath(u"a/b/"), u"a/"},
        {FileOps_FilePath(u"name"), u""},
        {FileOps_FileAtPath(u"/a/", u"b"), u"/a/b"},
        {FileOps_FileAtPath(u"/a", u"sub/"), u"/a/sub/"},
        {FileOps_FileAtPath(u"", u"b"), u"b"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(FileOps_TemporaryFileNamed(u"encrypted.tmp"), L(m_dir / "tmp/encrypted.tmp"));
    EXPECT_EQ(FileOps_BackupFileNamed(u"b"), L(m_dir / "Tmp/b"));
    lmstring support = FileOps_SupportFileNamed(u"cache.db", u"Previews");
    EXPECT_EQ(support, L(m_dir / "Library/Application Support/Previews/cache.db"));
    EXPECT_TRUE(FileOps_FolderExists(FileOps_FilePath(support)));  // the sub-path is created
}

TEST_F(FileOpsTest, TemporaryFolderIsOwnerOnly) {
    lmstring t = FileOps_TemporaryFileNamed(u"x");
    struct stat st;
    ASSERT_EQ(stat(FileOps_PathToUtf8(FileOps_FilePath(t)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);
}

TEST_F(FileOpsTest, CopyAndMoveNeverOverwrite) {
    std::string a = m_dir / "a", b = m_dir / "b", c = m_dir / "c";
    WriteFile(a, "A");
    WriteFile(b, "B");
    EXPECT_FALSE(FileOps_CopyFile(L(a), L(b)));
    EXPECT_FALSE(FileOps_MoveFile(L(a), L(b)));
    EXPECT_FALSE(FileOps_CopyFile(L(a), L(m_dir.path())));  // onto a folder
    EXPECT_EQ(ReadFile(a), "A");
    EXPECT_EQ(ReadFile(b), "B");
    EXPECT_TRUE(FileOps_CopyFile(L(a), L(c)));
    EXPECT_EQ(ReadFile(c), "A");
    EXPECT_TRUE(FileOps_DeleteFile(L(c)));
    EXPECT_TRUE(FileOps_MoveFile(L(a), L(c)));
    EXPECT_FALSE(FileOps_FileExists(L(a)));
    EXPECT_EQ(ReadFile(c), "A");
    EXPECT_FALSE(FileOps_CopyFile(L(m_dir / "missing"), L(m_dir / "d")));
}

TEST_F(FileOpsTest, ReplaceFileSwapsInOneStep) {
    std::string target = m_dir / "doc", temp = m_dir / "doc.new";
    WriteFile(target, "old");
    WriteFile(temp, "new");
    EXPECT_TRUE(FileOps_ReplaceFile(L(temp), L(target)));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_FALSE(FileOps_FileExists(L(temp)));
    EXPECT_FALSE(FileOps_ReplaceFile(L(temp), L(target)));  // source gone
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_TRUE(FileOps_ReplaceFile(L(target), L(m_dir / "fresh")));  // no destination yet
}

TEST_F(FileOpsTest, FilesAndFoldersAreToldApart) {
    std::string f = m_dir / "f", d = m_dir / "d/e";
    WriteFile(f, "");
    auto ops = VRN::LMInstalledFileOperations();
    EXPECT_TRUE(ops->IsFileEmpty(L(f)));
    EXPECT_TRUE(ops->IsFileEmpty(L(m_dir / "missing")));
    EXPECT_TRUE(ops->IsFileEmpty(L(m_dir.path())));  // a folder is not a file
    WriteFile(f, "x");
    EXPECT_FALSE(ops->IsFileEmpty(L(f)));
    EXPECT_FALSE(FileOps_CreateFolder(L(d), false));
    EXPECT_TRUE(FileOps_CreateFolder(L(d), true));
    EXPECT_TRUE(FileOps_FolderExists(L(d)));
    for (const std::string& made : {m_dir / "d", d}) {
        struct stat st;
        ASSERT_EQ(stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700) << made;  // staged content stays private
    }
    EXPECT_TRUE(FileOps_CreateFolder(L(d), true));  // already there
    EXPECT_FALSE(FileOps_FileExists(L(d)));
    EXPECT_FALSE(FileOps_DeleteFile(L(d)));
    EXPECT_FALSE(FileOps_DeleteFolder(L(f)));
    WriteFile(d + "/inside", "x");
    EXPECT_TRUE(FileOps_DeleteFolder(L(m_dir / "d")));
    EXPECT_FALSE(FileOps_FolderExists(L(m_dir / "d")));
}

TEST_F(FileOpsTest, FileInfoGivesSizeAndCalendarFields) {
    std::string f = m_dir / "info";
    WriteFile(f, "12345");
    // 31 December 2012, 23:59:58 local time.
    struct tm t {};
    t.tm_year = 112;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    t.tm_isdst = -1;
    std::time_t when = mktime(&t);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    LM_FileInfo info;
    ASSERT_TRUE(FileOps_GetFileInfo(L(f), info));
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(info.modification.second, 58);
    EXPECT_EQ(info.modification.minute, 59);
    EXPECT_EQ(info.modification.hour, 23);
    EXPECT_EQ(info.modification.day, 31);
    EXPECT_EQ(info.modification.month, 11);
    EXPECT_EQ(info.modification.year, 2012);
    EXPECT_GE(info.creation.year, 2012);
    EXPECT_FALSE(FileOps_GetFileInfo(L(m_dir / "missing"), info));
    EXPECT_FALSE(FileOps_GetFileInfo(L(m_dir.path()), info));
}

TEST(LmstringLatin1, OneUnitPerByte) {
    EXPECT_EQ(lmstring("\x41\xE9"), lmstring(u"\u0041\u00E9"));
    EXPECT_EQ(lmstring(static_cast<const char*>(nullptr)), lmstring());
    EXPECT_EQ(lmstring("ab\0cd"), lmstring(u"ab"));
}

TEST_F(FileOpsTest, Utf8PathsRoundTrip) {
    std::string name = m_dir / "caf\xC3\xA9 \xE6\x96\x87.txt";
    WriteFile(name, "x");
    lmstring wide = L(name);
    EXPECT_NE(wide.find(u"caf\u00E9 \u6587"), lmstring::npos);
    EXPECT_TRUE(FileOps_FileExists(wide));
    void* f = FileOps_fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    FileOps_fclose(f);
}

class CountingOperations : public VRN::LMDefaultFileOperations {
public:
    ~CountingOperations() override { ++destroyed; }
    static inline int destroyed = 0;
};

TEST_F(FileOpsTest, SecondInstallationReplacesAndReleasesTheFirst) {
    CountingOperations::destroyed = 0;
    LMInitializerFileOperation(std::make_shared<CountingOperations>());
    EXPECT_EQ(CountingOperations::destroyed, 0);
    LMInitializerFileOperation(std::make_shared<CountingOperations>());
    EXPECT_EQ(CountingOperations::destroyed, 1);
    VRN::LMInstallFileOperations(nullptr);
    EXPECT_EQ(CountingOperations::destroyed, 2);
}

TEST_F(FileOpsTest, FaultInjectionFailsTheNthSelectedCall) {
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(VRN::LMInstalledFileOperations());
    VRN::LMInstallFileOperations(fault);
    std::string path = m_dir / "w";
    fault->FailAt(VRN::LM_FaultFileOperations::OpWrite, 2);
    void* f = FileOps_fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileOps_fwrite("a", 1, 1, f), 1u);
    EXPECT_EQ(FileOps_fwrite("b", 1, 1, f), 0u);
    EXPECT_EQ(FileOps_fwrite("c", 1, 1, f), 1u);
    EXPECT_TRUE(fault->Fired());
    EXPECT_EQ(fault->Calls(), 3u);
    fault->FailAt(VRN::LM_FaultFileOperations::OpClose, 1);
    EXPECT_EQ(FileOps_fclose(f), -1);
    EXPECT_EQ(ReadFile(path), "ac");  // the handle was still closed and flushed
    fault->FailAt(VRN::LM_FaultFileOperations::OpOpen, 1, true);
    EXPECT_EQ(FileOps_fopen(path.c_str(), "rb"), nullptr);
    EXPECT_EQ(FileOps_fopen(path.c_str(), "rb"), nullptr);
}

}  // namespace
