// Replays the formula fuzz target's seed corpus (the formulas of real workbooks)
// under the ordinary test build, so every seed runs with the sanitizers.
#include <gtest/gtest.h>

#include "fuzz/formula_parser_fuzzer.cpp"
#include "tests/support/FuzzCorpus.h"

TEST(FormulaParserFuzzCorpus, EverySeedRunsCleanly) {
    EXPECT_GT(fuzzcorpus::Replay("formula_parser", LLVMFuzzerTestOneInput), 0u);
}
