// The zip package archive over documents written by other programs: reading,
// staging, commit (stored entries kept, one pass, atomic), saving, the working
// folder of each archive and the part names it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "ooxml/package/PackageZipArchive.h"
#include "ooxml/zip/ZipErrors.h"
#include "tests/ooxml/package/PackageTestSupport.h"

using namespace pkgtest;
using VRN::OfficeOpenXML::LMZipArchive;

namespace {

class ZipArchiveTest : public PackageTest {
protected:
    // A file with the text, to be handed to ReplacePart.
    lmstring Content(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        WriteFileBytes(p, text);
        return L(p.string());
    }
    std::string Part(LMZipArchive& a, const std::u16string& name) {
        auto s = a.GetPartStream(lmstring(name));
        return s ? ReadAll(*s) : std::string("<none>");
    }
};

TEST_F(ZipArchiveTest, ReadsPartsWithOrWithoutLeadingSlash) {
    fs::path docx = Copy("word/word_pydocx.docx");
    Handle file(docx);
    LMZipArchive archive;
    archive.Open(file.h);
    auto names = archive.PartNames();
    EXPECT_TRUE(names.count(u"word/document.xml"));
    EXPECT_TRUE(names.count(u"[Content_Types].xml"));
    EXPECT_TRUE(names.count(u"_rels/.rels"));

    std::string plain = Part(archive, u"word/document.xml");
    EXPECT_EQ(Part(archive, u"/word/document.xml"), plain);
    EXPECT_NE(plain.find("<w:document"), std::string::npos);
    EXPECT_EQ(archive.PartSize(u"/word/document.xml"), plain.size());
    EXPECT_EQ(archive.PartSize(u"word/nothing.xml"), 0u);
    EXPECT_EQ(archive.GetPartStream(u"word/nothing.xml"), nullptr);
    EXPECT_EQ(archive.OpenEntryStream(u"word/nothing.xml", true), nullptr);

    // A separate stream reads on while the shared handle serves another entry.
    auto separate = archive.OpenEntryStream(u"word/document.xml", true);
    auto shared = archive.OpenEntryStream(u"word/styles.xml", false);
    ASSERT_TRUE(separate && shared);
    EXPECT_EQ(ReadAll(*separate), plain);
    EXPECT_FALSE(ReadAll(*shared).empty());
    archive.CloseSeparateReader();
    archive.CloseSeparateReader();

    // Reading made no working folder.
    EXPECT_TRUE(TemporaryItems().empty());
}

TEST_F(ZipArchiveTest, StagedChangesShowThroughPartStreamsOnly) {
    fs::path docx = Copy("word/word_pydocx.docx");
    Handle file(docx);
    LMZipArchive archive;
    archive.LoadFromStream(file.h);
    archive.Open(file.h);
    std::string original = Part(archive, u"word/document.xml");
    unsigned originalSize = archive.PartSize(u"word/document.xml");

    archive.ReplacePart(u"/word/document.xml", Content("a.xml", "first"));
    archive.ReplacePart(u"word/document.xml", Content("b.xml", "second"));
    EXPECT_FALSE(fs::exists(dir / "b.xml"));  // moved, not copied
    EXPECT_EQ(Part(archive, u"word/document.xml"), "second");
    EXPECT_EQ(ReadAll(*archive.OpenEntryStream(u"word/document.xml", false)), original);
    EXPECT_EQ(archive.PartSize(u"word/document.xml"), originalSize);

    archive.DeletePart(u"word/settings.xml");
    archive.ReplacePart(u"word/comments.xml", Content("c.xml", "<c/>"));
    auto names = archive.PartNames();
    EXPECT_TRUE(names.count(u"word/comments.xml"));
    EXPECT_FALSE(names.count(u"word/settings.xml"));
    EXPECT_EQ(archive.GetPartStream(u"word/settings.xml"), nullptr);

    // Delete then replace: replaced. Replace then delete: deleted.
    archive.DeletePart(u"word/styles.xml");
    archive.ReplacePart(u"word/styles.xml", Content("d.xml", "styles"));
    EXPECT_EQ(Part(archive, u"word/styles.xml"), "styles");
    archive.ReplacePart(u"word/fontTable.xml", Content("e.xml", "fonts"));
    archive.DeletePart(u"word/fontTable.xml");
    EXPECT_EQ(archive.GetPartStream(u"word/fontTable.xml"), nullptr);
}

TEST_F(ZipArchiveTest, EmptyCommitKeepsEveryStoredEntry) {
    for (const char* fixture : {"word/word_pydocx.docx", "sheet/sheet_formatting.openpyxl.xlsx", "slides/slides_deck.pptx"}) {
        fs::path source = Copy(fixture);
        Handle file(source);
        LMZipArchive archive;
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
        archive.Commit();
        fs::path working = FileOps_PathToUtf8(archive.WorkingZipPath());
        auto before = RawEntries(source);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(RawEntries(working), before) << fixture;
    }
}

TEST_F(ZipArchiveTest, CommitChangesOnlyTheChangedEntries) {
    fs::path source = Copy("word/word_pydocx.docx");
    fs::path saved = dir / "saved.docx";
    {
        Handle file(source);
        LMZipArchive archive;
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
        std::string core = Part(archive, u"docProps/core.xml");
        size_t title = core.find("</dc:title>");
        if (title == std::string::npos) title = core.find("</cp:coreProperties>");
        ASSERT_NE(title, std::string::npos);
        core.insert(title, "changed");
        archive.ReplacePart(u"docProps/core.xml", Content("core.xml", core));
        archive.ReplacePart(u"zz/b-new.xml", Content("b.xml", "<b/>"));
        archive.ReplacePart(u"/aa/a-new.xml", Content("a.xml", "<a/>"));
        archive.Commit();
        archive.SaveToFile(L(saved.string()));
    }

    auto before = RawEntries(source);
    auto after = RawEntries(saved);
    size_t j = 0;
    for (const RawEntry& e : before) {
        ASSERT_LT(j, after.size());
        EXPECT_EQ(after[j].name, e.name);
        if (e.name == "docProps/core.xml") {
            EXPECT_NE(after[j].crc, e.crc);
        } else {
            EXPECT_EQ(after[j], e) << e.name;
        }
        ++j;
    }
    ASSERT_EQ(after.size(), j + 2);
    EXPECT_EQ(after[j].name, "aa/a-new.xml");
    EXPECT_EQ(after[j + 1].name, "zz/b-new.xml");
    EXPECT_TRUE(TemporaryItems().empty());  // the working folder went with the archive

    if (HaveUnzip()) { EXPECT_TRUE(UnzipTestPasses(saved)); }
    if (!HavePythonModule("docx")) GTEST_SKIP() << "python-docx not installed";
    std::string out = RunCommand("/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
                                 "print(len(d.paragraphs), d.core_properties.title)\" '" + saved.string() + "' 2>&1");
    EXPECT_NE(out.find("changed"), std::string::npos) << out;
}

TEST_F(ZipArchiveTest, ReplacedWorkbookPartOpensInOpenpyxl) {
    fs::path source = Copy("sheet/sheet_formatting.openpyxl.xlsx");
    fs::path saved = dir / "saved.xlsx";
    {
        Handle file(source);
        LMZipArchive archive;
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
        std::string shared = Part(archive, u"xl/worksheets/sheet2.xml");
        ASSERT_NE(shared, "<none>");
        archive.ReplacePart(u"xl/worksheets/sheet2.xml", Content("s.xml", shared));
        archive.Commit();
        Handle out(saved, "wb");
        archive.SaveToStream(out.h);
        EXPECT_EQ(CodeOf([&] { archive.SaveToStream(out.h); }), -1);  // the working zip is gone
    }
    if (HaveUnzip()) { EXPECT_TRUE(UnzipTestPasses(saved)); }
    if (!HavePythonModule("openpyxl")) GTEST_SKIP() << "openpyxl not installed";
    std::string out = RunCommand("/usr/bin/python3 -c \"import openpyxl,sys; w=openpyxl.load_workbook(sys.argv[1]); "
                                 "print(len(w.sheetnames))\" '" + saved.string() + "' 2>&1");
    EXPECT_EQ(out, "8\n");
}

// For every N, the Nth write, close or replace during the commit fails: the
// commit reports an error and the package is byte for byte what it was.
TEST_F(ZipArchiveTest, FailedCommitLeavesThePackageIntact) {
    fs::path source = Copy("word/word_pydocx.docx");
    auto inner = std::make_shared<VRN::LMDefaultFileOperations>();
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(inner);
    const uint32_t mask = VRN::LM_FaultFileOperations::OpWrite | VRN::LM_FaultFileOperations::OpClose |
                          VRN::LM_FaultFileOperations::OpReplace;
    bool succeeded = false;
    for (uint64_t n = 1; n < 5000 && !succeeded; ++n) {
        VRN::LMInstallFileOperations(inner);
        Handle file(source);
        LMZipArchive archive;
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
        archive.ReplacePart(u"word/document.xml", Content("doc.xml", "<w:document/>"));
        archive.ReplacePart(u"word/new.xml", Content("new.xml", "<new/>"));
        archive.DeletePart(u"docProps/app.xml");
        fs::path working = FileOps_PathToUtf8(archive.WorkingZipPath());
        auto original = ReadFileBytes(working);

        VRN::LMInstallFileOperations(fault);
        fault->FailAt(mask, n);
        int code = CodeOf([&] { archive.Commit(); });
        VRN::LMInstallFileOperations(inner);
        if (code == 0) {
            // Done in full (a failed close of the read handle harms nothing).
            auto entries = RawEntries(working);
            ASSERT_FALSE(entries.empty()) << "fault " << n;
            EXPECT_EQ(entries.back().name, "word/new.xml") << "fault " << n;
            if (!fault->Fired()) {
                succeeded = true;
                if (HaveUnzip()) { EXPECT_TRUE(UnzipTestPasses(working)); }
            }
            continue;
        }
        EXPECT_TRUE(fault->Fired()) << "fault " << n;
        EXPECT_EQ(ReadFileBytes(working), original) << "fault " << n;
        EXPECT_FALSE(fs::exists(working.string() + ".tmp")) << "fault " << n;
        // The pending changes survive a failed commit.
        EXPECT_EQ(Part(archive, u"word/new.xml"), "<new/>");
    }
    EXPECT_TRUE(succeeded);
}

TEST_F(ZipArchiveTest, FailedSaveLeavesTheDestinationIntact) {
    fs::path source = Copy("word/word_pydocx.docx");
    fs::path target = Copy("sheet/sheet_formatting.openpyxl.xlsx");
    auto targetBytes = ReadFileBytes(target);
    auto inner = std::make_shared<VRN::LMDefaultFileOperations>();
    // The move of the working zip into place is refused, as across file systems,
    // so the save copies; the outer wrapper then fails each call of that copy.
    auto noMove = std::make_shared<VRN::LM_FaultFileOperations>(inner);
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(noMove);
    const uint32_t mask = VRN::LM_FaultFileOperations::OpWrite | VRN::LM_FaultFileOperations::OpClose |
                          VRN::LM_FaultFileOperations::OpReplace | VRN::LM_FaultFileOperations::OpOpen;
    bool succeeded = false;
    for (uint64_t n = 1; n < 1000 && !succeeded; ++n) {
        VRN::LMInstallFileOperations(inner);
        Handle file(source);
        LMZipArchive archive;
        archive.LoadFromStream(file.h);
        VRN::LMInstallFileOperations(fault);
        noMove->FailAt(VRN::LM_FaultFileOperations::OpReplace, 1);
        fault->FailAt(mask, n);
        int code = CodeOf([&] { archive.SaveToFile(L(target.string())); });
        VRN::LMInstallFileOperations(inner);
        size_t stray = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(".lmsave-", 0) == 0) ++stray;
        EXPECT_EQ(stray, 0u) << "fault " << n;
        if (code == 0) {
            EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(source)) << "fault " << n;
            succeeded = !fault->Fired();
            WriteFileBytes(target, std::string(targetBytes.begin(), targetBytes.end()));
            continue;
        }
        EXPECT_EQ(ReadFileBytes(target), targetBytes) << "fault " << n;
    }
    EXPECT_TRUE(succeeded);
}

TEST_F(ZipArchiveTest, EachArchiveHasItsOwnWorkingFolder) {
    fs::path source = Copy("word/word_pydocx.docx");
    Handle file(source);
    std::string first, second;
    {
        LMZipArchive a, b;
        a.LoadFromStream(file.h);
        b.LoadFromStream(file.h);
        first = FileOps_PathToUtf8(a.WorkingFolder());
        second = FileOps_PathToUtf8(b.WorkingFolder());
        EXPECT_NE(first, second);
        EXPECT_TRUE(fs::is_directory(first));
        EXPECT_EQ(first.rfind(platform::foundation::Paths::temporary(), 0), 0u);
        // Only the owner reaches the temporary folder that holds them.
        struct stat st {};
        ASSERT_EQ(::stat(platform::foundation::Paths::temporary().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
        // Staged parts of one never show in the other.
        a.ReplacePart(u"word/document.xml", Content("x.xml", "mine"));
        b.Open(file.h);
        EXPECT_NE(Part(b, u"word/document.xml"), "mine");
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(TemporaryItems().empty());
}

TEST_F(ZipArchiveTest, PartNamesThatWouldLeaveTheWorkingFolderAreRefused) {
    fs::path source = Copy("word/word_pydocx.docx");
    Handle file(source);
    LMZipArchive archive;
    archive.LoadFromStream(file.h);
    archive.Open(file.h);
    const char16_t* bad[] = {u"/../../evil.txt", u"../evil.txt", u"word/../../evil.txt", u"a//b.xml",
                             u"word/./x.xml",    u"word\\..\\x", u"",                    u"/"};
    for (const char16_t* name : bad) {
        lmstring content = Content("evil.txt", "evil");
        EXPECT_EQ(CodeOf([&] { archive.ReplacePart(lmstring(name), content); }), ZipError::CannotWrite);
        EXPECT_TRUE(fs::exists(dir / "evil.txt"));  // left where it was
        EXPECT_EQ(CodeOf([&] { archive.DeletePart(lmstring(name)); }), ZipError::CannotWrite);
    }
    archive.Commit();
    EXPECT_FALSE(fs::exists(dir.parent_path() / "evil.txt"));
    EXPECT_EQ(RawEntries(FileOps_PathToUtf8(archive.WorkingZipPath())), RawEntries(source));
}

TEST_F(ZipArchiveTest, TraversalEntriesStayInsideTheZip) {
    fs::path source = Copy("malformed/bad_path_traversal.docx");
    fs::path saved = dir / "out" / "saved.docx";
    fs::create_directories(saved.parent_path());
    {
        Handle file(source);
        LMZipArchive archive;
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
        auto names = archive.PartNames();
        EXPECT_TRUE(names.count(u"../../evil.txt"));
        EXPECT_EQ(Part(archive, u"../../evil.txt").size(), 4u);
        // An entry the zip holds can be removed, whatever its name.
        archive.DeletePart(u"../../evil.txt");
        archive.ReplacePart(u"word/document.xml", Content("d.xml", "<w:document/>"));
        archive.Commit();
        archive.SaveToFile(L(saved.string()));
    }
    std::vector<std::string> names;
    for (const RawEntry& e : RawEntries(saved)) names.push_back(e.name);
    EXPECT_EQ(std::count(names.begin(), names.end(), "../../evil.txt"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "/abs/evil.txt"), 1);
    for (const char* p : {"evil.txt", "../evil.txt", "../../evil.txt"}) EXPECT_FALSE(fs::exists(saved.parent_path() / p));
    EXPECT_FALSE(fs::exists("/abs/evil.txt"));
}

TEST_F(ZipArchiveTest, BrokenZipsFailToOpen) {
    for (const char* fixture : {"malformed/bad_truncated_60pct.docx", "malformed/bad_not_zip.docx",
                                "malformed/bad_empty.docx", "malformed/bad_truncated_half.pptx"}) {
        fs::path source = Copy(fixture);
        Handle file(source);
        LMZipArchive archive;
        EXPECT_EQ(CodeOf([&] { archive.Open(file.h); }), ZipError::CannotRead) << fixture;
        EXPECT_TRUE(archive.PartNames().empty());
        EXPECT_EQ(archive.GetPartStream(u"word/document.xml"), nullptr);
    }
}

TEST_F(ZipArchiveTest, DuplicateEntryIsReplacedOnce) {
    fs::path source = Copy("malformed/bad_duplicate_member.docx");
    Handle file(source);
    LMZipArchive archive;
    archive.LoadFromStream(file.h);
    archive.Open(file.h);
    EXPECT_EQ(archive.PartSize(u"word/document.xml"), 176u);  // the later entry
    archive.ReplacePart(u"word/document.xml", Content("d.xml", "<w:document/>"));
    archive.Commit();
    auto entries = RawEntries(FileOps_PathToUtf8(archive.WorkingZipPath()));
    int count = 0;
    for (const RawEntry& e : entries) count += e.name == "word/document.xml";
    EXPECT_EQ(count, 1);
}

TEST_F(ZipArchiveTest, LoadFromMemoryGivesTheWorkingZip) {
    fs::path source = Copy("word/word_pydocx.docx");
    auto bytes = ReadFileBytes(source);
    LMZipArchive archive;
    std::string path = archive.LoadFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(ReadFileBytes(path), bytes);
    Handle file(path);
    archive.Open(file.h);
    EXPECT_TRUE(archive.PartNames().count(u"word/document.xml"));
    EXPECT_EQ(CodeOf([] {
                  LMZipArchive none;
                  none.Commit();
              }),
              ZipError::CannotRead);
}

}  // namespace
