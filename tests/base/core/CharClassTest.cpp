// Unicode character classes: the compiled tables against the Unicode data they
// come from, and the word and line-break decisions against the Unicode test files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/CharClass.h"

using namespace CharClass;

namespace {

std::string DataPath(const std::string& name) { return std::string(LUMORA_SOURCE_DIR) + "/data/unicode/" + name; }

struct UcdRange {
    uint32_t first, last;
    std::string value;
};

// Data lines of a property file: "first..last ; value # comment".
std::vector<UcdRange> ReadProperty(const std::string& name) {
    std::ifstream in(DataPath(name));
    EXPECT_TRUE(in) << name;
    std::vector<UcdRange> out;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        auto semi = line.find(';');
        if (semi == std::string::npos) continue;
        std::string range = line.substr(0, semi), value;
        std::istringstream(line.substr(semi + 1)) >> value;
        auto dots = range.find("..");
        uint32_t first = std::stoul(range, nullptr, 16);
        uint32_t last = dots == std::string::npos ? first : std::stoul(range.substr(dots + 2), nullptr, 16);
        out.push_back({first, last, value});
    }
    return out;
}

// A test file line: code points and, between them, whether a break stands there.
struct BreakCase {
    int line;
    std::vector<uint32_t> cps;
    std::vector<bool> breakAfter;  // breakAfter[i]: between cps[i] and cps[i + 1]
};

std::vector<BreakCase> ReadBreakTest(const std::string& name) {
    std::ifstream in(DataPath(name));
    EXPECT_TRUE(in) << name;
    std::vector<BreakCase> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string w;
        BreakCase c{number, {}, {}};
        bool pending = false, mark = false;
        while (words >> w) {
            if (w == "\xC3\xB7" || w == "\xC3\x97") {
                mark = (w == "\xC3\xB7");
                pending = true;
                continue;
            }
            if (!c.cps.empty() && pending) c.breakAfter.push_back(mark);
            c.cps.push_back(std::stoul(w, nullptr, 16));
            pending = false;
        }
        if (c.cps.size() >= 2) out.push_back(c);
    }
    return out;
}

const char* kLineBreakNames[] = {"OP", "CL", "QU", "GL", "NS", "EX", "SY", "IS", "PR", "PO", "NU", "AL",
                                 "ID", "IN", "HY", "BA", "BB", "B2", "ZW", "CM", "WJ", "H2", "H3", "JL",
                                 "JV", "JT", "BK", "CR", "LF", "NL", "SP", "CB", "SA", "--"};

}  // namespace

TEST(CharClass, MembershipTablesHoldTheirUnitsSorted) {
    const Tables& t = CompiledTables();
    struct Case {
        const char* name;
        std::span<const uint16_t> table;
        size_t count;
        uint16_t first, last;
    } cases[] = {
        {"Control", t.control, 96, 0x0000, 0xFFFB},
        // The Extend units up to U+FE0F: the half marks U+FE20-FE23 are left out.
        {"Extend", t.extend, 577, 0x0300, 0xFE0F},
        {"HangulL", t.hangulL, 91, 0x1100, 0x115F},
        {"HangulV", t.hangulV, 67, 0x1160, 0x11A2},
        {"HangulT", t.hangulT, 82, 0x11A8, 0x11F9},
        {"HangulLV", t.hangulLV, 399, 0xAC00, 0xD788},
        {"HangulLVT", t.hangulLVT, 10773, 0xAC01, 0xD7A3},
        {"ALetter", t.aLetter, 18578, 0x0041, 0xFFDC},
        {"Numeric", t.numeric, 202, 0x0030, 0x19D9},
        {"Katakana", t.katakana, 176, 0x3031, 0xFF9F},
        {"MidLetter", t.midLetter, 6, 0x0027, 0x2027},
        {"MidNum", t.midNum, 10, 0x002C, 0xFE14},
        {"ExtendNumLet", t.extendNumLet, 10, 0x005F, 0xFF3F},
        {"Format", t.format, 31, 0x00AD, 0xFFFB},
        {"Whitespace", t.whitespace, 26, 0x0009, 0x3000},
        {"Punctuation", t.punctuation, 42, 0x0021, 0x2116},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.table.size(), c.count);
        EXPECT_EQ(c.table.front(), c.first);
        EXPECT_EQ(c.table.back(), c.last);
        EXPECT_TRUE(std::adjacent_find(c.table.begin(), c.table.end(), std::greater_equal<uint16_t>()) ==
                    c.table.end());
    }
}

TEST(CharClass, SmallTablesAreExactlyTheListedUnits) {
    auto expand = [](std::initializer_list<std::pair<uint16_t, uint16_t>> runs) {
        std::vector<uint16_t> v;
        for (auto [a, b] : runs)
            for (uint32_t u = a; u <= b; ++u) v.push_back(static_cast<uint16_t>(u));
        return v;
    };
    auto as_vector = [](std::span<const uint16_t> s) { return std::vector<uint16_t>(s.begin(), s.end()); };
    const Tables& t = CompiledTables();
    EXPECT_EQ(as_vector(t.control),
              expand({{0x0, 0x9}, {0xB, 0xC}, {0xE, 0x1F}, {0x7F, 0x9F}, {0xAD, 0xAD}, {0x600, 0x603},
                      {0x6DD, 0x6DD}, {0x70F, 0x70F}, {0x17B4, 0x17B5}, {0x200B, 0x200B}, {0x200E, 0x200F},
                      {0x2028, 0x202E}, {0x2060, 0x2063}, {0x206A, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}}));
    EXPECT_EQ(as_vector(t.midLetter), (std::vector<uint16_t>{0x27, 0x3A, 0xB7, 0x5F4, 0x2019, 0x2027}));
    EXPECT_EQ(as_vector(t.midNum),
              (std::vector<uint16_t>{0x2C, 0x2E, 0x3B, 0x37E, 0x589, 0x60D, 0x2044, 0xFE10, 0xFE13, 0xFE14}));
    EXPECT_EQ(as_vector(t.extendNumLet), (std::vector<uint16_t>{0x5F, 0x203F, 0x2040, 0x2054, 0xFE33, 0xFE34,
                                                                0xFE4D, 0xFE4E, 0xFE4F, 0xFF3F}));
    EXPECT_EQ(as_vector(t.format),
              expand({{0xAD, 0xAD}, {0x600, 0x603}, {0x6DD, 0x6DD}, {0x70F, 0x70F}, {0x17B4, 0x17B5},
                      {0x200B, 0x200B}, {0x200E, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2063}, {0x206A, 0x206F},
                      {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}}));
    EXPECT_EQ(as_vector(t.whitespace),
              expand({{0x9, 0xD}, {0x20, 0x20}, {0x85, 0x85}, {0xA0, 0xA0}, {0x1680, 0x1680}, {0x180E, 0x180E},
                      {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}}));
    EXPECT_EQ(as_vector(t.punctuation),
              expand({{0x21, 0x26}, {0x28, 0x2B}, {0x2D, 0x2D}, {0x2F, 0x2F}, {0x3C, 0x40}, {0x5B, 0x60},
                      {0x7B, 0x7E}, {0x80, 0x81}, {0x93, 0x94}, {0xA7, 0xA7}, {0xAB, 0xAB}, {0xB1, 0xB1},
                      {0xB6, 0xB6}, {0xBB, 0xBB}, {0x2013, 0x2013}, {0x201C, 0x201F}, {0x2116, 0x2116}}));
    EXPECT_EQ(as_vector(t.katakana), expand({{0x3031, 0x3035}, {0x309B, 0x309C}, {0x30A0, 0x30FA},
                                             {0x30FC, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFF9F}}));
    // Twenty runs of ten digits and the Arabic separators.
    std::vector<uint16_t> numeric(t.numeric.begin(), t.numeric.end());
    numeric.erase(std::remove_if(numeric.begin(), numeric.end(), [](uint16_t u) { return u == 0x66B || u == 0x66C; }),
                  numeric.end());
    ASSERT_EQ(numeric.size(), 200u);
    for (size_t i = 0; i < 200; i += 10) EXPECT_EQ(numeric[i + 9] - numeric[i], 9) << std::hex << numeric[i];
    EXPECT_EQ(numeric[190], 0x19D0);
    // Hangul syllables: LV every 28th from U+AC00, LVT the rest.
    for (uint32_t u = 0xAC00; u <= 0xD7A3; ++u) {
        bool lv = (u - 0xAC00) % 28 == 0;
        ASSERT_EQ(IsHangulLV(static_cast<uint16_t>(u)), lv) << std::hex << u;
        ASSERT_EQ(IsHangulLVT(static_cast<uint16_t>(u)), !lv) << std::hex << u;
    }
}

TEST(CharClass, LargeTablesMatchTheUnicodeData) {
    struct Case {
        const char* file;
        const char* value;
        bool (*test)(uint16_t);
        uint32_t last;  // the table's last unit
    } cases[] = {
        {"4.1.0/GraphemeBreakProperty.txt", "Extend", IsExtend, 0xFE0F},
        {"4.1.0/GraphemeBreakProperty.txt", "Control", IsControl, 0xFFFF},
        {"4.1.0/WordBreakProperty.txt", "ALetter", IsALetter, 0xFFFF},
        {"4.1.0/WordBreakProperty.txt", "Numeric", IsNumeric, 0xFFFF},
        {"4.1.0/PropList.txt", "White_Space", IsWhitespace, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<bool> expected(0x10000);
        for (const auto& r : ReadProperty(c.file))
            if (r.value == c.value)
                for (uint32_t cp = r.first; cp <= r.last && cp <= c.last; ++cp) expected[cp] = true;
        for (uint32_t u = 0; u <= 0xFFFF; ++u) ASSERT_EQ(c.test(static_cast<uint16_t>(u)), expected[u]) << std::hex << u;
    }
}

TEST(CharClass, MembershipEdgeCases) {
    EXPECT_TRUE(IsALetter(0x00E9));
    EXPECT_FALSE(IsALetter(0x0030));
    EXPECT_TRUE(IsNumeric(0x0663));
    EXPECT_TRUE(IsHangulLV(0xAC00));
    EXPECT_FALSE(IsHangulLVT(0xAC00));
    EXPECT_FALSE(IsHangulLV(0xAC01));
    EXPECT_TRUE(IsHangulLVT(0xAC01));
    EXPECT_TRUE(IsMidLetter(0x0027));
    EXPECT_FALSE(IsPunctuation(0x0027));
    EXPECT_TRUE(IsCR(13));
    EXPECT_FALSE(IsCR(10));
    EXPECT_TRUE(IsLF(10));
    EXPECT_TRUE(IsExtend(0x0301));
    EXPECT_TRUE(IsExtend(0xFE0F));
    EXPECT_FALSE(IsExtend(0xFE20));
    EXPECT_FALSE(IsExtend(0x0041));
    // Surrogate halves are units like any other and belong to no class.
    EXPECT_FALSE(IsALetter(0xD800));
    EXPECT_FALSE(IsControl(0xDC00));
    EXPECT_FALSE(InSortedTable({}, 0));
    EXPECT_FALSE(IsPunctuation(0xFFFF));
}

TEST(CharClass, LineBreakTableCoversItsRangeInOrder) {
    auto ranges = CompiledTables().lineBreak;
    ASSERT_EQ(ranges.size(), 1534u);
    EXPECT_EQ(ranges.front().first, 0u);
    EXPECT_EQ(ranges.back().last, 0x100FAu);
    for (size_t i = 0; i < ranges.size(); ++i) {
        ASSERT_LE(ranges[i].first, ranges[i].last);
        ASSERT_LT(ranges[i].cls, 33u);
        if (i) {
            ASSERT_LT(ranges[i - 1].last, ranges[i].first);
        }
    }
}

TEST(CharClass, LineBreakClassTellingRows) {
    struct Case {
        uint32_t cp;
        int32_t cls;
    } cases[] = {
        {0x0000, LB_CM}, {0x0008, LB_CM}, {0x0009, LB_BA}, {0x000A, LB_LF}, {0x000B, LB_BK},  {0x000C, LB_BK},
        {0x000D, LB_CR}, {0x0020, LB_SP}, {0x0085, LB_NL}, {0x00A0, LB_GL}, {0x00AD, LB_BA},  {0x2014, LB_B2},
        {0x200B, LB_ZW}, {0x2028, LB_BK}, {0x2029, LB_BK}, {0x2060, LB_WJ}, {0xFEFF, LB_WJ},  {0xFFFC, LB_CB},
        {0x0E01, LB_SA}, {0xAC00, LB_H2}, {0xAC01, LB_H3}, {0x0028, LB_OP}, {0x0041, LB_AL},  {0x4E00, LB_ID},
        {0x3000, LB_ID}, {0x0378, LB_AL}, {0x00A1, LB_OP}, {0x00A7, LB_AL},  // U+00A7 is ambiguous: read as AL
        {0x100FA, LB_AL}, {0xD800, LB_NotListed}, {0xDFFF, LB_NotListed}, {0xE000, LB_NotListed},
        {0x100FB, LB_NotListed}, {0x10100, LB_NotListed}, {0x20000, LB_NotListed}, {0x10FFFF, LB_NotListed},
        {0xFFFFFFFF, LB_NotListed},
    };
    for (const auto& c : cases) EXPECT_EQ(LineBreakClass(c.cp), c.cls) << std::hex << c.cp;
}

TEST(CharClass, LineBreakClassesFollowTheUnicodeData) {
    std::map<std::string, int32_t> byName;
    for (int32_t i = 0; i < 33; ++i) byName[kLineBreakNames[i]] = i;
    byName["AI"] = LB_AL;
    byName["SG"] = LB_NotListed;
    byName["XX"] = LB_NotListed;
    for (const auto& r : ReadProperty("5.1.0/LineBreak.txt")) {
        ASSERT_TRUE(byName.count(r.value)) << r.value;
        for (uint32_t cp = r.first; cp <= r.last; ++cp) {
            int32_t expected = cp > 0x100FA ? LB_NotListed : byName[r.value];
            ASSERT_EQ(LineBreakClass(cp), expected) << std::hex << cp;
        }
    }
}

TEST(CharClass, PairTableRows) {
    // Rows the layout relies on, column by column.
    const uint8_t op[26] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0};
    const uint8_t zw[26] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1};
    const uint8_t al[26] = {1, 0, 2, 2, 2, 0, 0, 0, 1, 1, 2, 2, 1, 2, 2, 2, 1, 1, 0, 3, 0, 1, 1, 1, 1, 1};
    const uint8_t jl[26] = {1, 0, 2, 2, 2, 0, 0, 0, 1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 0, 3, 0, 2, 2, 2, 2, 1};
    for (int32_t after = 0; after < 26; ++after) {
        EXPECT_EQ(LineBreakPairValue(LB_OP, after), op[after]) << after;
        EXPECT_EQ(LineBreakPairValue(LB_ZW, after), zw[after]) << after;
        EXPECT_EQ(LineBreakPairValue(LB_AL, after), al[after]) << after;
        EXPECT_EQ(LineBreakPairValue(LB_JL, after), jl[after]) << after;
    }
    // Columns that never allow a break: CL, EX, IS, SY after anything but ZW; ZW always.
    for (int32_t before = 0; before < 26; ++before) {
        EXPECT_EQ(LineBreakPairValue(before, LB_ZW), 0) << before;
        if (before == LB_ZW) continue;
        for (int32_t after : {LB_CL, LB_EX, LB_IS, LB_SY}) EXPECT_EQ(LineBreakPairValue(before, after), 0);
        EXPECT_EQ(LineBreakPairValue(before, LB_CM), before == LB_OP ? 4 : 3);
    }
    EXPECT_EQ(LineBreakPairValue(LB_B2, LB_B2), 0);
    EXPECT_EQ(LineBreakPairValue(LB_CL, LB_NS), 0);
    EXPECT_EQ(LineBreakPairValue(LB_HY, LB_GL), 1);
}

TEST(CharClass, PairDecision) {
    struct Case {
        int32_t before, after;
        bool space, allowed;
    } cases[] = {
        {LB_ID, LB_ID, false, true},   {LB_AL, LB_OP, false, true},    {LB_AL, LB_CL, false, false},
        {LB_AL, LB_AL, false, false},  {LB_AL, LB_AL, true, true},     {LB_ID, LB_ID, true, false},
        {LB_AL, LB_CM, false, false},  {LB_AL, LB_CM, true, true},     {LB_OP, LB_CM, true, false},
        {LB_OP, LB_AL, true, false},   {LB_AL, LB_SP, true, false},    {LB_SP, LB_AL, false, true},
        {LB_AL, LB_BK, false, false},  {LB_AL, LB_CR, false, false},   {LB_CR, LB_LF, false, false},
        {LB_LF, LB_NL, false, false},  {LB_BK, LB_AL, false, true},    {LB_SA, LB_SA, false, true},
        {LB_CB, LB_AL, false, true},   {LB_AL, LB_CB, false, true},    {LB_NotListed, LB_AL, false, true},
        {LB_AL, LB_NotListed, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineBreakPairAllowed(c.before, c.after, c.space), c.allowed)
            << kLineBreakNames[c.before] << " " << kLineBreakNames[c.after] << " " << c.space;
    EXPECT_EQ(SpaceLineBreakClass(), LB_SP);
}

TEST(CharClass, BreakBetweenUnits) {
    EXPECT_TRUE(LineBreakAllowedBetween(0x4E00, 0x4E01));  // ID ID
    EXPECT_TRUE(LineBreakAllowedBetween('a', '('));
    EXPECT_FALSE(LineBreakAllowedBetween('a', ')'));
    EXPECT_FALSE(LineBreakAllowedBetween('a', 'b'));
    EXPECT_FALSE(LineBreakAllowedBetween('a', ' '));
    EXPECT_TRUE(LineBreakAllowedBetween(' ', 'a'));
    EXPECT_TRUE(LineBreakAllowedBetween(' ', ')'));  // after a space always, unlike UAX #14
    EXPECT_FALSE(LineBreakAllowedBetween(0x2014, 0x2014));
    EXPECT_TRUE(LineBreakAllowedBetween('-', 'a'));   // HY AL: direct
    EXPECT_FALSE(LineBreakAllowedBetween('-', '1'));  // HY NU: indirect only
}

TEST(CharClass, GeneralCategories) {
    struct Case {
        uint32_t cp;
        int32_t gc;
    } cases[] = {
        {0x20B9, GC_Sc}, {0x20BA, GC_Cn}, {0x10FFFE, GC_Cn}, {0xE000, GC_Co},   {0x0041, GC_Lu},
        {0x0061, GC_Ll}, {0x01C5, GC_Lt}, {0x4E00, GC_Lo},   {0x9FCB, GC_Lo},   {0x9FCC, GC_Cn},
        {0xAC01, GC_Lo}, {0xD7A3, GC_Lo}, {0xD800, GC_Cs},   {0xDFFF, GC_Cs},   {0x0000, GC_Cc},
        {0x00AD, GC_Cf}, {0x2028, GC_Zl}, {0x2029, GC_Zp},   {0x00A0, GC_Zs},   {0x0378, GC_Cn},
        {0xFFFF, GC_Cn}, {0xF0000, GC_Co}, {0xFFFFD, GC_Co}, {0xFFFFE, GC_Cn},  {0x100000, GC_Co},
        {0x10FFFD, GC_Co}, {0x10FFFF, GC_Cn}, {0x110000, GC_Cn}, {0xFFFFFFFF, GC_Cn}, {0x1F601, GC_So},
        {0x1F600, GC_Cn},
    };
    for (const auto& c : cases) EXPECT_EQ(GeneralCategory(c.cp), c.gc) << std::hex << c.cp;

    auto runs = CompiledTables().categories;
    ASSERT_EQ(runs.size(), 24521u);
    // Planes 15 and 16: private use with the two noncharacters between; a run
    // longer than one code point has an entry at each end.
    const CategoryRun tail[] = {{0xEFFFF, GC_Cn}, {0xF0000, GC_Co},  {0xFFFFD, GC_Co},
                                {0xFFFFE, GC_Cn}, {0xFFFFF, GC_Cn},  {0x100000, GC_Co}, {0x10FFFD, GC_Co}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(runs[runs.size() - 7 + i].last, tail[i].last) << i;
        EXPECT_EQ(runs[runs.size() - 7 + i].category, tail[i].category) << i;
    }
    for (size_t i = 1; i < runs.size(); ++i) ASSERT_LT(runs[i - 1].last, runs[i].last);
}

TEST(CharClass, GeneralCategoryOfEveryCodePointMatchesTheDerivedFile) {
    const char* names[] = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps", "Pe",
                           "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};
    std::map<std::string, int32_t> byName;
    for (int32_t i = 0; i < 30; ++i) byName[names[i]] = i;
    size_t seen = 0;
    for (const auto& r : ReadProperty("6.0.0/DerivedGeneralCategory.txt")) {
        ASSERT_TRUE(byName.count(r.value));
        for (uint32_t cp = r.first; cp <= r.last; ++cp, ++seen)
            ASSERT_EQ(GeneralCategory(cp), byName[r.value]) << std::hex << cp;
    }
    EXPECT_EQ(seen, 0x110000u);
}

TEST(CharClass, CategoryTests) {
    EXPECT_TRUE(IsPunctuationCategory('_'));   // Pc
    EXPECT_TRUE(IsPunctuationCategory('-'));   // Pd
    EXPECT_TRUE(IsPunctuationCategory(0xBB));  // Pf
    EXPECT_TRUE(IsPunctuationCategory('!'));   // Po
    EXPECT_FALSE(IsPunctuationCategory('+'));  // Sm
    EXPECT_TRUE(IsFormatCategory(0x200B));
    EXPECT_FALSE(IsFormatCategory(0x0009));
    EXPECT_TRUE(IsControlCategory(0x0009));
    EXPECT_TRUE(IsSeparatorCategory(' '));
    EXPECT_TRUE(IsSeparatorCategory(0x2029));
    EXPECT_FALSE(IsSeparatorCategory(0x0009));
    EXPECT_TRUE(IsWordCharacter('a', true));
    EXPECT_TRUE(IsWordCharacter('\'', false));
    EXPECT_FALSE(IsWordCharacter('\'', true));
    EXPECT_FALSE(IsWordCharacter(' ', false));
    EXPECT_FALSE(IsWordCharacter(0x00AD, false));
    EXPECT_FALSE(IsWordCharacter('\n', false));
    EXPECT_TRUE(IsWordCharacter(0x20AC, true));  // a currency sign is a symbol, not punctuation
}

// Word boundaries of Unicode 4.1 over the membership tests. Text is first cut into
// grapheme clusters (CR LF, controls alone, Hangul syllable sequences, a base with
// its extending marks); a cluster has the word class of its first unit. Format
// characters attach to the cluster before them; letters, digits, katakana and
// connectors hold together across single mid-word punctuation.
namespace {
bool ClusterBreak(uint16_t b, uint16_t a) {
    if (IsCR(b) && IsLF(a)) return false;
    if (IsCR(b) || IsLF(b) || IsControl(b) || IsCR(a) || IsLF(a) || IsControl(a)) return true;
    if (IsHangulL(b) && (IsHangulL(a) || IsHangulV(a) || IsHangulLV(a) || IsHangulLVT(a))) return false;
    if ((IsHangulLV(b) || IsHangulV(b)) && (IsHangulV(a) || IsHangulT(a))) return false;
    if ((IsHangulLVT(b) || IsHangulT(b)) && IsHangulT(a)) return false;
    return !IsExtend(a);
}

enum Wb { WbOther, WbFormat, WbKatakana, WbALetter, WbMidLetter, WbMidNum, WbNumeric, WbExtendNumLet };

Wb WordClass(uint16_t u) {
    if (IsFormat(u)) return WbFormat;
    if (IsKatakana(u)) return WbKatakana;
    if (IsALetter(u)) return WbALetter;
    if (IsMidLetter(u)) return WbMidLetter;
    if (IsMidNum(u)) return WbMidNum;
    if (IsNumeric(u)) return WbNumeric;
    if (IsExtendNumLet(u)) return WbExtendNumLet;
    return WbOther;
}

bool KeepTogether(Wb before, Wb x, Wb y, Wb after) {
    auto word = [](Wb w) { return w == WbALetter || w == WbNumeric || w == WbKatakana || w == WbExtendNumLet; };
    return (x == WbALetter && y == WbALetter) || (x == WbALetter && y == WbMidLetter && after == WbALetter) ||
           (before == WbALetter && x == WbMidLetter && y == WbALetter) || (x == WbNumeric && y == WbNumeric) ||
           (x == WbALetter && y == WbNumeric) || (x == WbNumeric && y == WbALetter) ||
           (before == WbNumeric && x == WbMidNum && y == WbNumeric) ||
           (x == WbNumeric && y == WbMidNum && after == WbNumeric) || (x == WbKatakana && y == WbKatakana) ||
           (word(x) && y == WbExtendNumLet) || (x == WbExtendNumLet && word(y) && y != WbExtendNumLet);
}

std::vector<bool> WordBreaks(const std::vector<uint32_t>& cps) {
    std::vector<uint16_t> u(cps.begin(), cps.end());
    std::vector<bool> out(u.size() - 1, false);
    std::vector<size_t> starts{0};  // first unit of each cluster
    for (size_t i = 0; i + 1 < u.size(); ++i)
        if (ClusterBreak(u[i], u[i + 1])) starts.push_back(i + 1);
    std::vector<Wb> cls;
    for (size_t s : starts) cls.push_back(WordClass(u[s]));
    auto prev = [&](int j) {  // the cluster j stands for, past attached format characters
        while (j > 0 && cls[j] == WbFormat) --j;
        return j;
    };
    auto next = [&](size_t j) {
        while (j < cls.size() && cls[j] == WbFormat) ++j;
        return j;
    };
    for (size_t j = 0; j + 1 < cls.size(); ++j) {
        bool brk = true;
        if (cls[j + 1] == WbFormat) {
            brk = false;
        } else {
            int b = prev(static_cast<int>(j));
            Wb before = b > 0 ? cls[prev(b - 1)] : WbOther;
            size_t a2 = next(j + 2);
            Wb after = a2 < cls.size() ? cls[a2] : WbOther;
            brk = !KeepTogether(before, cls[b], cls[j + 1], after);
        }
        out[starts[j + 1] - 1] = brk;
    }
    return out;
}
}  // namespace

TEST(CharClass, WordBoundariesAgreeWithTheUnicodeTestFile) {
    auto cases = ReadBreakTest("4.1.0/WordBreakTest.txt");
    ASSERT_EQ(cases.size(), 877u);
    for (const auto& c : cases) EXPECT_EQ(WordBreaks(c.cps), c.breakAfter) << "WordBreakTest line " << c.line;
}

// The layout's break decision between adjacent units against the Unicode 5.1 line
// break tests. The decision looks at two units only, so it departs from UAX #14
// where the algorithm looks further: it always breaks after a space, it does not
// carry a class across combining marks, and it has no rules for the classes
// outside the pair table (mandatory breaks, CB, SA, unlisted). The pair table also
// keeps six pairs together that the test file, tailoring its numeric rule, breaks.
// Every other adjacent pair must agree.
TEST(CharClass, LineBreaksAgreeWithTheUnicodeTestFileWherePairsDecide) {
    const std::set<std::pair<int32_t, int32_t>> tableKeeps = {{LB_CL, LB_PO}, {LB_CL, LB_PR}, {LB_IS, LB_NU},
                                                              {LB_SY, LB_NU}, {LB_PO, LB_OP}, {LB_PR, LB_OP}};
    auto cases = ReadBreakTest("5.1.0/LineBreakTest.txt");
    ASSERT_EQ(cases.size(), 4914u);
    size_t compared = 0;
    std::set<std::string> departures;
    std::set<std::pair<int32_t, int32_t>> tableKeepsSeen;
    for (const auto& c : cases) {
        for (size_t i = 0; i + 1 < c.cps.size(); ++i) {
            int32_t b = LineBreakClass(c.cps[i]), a = LineBreakClass(c.cps[i + 1]);
            bool got = LineBreakAllowedBetween(c.cps[i], c.cps[i + 1]);
            const char* kind = nullptr;
            if (c.cps[i] == 0x20)
                kind = "space";
            else if (b >= kLineBreakPairClasses || (a >= kLineBreakPairClasses && a != LB_SP))
                kind = "outside";
            else if (b == LB_CM && i > 0)
                kind = "mark";
            if (kind) {
                if (got != c.breakAfter[i])
                    departures.insert(std::string(kind) + " " + kLineBreakNames[b] + " " + kLineBreakNames[a]);
                continue;
            }
            if (tableKeeps.count({b, a}) && !got && c.breakAfter[i]) {
                tableKeepsSeen.insert({b, a});
                continue;
            }
            ++compared;
            EXPECT_EQ(got, c.breakAfter[i]) << "LineBreakTest line " << c.line << " between "
                                            << kLineBreakNames[b] << " and " << kLineBreakNames[a];
        }
    }
    EXPECT_GT(compared, 3500u);
    EXPECT_EQ(tableKeepsSeen, tableKeeps);
    // The departures are real: each kind shows up in the file.
    for (const char* kind : {"space ", "outside ", "mark "})
        EXPECT_TRUE(std::any_of(departures.begin(), departures.end(),
                                [&](const std::string& d) { return d.rfind(kind, 0) == 0; }))
            << kind;
}
