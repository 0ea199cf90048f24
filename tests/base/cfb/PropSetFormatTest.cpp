// Tests of the property-set stream layout: reading typed values and names out of
// stream bytes, refusing damaged sizes and counts, and laying sections out again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PropSetTestSupport.h"
#include "base/cfb/SsrwPropSet.h"

using namespace propsettest;

namespace {

const SsrwPropEntry* Entry(const SsrwPropSection& s, uint32_t id) {
    for (uint32_t i = 0; i < s.count; ++i)
        if (s.props[i].id == id) return &s.props[i];
    return nullptr;
}

std::string Text(const SsrwPropVariant& v) { return std::string(reinterpret_cast<const char*>(v.bytes), v.size); }

TEST(PropSetFormat, ReadsEveryKeptTypeAsStored) {
    auto stream = OneSection(kSsrwSummaryInformation,
                             {{1, I2(1252)},
                              {2, Lpstr({'T', 'i', 't', 'l', 'e', 0})},
                              {12, Out().u32(SSRW_VT_FILETIME).u32(0x11223344).u32(0x01D2A3B4).b},
                              {14, Out().u32(SSRW_VT_I4).u32(0xFFFFFFFE).b},
                              {17, Out().u32(SSRW_VT_CF).u32(7).u32(0xFFFFFFFF).text("abc").b},
                              {20, Out().u32(SSRW_VT_R8).u32(0).u32(0x3FF00000).b},
                              {21, Out().u32(SSRW_VT_BOOL).u16(0xFFFF).b},
                              {22, Out().u32(SSRW_VT_BLOB).u32(3).text("xyz").b},
                              {23, Out().u32(0x101E).u32(1).u32(2).text("a").b}});
    SsrwPropSection s;
    s.formatId = kSsrwSummaryInformation;
    ASSERT_EQ(SsrwParsePropertySection(stream.data(), stream.size(), kSsrwSummaryInformation, &s), 0);
    ASSERT_EQ(s.count, 9u);
    EXPECT_EQ(s.CodePage(), 1252);
    EXPECT_EQ(Text(Entry(s, 2)->value), "Title");
    EXPECT_EQ(Entry(s, 12)->value.word0, 0x11223344u);
    EXPECT_EQ(Entry(s, 12)->value.word1, 0x01D2A3B4u);
    EXPECT_EQ(Entry(s, 14)->value.word0, 0xFFFFFFFEu);
    EXPECT_EQ(Entry(s, 17)->value.type, SSRW_VT_CF);
    EXPECT_EQ(Entry(s, 17)->value.word0, 0xFFFFFFFFu);
    EXPECT_EQ(Text(Entry(s, 17)->value), "abc");
    EXPECT_EQ(Entry(s, 20)->value.word1, 0x3FF00000u);
    EXPECT_EQ(Entry(s, 21)->value.word0, 0xFFFFu);
    EXPECT_EQ(Text(Entry(s, 22)->value), "xyz");
    EXPECT_EQ(Entry(s, 23)->value.type, SSRW_VT_EMPTY);  // a vector is not kept
}

TEST(PropSetFormat, Utf16TextIsKeptWholeNotCutAtItsFirstZeroByte) {
    // "Hé" and U+4E2D in a code-page 1200 set: every unit holds a zero byte or two.
    const std::vector<uint8_t> counted = {'H', 0, 0xE9, 0, 0x2D, 0x4E, 0, 0};
    auto stream = OneSection(kSsrwSummaryInformation, {{1, I2(1200)}, {2, Lpstr(counted)}});
    SsrwPropSection s;
    s.formatId = kSsrwSummaryInformation;
    ASSERT_EQ(SsrwParsePropertySection(stream.data(), stream.size(), kSsrwSummaryInformation, &s), 0);
    const SsrwPropVariant& title = Entry(s, 2)->value;
    ASSERT_EQ(title.size, 6u);
    EXPECT_EQ(std::memcmp(title.bytes, counted.data(), 6), 0);

    // Laid out again, the text keeps its units and a NUL unit, counted in bytes.
    std::vector<uint8_t> again;
    ASSERT_EQ(SsrwSerializePropertySets(&s, nullptr, &again), 0);
    EXPECT_EQ(again, stream);
}

TEST(PropSetFormat, EightBitTextEndsAtItsNul) {
    auto stream = OneSection(kSsrwSummaryInformation, {{1, I2(1252)}, {2, Lpstr({'a', 'b', 0, 'c', 0})}});
    SsrwPropSection s;
    ASSERT_EQ(SsrwParsePropertySection(stream.data(), stream.size(), kSsrwSummaryInformation, &s), 0);
    EXPECT_EQ(Text(Entry(s, 2)->value), "ab");
}

TEST(PropSetFormat, DictionaryNamesOfBothUnitSizes) {
    Out names;
    names.u32(2).u32(2).u32(6).text(std::string("Owner", 6)).u32(3).u32(4).text(std::string("Ref", 4));
    auto eight = OneSection(kSsrwUserDefinedProperties, {{0, names.b}, {1, I2(1252)}, {2, Lpstr({'M', 'e', 0})}});
    SsrwPropSection s;
    s.formatId = kSsrwUserDefinedProperties;
    ASSERT_EQ(SsrwParsePropertySection(eight.data(), eight.size(), kSsrwUserDefinedProperties, &s), 0);
    ASSERT_EQ(s.dictCount, 2u);
    EXPECT_STREQ(s.dict[0].name, "Owner");
    EXPECT_EQ(s.dict[1].id, 3u);
    EXPECT_STREQ(s.dict[1].name, "Ref");

    // UTF-16 names count characters and pad each entry to four bytes; the code
    // page is listed after the dictionary.
    Out dict;
    dict.u32(1).u32(2).u32(3).u16('N').u16('o').u16(0).u16(0);
    auto wide = OneSection(kSsrwUserDefinedProperties, {{0, dict.b}, {1, I2(1200)}});
    SsrwPropSection w;
    w.formatId = kSsrwUserDefinedProperties;
    ASSERT_EQ(SsrwParsePropertySection(wide.data(), wide.size(), kSsrwUserDefinedProperties, &w), 0);
    ASSERT_EQ(w.dictCount, 1u);
    EXPECT_STREQ(w.dict[0].name, "No");
    std::vector<uint8_t> again;
    ASSERT_EQ(SsrwSerializePropertySets(&w, nullptr, &again), 0);
    EXPECT_EQ(again, wide);
}

TEST(PropSetFormat, CountsAboveTheLimitAreRefused) {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> props;
    for (uint32_t i = 1; i <= 41; ++i) props.push_back({i + 100, Out().u32(SSRW_VT_I4).u32(i).b});
    auto many = OneSection(kSsrwSummaryInformation, props);
    SsrwPropSection s;
    EXPECT_EQ(SsrwParsePropertySection(many.data(), many.size(), kSsrwSummaryInformation, &s), SSRW_PROP_TYPE);
    props.pop_back();
    auto forty = OneSection(kSsrwSummaryInformation, props);
    EXPECT_EQ(SsrwParsePropertySection(forty.data(), forty.size(), kSsrwSummaryInformation, &s), 0);
    EXPECT_EQ(s.count, 40u);

    auto names = OneSection(kSsrwUserDefinedProperties, {{0, Out().u32(41).b}});
    EXPECT_EQ(SsrwParsePropertySection(names.data(), names.size(), kSsrwUserDefinedProperties, &s), SSRW_PROP_TYPE);
}

// Sizes from the bytes that claim more than the stream holds: nothing is
// allocated for them, the value stays empty, the rest of the set is read.
TEST(PropSetFormat, SizesPastTheEndAreNotFollowed) {
    const struct {
        const char* what;
        std::vector<uint8_t> value;
    } cases[] = {
        {"string length", Out().u32(SSRW_VT_LPSTR).u32(0xFFFFFFF0u).text("ab").b},
        {"blob size", Out().u32(SSRW_VT_BLOB).u32(0x7FFFFFFFu).text("ab").b},
        {"clipboard size", Out().u32(SSRW_VT_CF).u32(0xFFFFFFFFu).u32(3).b},
        {"clipboard size below its format word", Out().u32(SSRW_VT_CF).u32(2).u32(3).b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto stream = OneSection(kSsrwSummaryInformation, {{2, c.value}, {1, I2(1252)}});
        SsrwPropSection s;
        SsrwResult r = SsrwParsePropertySection(stream.data(), stream.size(), kSsrwSummaryInformation, &s);
        EXPECT_TRUE(r == 0 || r == SSRW_END_OF_STREAM) << r;
        ASSERT_EQ(s.count, 2u);
        EXPECT_EQ(Entry(s, 2)->value.type, SSRW_VT_EMPTY);
        EXPECT_EQ(Entry(s, 1)->value.word0, 1252u);
    }

    // A dictionary name longer than the stream.
    auto dict = OneSection(kSsrwUserDefinedProperties,
                           {{0, Out().u32(2).u32(2).u32(3).text("ab").u32(3).u32(0xFFFFFFFFu).b}, {1, I2(1252)}});
    SsrwPropSection s;
    EXPECT_EQ(SsrwParsePropertySection(dict.data(), dict.size(), kSsrwUserDefinedProperties, &s), SSRW_END_OF_STREAM);
    EXPECT_EQ(s.dictCount, 1u);
    EXPECT_EQ(Entry(s, 1)->value.word0, 1252u);

    // A section offset, a property list and a value offset past the end.
    auto base = OneSection(kSsrwSummaryInformation, {{1, I2(1252)}, {2, Lpstr({'x', 0})}});
    auto farSection = base;
    farSection[44] = 0xFF;
    farSection[45] = 0xFF;
    EXPECT_EQ(SsrwParsePropertySection(farSection.data(), farSection.size(), kSsrwSummaryInformation, &s),
              SSRW_END_OF_STREAM);
    auto longList = base;
    longList[52] = 30;  // thirty properties listed, two present
    EXPECT_EQ(SsrwParsePropertySection(longList.data(), longList.size(), kSsrwSummaryInformation, &s),
              SSRW_END_OF_STREAM);
    auto farValue = base;
    farValue[68] = 0xF0;
    farValue[69] = 0xFF;
    farValue[70] = 0xFF;
    farValue[71] = 0xFF;
    EXPECT_EQ(SsrwParsePropertySection(farValue.data(), farValue.size(), kSsrwSummaryInformation, &s),
              SSRW_END_OF_STREAM);
    EXPECT_EQ(Entry(s, 1)->value.word0, 1252u);
    EXPECT_EQ(Entry(s, 2)->value.type, SSRW_VT_EMPTY);
}

TEST(PropSetFormat, EveryTruncationReadsWithoutFault) {
    auto stream = OneSection(kSsrwUserDefinedProperties,
                             {{0, Out().u32(1).u32(2).u32(4).text(std::string("Who", 4)).b},
                              {1, I2(1252)},
                              {2, Lpstr({'M', 'e', 0})},
                              {3, Out().u32(SSRW_VT_BLOB).u32(5).text("12345").b}});
    for (size_t n = 0; n <= stream.size(); ++n) {
        std::vector<uint8_t> cut(stream.begin(), stream.begin() + long(n));
        SsrwPropSection s;
        SsrwResult r = SsrwParsePropertySection(cut.data(), cut.size(), kSsrwUserDefinedProperties, &s);
        // Only the last value's three padding bytes may go unnoticed.
        if (n + 3 >= stream.size())
            EXPECT_EQ(r, 0) << n;
        else
            EXPECT_EQ(r, SSRW_END_OF_STREAM) << n;
        for (uint32_t i = 0; i < s.count; ++i) {
            const SsrwPropVariant& v = s.props[i].value;
            if (v.type == SSRW_VT_LPSTR) {
                EXPECT_EQ(Text(v), "Me");
            }
            if (v.type == SSRW_VT_BLOB) {
                EXPECT_EQ(Text(v), "12345");
            }
        }
    }
}

TEST(PropSetFormat, NoSuchSectionIsEmpty) {
    auto stream = OneSection(kSsrwSummaryInformation, {{1, I2(1252)}});
    SsrwPropSection s;
    EXPECT_EQ(SsrwParsePropertySection(stream.data(), stream.size(), kSsrwUserDefinedProperties, &s), 0);
    EXPECT_EQ(s.count, 0u);
}

TEST(PropSetFormat, LayoutDropsEmptyAndErrorValuesWithTheirNames) {
    SsrwPropSection s;
    s.formatId = kSsrwUserDefinedProperties;
    s.props[0].id = 0;
    s.props[1].id = 1;
    s.props[1].value.type = SSRW_VT_I2;
    s.props[1].value.word0 = 1252;
    s.props[2].id = 2;
    s.props[2].value.type = SSRW_VT_ERROR;
    s.props[3].id = 3;
    s.props[3].value.type = SSRW_VT_I4;
    s.props[3].value.word0 = 9;
    s.count = 4;
    ASSERT_EQ(SsrwPropSetName(&s, 2, "Gone"), 0);
    ASSERT_EQ(SsrwPropSetName(&s, 3, "Kept"), 0);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(SsrwSerializePropertySets(&s, nullptr, &bytes), 0);
    SsrwPropSection back;
    ASSERT_EQ(SsrwParsePropertySection(bytes.data(), bytes.size(), kSsrwUserDefinedProperties, &back), 0);
    ASSERT_EQ(back.count, 3u);
    EXPECT_EQ(back.props[0].id, 0u);
    ASSERT_EQ(back.dictCount, 1u);
    EXPECT_STREQ(back.dict[0].name, "Kept");
    EXPECT_EQ(Entry(back, 3)->value.word0, 9u);
    EXPECT_EQ(Entry(back, 2), nullptr);
}

TEST(PropSetFormat, LayoutOfTwoSectionsAndItsRefusals) {
    SsrwPropSection first, second, empty;
    first.formatId = kSsrwDocumentSummaryInformation;
    second.formatId = kSsrwUserDefinedProperties;
    empty.formatId = kSsrwUserDefinedProperties;
    first.props[0].id = 1;
    first.props[0].value.type = SSRW_VT_I2;
    first.props[0].value.word0 = 1252;
    first.count = 1;
    second.props[0].id = 5;
    ASSERT_EQ(SsrwPropVariantSetString(&second.props[0].value, "v", 1), 0);
    second.count = 1;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(SsrwSerializePropertySets(&first, &second, &bytes), 0);
    EXPECT_EQ(bytes[24], 2);
    EXPECT_EQ(bytes[44], 28 + 40);  // the first section follows the list of two
    SsrwPropSection back;
    ASSERT_EQ(SsrwParsePropertySection(bytes.data(), bytes.size(), kSsrwUserDefinedProperties, &back), 0);
    EXPECT_EQ(Text(Entry(back, 5)->value), "v");

    ASSERT_EQ(SsrwSerializePropertySets(&first, &empty, &bytes), 0);
    EXPECT_EQ(bytes[24], 1);  // an empty section is left out

    SsrwPropSection bstr;
    bstr.formatId = kSsrwSummaryInformation;
    bstr.props[0].id = 4;
    ASSERT_EQ(SsrwPropVariantSetString(&bstr.props[0].value, "b", 1), 0);
    bstr.props[0].value.type = SSRW_VT_BSTR;  // held, but not written by this library
    bstr.count = 1;
    EXPECT_EQ(SsrwSerializePropertySets(&bstr, nullptr, &bytes), SSRW_PROP_TYPE);
}

TEST(PropSetFormat, ValueCopyAndClear) {
    SsrwPropVariant a, b;
    ASSERT_EQ(SsrwPropVariantSetString(&a, "x\0y", 3), 0);
    a.type = SSRW_VT_BLOB;
    ASSERT_EQ(SsrwPropVariantCopy(&b, &a), 0);
    EXPECT_NE(b.bytes, a.bytes);
    EXPECT_EQ(std::memcmp(b.bytes, "x\0y", 3), 0);
    SsrwPropVariant odd;
    odd.type = 99;
    EXPECT_EQ(SsrwPropVariantCopy(&b, &odd), SSRW_PROP_TYPE);
    EXPECT_EQ(SsrwPropVariantClear(&odd), SSRW_PROP_TYPE);
    EXPECT_EQ(odd.type, SSRW_VT_EMPTY);
    EXPECT_EQ(SsrwPropVariantClear(&a), 0);
    EXPECT_EQ(SsrwPropVariantClear(&b), 0);
    EXPECT_EQ(b.bytes, nullptr);
}

TEST(PropSetFormat, SetNumbersAndFormatIds) {
    SsrwFormatId id;
    ASSERT_TRUE(SsrwFormatIdForSet(1, &id));
    EXPECT_EQ(id.data1, 0xF29F85E0u);
    ASSERT_TRUE(SsrwFormatIdForSet(2, &id));
    EXPECT_EQ(id.data1, 0xD5CDD502u);
    ASSERT_TRUE(SsrwFormatIdForSet(3, &id));
    EXPECT_EQ(id.data1, 0xD5CDD505u);
    EXPECT_FALSE(SsrwFormatIdForSet(0, &id));
    EXPECT_FALSE(SsrwFormatIdForSet(4, &id));
}

}  // namespace
