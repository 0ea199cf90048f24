// Replays the zip fuzzer's seed corpus (and every crash added to it) through the
// fuzz entry in the ordinary test run.
#include <gtest/gtest.h>

#include "fuzz/zip_reader_fuzzer.cpp"
#include "tests/ooxml/zip/ZipTestSupport.h"

TEST(ZipFuzzReplayTest, EverySeedRunsCleanly) {
    namespace fs = std::filesystem;
    fs::path corpus = fs::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / "zip_reader";
    size_t seeds = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        auto bytes = ziptest::ReadFileBytes(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
}
