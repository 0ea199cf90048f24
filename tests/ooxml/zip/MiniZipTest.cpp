// The zip utility classes: listing, whole-entry reads, creating and appending
// archives through file handles and paths, and the in-memory byte source.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "ooxml/zip/MiniZip.h"
#include "tests/ooxml/zip/ZipTestSupport.h"

using namespace ziptest;

namespace {

class MiniZipTest : public ZipTest {};

std::string RaisedReason(const std::function<void()>& f) {
    try {
        f();
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.name(), "MiniZipWrapper");
        return e.reason();
    }
    return "";
}

std::string Text(const std::optional<std::vector<uint8_t>>& v) {
    return v ? std::string(v->begin(), v->end()) : std::string("<none>");
}

}  // namespace

TEST_F(MiniZipTest, ReadsEntriesByNameWithOrWithoutALeadingSlash) {
    fs::path pkg = Copy("word/word_kitchen_sink.docx");
    MiniZipWrapper zip;
    EXPECT_FALSE(zip.isOpen());
    zip.open(pkg.string());
    EXPECT_TRUE(zip.isOpen());
    auto plain = zip.getBytes("word/document.xml");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(zip.getBytes("/word/document.xml"), plain);
    EXPECT_FALSE(zip.getBytes("Word/Document.xml").has_value());
    EXPECT_FALSE(zip.getBytes("word/missing.xml").has_value());
    if (HavePeer()) {
        auto peer = PeerRead(pkg, dir / "peer");
        EXPECT_EQ(*plain, peer["word/document.xml"]);
        std::vector<std::string> names;
        for (const auto& line : PeerInfo(pkg)) names.push_back(line.substr(0, line.find('|')));
        EXPECT_EQ(zip.getFileList(), names);
    }
    EXPECT_EQ(zip.getFileCount(), zip.getFileList().size());
    zip.closeCurrentZip();
    EXPECT_FALSE(zip.isOpen());
    EXPECT_TRUE(zip.getFileList().empty());
}

TEST_F(MiniZipTest, WritesArchivesThatReadBack) {
    fs::path source = dir / "source.txt";
    WriteFileText(source, "file contents\n");
    // A known modification time: 2012-03-04 05:06:08 local time.
    std::tm when{};
    when.tm_year = 112;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 5;
    when.tm_min = 6;
    when.tm_sec = 8;
    when.tm_isdst = -1;
    utimbuf times{std::mktime(&when), std::mktime(&when)};
    ASSERT_EQ(utime(source.c_str(), &times), 0);

    fs::path out = dir / "made.zip";
    MiniZipWrapper zip;
    EXPECT_FALSE(zip.addFile("early.bin", {1, 2, 3}));
    EXPECT_FALSE(zip.closeZipFile2());
    EXPECT_FALSE(fs::exists(out));
    ASSERT_TRUE(zip.createZipFile(out.string()));
    EXPECT_TRUE(zip.addFileToZip(source.string(), "a/from_file.txt"));
    EXPECT_TRUE(zip.addFile("b/data.bin", {0, 1, 2, 255}));
    EXPECT_TRUE(zip.addFile("c/r\xC3\xA9sum\xC3\xA9.xml", {'<', 'r', '/', '>'}));
    EXPECT_FALSE(zip.addFileToZip((dir / "missing.txt").string(), "x"));
    EXPECT_TRUE(zip.closeZipFile2());

    zip.open(out.string());
    EXPECT_EQ(zip.getFileCount(), 3u);
    EXPECT_EQ(zip.getFileList(),
              (std::vector<std::string>{"a/from_file.txt", "b/data.bin", "c/r\xC3\xA9sum\xC3\xA9.xml"}));
    EXPECT_EQ(Text(zip.getBytes("a/from_file.txt")), "file contents\n");
    EXPECT_EQ(zip.getBytes("b/data.bin"), (std::vector<uint8_t>{0, 1, 2, 255}));
    if (HavePeer()) {
        auto info = PeerInfo(out);
        ASSERT_EQ(info.size(), 3u);
        EXPECT_NE(info[0].find("(2012, 3, 4, 5, 6, 8)"), std::string::npos) << info[0];
        EXPECT_NE(info[1].find("(1980, 0, 0, 0, 0, 0)"), std::string::npos) << info[1];
        EXPECT_EQ(info[2].substr(0, info[2].find('|')), "c/r\xC3\xA9sum\xC3\xA9.xml");
        EXPECT_TRUE(UnzipTestPasses(out));
    }
}

TEST_F(MiniZipTest, HandleClassesCreateAppendAndRead) {
    fs::path out = dir / "handle.zip";
    void* h = FileOps_fopen(out.string().c_str(), "wb");
    ASSERT_NE(h, nullptr);
    {
        MiniZipWriter writer(h, false);
        EXPECT_TRUE(writer.addFile("one.txt", {'1'}));
        EXPECT_TRUE(writer.closeZipFile2());
    }
    FileOps_fclose(h);
    h = FileOps_fopen(out.string().c_str(), "r+b");
    {
        MiniZipWriter writer(h, true);
        EXPECT_TRUE(writer.addFile("two.txt", {'2', '2'}));
    }  // closed by the destructor
    FileOps_fclose(h);

    h = FileOps_fopen(out.string().c_str(), "rb");
    {
        MiniZipReader reader(h);
        EXPECT_EQ(reader.getFileList(), (std::vector<std::string>{"one.txt", "two.txt"}));
        EXPECT_EQ(Text(reader.getBytes("two.txt")), "22");
    }
    FileOps_fclose(h);
    if (HavePeer()) EXPECT_TRUE(UnzipTestPasses(out));
}

TEST_F(MiniZipTest, FailuresRaiseWithTheirReasons) {
    fs::path notZip = Copy("malformed/bad_not_zip.docx");
    void* h = FileOps_fopen(notZip.string().c_str(), "rb");
    EXPECT_EQ(RaisedReason([&] { MiniZipReader reader(h); }), "Unable to open zip fle");
    FileOps_fclose(h);
    EXPECT_EQ(RaisedReason([&] { MiniZipWriter writer(nullptr, false); }), "Unable to open zip fle");

    MiniZipWrapper zip;
    EXPECT_EQ(RaisedReason([&] { zip.open(notZip.string()); }),
              "Unable to open zip fle: \"" + notZip.string() + "\"");
    // The path must have an ASCII form.
    fs::path accented = dir / "caf\xC3\xA9.docx";
    fs::copy_file(fs::path("fixtures/word/word_lists.docx"), accented);
    EXPECT_EQ(RaisedReason([&] { zip.open(accented.string()); }),
              "Unable to open zip fle: \"" + accented.string() + "\"");

    zip.open(Copy("malformed/bad_crc_document_xml.docx").string());
    EXPECT_EQ(RaisedReason([&] { zip.getBytes("word/document.xml"); }), "Unable to unzip current file.");
    EXPECT_TRUE(zip.getBytes("[Content_Types].xml").has_value());

    zip.open(Copy("malformed/bad_size_mismatch.docx").string());
    EXPECT_EQ(RaisedReason([&] { zip.getBytes("word/document.xml"); }), "Unable to unzip current file.");

    // Whole-entry reads stop at the in-memory ceiling before reading anything.
    zip.open(Copy("malformed/bomb_document_xml_256MiB.docx").string());
    EXPECT_EQ(RaisedReason([&] { zip.getBytes("word/document.xml"); }), "Unable to unzip current file.");
    zip.open(Copy("malformed/bomb_extra_member_1GiB.xlsx").string());
    EXPECT_EQ(RaisedReason([&] { zip.getBytes("customXml/padding.bin"); }), "Unable to unzip current file.");
}

TEST(MiniZipInMemoryWrapperTest, SeeksReadsAndTells) {
    std::vector<uint8_t> data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MiniZipInMemoryWrapper mem(data);
    EXPECT_EQ(mem.seek(-2, 2), 0);
    EXPECT_EQ(mem.tell(), 8);
    uint8_t buffer[4] = {};
    EXPECT_EQ(mem.read(2, buffer), 2);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(buffer[1], 9);
    EXPECT_EQ(mem.tell(), 10);
    // Past the end a read is shortened to what remains.
    EXPECT_EQ(mem.read(4, buffer), 0);
    EXPECT_EQ(mem.seek(3, 0), 0);
    EXPECT_EQ(mem.seek(2, 1), 0);
    EXPECT_EQ(mem.tell(), 5);
    EXPECT_EQ(mem.read(4, buffer), 4);
    EXPECT_EQ(buffer[3], 8);
    EXPECT_EQ(mem.read(4, buffer), 1);
    EXPECT_EQ(mem.seek(1, 7), 0);  // unknown origin: nothing changes
    EXPECT_EQ(mem.tell(), 10);
}

// Fail the Nth write or seek while an archive is made: some step answers false,
// nothing leaks, and a run that answers true throughout made a readable archive.
TEST_F(MiniZipTest, WriteFailuresAnswerFalse) {
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(std::make_shared<VRN::LMDefaultFileOperations>());
    std::vector<uint8_t> big(300000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7919 >> 3);
    for (uint32_t op : {uint32_t(VRN::LM_FaultFileOperations::OpWrite), uint32_t(VRN::LM_FaultFileOperations::OpSeek),
                        uint32_t(VRN::LM_FaultFileOperations::OpClose)}) {
        for (uint64_t n = 1;; ++n) {
            ASSERT_LT(n, 10000u);
            fs::path out = dir / ("fault" + std::to_string(n) + ".zip");
            VRN::LMInstallFileOperations(fault);
            fault->FailAt(op, n);
            bool ok;
            {
                MiniZipWrapper zip;
                ok = zip.createZipFile(out.string());
                ok = zip.addFile("a.bin", big) && ok;
                ok = zip.addFile("b.txt", {'b'}) && ok;
                ok = zip.closeZipFile2() && ok;
            }
            bool fired = fault->Fired();
            VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
            if (fired) {
                EXPECT_FALSE(ok) << op << " call " << n;
                continue;
            }
            ASSERT_TRUE(ok);
            MiniZipWrapper check;
            check.open(out.string());
            EXPECT_EQ(check.getBytes("a.bin"), big);
            break;
        }
    }
}
