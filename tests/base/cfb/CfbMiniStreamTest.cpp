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

// Every small stream of a file rewritten in place, each leaving the mini stream
// and going back into the sectors it freed, spread over many mini-stream sectors.
TEST(CfbMiniStream, SmallStreamsRewrittenInPlaceReadBackWhole) {
    Tree tree;
    tree["Dir/"];
    for (int i = 0; i < 40; ++i) tree["Dir/S" + std::to_string(i)] = Pattern(1000 + 37 * i, uint32_t(i));
    std::string path = TempPath("mini_rewrite.cfb");
    ASSERT_EQ(WriteTree(path, tree), 0);

    void* h = FileOps_fopen(path.c_str(), "r+b");
    ASSERT_NE(h, nullptr);
    SsrwFile* file = nullptr;
    SsrwStorage* root = nullptr;
    SsrwStorage* dir = nullptr;
    ASSERT_EQ(SsrwOpenFile(h, SSRW_READWRITE, &file), 0);
    ASSERT_EQ(SsrwGetRootStorage(file, &root), 0);
    ASSERT_EQ(SsrwOpenStorage(root, L"Dir", &dir), 0);
    // Backwards, so that freed mini sectors lie before and after the ones in use.
    for (int i = 39; i >= 0; --i) {
        std::string name = "S" + std::to_string(i);
        std::vector<uint8_t>& bytes = tree["Dir/" + name];
        bytes = Pattern(bytes.size() - 5 * (i % 3), uint32_t(100 + i));
        SsrwStream* s = nullptr;
        ASSERT_EQ(SsrwOpenStream(dir, W(name).c_str(), &s), 0);
        uint32_t n = uint32_t(bytes.size());
        ASSERT_EQ(SsrwStreamWrite(s, bytes.data(), &n), 0);
        ASSERT_EQ(SsrwCloseStream(&s), 0);
    }
    ASSERT_EQ(SsrwCloseStorage(&dir), 0);
    ASSERT_EQ(SsrwCloseFile(&file), 0);
    FileOps_fclose(h);

    Tree back;
    ASSERT_EQ(ReadTree(path, &back), 0);
    EXPECT_EQ(back, tree);
}

}  // namespace
