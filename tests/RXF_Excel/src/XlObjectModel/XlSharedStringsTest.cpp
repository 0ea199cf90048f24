// The shared-string extractor over tables built here (bucket skipping, strings at
// piece boundaries), over a large real table that crosses many CONTINUE records,
// and over corrupted tables, which must fail with a code and never crash.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "XlTestStreams.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

std::string Name(int i) { return "s" + std::to_string(i); }

// An SST of count one-byte strings "s0", "s1", ... with a CONTINUE after string
// cutAfter (so the next string starts the CONTINUE) and the piece list noted.
struct BuiltTable {
    std::vector<uint8_t> bytes;
    XlSst sst;
    std::vector<uint32_t> positions;  // of each string
};

void BuildTable(int count, int cutAfter, BuiltTable& t) {
    std::vector<uint8_t>& b = t.bytes;
    Put16(b, 0x00FC);
    const size_t lengthAt = b.size();
    Put16(b, 0);
    for (int k = 0; k < 8; ++k) b.push_back(0);
    size_t pieceStart = b.size();
    for (int i = 0; i < count; ++i) {
        if (i == cutAfter + 1) {
            const size_t len = b.size() - (lengthAt + 2);
            b[lengthAt] = uint8_t(len), b[lengthAt + 1] = uint8_t(len >> 8);
            t.sst.AddPiece(int64_t(pieceStart), int64_t(b.size() - pieceStart));
            Put16(b, 0x003C);
            Put16(b, 0);
            pieceStart = b.size();
        }
        const std::string s = Name(i);
        t.positions.push_back(uint32_t(b.size()));
        Put16(b, uint32_t(s.size()));
        b.push_back(0);
        b.insert(b.end(), s.begin(), s.end());
    }
    const size_t len = b.size() - pieceStart;
    if (cutAfter + 1 < count) {
        b[pieceStart - 2] = uint8_t(len), b[pieceStart - 1] = uint8_t(len >> 8);
    } else {
        b[lengthAt] = uint8_t(b.size() - lengthAt - 2), b[lengthAt + 1] = uint8_t((b.size() - lengthAt - 2) >> 8);
    }
    t.sst.AddPiece(int64_t(pieceStart), int64_t(len));
    t.sst.uniqueCount = uint32_t(count);
    t.sst.totalCount = uint32_t(count);
}

// Each bucket's offset counts from the start of its record: the SST header for
// the first piece, the CONTINUE header for the others.
void Buckets(const BuiltTable& t, uint16_t perBucket, uint16_t buckets, XlExtSst& e) {
    e.stringsPerBucket = perBucket;
    e.Resize(buckets);
    const auto& pieces = t.sst.Pieces();
    for (uint16_t b = 0; b < buckets; ++b) {
        const uint32_t p = t.positions[size_t(b) * perBucket];
        e.Bucket(b).position = p;
        const int64_t recordStart = pieces.GetCount() > 2 && p >= pieces[2] ? pieces[2] - 4 : pieces[0] - 12;
        e.Bucket(b).offset = uint16_t(p - recordStart);
    }
}

std::string Get(XlStringExtractor& x, int i) {
    XlString s;
    x.GetString(i, &s);
    std::string out;
    for (char16_t c : s.ToU16()) out.push_back(char(c));
    return out;
}

}  // namespace

TEST(XlStringExtractor, BucketPathSkipsOnlyWithinTheBucketAndRemembers) {
    BuiltTable t;
    BuildTable(20, 100, t);
    XlExtSst e;
    Buckets(t, 8, 3, e);
    TestInput in(t.bytes);
    XlStringExtractor x;
    x.Init(in.get(), &t.sst, &e);
    EXPECT_EQ(Get(x, 19), "s19");
    EXPECT_EQ(x.SkippedStrings(), 3u);  // 16, 17 and 18
    EXPECT_EQ(Get(x, 18), "s18");
    EXPECT_EQ(x.SkippedStrings(), 3u);
    EXPECT_EQ(Get(x, 3), "s3");
    EXPECT_EQ(x.SkippedStrings(), 6u);
}

TEST(XlStringExtractor, BucketsThatDoNotCoverEveryStringFallBackToTheScan) {
    BuiltTable t;
    BuildTable(20, 100, t);
    XlExtSst e;
    Buckets(t, 8, 2, e);  // 16 < 20
    TestInput in(t.bytes);
    XlStringExtractor x;
    x.Init(in.get(), &t.sst, &e);
    for (int i : {19, 0, 17, 8}) EXPECT_EQ(Get(x, i), Name(i));
}

// String 4 ends exactly where the SST payload ends: string 5 starts after the
// CONTINUE header, in both ways of finding it.
TEST(XlStringExtractor, AStringEndingAtThePieceEndIsFollowedAfterTheHeader) {
    BuiltTable t;
    BuildTable(12, 4, t);
    for (uint16_t perBucket : {12, 3, 4}) {
        SCOPED_TRACE(perBucket);
        XlExtSst e;
        Buckets(t, perBucket, uint16_t((12 + perBucket - 1) / perBucket), e);
        TestInput in(t.bytes);
        XlStringExtractor x;
        x.Init(in.get(), &t.sst, &e);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(Get(x, i), Name(i));
        EXPECT_EQ(x.PieceEnd(t.positions[4] + 5), -1);
    }
    XlExtSst none;
    TestInput in(t.bytes);
    XlStringExtractor scan;
    scan.Init(in.get(), &t.sst, &none);
    for (int i = 11; i >= 0; --i) EXPECT_EQ(Get(scan, i), Name(i));
}

namespace {
void LoadTable(const std::vector<uint8_t>& stream, XlSst& sst, XlExtSst& ext) {
    auto spans = RecordSpans(stream);
    size_t i = 0;
    while (i < spans.size() && spans[i].number != 0x00FC) ++i;
    ASSERT_LT(i, spans.size());
    const uint8_t* p = stream.data() + spans[i].start + 4;
    sst.totalCount = uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    sst.uniqueCount = uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24);
    sst.AddPiece(spans[i].start + 12, spans[i].length - 8);
    for (++i; i < spans.size() && spans[i].number == 0x003C; ++i) sst.AddPiece(spans[i].start + 4, spans[i].length);
    ASSERT_EQ(spans[i].number, 0x00FF);
    const uint8_t* e = stream.data() + spans[i].start + 4;
    ext.stringsPerBucket = uint16_t(e[0] | e[1] << 8);
    const uint16_t buckets = uint16_t((spans[i].length - 2) / 8);
    ext.Resize(buckets);
    for (uint16_t b = 0; b < buckets; ++b) {
        const uint8_t* q = e + 2 + 8 * b;
        ext.Bucket(b).position = uint32_t(q[0] | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24);
        ext.Bucket(b).offset = uint16_t(q[4] | q[5] << 8);
    }
}
}  // namespace

// Ten thousand row labels over fifteen records: every one is found, the same
// way through the buckets and through the scan.
TEST(XlStringExtractor, LargeTableAcrossManyContinueRecords) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_large.xls");
    XlSst sst;
    XlExtSst ext;
    LoadTable(stream, sst, ext);
    ASSERT_GT(sst.Pieces().GetCount(), 20u);
    TestInput in(stream);
    XlStringExtractor buckets, scan;
    XlExtSst none;
    buckets.Init(in.get(), &sst, &ext);
    scan.Init(in.get(), &sst, &none);
    std::set<std::string> found;
    for (int32_t i = 0; i < buckets.UniqueCount(); ++i) {
        const std::string s = Get(buckets, i);
        found.insert(s);
        if (i % 97 == 0) {
            EXPECT_EQ(Get(scan, i), s) << i;
        }
    }
    EXPECT_EQ(Get(scan, buckets.UniqueCount() - 1), Get(buckets, buckets.UniqueCount() - 1));
    char label[16];
    for (int r = 1; r <= 10000; ++r) {
        std::snprintf(label, sizeof label, "row %05d", r);
        ASSERT_TRUE(found.count(label)) << label;
    }
}

// Bytes of a real table overwritten one at a time: every string either reads or
// fails with a code of the model.
TEST(XlStringExtractor, CorruptedTablesFailWithACode) {
    const auto original = WorkbookStream("fixtures/sheet/sheet_numfmt.xls");
    XlSst sst;
    XlExtSst ext;
    LoadTable(original, sst, ext);
    const int64_t first = sst.Pieces()[0], last = sst.Pieces()[sst.Pieces().GetCount() - 1];
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        auto stream = original;
        seed = seed * 1103515245 + 12345;
        const size_t at = size_t(first + (seed >> 8) % uint32_t(last - first));
        stream[at] = uint8_t(seed >> 3);
        TestInput in(stream);
        for (bool useBuckets : {true, false}) {
            XlExtSst none;
            XlStringExtractor x;
            x.Init(in.get(), &sst, useBuckets ? &ext : &none);
            for (int32_t i = 0; i < x.UniqueCount(); ++i) {
                XlString s;
                try {
                    x.GetString(i, &s);
                } catch (const CsException& e) {
                    EXPECT_TRUE(e.code == 15 || e.code == 3003 || e.code == 1006) << e.code;
                }
            }
        }
    }
}

namespace {
// How an EXTSST can be wrong, applied to a sound one read from a file.
struct Damage {
    const char* what;
    void (*apply)(XlExtSst& e, const XlSst& sst);
    bool caughtAtInit;  // else found out while reading
};

void MoveBucket(XlExtSst& e, uint32_t b, int32_t by, bool offsetToo) {
    e.Bucket(b).position = uint32_t(int64_t(e.Bucket(b).position) + by);
    if (offsetToo) e.Bucket(b).offset = uint16_t(e.Bucket(b).offset + by);
}

// Offset and position of bucket 2 moved on to the start of the bucket's second
// string: every check made when opening passes, the lie shows when bucket 1 ends.
void OneStringLate(XlExtSst& e, const XlSst&) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_formatting.gnumeric.xls");
    const uint32_t p = e.Bucket(2).position;
    const uint32_t len = uint32_t(stream[p] | stream[p + 1] << 8);
    ASSERT_EQ(stream[p + 2] & 0xF2, 0);
    const int32_t bytes = int32_t(3 + len * ((stream[p + 2] & 1) ? 2 : 1));
    ASSERT_EQ(stream[p + 2] & 0x0C, 0) << "a plain string expected at the bucket start";
    MoveBucket(e, 2, bytes, true);
}

const Damage kDamages[] = {
    {"no strings per bucket", [](XlExtSst& e, const XlSst&) { e.stringsPerBucket = 0; }, true},
    {"too few per bucket", [](XlExtSst& e, const XlSst&) { e.stringsPerBucket = 7; }, true},
    {"too many per bucket", [](XlExtSst& e, const XlSst&) { e.stringsPerBucket = 9; }, true},
    {"buckets missing", [](XlExtSst& e, const XlSst&) { e.Resize(3); }, true},
    {"buckets swapped",
     [](XlExtSst& e, const XlSst&) { std::swap(e.Bucket(3).position, e.Bucket(4).position); }, true},
    {"position off by one", [](XlExtSst& e, const XlSst&) { MoveBucket(e, 5, 1, false); }, true},
    {"position past the table", [](XlExtSst& e, const XlSst&) { MoveBucket(e, 14, 100000, true); }, true},
    {"all positions zero",
     [](XlExtSst& e, const XlSst&) {
         for (uint32_t b = 0; b < e.BucketCount(); ++b) e.Bucket(b).position = 0;
     },
     true},
    {"bucket one string late", OneStringLate, false},
};
}  // namespace

// A damaged EXTSST never gives a wrong string nor stops the strings being read:
// the extractor finds every string by counting, reading in any order.
TEST(XlStringExtractor, DamagedExtSstFallsBackToCounting) {
    const auto stream = WorkbookStream("fixtures/sheet/sheet_formatting.gnumeric.xls");
    XlSst sst;
    XlExtSst sound;
    LoadTable(stream, sst, sound);
    ASSERT_EQ(sound.stringsPerBucket, 8);
    ASSERT_EQ(sound.BucketCount(), 15);
    auto copy = stream;
    TestInput reference(copy);
    XlStringExtractor expected;
    expected.Init(reference.get(), &sst, nullptr);
    std::vector<std::string> truth;
    for (int32_t i = 0; i < expected.UniqueCount(); ++i) truth.push_back(Get(expected, i));

    XlStringExtractor good;
    good.Init(reference.get(), &sst, &sound);
    EXPECT_TRUE(good.UsesBuckets());
    for (int32_t i = expected.UniqueCount() - 1; i >= 0; --i) ASSERT_EQ(Get(good, i), truth[size_t(i)]);
    EXPECT_TRUE(good.UsesBuckets());

    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.what);
        XlSst table;
        XlExtSst bad;
        LoadTable(stream, table, bad);
        d.apply(bad, table);
        for (bool forwards : {true, false}) {
            auto bytes = stream;
            TestInput in(bytes);
            XlStringExtractor x;
            ASSERT_NO_THROW(x.Init(in.get(), &table, &bad));
            EXPECT_EQ(x.UsesBuckets(), !d.caughtAtInit);
            const int32_t n = x.UniqueCount();
            for (int32_t k = 0; k < n; ++k) {
                const int32_t i = forwards ? k : n - 1 - k;
                if (!forwards && !d.caughtAtInit && i >= 16) continue;  // bucket 2 before bucket 1 ends
                ASSERT_EQ(Get(x, i), truth[size_t(i)]) << i;
            }
            if (forwards) EXPECT_FALSE(x.UsesBuckets());
        }
    }
}

// An SST without its EXTSST reads by counting, in the large table too.
TEST(XlStringExtractor, MissingExtSstReadsEveryStringOfALargeTable) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_large.xls");
    XlSst sst;
    XlExtSst ext;
    LoadTable(stream, sst, ext);
    TestInput in(stream);
    XlStringExtractor x, buckets;
    x.Init(in.get(), &sst, nullptr);
    buckets.Init(in.get(), &sst, &ext);
    EXPECT_FALSE(x.UsesBuckets());
    EXPECT_TRUE(buckets.UsesBuckets());
    EXPECT_EQ(x.UniqueCount(), 10115);
    for (int32_t i = x.UniqueCount() - 1; i >= 0; i -= 101) EXPECT_EQ(Get(x, i), Get(buckets, i)) << i;
}
