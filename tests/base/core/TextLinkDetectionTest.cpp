// Link detection: the kinds and order of the links found, their UTF-16
// positions, the conversions behind them, and scans that reach the match limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/ChRegex.h"
#include "base/core/CsString.h"
#include "base/core/TextLinkDetection.h"

using namespace VRN::TextUtils;

namespace {

lmstring U(const std::string& utf8) {
    lmstring out;
    std::wstring wide = Utf8ToWide(utf8);
    for (wchar_t c : wide) {
        auto cp = static_cast<uint32_t>(c);
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

struct Found {
    int kind;
    int32_t first, last;
    lmstring text;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
    os << "{" << f.kind << ", " << f.first << ", " << f.last << ", \"";
    for (char16_t c : f.text) os << (c < 128 ? static_cast<char>(c) : '?');
    return os << "\"}";
}

std::vector<Found> Detect(const lmstring& text) {
    LinkItemList links;
    DetectLinks(text, links);
    std::vector<Found> out;
    for (const auto& l : links) {
        EXPECT_EQ(l->text, text.substr(l->first, l->last - l->first + 1));
        out.push_back({l->Kind(), l->first, l->last, l->text});
    }
    return out;
}

}  // namespace

TEST(TextLinkDetection, FindsEachKindWithItsSpan) {
    struct Case {
        const char* text;
        std::vector<Found> expected;
    } cases[] = {
        {"visit www.lumora.com today", {{0, 6, 19, u"www.lumora.com"}}},
        {"www.lumora.com", {{0, 0, 13, u"www.lumora.com"}}},
        {"see http://example.org/a/b?x=1 now", {{0, 4, 29, u"http://example.org/a/b?x=1"}}},
        {"HOME.example.de", {{0, 0, 14, u"HOME.example.de"}}},
        {"at https://secure.example.com/path", {{1, 3, 33, u"https://secure.example.com/path"}}},
        {"get ftp://files.example.net/pub", {{2, 4, 30, u"ftp://files.example.net/pub"}}},
        {"http://192.168.1.20/admin", {{0, 0, 24, u"http://192.168.1.20/admin"}}},
        {"mail anna.berg@example.com;", {{3, 5, 25, u"anna.berg@example.com"}}},
        {"to:mailto:anna@example.com?subject=Hi there", {{3, 3, 42, u"mailto:anna@example.com?subject=Hi there"}}},
        {"list al@example.com, bo@example.org end", {{3, 5, 34, u"al@example.com, bo@example.org"}}},
        {"mail a@example.com", {}},    // the local part has two characters at least
        {"call 555-1234.", {{4, 5, 12, u"555-1234"}}},
        {"call +1 415 555 2671", {{4, 5, 19, u"+1 415 555 2671"}}},
        {"fax (415) 555-2671", {{4, 4, 17, u"(415) 555-2671"}}},
        {"nr 415.555.2671 or", {{4, 3, 14, u"415.555.2671"}}},
        {"tel:4155552671", {{4, 0, 13, u"tel:4155552671"}}},
        {"", {}},
        {"no links here, just words.", {}},
        {"xwww.lumora.com", {}},        // a letter may not stand before a link
        {"(www.lumora.com)", {}},       // nor a parenthesis
        {"415-555.2671", {}},           // mixed separators are no number
    };
    for (const auto& c : cases) EXPECT_EQ(Detect(U(c.text)), c.expected) << c.text;
}

TEST(TextLinkDetection, AddressAtTheEndBeforeACommaLeavesTheCommaOut) {
    EXPECT_EQ(Detect(u"go to www.lumora.com,"), (std::vector<Found>{{0, 6, 19, u"www.lumora.com"}}));
}

TEST(TextLinkDetection, ResultsAreGroupedByKindNotByPosition) {
    EXPECT_EQ(Detect(u"call 555-1234 or write to anna@example.com"),
              (std::vector<Found>{{3, 26, 41, u"anna@example.com"}, {4, 5, 12, u"555-1234"}}));
}

TEST(TextLinkDetection, SecureAddressMatchesOnlyTheSecurePattern) {
    auto found = Detect(u"https://www.lumora.com");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, 1);
}

TEST(TextLinkDetection, AdjacentLinksAreAllFound) {
    // The blank that ends one link opens the next.
    EXPECT_EQ(Detect(u"www.a-b.com www.c.org"),
              (std::vector<Found>{{0, 0, 10, u"www.a-b.com"}, {0, 12, 20, u"www.c.org"}}));
    EXPECT_EQ(Detect(u"www.a.com,www.b.com"), (std::vector<Found>{{0, 0, 8, u"www.a.com"}, {0, 10, 18, u"www.b.com"}}));
}

TEST(TextLinkDetection, KindsMayOverlap) {
    // A number after a semicolon in a path is part of the web link and a
    // telephone link of its own.
    EXPECT_EQ(Detect(u"www.example.com/a;555-1234"),
              (std::vector<Found>{{0, 0, 25, u"www.example.com/a;555-1234"}, {4, 18, 25, u"555-1234"}}));
}

TEST(TextLinkDetection, PositionsAreUtf16Units) {
    // Two accented letters: two bytes each in UTF-8, one unit each here.
    EXPECT_EQ(Detect(U("\xC3\xA9\xC3\xA9 www.lumora.com")), (std::vector<Found>{{0, 3, 16, u"www.lumora.com"}}));
    // A character outside the plane is two units; a broken surrogate is one.
    EXPECT_EQ(Detect(U("\xF0\x9F\x98\x80 www.lumora.com")), (std::vector<Found>{{0, 3, 16, u"www.lumora.com"}}));
    lmstring broken = u"\xD800 www.lumora.com \xDC00 ab@c.de";
    EXPECT_EQ(Detect(broken),
              (std::vector<Found>{{0, 2, 15, u"www.lumora.com"}, {3, 19, 25, u"ab@c.de"}}));
    // Letters of other scripts belong to addresses.
    auto found = Detect(U("\xD0\xBF\xD0\xBE\xD1\x87\xD1\x82\xD0\xB0@\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, 3);
    EXPECT_EQ(found[0].first, 0);
    EXPECT_EQ(found[0].last, 14);
}

TEST(TextLinkDetection, AppendsToTheListWithoutClearingIt) {
    LinkItemList links;
    DetectLinks(lmstring(u"www.a.com"), links);
    DetectLinks(lmstring(u"www.b.com"), links);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1]->text, u"www.b.com");
    DetectLinks(lmstring(), links);
    EXPECT_EQ(links.size(), 2u);
}

TEST(TextLinkDetection, ScansCsStringUnits) {
    LinkItemList links;
    CsString none;
    DetectLinks(none, links);
    EXPECT_TRUE(links.empty());
    CsString s;
    s.Append(u"mail ab@example.com", 19);
    DetectLinks(s, links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->Kind(), 3);
    EXPECT_EQ(links[0]->first, 5);
    EXPECT_EQ(links[0]->last, 18);
}

TEST(TextLinkDetection, PatternTableAndAssembly) {
    const auto& table = LinkPatterns();
    ASSERT_EQ(table.size(), 5u);
    const int kinds[] = {0, 1, 2, 3, 4};
    const char* before[] = {R"(\p{Z},;)", R"(\p{Z},;)", R"(\p{Z},;)", R"(\p{Z},;:)", R"(\p{Z},;.)"};
    const char* after[] = {R"(\p{Z},)", R"(\p{Z},)", R"(\p{Z},)", R"(\p{Z},;)", R"(\p{Z},;.)"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table[i].factory(1, 2, u"ab")->Kind(), kinds[i]);
        EXPECT_EQ(table[i].allowedBefore, before[i]);
        EXPECT_EQ(table[i].allowedAfter, after[i]);
        EXPECT_TRUE(table[i].allowedAfterThenBlank.empty());
    }
    EXPECT_EQ(table[1].core.substr(0, 13), "(?i)https://(");
    EXPECT_EQ(FullLinkPattern(table[4]), R"((?:^|[\p{Z},;.])()" + table[4].core + R"()(?:$|[\p{Z},;.]|(?:\p{Z}|$)))");
    EXPECT_EQ(CharClassBracket(""), "");
    EXPECT_EQ(CharClassBracket(",;"), "[,;]");
    LinkItemBase base;
    EXPECT_EQ(base.Kind(), -1);
}

TEST(TextLinkDetection, Conversions) {
    EXPECT_EQ(Utf8ToUtf16Length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 0, 10), 5u);
    EXPECT_EQ(Utf8ToUtf16Length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 1, 5), 2u);
    EXPECT_EQ(Utf8ToUtf16Length("abc", 1, 100), 2u);  // cut at the end
    EXPECT_EQ(Utf8ToUtf16Length("abc", 5, 1), 0u);
    EXPECT_EQ(Utf8ToWide("a\xC3\xA9\xF0\x9F\x98\x80"), (std::wstring{L'a', 0xE9, 0x1F600}));
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), L"a?b");
    EXPECT_EQ(WideToUtf8(std::wstring{L'a', 0xE9, 0x1F600}), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(WideToUtf8(std::wstring{L'a', 0xD800, static_cast<wchar_t>(0x110000), L'b'}), "a??b");
}

// A web address followed by a long run of "/" and a character that ends no link
// makes the address pattern's nested repeats backtrack exponentially. The match
// limits end each such attempt: it yields no link, the scan goes on after it, and
// links before and after it, of its own kind and others, are still found.
TEST(TextLinkDetection, SlashRunGivesUpAndTheScanGoesOn) {
    lmstring run = u"www.ab.cd" + lmstring(std::u16string(4000, u'/')) + u"<";
    ChRegex web(FullLinkPattern(LinkPatterns()[0]));
    ChRegexMatch match;
    ASSERT_EQ(web.Match("www.ab.cd" + std::string(4000, '/') + "<", 0, match), ChRegexResult::LimitHit);
    EXPECT_TRUE(Detect(run).empty());
    lmstring text = u"www.first.com " + run + u" www.after.org mail ab@c.de";
    auto found = Detect(text);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].text, u"www.first.com");
    EXPECT_EQ(found[1].text, u"www.after.org");
    EXPECT_EQ(found[1].first, static_cast<int32_t>(text.find(u"www.after.org")));
    EXPECT_EQ(found[2].text, u"ab@c.de");
}

TEST(TextLinkDetection, ManySlashRunsStopTheirKindAfterAFewButNotTheOthers) {
    lmstring run = u" www.ab.cd" + lmstring(std::u16string(40, u'/')) + u"<";
    lmstring text;
    for (int i = 0; i < 50; ++i) text += run;
    text += u" www.late.com call 555-1234";
    auto found = Detect(text);
    // Past the last allowed limit-bound attempt the web kind gives up for the rest
    // of the text; the telephone kind still scans all of it.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (Found{4, static_cast<int32_t>(text.size()) - 8, static_cast<int32_t>(text.size()) - 1,
                               u"555-1234"}));
}

TEST(TextLinkDetection, MailSubjectRunsToTheNextAmpersandOrTheEnd) {
    // The subject field takes any character but "&", blanks included.
    EXPECT_EQ(Detect(u"write mailto:ab@cd.ef?subject=Hello there"),
              (std::vector<Found>{{3, 6, 40, u"mailto:ab@cd.ef?subject=Hello there"}}));
    // One repeat per character: a subject longer than the depth limit gives up,
    // and the scan finds the address after it.
    lmstring longSubject = u"mailto:ab@cd.ef?subject=" + lmstring(std::u16string(8000, u'x')) + u"& al@example.com";
    auto found = Detect(longSubject);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, u"al@example.com");
}
