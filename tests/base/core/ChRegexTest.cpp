// The PCRE2 wrapper: compiling, capture offsets, anchoring and "^" at the start
// offset, subjects it refuses, and the limits that end runaway backtracking.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/core/ChRegex.h"

TEST(ChRegex, CompileErrorsAreReported) {
    ChRegex bad("(a");
    EXPECT_FALSE(bad.IsValid());
    EXPECT_FALSE(bad.CompileError().empty());
    EXPECT_EQ(bad.CompileErrorOffset(), 2u);
    ChRegexMatch m;
    EXPECT_EQ(bad.Match("a", 0, m), ChRegexResult::Error);
}

TEST(ChRegex, GroupsGiveByteOffsets) {
    ChRegex re(R"((\p{L}+)(-)?(\d+))");
    ASSERT_TRUE(re.IsValid());
    EXPECT_EQ(re.CaptureCount(), 3u);
    ChRegexMatch m;
    ASSERT_EQ(re.Match("..\xC3\xA9t\xC3\xA9" "42", 0, m), ChRegexResult::Match);
    ASSERT_EQ(m.groups.size(), 4u);
    EXPECT_EQ(m.groups[0].begin, 2u);
    EXPECT_EQ(m.groups[1].end, 7u);
    EXPECT_FALSE(m.groups[2].Matched());
    EXPECT_EQ(m.groups[3].begin, 7u);
    EXPECT_EQ(m.groups[3].Length(), 2u);
}

TEST(ChRegex, StartOffsetAnchoringAndCaret) {
    ChRegex re("(?:^|,)x");
    ChRegexMatch m;
    EXPECT_EQ(re.Match("x", 0, m), ChRegexResult::Match);
    // "^" holds at offset 0 of the subject only, not at the start offset.
    EXPECT_EQ(re.Match("ax", 1, m), ChRegexResult::NoMatch);
    ASSERT_EQ(re.Match("ab,x", 1, m), ChRegexResult::Match);
    EXPECT_EQ(m.groups[0].begin, 2u);
    EXPECT_EQ(re.Match("ab,x", 1, m, ChRegex::kAnchored), ChRegexResult::NoMatch);
    EXPECT_EQ(re.Match("ab,x", 2, m, ChRegex::kAnchored), ChRegexResult::Match);
    EXPECT_EQ(re.Match("", 0, m), ChRegexResult::NoMatch);
    EXPECT_EQ(re.Match(std::string_view(), 0, m), ChRegexResult::NoMatch);
}

TEST(ChRegex, RefusesBadSubjects) {
    ChRegex re("a");
    ChRegexMatch m;
    EXPECT_EQ(re.Match("abc", 4, m), ChRegexResult::Error);
    EXPECT_EQ(re.Match("\xC3(a", 0, m), ChRegexResult::Error);  // invalid UTF-8 is checked
    EXPECT_TRUE(m.groups.empty());
}

TEST(ChRegex, CaseInsensitiveUnicode) {
    ChRegex re("\xC3\xA9t\xC3\xA9", ChRegex::kUtf8 | ChRegex::kCaseless);
    ChRegexMatch m;
    EXPECT_EQ(re.Match("\xC3\x89T\xC3\x89", 0, m), ChRegexResult::Match);
}

TEST(ChRegex, RunawayBacktrackingHitsTheLimit) {
    // The "b" at the end defeats the required-character shortcut.
    const std::string subject = std::string(64, 'a') + "!b";
    ChRegexMatch m;
    ChRegex nested("(a+)+b");
    EXPECT_EQ(nested.Match(subject, 0, m), ChRegexResult::LimitHit);
    ChRegex::Limits small;
    small.matchSteps = 1000;
    ChRegex tight("(a|aa)+b", ChRegex::kUtf8, small);
    EXPECT_EQ(tight.Match(std::string(40, 'a') + "!b", 0, m), ChRegexResult::LimitHit);
    EXPECT_EQ(tight.Match("aab", 0, m), ChRegexResult::Match);
    // The depth limit: one open backtracking point per repeat of the group.
    ChRegex::Limits shallow;
    shallow.depth = 50;
    ChRegex deep("(?:a(?=a|$)|b)*$", ChRegex::kUtf8, shallow);
    EXPECT_EQ(deep.Match(std::string(10000, 'a'), 0, m), ChRegexResult::LimitHit);
}

TEST(ChRegex, SharedAcrossThreads) {
    ChRegex re(R"(\d{3}-\d{4})");
    std::vector<std::thread> threads;
    std::vector<int> found(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            ChRegexMatch m;
            for (int i = 0; i < 200; ++i)
                if (re.Match("call 555-" + std::to_string(1000 + i) + " now", 0, m) == ChRegexResult::Match &&
                    m.groups[0].begin == 5)
                    ++found[t];
        });
    for (auto& th : threads) th.join();
    for (int f : found) EXPECT_EQ(f, 200);
}
