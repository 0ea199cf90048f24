// Replays the OfficeArt record reader's fuzz seed corpus (the drawings of the Word,
// Excel and PowerPoint fixtures, and every minimised crash added to it) through the
// fuzz target under the ordinary test build, with the sanitizers on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#define LLVMFuzzerTestOneInput OfficeArtReaderFuzzOneInput
#include "fuzz/officeart_reader_fuzzer.cpp"
#undef LLVMFuzzerTestOneInput

TEST(OfficeArtFuzzCorpus, EverySeedRunsCleanly) {
    std::filesystem::path dir = std::filesystem::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / "officeart_reader";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(OfficeArtReaderFuzzOneInput(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 30u);
}
