// Replays the mail-envelope parser's fuzz seed corpus through the fuzz target in
// the ordinary test run.
#include <gtest/gtest.h>

#include "fuzz/mso_envelope_fuzzer.cpp"
#include "tests/support/FuzzCorpus.h"

TEST(MsoEnvelopeFuzzCorpus, EverySeedRunsCleanly) {
    EXPECT_GT(fuzzcorpus::Replay("mso_envelope", LLVMFuzzerTestOneInput), 3u);
}
