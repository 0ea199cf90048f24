// Replays the property-set reader's fuzz seed corpus through the fuzz target under
// the ordinary test build, so every seed (and every minimised crash added to it)
// runs with the sanitizers on each test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The compound-file reader's target shares this binary: the entry point is renamed here.
#define LLVMFuzzerTestOneInput PropSetReaderFuzzOneInput
#include "fuzz/propset_reader_fuzzer.cpp"
#undef LLVMFuzzerTestOneInput

TEST(PropSetFuzzCorpus, EverySeedRunsCleanly) {
    std::filesystem::path dir = std::filesystem::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / "propset_reader";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(PropSetReaderFuzzOneInput(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}
