// Replays the compound-file fuzzer's seed corpus (and every crash added to it)
// through the fuzz entry in the ordinary test run.
#include <gtest/gtest.h>

#include "fuzz/cfb_reader_fuzzer.cpp"
#include "tests/support/FuzzCorpus.h"

TEST(CfbFuzzReplay, EverySeedRunsCleanly) {
    EXPECT_GT(fuzzcorpus::Replay("cfb_reader", LLVMFuzzerTestOneInput), 10u);
}
