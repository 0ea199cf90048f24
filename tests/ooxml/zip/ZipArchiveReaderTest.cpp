// Entry table, lookup and entry streams of the zip reader, on packages written
// by other programs and on damaged ones; Python's zipfile is the reading peer.
#include <gtest/gtest.h>

#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "ooxml/zip/ZipArchiveReader.h"
#include "ooxml/zip/ZipEntryName.h"
#include "ooxml/zip/ZipErrors.h"
#include "ooxml/runtime/OxNameHash.h"
#include "ooxml/zip/ZipInputStream.h"
#include "tests/ooxml/zip/ZipTestSupport.h"

using namespace ziptest;

namespace {

// A package file open through the file operations with its reader.
struct OpenPackage {
    explicit OpenPackage(const fs::path& path) {
        handle = FileOps_fopen(path.string().c_str(), "rb");
        if (handle) reader.Open(handle);
    }
    ~OpenPackage() {
        reader.Close();
        reader.CloseSeparateHandle();
        if (handle) FileOps_fclose(handle);
    }
    void* handle = nullptr;
    ZipArchiveReader reader;
};

std::vector<uint8_t> ReadEntry(ZipArchiveReader& reader, const std::string& name, bool separate = false) {
    auto stream = reader.OpenEntryStream(L(name), separate);
    return ReadAll(*stream);
}

int OpenCode(const fs::path& path) {
    void* handle = FileOps_fopen(path.string().c_str(), "rb");
    if (!handle) return -1;
    ZipArchiveReader reader;
    int code = CodeOf([&] { reader.Open(handle); });
    reader.Close();
    FileOps_fclose(handle);
    return code;
}

std::string Utf8Of(const lmstring& s) { return FileOps_PathToUtf8(s); }

}  // namespace

TEST(ZipEntryNameTest, HashesMatchTheRuntimeNameHashForAsciiNames) {
    struct {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"", 0xFFFFF000u},
        {"[Content_Types].xml", 0xD720B33Du},
        {"word/document.xml", 0x15173BF2u},
        {"docProps/app.xml", 0x40B8BE64u},
        {"word/media/image208506.png", 0xC2E9EE59u},
        {"word/media/image272127.png", 0xC2E9EE59u},
    };
    for (const auto& c : cases) EXPECT_EQ(HashZipEntryName(c.name), c.hash) << c.name;
    // A line feed is part of an entry name, and bytes above 0x7F count as signed.
    EXPECT_NE(HashZipEntryName("a\nb"), HashZipEntryName("a"));
    EXPECT_NE(HashZipEntryName("\xC3\xA9"), HashZipEntryName("\x43\x29"));
    std::string withNul("ab\0cd", 5);
    EXPECT_EQ(HashZipEntryName(withNul.data(), withNul.size()), HashZipEntryName("ab"));
}

class ZipReaderTest : public ZipTest {};

TEST_F(ZipReaderTest, FindsEntriesWithTheirSizesAndRefusesMissingOnes) {
    OpenPackage pkg(Copy("word/word_kitchen_sink.docx"));
    EXPECT_TRUE(pkg.reader.HasEntry(L("word/document.xml")));
    EXPECT_TRUE(pkg.reader.HasEntry(L("[Content_Types].xml")));
    EXPECT_EQ(CodeOf([&] { pkg.reader.HasEntry(L("docProps/missing.xml")); }), ZipError::NoEntry);
    EXPECT_EQ(CodeOf([&] { pkg.reader.FindEntry(L("/word/document.xml")); }), ZipError::NoEntry);
    EXPECT_EQ(CodeOf([&] { pkg.reader.OpenEntryStream(L("nothing"), false); }), ZipError::NoEntry);

    ZipEntryInfo info = pkg.reader.FindEntry(L("word/document.xml"));
    EXPECT_EQ(Utf8Of(info.name), "word/document.xml");
    EXPECT_EQ(info.nameHash, 0x15173BF2u);
    auto data = ReadEntry(pkg.reader, "word/document.xml");
    EXPECT_EQ(info.uncompressedSize, data.size());
    EXPECT_GT(info.compressedSize, 0u);
    EXPECT_LT(info.compressedSize, info.uncompressedSize);
}

TEST_F(ZipReaderTest, EntryHashesOfPackageNamesEqualTheRuntimeNameHash) {
    for (const char* fixture : {"word/word_images.docx", "sheet/sheet_formulas.xlsx", "slides/slides_minimal.pptx"}) {
        OpenPackage pkg(Copy(fixture));
        for (const ZipEntryInfo& e : pkg.reader.ListEntries())
            EXPECT_EQ(e.nameHash, VRN::OfficeOpenXML::HashName(e.name.c_str())) << Utf8Of(e.name);
    }
}

TEST_F(ZipReaderTest, PackageListingIsInDirectoryOrder) {
    fs::path path = Copy("slides/slides_minimal.pptx");
    auto listed = ListZipPackageEntries(L(path.string()));
    if (HavePeer()) {
        std::vector<std::string> names;
        for (const ZipEntryInfo& e : listed) names.push_back(Utf8Of(e.name));
        std::vector<std::string> peerNames;
        for (const std::string& line : PeerInfo(path)) peerNames.push_back(line.substr(0, line.find('|')));
        EXPECT_EQ(names, peerNames);
    }
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(CodeOf([&] { ListZipPackageEntries(L((dir / "absent.pptx").string())); }), ZipError::CannotRead);
    EXPECT_EQ(CodeOf([&] { ListZipPackageEntries(L(Copy("malformed/bad_empty.pptx").string())); }),
              ZipError::CannotRead);
}

TEST_F(ZipReaderTest, ListsEntriesInReverseDirectoryOrder) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path path = Copy("sheet/sheet_formulas.xlsx");
    std::vector<std::string> peerNames;
    for (const std::string& line : PeerInfo(path)) peerNames.push_back(line.substr(0, line.find('|')));
    ASSERT_FALSE(peerNames.empty());

    OpenPackage pkg(path);
    std::vector<std::string> ours;
    for (const ZipEntryInfo& e : pkg.reader.ListEntries()) ours.push_back(Utf8Of(e.name));
    std::reverse(ours.begin(), ours.end());
    EXPECT_EQ(ours, peerNames);
}

// Every entry we read from a package equals what Python's zipfile reads.
class ZipPeerTest : public ZipTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ZipPeerTest, EveryEntryEqualsThePeersBytes) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path path = Copy(GetParam());
    auto peer = PeerRead(path, dir / "peer");
    ASSERT_FALSE(peer.empty());
    OpenPackage pkg(path);
    size_t compared = 0;
    for (const ZipEntryInfo& e : pkg.reader.ListEntries()) {
        std::string name = Utf8Of(e.name);
        ASSERT_TRUE(peer.count(name)) << name;
        EXPECT_EQ(ReadEntry(pkg.reader, name), peer[name]) << name;
        ++compared;
    }
    EXPECT_EQ(compared, pkg.reader.ListEntries().size());
}

INSTANTIATE_TEST_SUITE_P(Packages, ZipPeerTest,
                         ::testing::Values("word/word_kitchen_sink.docx", "word/word_images.docx",
                                           "sheet/sheet_formulas.xlsx", "slides/slides_minimal.pptx",
                                           "malformed/bad_path_traversal.docx", "malformed/bad_duplicate_member.docx",
                                           "zip/stored_and_utf8.zip", "zip/hash_collision.zip"));

TEST_F(ZipReaderTest, DuplicateNamesFindTheLaterEntry) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path path = Copy("malformed/bad_duplicate_member.docx");
    auto peer = PeerRead(path, dir / "peer");
    OpenPackage pkg(path);
    size_t copies = 0;
    for (const ZipEntryInfo& e : pkg.reader.ListEntries()) copies += Utf8Of(e.name) == "word/document.xml";
    EXPECT_EQ(copies, 2u);
    // The list runs backwards, so the first record of that name is the later one.
    ZipEntryInfo found = pkg.reader.FindEntry(L("word/document.xml"));
    for (const ZipEntryInfo& e : pkg.reader.ListEntries())
        if (Utf8Of(e.name) == "word/document.xml") {
            EXPECT_EQ(e.entryIndex, found.entryIndex);
            break;
        }
    EXPECT_EQ(ReadEntry(pkg.reader, "word/document.xml"), peer["word/document.xml"]);
}

TEST_F(ZipReaderTest, NamesWithTheSameHashAreToldApartByName) {
    OpenPackage pkg(Copy("zip/hash_collision.zip"));
    ZipEntryInfo a = pkg.reader.FindEntry(L("word/media/image208506.png"));
    ZipEntryInfo b = pkg.reader.FindEntry(L("word/media/image272127.png"));
    EXPECT_EQ(a.nameHash, b.nameHash);
    EXPECT_NE(a.entryIndex, b.entryIndex);
    auto text = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
    EXPECT_EQ(text(ReadEntry(pkg.reader, "word/media/image208506.png")), "first image bytes");
    EXPECT_EQ(text(ReadEntry(pkg.reader, "word/media/image272127.png")), "second image bytes, different");
    // Same hash, name absent from the archive.
    EXPECT_EQ(CodeOf([&] { pkg.reader.FindEntry(L("word/media/image000000.png")); }), ZipError::NoEntry);
}

TEST_F(ZipReaderTest, NamesThatAreNotUtf8MakeTheDirectoryUnreadable) {
    // A decoder error would escape every caller that catches the engines' errors.
    EXPECT_EQ(OpenCode(Copy("zip/bad_utf8_name.zip")), ZipError::CannotRead);
    OpenPackage pkg(Copy("zip/long_name.zip"));
    lmstring broken(u"a");
    broken.push_back(static_cast<char16_t>(0xD800));  // a lone surrogate
    EXPECT_EQ(CodeOf([&] { pkg.reader.FindEntry(broken); }), ZipError::NoEntry);
}

TEST_F(ZipReaderTest, LongNamesAreKeptTo255Bytes) {
    OpenPackage pkg(Copy("zip/long_name.zip"));
    EXPECT_EQ(CodeOf([&] { pkg.reader.FindEntry(L(std::string(300, 'a'))); }), ZipError::NoEntry);
    ZipEntryInfo e = pkg.reader.FindEntry(L(std::string(255, 'a')));
    EXPECT_EQ(e.name.size(), 255u);
    auto data = ReadEntry(pkg.reader, std::string(255, 'a'));
    EXPECT_EQ(std::string(data.begin(), data.end()), "long name data");
}

TEST_F(ZipReaderTest, DamagedOrForeignFilesDoNotOpen) {
    const char* cases[] = {
        "malformed/bad_empty.docx",         "malformed/bad_empty.pptx",          "malformed/bad_empty.xlsx",
        "malformed/bad_not_zip.docx",       "malformed/bad_truncated_60pct.docx", "malformed/bad_truncated_half.pptx",
        "malformed/bad_truncated_tail22.xlsx",
    };
    for (const char* c : cases) EXPECT_EQ(OpenCode(Copy(c)), ZipError::CannotRead) << c;
}

TEST_F(ZipReaderTest, DamagedEntryDataIsAReadError) {
    struct {
        const char* fixture;
        const char* entry;
    } cases[] = {
        {"malformed/bad_crc_document_xml.docx", "word/document.xml"},  // corrupt deflate data
        {"malformed/bad_size_mismatch.docx", "word/document.xml"},     // directory claims 100 bytes
        {"zip/method_bzip2.zip", "word/document.xml"},                 // a method we do not inflate
    };
    for (const auto& c : cases) {
        OpenPackage pkg(Copy(c.fixture));
        EXPECT_EQ(CodeOf([&] { ReadEntry(pkg.reader, c.entry); }), ZipError::CannotRead) << c.fixture;
        // The rest of the package still reads.
        EXPECT_FALSE(ReadEntry(pkg.reader, "[Content_Types].xml").empty()) << c.fixture;
    }
}

TEST_F(ZipReaderTest, CrcMismatchIsReportedAtTheEndOfTheData) {
    // Flip one byte of a stored entry's data: inflating cannot notice, the CRC can.
    fs::path path = Copy("zip/stored_and_utf8.zip");
    auto bytes = ReadFileBytes(path);
    size_t dataStart = 30 + std::string("stored.bin").size();
    ASSERT_EQ(bytes[dataStart + 10], 10);
    bytes[dataStart + 10] ^= 0xFF;
    WriteFileBytes(path, bytes);

    OpenPackage pkg(path);
    auto stream = pkg.reader.OpenEntryStream(L("stored.bin"), false);
    std::vector<uint8_t> buffer(1024);
    EXPECT_EQ(stream->Read(buffer.data(), 1024), 1024u);
    EXPECT_EQ(CodeOf([&] { stream->Read(buffer.data(), 1024); }), ZipError::CannotRead);
    // The failure sticks: it never turns into a clean end of data.
    EXPECT_EQ(CodeOf([&] { stream->Read(buffer.data(), 1024); }), ZipError::CannotRead);
}

TEST_F(ZipReaderTest, StreamReadsAnswerZeroForNothingAndAtTheEnd) {
    OpenPackage pkg(Copy("zip/stored_and_utf8.zip"));
    auto stream = pkg.reader.OpenEntryStream(L("stored.bin"), false);
    uint8_t buffer[100];
    EXPECT_EQ(stream->Read(nullptr, 100), 0u);
    EXPECT_EQ(stream->Read(buffer, 0), 0u);
    auto all = ReadAll(*stream, 100);
    ASSERT_EQ(all.size(), 1024u);
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], uint8_t(i));
    EXPECT_EQ(stream->Read(buffer, 100), 0u);
    EXPECT_EQ(stream->Read(buffer, 100), 0u);
    auto utf8Name = ReadEntry(pkg.reader, "docs/r\xC3\xA9sum\xC3\xA9.xml");
    EXPECT_EQ(std::string(utf8Name.begin(), utf8Name.end()), "<r/>");
}

TEST_F(ZipReaderTest, SeparateStreamKeepsReadingWhileMainStreamsComeAndGo) {
    if (!HavePeer()) GTEST_SKIP() << "python3 not installed";
    fs::path path = Copy("word/word_kitchen_sink.docx");
    auto peer = PeerRead(path, dir / "peer");
    OpenPackage pkg(path);
    auto separate = pkg.reader.OpenEntryStream(L("word/document.xml"), true);
    std::vector<uint8_t> got;
    std::vector<uint8_t> buffer(512);
    for (const char* other : {"word/styles.xml", "[Content_Types].xml", "word/settings.xml"}) {
        uint32_t n = separate->Read(buffer.data(), 512);
        got.insert(got.end(), buffer.begin(), buffer.begin() + n);
        EXPECT_EQ(ReadEntry(pkg.reader, other), peer[other]) << other;
    }
    auto rest = ReadAll(*separate, 512);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, peer["word/document.xml"]);
}

TEST_F(ZipReaderTest, AnOlderStreamOnTheSameHandleFailsInsteadOfReadingAnotherEntry) {
    OpenPackage pkg(Copy("word/word_kitchen_sink.docx"));
    auto expected = ReadEntry(pkg.reader, "word/styles.xml");
    auto older = pkg.reader.OpenEntryStream(L("word/document.xml"), false);
    auto newer = pkg.reader.OpenEntryStream(L("word/styles.xml"), false);
    uint8_t buffer[64];
    EXPECT_EQ(CodeOf([&] { older->Read(buffer, sizeof buffer); }), ZipError::CannotRead);
    // Destroying the older stream leaves the newer one's entry open.
    older.reset();
    EXPECT_EQ(ReadAll(*newer), expected);
}

TEST_F(ZipReaderTest, StreamsFailAfterTheReaderIsClosed) {
    OpenPackage pkg(Copy("word/word_kitchen_sink.docx"));
    auto main = pkg.reader.OpenEntryStream(L("word/document.xml"), false);
    auto separate = pkg.reader.OpenEntryStream(L("word/styles.xml"), true);
    pkg.reader.Close();
    pkg.reader.CloseSeparateHandle();
    uint8_t buffer[64];
    EXPECT_EQ(CodeOf([&] { main->Read(buffer, sizeof buffer); }), ZipError::CannotRead);
    EXPECT_EQ(CodeOf([&] { separate->Read(buffer, sizeof buffer); }), ZipError::CannotRead);
    EXPECT_EQ(CodeOf([&] { pkg.reader.FindEntry(L("word/document.xml")); }), ZipError::NoEntry);
}

TEST_F(ZipReaderTest, BombsStreamInBoundedChunks) {
    OpenPackage pkg(Copy("malformed/bomb_document_xml_256MiB.docx"));
    ZipEntryInfo e = pkg.reader.FindEntry(L("word/document.xml"));
    EXPECT_GE(e.uncompressedSize, 256u * 1024 * 1024);
    auto stream = pkg.reader.OpenEntryStream(L("word/document.xml"), false);
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t total = 0;
    while (uint32_t n = stream->Read(buffer.data(), uint32_t(buffer.size()))) total += n;
    EXPECT_EQ(total, e.uncompressedSize);

    OpenPackage big(Copy("malformed/bomb_extra_member_1GiB.xlsx"));
    ZipEntryInfo padding = big.reader.FindEntry(L("customXml/padding.bin"));
    EXPECT_EQ(padding.uncompressedSize, 1024u * 1024 * 1024);
    auto head = big.reader.OpenEntryStream(L("customXml/padding.bin"), false);
    EXPECT_EQ(head->Read(buffer.data(), uint32_t(buffer.size())), buffer.size());
    head.reset();
    EXPECT_FALSE(ReadEntry(big.reader, "xl/workbook.xml").empty());
}

// Fail the Nth read or seek while a package is opened and every entry read: the
// reader throws the zip layer's read error or delivers the right bytes, never
// other bytes.
TEST_F(ZipReaderTest, EveryReadFailureIsAnErrorNeverWrongData) {
    fs::path path = Copy("word/word_lists.docx");
    std::map<std::string, std::vector<uint8_t>> expected;
    {
        OpenPackage pkg(path);
        for (const ZipEntryInfo& e : pkg.reader.ListEntries())
            expected[Utf8Of(e.name)] = ReadEntry(pkg.reader, Utf8Of(e.name));
    }
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(std::make_shared<VRN::LMDefaultFileOperations>());
    for (uint32_t op : {uint32_t(VRN::LM_FaultFileOperations::OpRead), uint32_t(VRN::LM_FaultFileOperations::OpSeek)}) {
        for (uint64_t n = 1;; ++n) {
            ASSERT_LT(n, 100000u);
            VRN::LMInstallFileOperations(fault);
            fault->FailAt(op, n);
            void* handle = FileOps_fopen(path.string().c_str(), "rb");
            ASSERT_NE(handle, nullptr);
            int code = 0;
            {
                ZipArchiveReader reader;
                try {
                    reader.Open(handle);
                    for (const auto& [name, bytes] : expected) {
                        std::vector<uint8_t> got;
                        int entryCode = CodeOf([&] { got = ReadEntry(reader, name); });
                        if (entryCode == 0) EXPECT_EQ(got, bytes) << name << " op " << op << " call " << n;
                        else code = entryCode;
                    }
                } catch (const CsException& e) {
                    code = e.code;
                }
                reader.Close();
            }
            FileOps_fclose(handle);
            bool fired = fault->Fired();
            VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
            EXPECT_TRUE(code == 0 || code == ZipError::CannotRead) << code;
            if (!fired) break;
        }
    }
}
