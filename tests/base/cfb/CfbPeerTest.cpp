// Our listing of real documents against olefile's (storages, streams, sizes,
// class ids, stream bytes), and files we write opened by olefile without defects.
// Skipped where Debian's python3 with olefile is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "CfbTestSupport.h"
#include "base/cfb/CfbListing.h"

using namespace cfbtest;

namespace {

const char* kPython = "/usr/bin/python3";

bool PeerAvailable() {
    static int available = -1;
    if (available < 0) {
        std::string cmd = std::string(kPython) + " -c 'import olefile' >/dev/null 2>&1";
        available = std::system(cmd.c_str()) == 0 ? 1 : 0;
    }
    return available == 1;
}

std::string Shell(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = pclose(p);
    return out;
}

std::set<std::string> PeerListing(const std::string& path, bool strict, int* status) {
    std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/base/cfb/olefile_listing.py";
    std::string out = Shell(std::string(kPython) + " '" + script + "' '" + path + "'" + (strict ? " strict" : ""), status);
    std::set<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        lines.insert(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Fnv64(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::set<std::string> OurListing(const std::string& path) {
    std::set<std::string> lines;
    void* h = FileOps_fopen(path.c_str(), "rb");
    SsrwFile* file = nullptr;
    EXPECT_EQ(SsrwOpenFile(h, SSRW_READ, &file), 0);
    if (!file) {
        FileOps_fclose(h);
        return lines;
    }
    std::vector<CfbEntryInfo> entries;
    EXPECT_EQ(CfbListEntries(file, &entries), 0);
    SsrwStorage* root = nullptr;
    SsrwGetRootStorage(file, &root);
    for (const CfbEntryInfo& e : entries) {
        std::string clsid = CfbClsidText(e.clsid);
        if (e.path.empty()) {
            lines.insert("R\t\t0\t" + clsid + "\t-");
        } else if (!e.isStream) {
            lines.insert("S\t" + e.path + "\t0\t" + clsid + "\t-");
        } else {
            // Walk to the stream by its path components.
            std::vector<std::wstring> parts;
            std::u16string u16;
            size_t start = 0;
            while (true) {
                size_t slash = e.path.find('/', start);
                std::string part = e.path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                lmstring wide = FileOps_PathFromUtf8(part.c_str());
                parts.emplace_back(wide.begin(), wide.end());
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            SsrwStorage* s = root;
            std::vector<SsrwStorage*> opened;
            for (size_t i = 0; i + 1 < parts.size(); ++i) {
                SsrwStorage* next = nullptr;
                EXPECT_EQ(SsrwOpenStorage(s, parts[i].c_str(), &next), 0) << e.path;
                if (!next) break;
                opened.push_back(next);
                s = next;
            }
            SsrwStream* st = nullptr;
            std::vector<uint8_t> bytes(size_t(e.size));
            EXPECT_EQ(SsrwOpenStream(s, parts.back().c_str(), &st), 0) << e.path;
            if (st) {
                uint32_t n = uint32_t(bytes.size());
                if (n) EXPECT_EQ(SsrwStreamRead(st, bytes.data(), &n), 0) << e.path;
                EXPECT_EQ(n, bytes.size());
                SsrwCloseStream(&st);
            }
            for (auto it = opened.rbegin(); it != opened.rend(); ++it) SsrwCloseStorage(&*it);
            lines.insert("F\t" + e.path + "\t" + std::to_string(e.size) + "\t" + clsid + "\t" + Fnv64(bytes));
        }
    }
    SsrwCloseFile(&file);
    FileOps_fclose(h);
    return lines;
}

class CfbPeer : public ::testing::TestWithParam<const char*> {};

TEST_P(CfbPeer, ListingMatchesOlefile) {
    if (!PeerAvailable()) GTEST_SKIP() << "python3 with olefile not installed";
    InstallDefaultFileOps();
    std::string path = std::string("fixtures/") + GetParam();
    int status = 0;
    auto peer = PeerListing(path, false, &status);
    ASSERT_EQ(status, 0);
    auto ours = OurListing(path);
    EXPECT_GT(ours.size(), 2u);
    EXPECT_EQ(ours, peer);
}

INSTANTIATE_TEST_SUITE_P(Documents, CfbPeer,
                         ::testing::Values("word/word_styles.doc", "word/word_images.doc", "word/word_unicode.doc",
                                           "sheet/sheet_formulas.xls", "sheet/sheet_numfmt.gnumeric.xls",
                                           "slides/slides_minimal.ppt"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(CfbPeerWriter, WrittenFilesOpenWithoutDefects) {
    if (!PeerAvailable()) GTEST_SKIP() << "python3 with olefile not installed";
    Tree tree;
    tree["\x05SummaryInformation"] = Pattern(400, 1);
    tree["WordDocument"] = Pattern(9000, 2);
    tree["1Table"] = Pattern(4096, 3);
    tree["ObjectPool/_1234/\x01Ole"] = Pattern(20, 4);
    tree["ObjectPool/_1234/Contents"] = Pattern(70000, 5);
    tree["ObjectPool/Empty/"];
    tree["zero"] = {};
    std::string path = TempPath("peer_written.cfb");
    ASSERT_EQ(WriteTree(path, tree), 0);
    int status = 0;
    auto peer = PeerListing(path, true, &status);
    ASSERT_EQ(status, 0) << "olefile reported a defect";
    EXPECT_EQ(OurListing(path), peer);
    EXPECT_EQ(peer.size(), tree.size() + 3);  // the root, ObjectPool and ObjectPool/_1234
}

// Edited in place: metadata moves, streams grow, small ones move around.
TEST(CfbPeerWriter, EditedFileOpensWithoutDefects) {
    if (!PeerAvailable()) GTEST_SKIP() << "python3 with olefile not installed";
    InstallDefaultFileOps();
    std::string path = TempPath("peer_edited.doc");
    ASSERT_TRUE(WriteBytes(path, FileBytes("fixtures/word/word_images.doc")));
    {
        void* h = FileOps_fopen(path.c_str(), "r+b");
        SsrwFile* file = nullptr;
        ASSERT_EQ(SsrwOpenFile(h, SSRW_READWRITE, &file), 0);
        SsrwStorage* root = nullptr;
        SsrwGetRootStorage(file, &root);
        SsrwStream* st = nullptr;
        ASSERT_EQ(SsrwCreateStream(root, L"Added", &st), 0);
        auto data = Pattern(5000, 9);
        uint32_t n = uint32_t(data.size());
        ASSERT_EQ(SsrwStreamWrite(st, data.data(), &n), 0);
        ASSERT_EQ(SsrwCloseStream(&st), 0);
        ASSERT_EQ(SsrwPutStream(root, L"Tiny", "tiny", &(n = 4)), 0);
        ASSERT_EQ(SsrwCloseFile(&file), 0);
        FileOps_fclose(h);
    }
    int status = 0;
    auto peer = PeerListing(path, true, &status);
    ASSERT_EQ(status, 0) << "olefile reported a defect";
    EXPECT_EQ(OurListing(path), peer);
}

}  // namespace

namespace {

// Opens every stream of every storage for writing and closes it at its end, so
// that each small stream moves out of the mini stream and back.
SsrwResult TouchEveryStream(SsrwStorage* storage) {
    SsrwStat* list = nullptr;
    int32_t count = 0;
    SsrwResult r = SsrwStorageEnumerate(storage, &list, &count);
    for (int32_t i = 0; r == 0 && i < count; ++i) {
        if (list[i].isStream) {
            SsrwStream* st = nullptr;
            if ((r = SsrwOpenStream(storage, list[i].name, &st))) break;
            r = SsrwStreamSeek(st, 0, 2);
            SsrwResult c = SsrwCloseStream(&st);
            if (!r) r = c;
        } else {
            SsrwStorage* child = nullptr;
            if ((r = SsrwOpenStorage(storage, list[i].name, &child))) break;
            r = TouchEveryStream(child);
            SsrwResult c = SsrwCloseStorage(&child);
            if (!r) r = c;
        }
    }
    if (list) SsrwFreeStatArray(&list, count);
    return r;
}

}  // namespace

TEST(CfbPeerWriter, RewritingEveryStreamKeepsTheDocument) {
    InstallDefaultFileOps();
    for (const char* fixture : {"fixtures/word/word_images.doc", "fixtures/sheet/sheet_formulas.xls"}) {
        Tree original;
        ASSERT_EQ(ReadTree(fixture, &original), 0);
        std::string path = TempPath("peer_rewritten.cfb");
        ASSERT_TRUE(WriteBytes(path, FileBytes(fixture)));
        void* h = FileOps_fopen(path.c_str(), "r+b");
        SsrwFile* file = nullptr;
        ASSERT_EQ(SsrwOpenFile(h, SSRW_READWRITE, &file), 0);
        SsrwStorage* root = nullptr;
        SsrwGetRootStorage(file, &root);
        EXPECT_EQ(TouchEveryStream(root), 0) << fixture;
        EXPECT_EQ(SsrwCloseFile(&file), 0) << fixture;
        FileOps_fclose(h);
        Tree back;
        ASSERT_EQ(ReadTree(path, &back), 0) << fixture;
        EXPECT_EQ(back, original) << fixture;
        if (PeerAvailable()) {
            int status = 0;
            auto peer = PeerListing(path, true, &status);
            EXPECT_EQ(status, 0) << fixture << ": olefile reported a defect";
        }
    }
}
