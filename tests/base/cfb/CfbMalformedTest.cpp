// Damaged compound files written by a fault generator: each is refused with its
// own result code (at open, or when its damaged stream is read) and none crashes.
#include <gtest/gtest.h>

#include "CfbTestSupport.h"

using namespace cfbtest;

namespace {

struct Outcome {
    SsrwResult open = 0;
    SsrwResult read = 0;  // first failure while reading every stream
};

Outcome Probe(const std::string& path) {
    InstallDefaultFileOps();
    Outcome out;
    void* h = FileOps_fopen(path.c_str(), "rb");
    if (!h) {
        out.open = -100;
        return out;
    }
    SsrwFile* file = nullptr;
    out.open = SsrwOpenFile(h, SSRW_READ, &file);
    if (out.open == 0) {
        Tree t;
        out.read = ReadTreeOf(file, &t);
        SsrwCloseFile(&file);
    }
    FileOps_fclose(h);
    return out;
}

struct Case {
    const char* file;
    SsrwResult open;
    SsrwResult read;
};

class CfbMalformed : public ::testing::TestWithParam<Case> {};

TEST_P(CfbMalformed, RefusedWithItsCode) {
    const Case& c = GetParam();
    InstallDefaultFileOps();
    std::string path = std::string("fixtures/malformed/") + c.file;
    auto before = FileBytes(path);
    ASSERT_FALSE(before.empty());
    Outcome o = Probe(path);
    EXPECT_EQ(o.open, c.open);
    EXPECT_EQ(o.read, c.read);
    EXPECT_EQ(FileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CfbMalformed,
    ::testing::Values(Case{"bad_cfb_magic.doc", SSRW_NOT_CFB, 0},
                      Case{"bad_cfb_sector_shift.doc", SSRW_NOT_CFB, 0},
                      // FAT beyond the end: the directory chain cannot be followed.
                      Case{"bad_cfb_header_only.ppt", SSRW_DAMAGED, 0},
                      Case{"bad_cfb_fat_loop.doc", SSRW_DAMAGED, 0},
                      // The directory chain starts in a FAT sector.
                      Case{"bad_cfb_dir_sector.doc", SSRW_DAMAGED, 0},
                      // No FAT loads, so the mini FAT's length is beyond the table.
                      Case{"bad_cfb_difat_oob.doc", SSRW_INVALID, 0},
                      // Opens; the 2 GiB stream needs more sectors than the table has.
                      Case{"bad_cfb_stream_size.doc", 0, SSRW_INVALID},
                      Case{"bad_cfb_truncated.xls", SSRW_IO, 0}),
    [](const auto& info) {
        std::string n = info.param.file;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
