// lmstring helpers: number scanning at the start of a string, formatted
// appends, control and white-space tests, random names and blank tokens.
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "base/core/lmstringHelpers.h"

namespace {

struct IntegerCase {
    const char16_t* text;
    int base;
    bool ok;
    uint32_t value;
    int32_t consumed;
};

}  // namespace

TEST(lmstringHelpers, ParseStringInteger) {
    const IntegerCase cases[] = {
        {u"", 10, false, 0, 0},
        {u"+5", 10, false, 0, 0},
        {u"-5", 10, false, 0, 0},
        {u"-0", 10, true, 0, 2},
        {u"4294967295", 10, true, 0xFFFFFFFFu, 10},
        {u"4294967296", 10, false, 0, 0},
        {u"99999999999999999999999", 10, false, 0, 0},  // past 64 bits
        {u"12ab", 10, true, 12, 2},
        {u" 7", 10, false, 0, 0},
        {u"x", 10, false, 0, 0},
        {u"ff", 16, true, 255, 2},
        {u"0xFFffFFff", 16, true, 0xFFFFFFFFu, 10},
        {u"0X1g", 16, true, 1, 3},
        {u"0x", 16, true, 0, 1},  // the 0 is the number
        {u"100000000", 16, false, 0, 0},
        {u"00000000000000000000ff", 16, true, 255, 22},
        {u"+f", 16, false, 0, 0},
        {u"-f", 16, false, 0, 0},
        {u"g", 16, false, 0, 0},
        {u" f", 16, false, 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t value = 77;
        int32_t consumed = 99;
        EXPECT_EQ(ParseStringInteger(lmstring(c.text), value, consumed, c.base), c.ok) << lmstring(c.text).size();
        EXPECT_EQ(value, c.ok ? c.value : 77u);
        EXPECT_EQ(consumed, c.consumed);
    }
}

TEST(lmstringHelpers, ParseStringInt32) {
    const struct {
        const char16_t* text;
        bool ok;
        int32_t value;
        int32_t consumed;
    } cases[] = {
        {u"-2147483648", true, INT32_MIN, 11}, {u"2147483647", true, INT32_MAX, 10}, {u"2147483648", false, 0, 0},
        {u"-2147483649", false, 0, 0},         {u"+7", true, 7, 2},                   {u"-", false, 0, 0},
        {u"", false, 0, 0},                    {u"42px", true, 42, 2},                {u"\t1", false, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 5;
        int32_t consumed = 99;
        EXPECT_EQ(ParseStringInt32(lmstring(c.text), value, consumed), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 5);
        EXPECT_EQ(consumed, c.consumed);
    }
}

TEST(lmstringHelpers, ParseStringDouble) {
    const struct {
        const char16_t* text;
        bool ok;
        double value;
        int32_t consumed;
    } cases[] = {
        {u"1.5e3x", true, 1500, 5}, {u"-0.25", true, -0.25, 5}, {u"+.5", true, 0.5, 3},  {u"7.", true, 7, 2},
        {u"2e", true, 2, 1},        {u"2e+x", true, 2, 1},      {u"3E-2", true, 0.03, 4}, {u".", false, 0, 0},
        {u"", false, 0, 0},         {u"-", false, 0, 0},        {u" 1", false, 0, 0},     {u"e5", false, 0, 0},
    };
    for (const auto& c : cases) {
        double value = 9;
        int32_t consumed = 99;
        EXPECT_EQ(ParseStringDouble(lmstring(c.text), value, consumed), c.ok);
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : 9);
        EXPECT_EQ(consumed, c.consumed);
    }
    double huge = 0;
    int32_t consumed = 0;
    EXPECT_TRUE(ParseStringDouble(u"1e999", huge, consumed));
    EXPECT_TRUE(std::isinf(huge));
}

TEST(lmstringHelpers, ParsingIgnoresTheProcessLocale) {
    // A locale with a decimal comma must not change what "1.5" means.
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!set) set = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    double value = 0;
    int32_t consumed = 0;
    EXPECT_TRUE(ParseStringDouble(u"1.5", value, consumed));
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(consumed, 3);
    lmstring s;
    AppendDouble(s, 0.5);
    AppendFormatted(s, "|%.2f", 2.5);
    EXPECT_EQ(s, u"0.500000|2.50");
    std::setlocale(LC_NUMERIC, "C");
    if (!set) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(lmstringHelpers, Appends) {
    const struct {
        uint32_t value;
        int base;
        const char16_t* expected;
    } unsignedCases[] = {{255, 16, u"00FF"}, {0x12345, 16, u"00012345"}, {255, 10, u"255"}, {0xFFFFFFFF, 16, u"FFFFFFFF"}};
    for (const auto& c : unsignedCases) {
        lmstring s(u"x");
        AppendUnsignedNumber(s, c.value, c.base);
        EXPECT_EQ(s, lmstring(u"x") + c.expected);
    }
    lmstring s;
    AppendUnsignedPadded(s, 10, 6, 16);
    AppendUnsignedPadded(s, 0xABCDEF, 2, 16);
    AppendUnsignedPadded(s, 10, 6, 10);
    EXPECT_EQ(s, u"00000AABCDEF10");
    s.clear();
    AppendInt(s, -42);
    AppendDouble(s, 1.0 / 3);
    EXPECT_EQ(s, u"-420.333333");
    s.clear();
    AppendFormatted(s, "[%5.1f|%s]", 2.25, "ok");
    EXPECT_EQ(s, u"[  2.2|ok]");
    s.clear();
    int local = 0;
    char expected[32];
    snprintf(expected, sizeof expected, "%p", static_cast<void*>(&local));
    AppendPointer(s, &local);
    EXPECT_EQ(s, lmstring(expected));
    s.clear();
    AppendFormatted(s, "%0300d", 7);  // longer than any small buffer
    EXPECT_EQ(s.size(), 300u);
    EXPECT_EQ(s.back(), u'7');
}

TEST(lmstringHelpers, ReplaceControlChar) {
    for (char16_t u : {0x00, 0x0B, 0x0C, 0x1F, 0x7F, 0x85, 0x9F}) EXPECT_EQ(ReplaceControlChar(u), u' ') << int(u);
    for (char16_t u : {0x09, 0x0A, 0x0D, 0x20, 0xA0, 0x61, 0x2028, 0xD800, 0xFFFF})
        EXPECT_EQ(ReplaceControlChar(u), u) << int(u);
}

TEST(lmstringHelpers, IsWhitespaceOrNewline) {
    for (char16_t u : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F,
                       0x205F, 0x3000})
        EXPECT_TRUE(IsWhitespaceOrNewline(u)) << std::hex << int(u);
    for (char16_t u : {0x00, 0x08, 0x0E, 0x1F, 0x61, 0x200B, 0xFEFF, 0xD800})
        EXPECT_FALSE(IsWhitespaceOrNewline(u)) << std::hex << int(u);
}

TEST(lmstringHelpers, RandomAlphanumericString) {
    std::set<lmstring> seen;
    for (int i = 0; i < 50; ++i) {
        const lmstring s = RandomAlphanumericString();
        ASSERT_EQ(s.size(), 10u);
        for (char16_t c : s) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(lmstringHelpers, NextToken) {
    const struct {
        const char16_t* text;
        std::vector<lmstring> tokens;
    } cases[] = {
        {u"a b  c", {u"a", u"b", u"c"}},
        {u"a  ", {u"a"}},
        {u"abc", {u"abc"}},
        {u"", {u""}},
        {u" x", {u"", u"x"}},  // a leading blank ends an empty first token
        {u"*/ w 2 3", {u"*/", u"w", u"2", u"3"}},
    };
    for (const auto& c : cases) {
        const lmstring text(c.text);
        StringTokenizer t{&text, 0};
        std::vector<lmstring> tokens;
        lmstring token;
        while (t.position != -1) {
            NextToken(token, t);
            tokens.push_back(token);
        }
        EXPECT_EQ(tokens, c.tokens) << text.size();
        token = u"left";
        NextToken(token, t);  // called at -1: nothing, no crash
        EXPECT_EQ(token, u"");
        EXPECT_EQ(t.position, -1);
    }
    StringTokenizer none;
    lmstring token;
    NextToken(token, none);
    EXPECT_EQ(none.position, -1);
    const lmstring shortText(u"ab");
    StringTokenizer beyond{&shortText, 5};
    NextToken(token, beyond);
    EXPECT_EQ(beyond.position, -1);
}
