// Value converters: reading never fails (fallback 0, 0.0, false), formatting in the
// C locale, enumeration tables, and the comparisons against schema defaults.
#include <gtest/gtest.h>

#include <cstdint>

#include "ooxml/runtime/OxValueConverters.h"
#include "ooxml/runtime/OxValueRecords.h"

using namespace VRN::OfficeOpenXML;

TEST(ValueConverters, SignedAndUnsignedReading) {
    struct Case { const char16_t* text; int asInt; unsigned asUnsigned; int asSChar; unsigned asUChar; };
    const Case cases[] = {
        {u"-2147483648", INT32_MIN, 0, 0, 0},
        {u"2147483648", 0, 2147483648u, 0, 0},
        {u"4294967295", 0, 4294967295u, 0, 255},
        {u"4294967296", 0, 0, 0, 0},
        {u"+7", 7, 0, 7, 0},
        {u" 7", 0, 0, 0, 0},
        {u"42abc", 42, 42, 42, 42},
        {u"-1", -1, 0, -1, 0},
        {u"200", 200, 200, -56, 200},
        {u"300", 300, 300, 44, 44},
        {u"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        lmstring t(c.text);
        EXPECT_EQ(DescriptorConverter<int>::FromString(t), c.asInt) << lmstring(c.text).size();
        EXPECT_EQ(DescriptorConverter<unsigned int>::FromString(t), c.asUnsigned);
        EXPECT_EQ(DescriptorConverter<signed char>::FromString(t), c.asSChar);
        EXPECT_EQ(DescriptorConverter<unsigned char>::FromString(t), c.asUChar);
    }
}

TEST(ValueConverters, HexDoubleAndBoolean) {
    EXPECT_EQ(HexDescriptorConverter<8>::FromString(lmstring(u"ffffffff")), 0xFFFFFFFFu);
    EXPECT_EQ(HexDescriptorConverter<8>::FromString(lmstring(u"0x1A")), 26u);
    EXPECT_EQ(HexDescriptorConverter<8>::FromString(lmstring(u"100000000")), 0u);
    EXPECT_EQ(HexDescriptorConverter<4>::FromString(lmstring(u"12345")), 0x2345u);
    EXPECT_EQ(HexDescriptorConverter<2>::ToString(5), lmstring(u"05"));
    EXPECT_EQ(HexDescriptorConverter<6>::ToString(0xFF8000), lmstring(u"FF8000"));
    EXPECT_EQ(HexDescriptorConverter<8>::ToString(0xAB), lmstring(u"000000AB"));
    EXPECT_EQ(DescriptorConverter<double>::FromString(lmstring(u"abc")), 0.0);
    EXPECT_EQ(DescriptorConverter<double>::FromString(lmstring(u"2.5e3")), 2500.0);
    EXPECT_EQ(DescriptorConverter<double>::ToString(0.1), lmstring(u"0.100000"));
    EXPECT_EQ(DescriptorConverter<int>::ToString(-12), lmstring(u"-12"));
    EXPECT_EQ(DescriptorConverter<unsigned int>::ToString(4294967295u), lmstring(u"4294967295"));
    for (const char16_t* t : {u"1", u"true", u"on"}) EXPECT_TRUE(DescriptorConverter<bool>::FromString(lmstring(t)));
    for (const char16_t* t : {u"0", u"false", u"off", u"True", u"TRUE", u""})
        EXPECT_FALSE(DescriptorConverter<bool>::FromString(lmstring(t)));
    EXPECT_EQ(DescriptorConverter<bool>::ToString(true), lmstring(u"1"));
}

namespace {
enum class Fill : uint32_t { solid, pattern };
const char32_t* const kFillNames[] = {U"solid", U"pattern"};
EnumNameTable OxEnumNames(Fill) { return EnumNameTable{kFillNames, 2}; }
}  // namespace

TEST(ValueConverters, EnumerationsByTable) {
    EXPECT_EQ(DescriptorConverter<Fill>::FromString(lmstring(u"pattern")), Fill::pattern);
    EXPECT_EQ(DescriptorConverter<Fill>::FromString(lmstring(u"Pattern")), Fill::solid);
    EXPECT_EQ(DescriptorConverter<Fill>::FromString(lmstring(u"patterns")), Fill::solid);
    EXPECT_EQ(DescriptorConverter<Fill>::ToString(Fill::pattern), lmstring(u"pattern"));
    EXPECT_EQ(DescriptorConverter<Fill>::ToString(static_cast<Fill>(7)), lmstring());
}

TEST(ValueConverters, DefaultsComparison) {
    EXPECT_TRUE(DoubleEqualsDefault(lmstring(u"NaN"), u"NaN"));
    EXPECT_FALSE(DoubleEqualsDefault(lmstring(u"0.000000"), u"NaN"));
    EXPECT_TRUE(DoubleEqualsDefault(lmstring(u"1.000000"), u"1"));
    EXPECT_FALSE(DoubleEqualsDefault(lmstring(u"1.000001"), u"1"));
    EXPECT_TRUE(BooleanEqualsDefault(lmstring(u"1"), u"true"));
    EXPECT_TRUE(TextEqualsDefault(lmstring(u"100"), u"100"));
    EXPECT_FALSE(TextEqualsDefault(lmstring(u"99"), u"100"));
}

TEST(OptionalImpl, ValueLivesOnlyWhileSet) {
    VRN::OptionalImpl<lmstring> o;
    EXPECT_EQ(o.Get(), nullptr);
    o = lmstring(u"text");
    ASSERT_NE(o.Get(), nullptr);
    EXPECT_EQ(*o.Get(), lmstring(u"text"));
    VRN::OptionalImpl<lmstring> copy(o);
    o.Assign(nullptr);
    EXPECT_FALSE(o.IsSet());
    EXPECT_EQ(copy.Value(), lmstring(u"text"));
    copy.Assign(copy.Get());
    EXPECT_EQ(copy.Value(), lmstring(u"text"));
    copy = o;
    EXPECT_FALSE(copy.IsSet());
}
