// Tests of the engines' UTF-16 string: growth in 64-unit steps, the append
// forms and their NUL handling, range replacement, searches and comparisons.
#include "base/core/CsString.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "base/core/CsException.h"

namespace {

std::u16string Units(const CsString& s) { return std::u16string(s.GetString(), s.GetCount()); }

TEST(CsString, NewStringHasNoBufferAndFirstUnitAllocates64) {
    CsString s;
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetCount(), 0u);
    EXPECT_EQ(s.GetCapacity(), 0u);
    EXPECT_EQ(s.GetString()[0], 0);
    s.Append(u'x');
    EXPECT_EQ(s.GetCapacity(), 64u);
    EXPECT_EQ(s.GetCount(), 1u);
    EXPECT_EQ(s.GetBuffer()[1], 0);
}

TEST(CsString, ReserveRoundsToMultiplesOf64AboveCountPlusOne) {
    struct Case {
        uint32_t n, capacity;
    } cases[] = {{0, 64}, {62, 64}, {63, 128}, {126, 128}, {127, 192}, {1000, 1024}};
    for (const Case& c : cases) {
        CsString s;
        s.Reserve(c.n);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.n;
        EXPECT_EQ(s.GetCount(), 0u);
    }
}

TEST(CsString, AppendingUnitByUnitGrowsAt63AndKeepsText) {
    CsString s;
    for (int i = 0; i < 62; ++i) s.Append(static_cast<char16_t>(u'a' + i % 26));
    EXPECT_EQ(s.GetCapacity(), 64u);
    s.Append(u'!');
    EXPECT_EQ(s.GetCount(), 63u);
    EXPECT_EQ(s.GetCapacity(), 128u);
    for (uint32_t i = 0; i < 62; ++i) EXPECT_EQ(s.At(i), u'a' + i % 26);
    EXPECT_EQ(s.At(62), u'!');
    EXPECT_EQ(s.GetBuffer()[63], 0);
}

TEST(CsString, SizesPastA32BitCountFailAsAllocationsWithoutWrapping) {
    CsString s(u"keep");
    EXPECT_THROW(s.Reserve(0xFFFFFFF0u), std::bad_alloc);
    EXPECT_THROW(s.SetLength(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_EQ(Units(s), u"keep");
    EXPECT_EQ(s.GetCapacity(), 64u);
}

TEST(CsString, SetLengthGrowsBeforeWritingTheNul) {
    CsString s(u"abc");
    ASSERT_EQ(s.GetCapacity(), 64u);
    s.SetLength(64);
    EXPECT_EQ(s.GetCapacity(), 128u);
    EXPECT_EQ(s.GetCount(), 64u);
    EXPECT_EQ(s.GetBuffer()[64], 0);
    EXPECT_EQ(Units(s).substr(0, 3), u"abc");
    s.SetLength(2);
    EXPECT_EQ(Units(s), u"ab");
    EXPECT_EQ(s.GetCapacity(), 128u);  // never shrinks
}

TEST(CsString, Truncate) {
    CsString s(u"abc");
    s.Truncate(5);
    EXPECT_EQ(Units(s), u"abc");
    s.Truncate(1);
    EXPECT_EQ(Units(s), u"a");
    EXPECT_EQ(s.GetBuffer()[1], 0);

    CsString none;
    none.Truncate(0);
    EXPECT_NE(none.GetBuffer(), nullptr);
    EXPECT_EQ(none.GetCapacity(), 64u);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(CsString, EmbeddedNulStopsTheCopyButCountsTheAskedUnits) {
    const char16_t src[] = {u'A', 0, u'B'};
    CsString s;
    s.Append(src, 3);
    EXPECT_EQ(s.GetCount(), 3u);
    EXPECT_EQ(Units(s), std::u16string(u"A\0\0", 3));

    // A reused buffer does not show the earlier text behind the NUL.
    CsString t(u"xyzw");
    t.Truncate(0);
    t.Append(src, 3);
    EXPECT_EQ(Units(t), std::u16string(u"A\0\0", 3));
    EXPECT_EQ(t.GetBuffer()[3], 0);
}

TEST(CsString, GrowingKeepsUnitsAfterANulInsideTheText) {
    // A text filled through the buffer, NULs included, as metafile
    // descriptions are; growing must not cut it at the first NUL.
    CsString s;
    s.SetLength(5);
    const char16_t desc[] = {u'a', u'p', 0, u'p', u'x'};
    for (int i = 0; i < 5; ++i) s.GetBuffer()[i] = desc[i];
    for (int i = 0; i < 70; ++i) s.Append(u'-');
    ASSERT_EQ(s.GetCapacity(), 128u);
    EXPECT_EQ(Units(s).substr(0, 6), std::u16string(u"ap\0px-", 6));
}

TEST(CsString, AppendForms) {
    CsString s;
    s.Append(static_cast<const char16_t*>(nullptr), 5);
    s.Append(static_cast<const char16_t*>(nullptr));
    s.Append(static_cast<const char*>(nullptr));
    s.Append(static_cast<const char*>(nullptr), 3);
    s.Append(static_cast<const wchar_t*>(nullptr));
    s.Append(static_cast<const wchar_t*>(nullptr), 2);
    EXPECT_EQ(s.GetCount(), 0u);

    s.Append(u"h\u00e9");                        // NUL-terminated UTF-16
    s.Append("\xe9z");                           // bytes widen to U+0000-U+00FF
    const char raw[] = {'\x80', '\xff'};
    s.Append(raw, 2);
    s.Append(L"\U0001F600");                     // keeps the low 16 bits
    const wchar_t wide[] = {0x12345, 0x41};
    s.Append(wide, 2);
    const uint16_t words[] = {0xD83D, 0xDE00};   // surrogates stored as they come
    s.Append(words, 2);
    CsString other(u"end");
    s.Append(other);
    std::u16string expected = u"h\u00e9\u00e9z\u0080\u00ff";
    expected += char16_t(0xF600);
    expected += char16_t(0x2345);
    expected += u'A';
    expected += char16_t(0xD83D);
    expected += char16_t(0xDE00);
    expected += u"end";
    EXPECT_EQ(Units(s), expected);
    EXPECT_EQ(s.GetBuffer()[s.GetCount()], 0);
}

TEST(CsString, AppendingItselfOrItsOwnUnitsAcrossAGrowth) {
    CsString s;
    for (int i = 0; i < 40; ++i) s.Append(u'q');
    s.Append(s);  // 80 units: the buffer moves while the source is read
    EXPECT_EQ(s.GetCount(), 80u);
    EXPECT_EQ(Units(s), std::u16string(80, u'q'));
    s.Append(s.GetBuffer(), 60);
    EXPECT_EQ(Units(s), std::u16string(140, u'q'));
}

TEST(CsString, CopiesAreIndependent) {
    CsString a(u"one");
    CsString b(a);
    CsString* c = a.Clone();
    a.Append(u'!');
    EXPECT_EQ(Units(b), u"one");
    EXPECT_EQ(Units(*c), u"one");
    delete c;
    b = a;
    EXPECT_EQ(Units(b), u"one!");
    b = b;
    EXPECT_EQ(Units(b), u"one!");
    b = "\xe9t\xe9";
    EXPECT_TRUE(b.Equals("\xe9t\xe9"));
    CsString moved(std::move(b));
    EXPECT_EQ(b.GetBuffer(), nullptr);
    EXPECT_EQ(moved.GetCount(), 3u);
}

TEST(CsString, Replace) {
    struct Case {
        const char16_t* text;
        int32_t first, last;
        const char16_t* with;
        const char16_t* result;
    } cases[] = {
        {u"abcdef", 1, 3, u"XY", u"aXYef"},        // shrink
        {u"abcdef", 1, 1, u"XYZW", u"aXYZWcdef"},  // grow
        {u"abcdef", 2, 1, u"--", u"ab--cdef"},     // insert before 2
        {u"abcdef", 6, 5, u"!", u"abcdef!"},       // insert at the end
        {u"abcdef", 0, 5, u"", u""},               // remove all
        {u"", 0, -1, u"new", u"new"},              // into an empty string
    };
    for (const Case& c : cases) {
        CsString s(c.text), with(c.with);
        s.Replace(c.first, c.last, with);
        EXPECT_EQ(Units(s), std::u16string(c.result)) << c.first << "," << c.last;
        EXPECT_EQ(s.GetString()[s.GetCount()], 0);
    }
    // Growing past the capacity keeps the tail.
    CsString big;
    for (int i = 0; i < 60; ++i) big.Append(static_cast<char16_t>(u'0' + i % 10));
    CsString ten(u"abcdefghij");
    big.Replace(5, 5, ten);
    EXPECT_EQ(big.GetCount(), 69u);
    EXPECT_EQ(big.GetCapacity(), 128u);
    EXPECT_EQ(Units(big).substr(0, 16), u"01234abcdefghij6");
    EXPECT_EQ(big.At(68), u'9');

    CsString self(u"xy");
    self.Replace(1, 0, self);
    EXPECT_EQ(Units(self), u"xxyy");
}

TEST(CsString, ReplaceOutsideTheStringThrowsAndChangesNothing) {
    struct Case {
        int32_t first, last;
    } cases[] = {{-1, 0}, {2, 3}, {0, 3}, {3, 1}, {4, 3}};
    for (const Case& c : cases) {
        CsString s(u"abc"), with(u"Z");
        try {
            s.Replace(c.first, c.last, with);
            ADD_FAILURE() << c.first << "," << c.last;
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 1006);
        }
        EXPECT_EQ(Units(s), u"abc");
    }
}

TEST(CsString, Find) {
    CsString s(u"abcab");
    EXPECT_EQ(s.Find(u'b'), 1);
    EXPECT_EQ(s.Find(u'b', 2), 4);
    EXPECT_EQ(s.Find(u'z'), -1);
    EXPECT_EQ(s.Find(u'a', 5), -1);
    EXPECT_EQ(s.Find(u'a', 99), -1);
    EXPECT_EQ(s.Find(u'a', 2, 10), 3);   // looks at 2, 3, 4
    EXPECT_EQ(s.Find(u'c', 3, 10), -1);
    EXPECT_EQ(s.Find(u'b', 0, 0), -1);
    EXPECT_EQ(CsString().Find(u'a', 0, 5), -1);

    CsString set(u"cz"), empty;
    EXPECT_EQ(s.FindOneOf(set, 0, 10), 2);
    EXPECT_EQ(s.FindOneOf(set, 3, 10), -1);
    EXPECT_EQ(s.FindOneOf(empty, 0, 10), -1);
    EXPECT_EQ(s.FindOneOf(CsString(u"ba"), 1, 1), 1);
}

TEST(CsString, Comparisons) {
    CsString abc(u"abc"), abc2("abc"), ab(u"ab"), none, emptyWithBuffer;
    emptyWithBuffer.Reserve(10);
    EXPECT_TRUE(abc == abc2);
    EXPECT_FALSE(abc == ab);
    EXPECT_TRUE(none == emptyWithBuffer);
    EXPECT_TRUE(abc == u"abc");
    EXPECT_FALSE(abc == u"abcd");
    EXPECT_FALSE(abc == u"ab");
    EXPECT_TRUE(none == u"");
    EXPECT_TRUE(abc.Equals("abc"));
    EXPECT_FALSE(abc.Equals("ab"));
    EXPECT_FALSE(abc.Equals("abcd"));
    CsString e;
    e.Append(char16_t(0x00E9));
    EXPECT_TRUE(e.Equals("\xe9"));
    EXPECT_FALSE(e.Equals("e"));
    const char16_t nul[] = {u'A', 0};
    CsString withNul;
    withNul.Append(nul, 2);
    EXPECT_FALSE(withNul == u"A");
    EXPECT_FALSE(withNul.Equals("A"));
}

TEST(CsString, EmptyZeroesTheBuffer) {
    CsString s(u"text");
    s.Empty();
    EXPECT_EQ(s.GetCount(), 0u);
    EXPECT_EQ(s.GetCapacity(), 64u);
    for (uint32_t i = 0; i < s.GetCapacity(); ++i) EXPECT_EQ(s.GetBuffer()[i], 0);
    EXPECT_THROW(s.At(0), CsException);
}

TEST(ChStr16, RawArrayFunctions) {
    EXPECT_EQ(ChStrLen16(u""), 0u);
    EXPECT_EQ(ChStrLen16(u"abc"), 3u);
    EXPECT_EQ(ChWcsLen(L"abcd"), 4u);

    EXPECT_EQ(ChStrCmp16(u"ab", u"abc"), -1);
    EXPECT_EQ(ChStrCmp16(u"b", u"abc"), 1);
    EXPECT_EQ(ChStrCmp16(u"", u""), 0);
    EXPECT_EQ(ChStrCmp16(u"abc", u"abc"), 0);
    EXPECT_EQ(ChStrCmp16(u"\uffff", u"a"), 1);  // unsigned units

    char16_t buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    ChStrNCpy16(buf, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buf, 5), std::u16string(u"abc\0#", 5));
    std::fill(std::begin(buf), std::end(buf), u'#');
    ChStrNCpy16(buf, u"ab", 5);
    EXPECT_EQ(std::u16string(buf, 4), std::u16string(u"ab\0#", 4));
    EXPECT_EQ(ChStrCpy16(buf, u"xyz"), buf);
    EXPECT_EQ(std::u16string(buf), u"xyz");

    std::fill(std::begin(buf), std::end(buf), u'#');
    ChStrNCpy8To16(buf, "a\xe9", 2);
    EXPECT_EQ(std::u16string(buf, 3), u"a\u00e9#");  // no terminator past n
    std::fill(std::begin(buf), std::end(buf), u'#');
    ChStrNCpy8To16(buf, "a", 5);
    EXPECT_EQ(std::u16string(buf, 3), std::u16string(u"a\0#", 3));

    wchar_t w[6];
    std::fill(std::begin(w), std::end(w), L'#');
    ChUtf16ToWcs(w, u"a\uffff");
    EXPECT_EQ(w[0], L'a');
    EXPECT_EQ(w[1], 0xFFFF);  // zero-extended
    EXPECT_EQ(w[2], 0);
    std::fill(std::begin(w), std::end(w), L'#');
    ChUtf16ToWcsN(w, u"abcd", 3);
    EXPECT_EQ(std::wstring(w, 4), L"abc#");
    ChUtf16ToWcsN(w, u"abcd", 0);
    EXPECT_EQ(w[0], 0);

    const wchar_t wide[] = {0x10041, 0x42, 0};
    std::fill(std::begin(buf), std::end(buf), u'#');
    ChWcsToUtf16N(buf, wide, 2);
    EXPECT_EQ(std::u16string(buf, 3), u"AB#");
    ChWcsToUtf16N(buf, wide, 0);
    EXPECT_EQ(buf[0], 0);
    std::fill(std::begin(buf), std::end(buf), u'#');
    ChWcsToUtf16(buf, wide);
    EXPECT_EQ(std::u16string(buf, 3), std::u16string(u"AB\0", 3));
}

}  // namespace
