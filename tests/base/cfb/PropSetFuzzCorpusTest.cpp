// Replays the property-set reader's fuzz seed corpus through the fuzz target under
// the ordinary test build, so every seed (and every minimised crash added to it)
// runs with the sanitizers on each test run.
#include <gtest/gtest.h>

#include "tests/support/FuzzCorpus.h"

// The compound-file reader's target shares this binary: the entry point is renamed here.
#define LLVMFuzzerTestOneInput PropSetReaderFuzzOneInput
#include "fuzz/propset_reader_fuzzer.cpp"
#undef LLVMFuzzerTestOneInput

TEST(PropSetFuzzCorpus, EverySeedRunsCleanly) {
    EXPECT_GT(fuzzcorpus::Replay("propset_reader", PropSetReaderFuzzOneInput), 0u);
}
