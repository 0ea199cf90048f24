// Platform-string conversions: lmstring and code points against UTF-8, with
// the failure rule of each direction.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "base/core/PlatformString.h"

namespace {

const std::string kMixed = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A, e-acute, euro sign, grinning face
const lmstring kMixed16 = u"A\u00E9\u20AC\U0001F600";
const std::u32string kMixed32 = U"A\u00E9\u20AC\U0001F600";

}  // namespace

TEST(PlatformString, LmstringRoundTrip) {
    EXPECT_EQ(LmstringFromPlatformString(kMixed), kMixed16);
    EXPECT_EQ(PlatformStringFromLmstring(kMixed16), kMixed);
    EXPECT_EQ(LmstringFromPlatformString(""), lmstring());
    EXPECT_EQ(PlatformStringFromLmstring(lmstring()), "");
    const std::string withNul("a\0b", 3);  // a platform string may hold NUL
    EXPECT_EQ(LmstringFromPlatformString(withNul), lmstring(u"a\0b", 3));
}

TEST(PlatformString, InvalidUtf8GivesEmptyLmstring) {
    for (const char* bad : {"\xFF", "ab\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "x\x80y"})
        EXPECT_EQ(LmstringFromPlatformString(bad), lmstring()) << bad;
}

TEST(PlatformString, BrokenSurrogatesBecomeQuestionMarks) {
    const lmstring loneHigh = {u'a', 0xD83D, u'b'};
    const lmstring loneLow = {0xDE00, u'c'};
    const lmstring reversed = {0xDE00, 0xD83D};
    EXPECT_EQ(PlatformStringFromLmstring(loneHigh), "a?b");
    EXPECT_EQ(PlatformStringFromLmstring(loneLow), "?c");
    EXPECT_EQ(PlatformStringFromLmstring(reversed), "??");
    EXPECT_EQ(StlWstringFromLmstring(loneHigh), U"a?b");
    EXPECT_EQ(StlWstringFromLmstring(lmstring{0xD83D}), U"?");
}

TEST(PlatformString, StlStrings) {
    EXPECT_EQ(StlStringFromPlatformString(kMixed), kMixed);
    EXPECT_EQ(StlStringFromPlatformString("a\xFF" "b"), "a?b");
    EXPECT_EQ(PlatformStringFromStlString(kMixed), std::optional<std::string>(kMixed));
    EXPECT_EQ(PlatformStringFromStlString(std::string("ab\0\xFF", 4)), std::optional<std::string>("ab"));  // up to NUL
    EXPECT_EQ(PlatformStringFromStlString("a\xFF"), std::nullopt);
    EXPECT_EQ(PlatformStringFromStlString(""), std::optional<std::string>(""));
}

TEST(PlatformString, WideStrings) {
    EXPECT_EQ(StlWstringFromPlatformString(kMixed), kMixed32);
    EXPECT_EQ(StlWideStringFromPlatformString(kMixed), L"A\u00E9\u20AC\U0001F600");
    EXPECT_EQ(StlWstringFromPlatformString("a\xFF"), U"a?");
    EXPECT_EQ(PlatformStringFromStlWstring(kMixed32), std::optional<std::string>(kMixed));
    EXPECT_EQ(PlatformStringFromStlWstring(std::wstring(L"A\u00E9")), std::optional<std::string>("A\xC3\xA9"));
    EXPECT_EQ(PlatformStringFromStlWstring(std::u32string()), std::optional<std::string>(""));
    for (char32_t bad : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)})
        EXPECT_EQ(PlatformStringFromStlWstring(std::u32string{U'a', bad}), std::nullopt) << uint32_t(bad);
    EXPECT_EQ(PlatformStringFromStlWstring(std::wstring{L'a', static_cast<wchar_t>(-1)}), std::nullopt);
}

TEST(PlatformString, LmstringAndCodePoints) {
    EXPECT_EQ(StlWstringFromLmstring(kMixed16), kMixed32);
    EXPECT_EQ(LmstringFromStlWstring(kMixed32), kMixed16);
    EXPECT_EQ(LmstringFromStlWstring(U"\U0010FFFF"), (lmstring{0xDBFF, 0xDFFF}));
    EXPECT_EQ(LmstringFromStlWstring(std::u32string{U'a', char32_t(0xDC00)}), lmstring());
    EXPECT_EQ(LmstringFromStlWstring(std::u32string{char32_t(0x110000)}), lmstring());
}
