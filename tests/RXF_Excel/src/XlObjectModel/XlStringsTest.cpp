// Strings across CONTINUE records, string values, and the shared strings of real
// workbooks read on demand through both of the extractor's ways.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlStringReader.h"
#include "XlTestStreams.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A string of 10 one-byte characters cut after 4 ("ABCD"), continued with the
// given flags byte and the remaining 6 characters in that form.
std::vector<uint8_t> CutString(uint8_t continuationFlags) {
    std::vector<uint8_t> b;
    Put16(b, 10);
    b.push_back(0);
    for (char c : std::string("ABCD")) b.push_back(uint8_t(c));
    const bool wide = continuationFlags & 1;
    Put16(b, 0x003C);
    Put16(b, uint16_t(1 + (wide ? 12 : 6)));
    b.push_back(continuationFlags);
    for (char c : std::string("EFGHIJ")) {
        b.push_back(uint8_t(c));
        if (wide) b.push_back(0);
    }
    return b;
}

}  // namespace

TEST(XlStringReader, OneByteCharactersWidenWhenTheContinuationSaysTwoBytes) {
    auto bytes = CutString(0x01);
    TestInput in(bytes);
    XlStringReader reader;
    XlString s;
    EXPECT_EQ(reader.Read(in.get(), 7, &s), 24u);
    EXPECT_EQ(s.Encoding(), XlEncoding::Utf16);
    EXPECT_EQ(s.ToU16(), u"ABCDEFGHIJ");
    EXPECT_EQ(in->Tell(), bytes.size());
    in->Seek(3, 0);
    EXPECT_EQ(reader.ReadBody(in.get(), 10, 0, 7, &s), 21u);
}

TEST(XlStringReader, OneByteContinuationKeepsOneByteText) {
    auto bytes = CutString(0x00);
    TestInput in(bytes);
    XlStringReader reader;
    XlString s;
    reader.Read(in.get(), 7, &s);
    EXPECT_EQ(s.Encoding(), XlEncoding::Compressed);
    EXPECT_EQ(s.ToU16(), u"ABCDEFGHIJ");
}

TEST(XlStringReader, RunsContinueWithoutAFlagsByte) {
    std::vector<uint8_t> b;
    Put16(b, 2);
    b.push_back(0x08);
    Put16(b, 3);  // runs
    b.push_back('h');
    b.push_back('i');
    const uint32_t end = uint32_t(b.size());
    Put16(b, 0x003C);
    Put16(b, 12);
    for (uint16_t i = 0; i < 3; ++i) {
        Put16(b, i);
        Put16(b, uint16_t(5 + i));
    }
    TestInput in(b);
    XlStringReader reader;
    XlString s;
    // 3 + 2 (run count) + 12 (runs) + 2 (characters) + 4 (CONTINUE header)
    EXPECT_EQ(reader.Read(in.get(), end, &s), 23u);
    ASSERT_EQ(s.RunCount(), 3u);
    EXPECT_EQ(s.Run(2).firstChar, 2);
    EXPECT_EQ(s.Run(2).font, 7);
    EXPECT_EQ(s.ToU16(), u"hi");
}

TEST(XlStringReader, EmptyStringTakesThreeBytesAndSkipMatchesRead) {
    std::vector<uint8_t> b = {0, 0, 0};
    TestInput in(b);
    XlStringReader reader;
    XlString s;
    EXPECT_EQ(reader.Read(in.get(), 3, &s), 3u);
    EXPECT_EQ(s.CharCount(), 0u);
    auto cut = CutString(0x01);
    TestInput in2(cut);
    EXPECT_EQ(reader.Skip(in2.get(), 7), 24u);
    EXPECT_TRUE(reader.KeepCharacters());
    EXPECT_EQ(in2->Tell(), cut.size());
}

TEST(XlStringReader, ARecordOtherThanContinueIsError3003AndClearsTheString) {
    auto bytes = CutString(0x00);
    bytes[7] = 0x04;  // LABEL instead of CONTINUE
    bytes[8] = 0x02;
    TestInput in(bytes);
    XlStringReader reader;
    XlString s;
    s.SetAnsiText("old");
    try {
        reader.Read(in.get(), 7, &s);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 3003);
    }
    EXPECT_EQ(s.CharCount(), 0u);
    EXPECT_EQ(in->Tell(), 11u);
}

// Every truncation of a string with runs and phonetic data fails with the end of
// stream, and a phonetic size beyond the stream allocates nothing.
TEST(XlStringReader, TruncatedStringsFailWithEndOfStream) {
    std::vector<uint8_t> full;
    Put16(full, 3);
    full.push_back(0x0D);  // two-byte, phonetic, runs
    Put16(full, 1);
    full.insert(full.end(), {4, 0, 0, 0});  // phonetic size
    full.insert(full.end(), {'a', 0, 'b', 0, 'c', 0});
    full.insert(full.end(), {0, 0, 1, 0});
    full.insert(full.end(), {9, 9, 9, 9});
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + n);
        TestInput in(cut);
        XlStringReader reader;
        XlString s;
        try {
            reader.Read(in.get(), uint32_t(full.size()), &s);
            ADD_FAILURE() << n;
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 15) << n;
        }
    }
    TestInput in(full);
    XlStringReader reader;
    XlString s;
    EXPECT_EQ(reader.Read(in.get(), uint32_t(full.size()), &s), full.size());
    EXPECT_EQ(s.ExtSize(), 4u);
    std::vector<uint8_t> huge = full;
    huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0xFF, huge[8] = 0x7F;
    TestInput in2(huge);
    EXPECT_THROW(reader.Read(in2.get(), uint32_t(huge.size()), &s), CsException);
}

TEST(XlString, LengthsCopiesAndResets) {
    XlString s;
    s.SetAnsiText("abc");
    EXPECT_EQ(s.ComputeLength(), 6u);
    s.Text().codePage = XlEncoding::Utf16;
    EXPECT_EQ(s.ComputeLength(), 9u);
    s.Text().codePage = XlEncoding::Compressed;
    s.SetAnsiText(nullptr);
    EXPECT_EQ(s.ToU16(), u"abc");
    s.AddRun(1, 5);
    s.SetSstIndex(4);
    XlString copy;
    copy = s;
    EXPECT_EQ(copy.ToU16(), u"abc");
    EXPECT_EQ(copy.RunCount(), 1u);
    EXPECT_EQ(copy.SstIndex(), 4);
    copy = copy;
    EXPECT_EQ(copy.ToU16(), u"abc");
    s.Reset();
    EXPECT_EQ(s.SstIndex(), -1);
    EXPECT_EQ(s.RunCount(), 0u);
    EXPECT_EQ(s.CharCount(), 3u);
    EXPECT_EQ(s.CharAt(0), 0);
}

TEST(XlStringTable, WindowedCountAndChecks) {
    XlStringTable t;
    for (int i = 0; i < 100; ++i) t.Add(new XlString());
    t.declaredCount = 1000;
    EXPECT_EQ(t.Count(), 100u);
    t.windowed = 1;
    EXPECT_EQ(t.Count(), 1000u);
    EXPECT_THROW(t.Get(100), CsException);
    try {
        t.Add(nullptr);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1003);
    }
}

TEST(XlRubi, DefaultsAndRanges) {
    XlRubi r;
    EXPECT_EQ(r.phoneticType, 3);
    EXPECT_EQ(r.alignment, 1);
    EXPECT_EQ(r.flagBit4, 1);
    EXPECT_EQ(r.flagBit5, 1);
    EXPECT_EQ(r.flagBit6, 0);
    r.AddRange(new XlRef());
    EXPECT_EQ(r.RangeCount(), 1u);
    EXPECT_THROW(r.Range(1), CsException);
    EXPECT_THROW(r.AddRange(nullptr), CsException);
}

namespace {

struct SharedStrings {
    std::vector<uint8_t> stream;
    XlSst sst;
    XlExtSst ext;
};

// The reader's part, done here by hand: the SST's pieces and the EXTSST buckets.
void LoadSharedStrings(const char* path, SharedStrings& out) {
    out.stream = WorkbookStream(path);
    auto spans = RecordSpans(out.stream);
    size_t i = 0;
    while (i < spans.size() && spans[i].number != 0x00FC) ++i;
    ASSERT_LT(i, spans.size());
    const uint8_t* p = out.stream.data() + spans[i].start + 4;
    out.sst.totalCount = uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    out.sst.uniqueCount = uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24);
    out.sst.AddPiece(spans[i].start + 12, spans[i].length - 8);
    for (++i; i < spans.size() && spans[i].number == 0x003C; ++i) out.sst.AddPiece(spans[i].start + 4, spans[i].length);
    ASSERT_EQ(spans[i].number, 0x00FF);
    const uint8_t* e = out.stream.data() + spans[i].start + 4;
    out.ext.stringsPerBucket = uint16_t(e[0] | e[1] << 8);
    const uint16_t buckets = uint16_t((spans[i].length - 2) / 8);
    out.ext.Resize(buckets);
    for (uint16_t b = 0; b < buckets; ++b) {
        const uint8_t* q = e + 2 + 8 * b;
        out.ext.Bucket(b).position = uint32_t(q[0] | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24);
        out.ext.Bucket(b).offset = uint16_t(q[4] | q[5] << 8);
    }
}

std::vector<std::u16string> AllStrings(XlStringExtractor& x) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < x.UniqueCount(); ++i) {
        XlString s;
        x.GetString(i, &s);
        EXPECT_EQ(s.SstIndex(), i);
        out.push_back(s.ToU16());
    }
    return out;
}

}  // namespace

TEST(XlStringExtractor, BucketAndScanPathsAgreeOnRealWorkbooks) {
    for (const char* path : {"fixtures/sheet/sheet_numfmt.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls",
                             "fixtures/sheet/sheet_formulas.gnumeric.xls"}) {
        SCOPED_TRACE(path);
        SharedStrings ss;
        LoadSharedStrings(path, ss);
        TestInput in(ss.stream);
        XlStringExtractor buckets;
        buckets.Init(in.get(), &ss.sst, &ss.ext);
        ASSERT_GT(buckets.UniqueCount(), 0);
        in->Seek(17, 0);
        auto viaBuckets = AllStrings(buckets);
        EXPECT_EQ(in->Tell(), 17u);
        EXPECT_EQ(buckets.SkippedStrings(), 0u);  // in index order every string is found directly
        XlExtSst none;
        XlStringExtractor scan;
        scan.Init(in.get(), &ss.sst, &none);
        EXPECT_EQ(AllStrings(scan), viaBuckets);
        XlString last;
        XlStringExtractor fresh;
        fresh.Init(in.get(), &ss.sst, &ss.ext);
        fresh.GetString(fresh.UniqueCount() - 1, &last);
        EXPECT_EQ(last.ToU16(), viaBuckets.back());
    }
}

TEST(XlStringExtractor, NumberFormatWorkbookHoldsItsFormatCodesAsSharedStrings) {
    SharedStrings ss;
    LoadSharedStrings("fixtures/sheet/sheet_numfmt.xls", ss);
    TestInput in(ss.stream);
    XlStringExtractor x;
    x.Init(in.get(), &ss.sst, &ss.ext);
    auto all = AllStrings(x);
    EXPECT_NE(std::find(all.begin(), all.end(), u"Format code"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), u"#,##0.00;[Red]-#,##0.00"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), u"[$\u20AC-407] #,##0.00"), all.end());
}

TEST(XlStringExtractor, BadTablesAndIndexes) {
    SharedStrings ss;
    LoadSharedStrings("fixtures/sheet/sheet_numfmt.xls", ss);
    TestInput in(ss.stream);
    XlStringExtractor x;
    XlSst empty;
    try {
        x.Init(in.get(), &empty, &ss.ext);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 3002);
    }
    EXPECT_EQ(x.UniqueCount(), 0);
    // Buckets of no strings are ignored: the strings are counted instead.
    XlExtSst zeroPerBucket;
    zeroPerBucket.Resize(2);
    x.Init(in.get(), &ss.sst, &zeroPerBucket);
    EXPECT_FALSE(x.UsesBuckets());
    EXPECT_GT(x.UniqueCount(), 0);
    x.Init(in.get(), &ss.sst, &ss.ext);
    EXPECT_TRUE(x.UsesBuckets());
    XlString s;
    for (int32_t bad : {-1, x.UniqueCount()}) {
        try {
            x.GetString(bad, &s);
            FAIL();
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 1006);
        }
    }
}

// A table that claims more strings than its bytes hold ends in an error, not a loop.
TEST(XlStringExtractor, OverclaimedCountFailsCleanly) {
    SharedStrings ss;
    LoadSharedStrings("fixtures/sheet/sheet_numfmt.xls", ss);
    ss.sst.uniqueCount += 50;
    TestInput in(ss.stream);
    XlExtSst none;
    XlStringExtractor x;
    x.Init(in.get(), &ss.sst, &none);
    XlString s;
    EXPECT_THROW(x.GetString(x.UniqueCount() - 1, &s), CsException);
}
