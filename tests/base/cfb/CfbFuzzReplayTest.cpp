// Replays the compound-file fuzzer's seed corpus (and every crash added to it)
// through the fuzz entry in the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/cfb_reader_fuzzer.cpp"

TEST(CfbFuzzReplay, EverySeedRunsCleanly) {
    namespace fs = std::filesystem;
    fs::path corpus = fs::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / "cfb_reader";
    size_t seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 10u);
}
