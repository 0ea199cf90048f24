// Replays the XML reader's fuzz seed corpus through the fuzz target under the
// ordinary test build, so every seed (and every minimised crash added to it)
// runs with the sanitizers on each test run.
#include <gtest/gtest.h>

#include "fuzz/xml_parser_fuzzer.cpp"
#include "tests/support/FuzzCorpus.h"

TEST(XmlParserFuzzCorpus, EverySeedRunsCleanly) {
    EXPECT_GT(fuzzcorpus::Replay("xml_parser", LLVMFuzzerTestOneInput), 0u);
}
