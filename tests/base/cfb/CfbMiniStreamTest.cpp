// Small streams going back into the mini stream: a stream that grows after its
// mini sectors were freed takes the freed ones first and new ones at the end,
// so its pieces lie in two places of the file and must still read back whole.
#include <gtest/gtest.h>

#include "CfbTestSupport.h"
#include "base/cfb/SsrwInternal.h"

using namespace cfbtest;

namespace {

TEST(CfbMiniStream, GrownSmallStreamTakesFreedMiniSectorsThenTheEnd) {
    Tree tree;
    tree["A"] = Pattern(200, 1);  // mini sectors 0-3
    tree["B"] = Pattern(200, 2);  // 4-7
    tree["C"] = Pattern(200, 3);  // 8-11
    std::string path = TempPath("mini_regrow.cfb");
    ASSERT_EQ(WriteTree(path, tree), 0);

    void* h = FileOps_fopen(path.c_str(), "r+b");
    ASSERT_NE(h, nullptr);
    SsrwFile* file = nullptr;
    SsrwStorage* root = nullptr;
    ASSERT_EQ(SsrwOpenFile(h, SSRW_READWRITE, &file), 0);
    ASSERT_EQ(SsrwGetRootStorage(file, &root), 0);
    SsrwStream* b = nullptr;
    ASSERT_EQ(SsrwOpenStream(root, L"B", &b), 0);  // moved out: 4-7 are free again
    tree["B"] = Pattern(600, 4);                   // 10 mini sectors: 4-7, then 12-17
    uint32_t n = 600;
    ASSERT_EQ(SsrwStreamWrite(b, tree["B"].data(), &n), 0);
    const uint32_t entry = b->entry;
    ASSERT_EQ(SsrwCloseStream(&b), 0);
    std::vector<uint32_t> chain;
    ASSERT_EQ(file->miniFat.ChainToList(file->dir[entry].startSector, -1, &chain), 0);
    EXPECT_EQ(chain, std::vector<uint32_t>({4, 5, 6, 7, 12, 13, 14, 15, 16, 17}));
    ASSERT_EQ(SsrwCloseFile(&file), 0);
    FileOps_fclose(h);

    Tree back;
    ASSERT_EQ(ReadTree(path, &back), 0);
    EXPECT_EQ(back, tree);
}

}  // namespace
