// Replays the zip fuzzer's seed corpus (and every crash added to it) through the
// fuzz entry in the ordinary test run.
#include <gtest/gtest.h>

#include "fuzz/zip_reader_fuzzer.cpp"
#include "tests/ooxml/zip/ZipTestSupport.h"
#include "tests/support/FuzzCorpus.h"

TEST(ZipFuzzReplayTest, EverySeedRunsCleanly) {
    EXPECT_GT(fuzzcorpus::Replay("zip_reader", LLVMFuzzerTestOneInput), 0u);
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
}
