// The package rewrite: deletions, replacements and additions checked with the
// peer and `unzip -t`, refused part names, and every file-operation failure
// during a rewrite leaving the package byte for byte as it was.
#include <gtest/gtest.h>

#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "ooxml/zip/ZipArchiveReader.h"
#include "ooxml/zip/ZipArchiveRewrite.h"
#include "ooxml/zip/ZipEntryName.h"
#include "ooxml/zip/ZipErrors.h"
#include "tests/ooxml/zip/ZipTestSupport.h"

using namespace ziptest;

namespace {

std::string NameOf(const std::string& infoLine) { return infoLine.substr(0, infoLine.find('|')); }

std::vector<std::string> Names(const std::vector<std::string>& info) {
    std::vector<std::string> names;
    for (const auto& line : info) names.push_back(NameOf(line));
    return names;
}

class ZipRewriteTest : public ZipTest {
protected:
    // The package after the fault loop's rewrite: the replaced and the added part
    // read back with their staged content, and every other entry still reads.
    bool SavedAsExpected(const fs::path& pkg, size_t entries) {
        void* h = FileOps_fopen(pkg.string().c_str(), "rb");
        if (!h) return false;
        bool ok = true;
        {
            ZipArchiveReader reader;
            try {
                reader.Open(h);
                for (const ZipEntryInfo& e : reader.ListEntries()) {
                    auto stream = reader.OpenEntryStream(e.name, false);
                    auto data = ReadAll(*stream);
                    std::string name = FileOps_PathToUtf8(e.name);
                    if (name == "word/document.xml")
                        ok = ok && data.size() == 200000 + 25 && data[12] == 'q';
                    if (name == "customXml/item1.xml") ok = ok && std::string(data.begin(), data.end()) == "<added/>";
                }
                ok = ok && reader.ListEntries().size() == entries;
            } catch (const CsException&) {
                ok = false;
            }
            reader.Close();
        }
        FileOps_fclose(h);
        return ok && (!HavePeer() || UnzipTestPasses(pkg));
    }

    // The working folder with a file per part, as the package archive stages them.
    lmstring Stage(const std::string& part, const std::string& content) {
        fs::path file = dir / "work" / part;
        fs::create_directories(file.parent_path());
        WriteFileText(file, content);
        return Folder() + L(part);
    }
    lmstring Folder() const { return L((dir / "work").string() + "/"); }
};

}  // namespace

TEST(ZipPartNameTest, OnlyPlainRelativeNamesBecomePaths) {
    struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"word/document.xml", true},  {"[Content_Types].xml", true}, {"a", true},
        {"docs/r\xC3\xA9sum\xC3\xA9.xml", true}, {"..a/b..", true},  {"", false},
        {"/abs/evil.txt", false},     {"../../evil.txt", false},     {"word/../../x", false},
        {"./x", false},               {"word/.", false},             {"a//b", false},
        {"a/", false},                {"a\\b", false},               {"..\\evil", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeZipPartName(std::string(c.name)), c.safe) << c.name;
        EXPECT_EQ(IsSafeZipPartName(L(c.name)), c.safe) << c.name;
        int code = 0;
        try {
            EXPECT_EQ(ZipWorkingPath(L("/w/"), L(c.name)), L(std::string("/w/") + c.name));
        } catch (const CsException& e) {
            code = e.code;
        }
        EXPECT_EQ(code, c.safe ? 0 : ZipError::CannotWrite) << c.name;
    }
    EXPECT_FALSE(IsSafeZipPartName(std::string("a\0b", 3)));
}

TEST_F(ZipRewriteTest, DeleteKeepsEveryOtherEntryInOrderAndCompressedForm) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path pkg = Copy("word/word_kitchen_sink.docx");
    auto before = PeerInfo(pkg);
    DeleteZipEntries(L(pkg.string()), Folder(), {Folder() + L("docProps/app.xml")});
    auto after = PeerInfo(pkg);

    std::vector<std::string> expected;
    for (const auto& line : before)
        if (NameOf(line) != "docProps/app.xml") expected.push_back(line);
    ASSERT_EQ(expected.size() + 1, before.size());
    // Same names, methods, compressed sizes, CRCs and dates, in the same order.
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(UnzipTestPasses(pkg));
    EXPECT_FALSE(fs::exists(pkg.string() + ".tmp"));
}

TEST_F(ZipRewriteTest, ReplacedPartsStayInPlaceAndNewPartsComeLast) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path pkg = Copy("word/word_kitchen_sink.docx");
    auto before = Names(PeerInfo(pkg));
    std::string document = "<w:document>" + std::string(100000, 'z') + "</w:document>";
    std::vector<lmstring> keys = {Stage("customXml/item1.xml", "<new/>"), Stage("word/document.xml", document),
                                  Stage("docs/r\xC3\xA9sum\xC3\xA9.xml", "<r/>")};
    RewriteZipArchive(L(pkg.string()), Folder(), keys, false);

    auto info = PeerInfo(pkg);
    auto names = Names(info);
    auto expected = before;
    expected.push_back("customXml/item1.xml");
    expected.push_back("docs/r\xC3\xA9sum\xC3\xA9.xml");
    EXPECT_EQ(names, expected);
    for (const auto& line : info)
        if (NameOf(line) == "word/document.xml" || NameOf(line) == "customXml/item1.xml")
            EXPECT_NE(line.find("|8|"), std::string::npos) << line;  // deflated anew
    auto peer = PeerRead(pkg, dir / "peer");
    EXPECT_EQ(std::string(peer["word/document.xml"].begin(), peer["word/document.xml"].end()), document);
    EXPECT_EQ(std::string(peer["customXml/item1.xml"].begin(), peer["customXml/item1.xml"].end()), "<new/>");
    EXPECT_EQ(peer["docs/r\xC3\xA9sum\xC3\xA9.xml"].size(), 4u);
    EXPECT_TRUE(UnzipTestPasses(pkg));

    // And our own reader agrees.
    void* h = FileOps_fopen(pkg.string().c_str(), "rb");
    ZipArchiveReader reader;
    reader.Open(h);
    auto stream = reader.OpenEntryStream(L("word/document.xml"), false);
    auto data = ReadAll(*stream);
    EXPECT_EQ(std::string(data.begin(), data.end()), document);
    stream.reset();
    reader.Close();
    FileOps_fclose(h);
}

TEST_F(ZipRewriteTest, AnEmptyKeyListRewritesTheSameEntries) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    for (const char* fixture : {"slides/slides_minimal.pptx", "malformed/bad_path_traversal.docx",
                                "zip/stored_and_utf8.zip", "malformed/bad_crc_document_xml.docx"}) {
        fs::path pkg = Copy(fixture);
        auto before = PeerInfo(pkg);
        RewriteZipArchive(L(pkg.string()), Folder(), {}, false);
        EXPECT_EQ(PeerInfo(pkg), before) << fixture;
    }
    // The traversal names were copied, never used as paths.
    EXPECT_FALSE(fs::exists(dir / ".." / "evil.txt"));
    EXPECT_FALSE(fs::exists("/abs/evil.txt"));
}

TEST_F(ZipRewriteTest, DuplicateEntriesOfAReplacedPartLeaveOneNewEntry) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path pkg = Copy("malformed/bad_duplicate_member.docx");
    RewriteZipArchive(L(pkg.string()), Folder(), {Stage("word/document.xml", "<fresh/>")}, false);
    auto names = Names(PeerInfo(pkg));
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/document.xml"), 1);
    auto peer = PeerRead(pkg, dir / "peer");
    EXPECT_EQ(std::string(peer["word/document.xml"].begin(), peer["word/document.xml"].end()), "<fresh/>");
}

TEST_F(ZipRewriteTest, BadKeysAndSourcesFailAndLeaveThePackageAlone) {
    fs::path pkg = Copy("word/word_kitchen_sink.docx");
    auto original = ReadFileBytes(pkg);
    struct {
        const char* why;
        std::vector<lmstring> keys;
        bool deleteOnly;
        int code;
    } cases[] = {
        {"missing replacement file", {Folder() + L("word/styles.xml")}, false, ZipError::CannotWrite},
        {"traversal in a new part", {Folder() + L("../../evil.txt")}, false, ZipError::CannotWrite},
        {"absolute part", {Folder() + L("/abs/evil.txt")}, false, ZipError::CannotWrite},
        {"backslash part", {Folder() + L("word\\document.xml")}, false, ZipError::CannotWrite},
        {"dot segment", {Folder() + L("word/./document.xml")}, false, ZipError::CannotWrite},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeOf([&] { RewriteZipArchive(L(pkg.string()), Folder(), c.keys, c.deleteOnly); }), c.code)
            << c.why;
        EXPECT_EQ(ReadFileBytes(pkg), original) << c.why;
        EXPECT_FALSE(fs::exists(pkg.string() + ".tmp")) << c.why;
    }
    EXPECT_FALSE(fs::exists(dir / ".." / "evil.txt"));

    for (const char* bad : {"malformed/bad_truncated_tail22.xlsx", "malformed/bad_not_zip.docx"}) {
        fs::path source = Copy(bad);
        auto bytes = ReadFileBytes(source);
        EXPECT_EQ(CodeOf([&] { RewriteZipArchive(L(source.string()), Folder(), {}, false); }), ZipError::CannotRead);
        EXPECT_EQ(ReadFileBytes(source), bytes) << bad;
    }
    // No package at all.
    EXPECT_EQ(CodeOf([&] { RewriteZipArchive(L(dir.string() + "/none.docx"), Folder(), {}, false); }),
              ZipError::CannotRead);
}

TEST_F(ZipRewriteTest, DeletingATraversalNameTouchesNoFile) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path pkg = Copy("malformed/bad_path_traversal.docx");
    DeleteZipEntries(L(pkg.string()), Folder(), {Folder() + L("../../evil.txt"), Folder() + L("/abs/evil.txt")});
    auto names = Names(PeerInfo(pkg));
    EXPECT_EQ(std::count(names.begin(), names.end(), "../../evil.txt"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "/abs/evil.txt"), 0);
    EXPECT_EQ(names.size(), 12u);
    EXPECT_TRUE(UnzipTestPasses(pkg));
}

TEST_F(ZipRewriteTest, LargeEntriesAreCopiedWithoutInflating) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path pkg = Copy("malformed/bomb_extra_member_1GiB.xlsx");
    auto before = PeerInfo(pkg);
    DeleteZipEntries(L(pkg.string()), Folder(), {Folder() + L("docProps/custom.xml")});
    auto after = PeerInfo(pkg);
    ASSERT_EQ(after.size() + 1, before.size());
    EXPECT_EQ(after.back(), before.back());  // customXml/padding.bin, same CRC and sizes
}

// Fail the Nth write, seek, close or replace of a rewrite, for every N: the
// rewrite throws and the package is byte for byte what it was.
TEST_F(ZipRewriteTest, EveryFileFailureLeavesThePackageIntact) {
    fs::path pkg = Copy("word/word_kitchen_sink.docx");
    auto original = ReadFileBytes(pkg);
    std::vector<lmstring> keys = {Stage("word/document.xml", "<w:document>" + std::string(200000, 'q') + "</w:document>"),
                                  Stage("customXml/item1.xml", "<added/>")};
    size_t entriesAfter = 0;
    {
        void* h = FileOps_fopen(pkg.string().c_str(), "rb");
        ZipArchiveReader reader;
        reader.Open(h);
        entriesAfter = reader.ListEntries().size() + 1;  // one part replaced, one added
        reader.Close();
        FileOps_fclose(h);
    }
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(std::make_shared<VRN::LMDefaultFileOperations>());

    struct {
        const char* name;
        uint32_t op;
    } ops[] = {
        {"write", VRN::LM_FaultFileOperations::OpWrite},     {"seek", VRN::LM_FaultFileOperations::OpSeek},
        {"close", VRN::LM_FaultFileOperations::OpClose},     {"replace", VRN::LM_FaultFileOperations::OpReplace},
        {"open", VRN::LM_FaultFileOperations::OpOpen},       {"read", VRN::LM_FaultFileOperations::OpRead},
    };
    for (const auto& op : ops) {
        uint64_t failures = 0;
        for (uint64_t n = 1;; ++n) {
            ASSERT_LT(n, 100000u) << op.name;
            VRN::LMInstallFileOperations(fault);
            fault->FailAt(op.op, n);
            int code = CodeOf([&] { RewriteZipArchive(L(pkg.string()), Folder(), keys, false); });
            bool fired = fault->Fired();
            VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
            EXPECT_FALSE(fs::exists(pkg.string() + ".tmp")) << op.name << " " << n;
            if (code != 0) {
                ++failures;
                EXPECT_TRUE(code == ZipError::CannotRead || code == ZipError::CannotWrite) << op.name << " " << n;
                ASSERT_EQ(ReadFileBytes(pkg), original) << op.name << " call " << n;
                continue;
            }
            // A failure the zip library recovers from (a probe for a zip64
            // directory, say) may let the save succeed: then it must be whole.
            ASSERT_TRUE(SavedAsExpected(pkg, entriesAfter)) << op.name << " call " << n;
            WriteFileBytes(pkg, original);
            if (!fired) break;
        }
        EXPECT_GT(failures, 0u) << op.name;
    }
}
