// Files large enough to need every table the writer can grow (a DIFAT beyond the
// header's 109 entries, a multi-sector directory and mini stream), in both sector
// sizes, read by olefile exactly as they were written. Skipped without olefile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "CfbTestSupport.h"

using namespace cfbtest;

namespace {

bool OlefileAvailable() {
    static int available = -1;
    if (available < 0) available = std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0;
    return available == 1;
}

std::string Fnv64Text(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// olefile's lines for a file, through the listing script of the library's peer test.
std::set<std::string> OlefileLines(const std::string& path, int* status) {
    std::string cmd = std::string("/usr/bin/python3 '") + LUMORA_SOURCE_DIR + "/tests/base/cfb/olefile_listing.py' '" +
                      path + "' strict";
    std::set<std::string> lines;
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        *status = -1;
        return lines;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = pclose(p);
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        lines.insert(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines olefile should give for a tree written with zero class ids.
std::set<std::string> ExpectedLines(const Tree& tree) {
    std::set<std::string> lines{"R\t\t0\t\t-"};
    for (const auto& [path, bytes] : tree) {
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            lines.insert("S\t" + path.substr(0, slash) + "\t0\t\t-");
        if (path.back() != '/') lines.insert("F\t" + path + "\t" + std::to_string(bytes.size()) + "\t\t" + Fnv64Text(bytes));
    }
    return lines;
}

// Large streams and many small ones spread over storages.
Tree ScaleTree(int large, size_t largeSize, int small) {
    Tree t;
    for (int i = 0; i < large; ++i) t["Big" + std::to_string(i)] = Pattern(largeSize + size_t(i) * 977, uint32_t(i + 1));
    for (int i = 0; i < small; ++i)
        t["Dir" + std::to_string(i % 7) + "/S" + std::to_string(i)] = Pattern(size_t(i * 37 % 4000), uint32_t(1000 + i));
    t["Dir0/Inner/Deeper/Last"] = Pattern(70000, 9);
    t["Hollow/"];
    return t;
}

SsrwResult WriteTreeWithSectors(const std::string& path, const Tree& tree, uint32_t sectorSize) {
    void* h = FileOps_fopen(path.c_str(), "w+b");
    if (!h) return SSRW_IO;
    SsrwFile* file = nullptr;
    SsrwResult r = SsrwCreateFile(h, SSRW_WRITE, sectorSize, &file);
    SsrwStorage* root = nullptr;
    if (r == 0) r = SsrwGetRootStorage(file, &root);
    std::map<std::string, SsrwStorage*> open;
    for (const auto& [p, bytes] : tree) {
        if (r) break;
        // Every path here is at most a chain of storages and a stream.
        SsrwStorage* parent = root;
        size_t start = 0;
        for (size_t slash = p.find('/'); slash != std::string::npos && r == 0; slash = p.find('/', slash + 1)) {
            std::string dir = p.substr(0, slash);
            auto it = open.find(dir);
            if (it == open.end()) {
                SsrwStorage* created = nullptr;
                r = SsrwCreateStorage(parent, W(p.substr(start, slash - start)).c_str(), &created);
                it = open.emplace(dir, created).first;
            }
            parent = it->second;
            start = slash + 1;
        }
        if (r || p.back() == '/') continue;
        uint32_t n = uint32_t(bytes.size());
        static const uint8_t nothing = 0;
        r = SsrwPutStream(parent, W(p.substr(start)).c_str(), n ? bytes.data() : &nothing, &n);
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (it->second) SsrwCloseStorage(&it->second);
    SsrwResult c = file ? SsrwCloseFile(&file) : 0;
    FileOps_fclose(h);
    return r ? r : c;
}

struct ScaleCase {
    const char* name;
    uint32_t sectorSize;
    int large;
    size_t largeSize;
    int small;
};

class CfbScalePeer : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CfbScalePeer, OlefileReadsWhatWasWritten) {
    if (!OlefileAvailable()) GTEST_SKIP() << "python3 with olefile not installed";
    const ScaleCase& c = GetParam();
    Tree tree = ScaleTree(c.large, c.largeSize, c.small);
    std::string path = TempPath(std::string("scale_") + c.name + ".cfb");
    ASSERT_EQ(WriteTreeWithSectors(path, tree, c.sectorSize), 0);

    std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_GT(bytes.size(), 512u);
    // Version 4 for 4096-byte sectors, 3 otherwise; the sector shift matches.
    EXPECT_EQ(bytes[26], c.sectorSize == 4096 ? 4 : 3);
    EXPECT_EQ(bytes[30], c.sectorSize == 4096 ? 12 : 9);
    uint32_t difatSectors = bytes[72] | bytes[73] << 8 | bytes[74] << 16 | uint32_t(bytes[75]) << 24;
    if (c.sectorSize == 512) {
        EXPECT_GE(difatSectors, 1u);
    }

    Tree back;
    ASSERT_EQ(ReadTree(path, &back), 0);
    for (const auto& [p, data] : tree) {
        if (p.back() != '/') {
            EXPECT_EQ(back[p], data) << p;
        }
    }

    int status = 0;
    std::set<std::string> peer = OlefileLines(path, &status);
    EXPECT_EQ(status, 0) << "olefile reported a defect";
    EXPECT_EQ(peer, ExpectedLines(tree));
}

// 512-byte sectors: 110 FAT sectors need a DIFAT sector past the header's 109.
INSTANTIATE_TEST_SUITE_P(Files, CfbScalePeer,
                         ::testing::Values(ScaleCase{"difat", 512, 3, 2500000, 1200},
                                           ScaleCase{"version4", 4096, 2, 1500000, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
