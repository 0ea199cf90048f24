// Shared strings of workbooks whose EXTSST is wrong or gone: copies of real
// workbook streams with the EXTSST damaged or cut out open all the same, and
// every shared string reads as in the sound file, found by counting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

struct Span {
    uint16_t number;
    uint32_t position;
    uint16_t length;
};

std::vector<Span> Spans(const std::vector<uint8_t>& s) {
    std::vector<Span> out;
    for (size_t p = 0; p + 4 <= s.size();) {
        const uint16_t length = uint16_t(s[p + 2] | s[p + 3] << 8);
        out.push_back({uint16_t(s[p] | s[p + 1] << 8), uint32_t(p), length});
        p += 4 + length;
    }
    return out;
}

uint32_t Get32(const std::vector<uint8_t>& s, size_t p) {
    return uint32_t(s[p] | s[p + 1] << 8 | s[p + 2] << 16) | uint32_t(s[p + 3]) << 24;
}
void Put32(std::vector<uint8_t>& s, size_t p, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[p + i] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& s, size_t p, uint16_t v) {
    s[p] = uint8_t(v);
    s[p + 1] = uint8_t(v >> 8);
}

Span Find(const std::vector<uint8_t>& s, uint16_t number) {
    for (const Span& r : Spans(s))
        if (r.number == number) return r;
    ADD_FAILURE() << "no record " << number;
    return {0, 0, 0};
}

// The stream without the record at span: the positions that BOUNDSHEET and
// INDEX records hold of what lies after it move down with it.
std::vector<uint8_t> Without(const std::vector<uint8_t>& s, const Span& cut) {
    std::vector<uint8_t> out(s.begin(), s.begin() + cut.position);
    out.insert(out.end(), s.begin() + cut.position + 4 + cut.length, s.end());
    const uint32_t gone = 4u + cut.length;
    auto move = [&](size_t at) {
        const uint32_t v = Get32(out, at);
        if (v > cut.position) Put32(out, at, v - gone);
    };
    for (const Span& r : Spans(out)) {
        if (r.number == 0x0085) move(r.position + 4);
        if (r.number == 0x020B) {
            move(r.position + 16);  // DEFCOLWIDTH
            for (uint32_t k = 0; 20 + 4 * k + 4 <= 4u + r.length; ++k) move(r.position + 20 + 4 * k);
        }
    }
    return out;
}

std::vector<std::u16string> AllStrings(const std::string& path) {
    std::vector<std::u16string> out;
    XlBinaryReader reader;
    EXPECT_EQ(reader.Open(path, u""), 0) << path;
    XlStringExtractor* x = reader.StringExtractor();
    if (!x) return out;
    for (int32_t i = 0; i < x->UniqueCount(); ++i) {
        XlString s;
        x->GetString(i, &s);
        out.push_back(s.ToU16());
    }
    return out;
}

struct Damage {
    const char* name;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> apply;
    // The reader moves the first bucket onto the first string, so damage to the
    // first position alone is mended rather than met.
    bool needsSeveralBuckets = false;
};

// Bucket entries start 6 bytes into the EXTSST record (header, strings per bucket).
const Damage kDamages[] = {
    {"no strings per bucket",
     [](std::vector<uint8_t> s) {
         Put16(s, Find(s, 0x00FF).position + 4, 0);
         return s;
     }},
    {"one string per bucket",
     [](std::vector<uint8_t> s) {
         Put16(s, Find(s, 0x00FF).position + 4, 1);
         return s;
     }},
    {"every in-record offset one more",
     [](std::vector<uint8_t> s) {
         const Span e = Find(s, 0x00FF);
         for (uint32_t b = 0; 2 + 8 * (b + 1) <= e.length; ++b) s[e.position + 10 + 8 * b] += 1;
         return s;
     }},
    {"positions after the first one byte late",
     [](std::vector<uint8_t> s) {
         const Span e = Find(s, 0x00FF);
         for (uint32_t b = 1; 2 + 8 * (b + 1) <= e.length; ++b) Put32(s, e.position + 6 + 8 * b, Get32(s, e.position + 6 + 8 * b) + 1);
         return s;
     },
     true},
    {"last bucket past the stream",
     [](std::vector<uint8_t> s) {
         const Span e = Find(s, 0x00FF);
         const uint32_t last = (e.length - 2) / 8 - 1;
         Put32(s, e.position + 6 + 8 * last, 0xFFFFFFF0u);
         return s;
     },
     true},
    {"buckets but no entries",
     [](std::vector<uint8_t> s) {
         const Span e = Find(s, 0x00FF);
         for (uint32_t p = e.position + 6; p < e.position + 4u + e.length; ++p) s[p] = 0;
         return s;
     }},
};

const Damage kMissing[] = {
    {"EXTSST cut out", [](std::vector<uint8_t> s) { return Without(s, Find(s, 0x00FF)); }},
    {"EXTSST renumbered to an unknown record",
     [](std::vector<uint8_t> s) {
         Put16(s, Find(s, 0x00FF).position, 0x0897);
         return s;
     }},
};

// Each damage applied to copies of real workbook streams: one bucket for the
// table (LibreOffice), eight strings a bucket (gnumeric), and a table whose
// strings run over CONTINUE records (LibreOffice, large).
template <size_t N>
void CheckEveryStringReads(const Damage (&damages)[N]) {
    InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "book.xls";
    for (const char* source : {"fixtures/sheet/sheet_numfmt.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls",
                               "fixtures/sheet/sheet_large.xls"}) {
        SCOPED_TRACE(source);
        const std::vector<std::u16string> expected = AllStrings(source);
        ASSERT_GT(expected.size(), 20u);
        const std::vector<uint8_t> whole = ReadCompoundStream(source);
        const bool severalBuckets = Find(whole, 0x00FF).length > 2 + 8;
        for (const Damage& d : damages) {
            if (d.needsSeveralBuckets && !severalBuckets) continue;
            SCOPED_TRACE(d.name);
            WriteCompoundFile(path, d.apply(whole));
            XlBinaryReader reader;
            int32_t opened;
            try {
                opened = reader.Open(path, u"");
            } catch (const CsException& e) {
                opened = e.code;
            }
            ASSERT_EQ(opened, 0);
            XlStringExtractor* x = reader.StringExtractor();
            ASSERT_NE(x, nullptr);
            ASSERT_EQ(size_t(x->UniqueCount()), expected.size());
            // From the end first, so a bucket that is wrong is met before counting would have helped.
            for (size_t i = expected.size(); i-- > 0;) {
                XlString s;
                x->GetString(int32_t(i), &s);
                ASSERT_EQ(s.ToU16(), expected[i]) << i;
            }
            EXPECT_FALSE(x->UsesBuckets());
            // The sheets still open after the shared strings.
            EXPECT_GT(reader.SheetCount(), 0u);
            reader.SelectSubstream(0);
        }
    }
}

}  // namespace

TEST(XlSharedStringFallback, DamagedExtSstReadsEveryStringByCounting) { CheckEveryStringReads(kDamages); }

// An SST with no EXTSST after it opens as well, its strings found by counting.
TEST(XlSharedStringFallback, MissingExtSstReadsEveryStringByCounting) { CheckEveryStringReads(kMissing); }
