// Tests of code-page text: unit sizes by code page, ownership of viewed and
// adopted bytes, unit access, assignment and the widening to UTF-16.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/core/CsException.h"
#include "base/oc/OcText.h"

namespace {

template <typename F>
int32_t CodeOf(F&& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

TEST(OcText, ByteCodePagesAreExactlyTheListedOnes) {
    const struct {
        int32_t codePage;
        bool byte;
    } cases[] = {{932, true},   {950, true},   {936, false},  {949, false}, {1250, true},  {1258, true},
                 {1249, false}, {1259, false}, {1200, false}, {1, false},   {2, true},     {874, false},
                 {10001, false}, {10000, true}, {10081, true}, {65001, true}, {437, true}, {0, false}};
    for (const auto& c : cases) EXPECT_EQ(OcIsByteCodePage(c.codePage), c.byte) << c.codePage;
}

TEST(OcText, ConvertingAnEmptyTextOnlyTakesTheCodePage) {
    OcText t;
    t.codePage = 1252;
    t.ConvertCodePage(1);
    EXPECT_EQ(t.codePage, 1);
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.length, 0u);
}

TEST(OcText, WideningWesternBytesGivesUnitsAndATerminatingNul) {
    OcText t;
    t.codePage = 1252;
    const uint8_t bytes[] = {0x93, 'A', 0x94, 0x01, 'z'};
    t.Assign(bytes, 5);
    t.length = 5;
    t.ConvertCodePage(1);
    EXPECT_EQ(t.codePage, 1);
    EXPECT_EQ(t.length, 5u);
    ASSERT_GE(t.capacity, 12u);
    const uint8_t expected[] = {0x1C, 0x20, 'A', 0, 0x1D, 0x20, 0x01, 0, 'z', 0, 0, 0};
    EXPECT_EQ(std::memcmp(t.data, expected, 12), 0);
    EXPECT_EQ(t.UnitAt(0), 0x201Cu);
    EXPECT_EQ(t.UnitAt(3), 0x01u);  // controls are kept
    EXPECT_EQ(t.converted, nullptr);
}

TEST(OcText, ConvertingUtf16CodePage1200KeepsItsUnits) {
    OcText t;
    t.codePage = 1200;
    const uint8_t bytes[] = {'H', 0, 0x00, 0x01, 'i', 0};
    t.Assign(bytes, 6);
    t.length = 3;
    t.ConvertCodePage(1);
    EXPECT_EQ(t.codePage, 1);
    EXPECT_EQ(t.UnitAt(0), uint32_t('H'));
    EXPECT_EQ(t.UnitAt(1), 0x100u);
    EXPECT_EQ(t.UnitAt(2), uint32_t('i'));
}

TEST(OcText, RefusedConversionsAndAccessesGiveTheirCodes) {
    OcText utf16;
    utf16.codePage = 1;
    const uint8_t two[] = {'a', 0};
    utf16.Assign(two, 2);
    utf16.length = 1;
    EXPECT_EQ(CodeOf([&] { utf16.ConvertCodePage(1252); }), 1010);

    OcText none;
    none.EnsureCapacity(3, true);
    none.length = 3;
    EXPECT_EQ(CodeOf([&] { none.ConvertCodePage(1); }), 1003);

    OcText western;
    western.codePage = 1252;
    western.Assign("abc", 3);
    western.length = 3;
    EXPECT_EQ(CodeOf([&] { western.SetUnitAt(0, 'x'); }), 8005);
    EXPECT_EQ(CodeOf([&] { western.UnitAt(3); }), 1005);
    EXPECT_EQ(western.UnitAt(2), uint32_t('c'));

    OcText empty;
    EXPECT_EQ(CodeOf([&] { empty.UnitAt(0); }), 1005);
    EXPECT_EQ(CodeOf([&] { empty.UseBuffer(nullptr, 4); }), 1005);
    EXPECT_EQ(CodeOf([&] { empty.Assign(nullptr, 4); }), 1005);
}

TEST(OcText, UnitAccessOfTwoByteText) {
    OcText t;
    t.codePage = 1200;
    const uint8_t bytes[] = {'a', 0, 'b', 0, 0x34, 0x12};
    t.Assign(bytes, 6);
    t.length = 3;
    EXPECT_EQ(t.UnitAt(2), 0x1234u);
    EXPECT_EQ(CodeOf([&] { t.UnitAt(3); }), 1005);
    t.SetUnitAt(1, 0xABCD);
    EXPECT_EQ(t.data[2], 0xCD);
    EXPECT_EQ(t.data[3], 0xAB);
    EXPECT_EQ(CodeOf([&] { t.SetUnitAt(3, 1); }), 1005);
}

TEST(OcText, UnitAccessNeverReadsPastTheBuffer) {
    OcText t;
    t.codePage = 1200;
    t.Assign("ab", 2);
    t.length = 4;  // claims more than the two bytes it holds
    EXPECT_EQ(t.UnitAt(0), 0x6261u);
    EXPECT_EQ(CodeOf([&] { t.UnitAt(1); }), 1005);
}

TEST(OcText, AssignmentCopiesUnitsIntoZeroedSpace) {
    OcText source;
    source.codePage = 1200;
    source.aux = 77;
    const uint8_t bytes[] = {'x', 1, 'y', 2, 'z', 3};
    source.Assign(bytes, 6);
    source.length = 3;
    OcText copy;
    copy.EnsureCapacity(4, false);
    std::memset(copy.data, 0xEE, 4);
    copy = source;
    EXPECT_EQ(copy.codePage, 1200);
    EXPECT_EQ(copy.aux, 77u);
    EXPECT_EQ(copy.length, 3u);
    ASSERT_EQ(copy.capacity, 8u);
    EXPECT_EQ(std::memcmp(copy.data, bytes, 6), 0);
    EXPECT_EQ(copy.data[6], 0);
    EXPECT_EQ(copy.data[7], 0);
    EXPECT_NE(copy.data, source.data);
    copy = copy;
    EXPECT_EQ(copy.length, 3u);
    OcText constructed(source);
    EXPECT_EQ(std::memcmp(constructed.data, bytes, 6), 0);
}

TEST(OcText, ViewedBytesAreNeverFreedAndAreReplacedOnWrite) {
    uint8_t caller[4] = {'a', 'b', 'c', 'd'};
    OcText t;
    t.codePage = 1252;
    t.UseBuffer(caller, 4);
    t.length = 4;
    EXPECT_FALSE(t.owns);
    EXPECT_EQ(t.UnitAt(3), uint32_t('d'));
    t.EnsureCapacity(2, true);  // a viewed buffer is replaced even when large enough
    EXPECT_TRUE(t.owns);
    EXPECT_NE(t.data, caller);
    EXPECT_EQ(caller[0], 'a');

    uint8_t units[6] = {};
    t.UseUnits16(units, 3, 1200);
    EXPECT_EQ(t.capacity, 6u);
    EXPECT_EQ(t.codePage, 1200);
    t.Clear();
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.capacity, 0u);

    auto* block = static_cast<uint8_t*>(std::malloc(5));
    t.AdoptBuffer(block, 5);
    EXPECT_TRUE(t.owns);  // freed by the text; the sanitizer build checks it
}

TEST(OcText, GrowOnlyEnlarges) {
    OcText t;
    t.Assign("hello", 5);
    uint8_t* before = t.data;
    t.Grow(3);
    EXPECT_EQ(t.data, before);
    t.Grow(16);
    EXPECT_EQ(t.capacity, 16u);
    EXPECT_EQ(t.data[0], 0);
}

}  // namespace
