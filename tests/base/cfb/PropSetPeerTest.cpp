// Property sets of documents written by other programs read by this library and
// by olefile's get_metadata(), line for line. Skipped where Debian's python3 with olefile is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CfbTestSupport.h"
#include "base/cfb/SsrwPropSet.h"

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

std::set<std::string> PeerLines(const std::string& path) {
    std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/base/cfb/olefile_propsets.py";
    std::string out;
    FILE* p = popen((std::string(kPython) + " '" + script + "' '" + path + "'").c_str(), "r");
    if (!p) return {};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << path;
    std::set<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        if (end > start) lines.insert(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > 64) {
        uint64_t h = 0xCBF29CE484222325ULL;
        for (uint8_t b : bytes) {
            h ^= b;
            h *= 0x100000001B3ULL;
        }
        char text[64];
        std::snprintf(text, sizeof text, "h:%zu:%016llx", bytes.size(), static_cast<unsigned long long>(h));
        return text;
    }
    std::string out = "x:";
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// Our reading of one set in the peer's line format; types the peer does not read are left out.
void OurLines(SsrwStorage* root, char tag, const SsrwFormatId& id, uint32_t last, std::set<std::string>* lines) {
    SsrwPropSectionHandle* h = nullptr;
    if (SsrwOpenPropertySection(root, id, &h) != SSRW_OK) return;
    for (uint32_t pid = 1; pid <= last; ++pid) {
        SsrwPropVariant v;
        if (SsrwPropGetValue(h->section, pid, &v) != SSRW_OK) continue;
        std::string text;
        const uint64_t seconds = ((uint64_t(v.word1) << 32) | v.word0) / 10000000;
        switch (v.type) {
            case SSRW_VT_I2: text = "i:" + std::to_string(int16_t(v.word0)); break;
            case SSRW_VT_I4: case SSRW_VT_INT:
                // get_metadata gives the edit time as a plain number whether it is stored as a time or not.
                text = (tag == 'S' && pid == 10 ? "n:" : "i:") + std::to_string(v.word0);
                break;
            case SSRW_VT_BOOL: text = std::string("b:") + (v.word0 ? "1" : "0"); break;
            case SSRW_VT_LPSTR: case SSRW_VT_BLOB: text = Hex(std::vector<uint8_t>(v.bytes, v.bytes + v.size)); break;
            case SSRW_VT_CF: {
                std::vector<uint8_t> all = {uint8_t(v.word0), uint8_t(v.word0 >> 8), uint8_t(v.word0 >> 16),
                                            uint8_t(v.word0 >> 24)};
                all.insert(all.end(), v.bytes, v.bytes + v.size);
                text = Hex(all);
                break;
            }
            case SSRW_VT_FILETIME:
                text = tag == 'S' && pid == 10 ? "n:" + std::to_string(seconds)
                                               : "t:" + std::to_string(int64_t(seconds) - 11644473600LL);
                break;
            default: break;
        }
        if (!text.empty()) lines->insert(std::string(1, tag) + " " + std::to_string(pid) + " " + text);
        SsrwPropVariantClear(&v);
    }
    SsrwClosePropertySection(&h);
}

TEST(PropSetPeer, SetsOfRealDocumentsEqualOlefilesMetadata) {
    if (!PeerAvailable()) GTEST_SKIP() << "olefile under /usr/bin/python3 is not installed";
    InstallDefaultFileOps();
    const char* files[] = {"fixtures/word/word_kitchen_sink.doc",  "fixtures/word/word_unicode.doc",
                           "fixtures/word/word_styles.doc",        "fixtures/sheet/sheet_formulas.xls",
                           "fixtures/sheet/sheet_numfmt.gnumeric.xls", "fixtures/slides/slides_minimal.ppt",
                           "fixtures/encrypted/enc_word_tables.doc"};
    for (const char* path : files) {
        SCOPED_TRACE(path);
        std::set<std::string> peer = PeerLines(path);
        ASSERT_FALSE(peer.empty());
        void* handle = FileOps_fopen(path, "rb");
        ASSERT_NE(handle, nullptr);
        SsrwFile* file = nullptr;
        ASSERT_EQ(SsrwOpenFile(handle, SSRW_READ, &file), 0);
        SsrwStorage* root = nullptr;
        ASSERT_EQ(SsrwGetRootStorage(file, &root), 0);
        std::set<std::string> ours;
        OurLines(root, 'S', kSsrwSummaryInformation, 19, &ours);
        OurLines(root, 'D', kSsrwDocumentSummaryInformation, 28, &ours);
        EXPECT_EQ(SsrwCloseFile(&file), 0);
        FileOps_fclose(handle);
        EXPECT_EQ(ours, peer);
    }
}

}  // namespace
