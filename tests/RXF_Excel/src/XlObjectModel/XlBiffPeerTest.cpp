// The record model against a second reader: biff_walk.py walks the workbook
// stream of each LibreOffice and gnumeric .xls fixture with olefile and struct and
// prints records, shared strings and EXTSST buckets; the model must read the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "XlTestStreams.h"
#include "tests/sheet/xls/BiffWalk.h"

namespace {
uint32_t U32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct Case {
    const char* file;
    bool gnumeric;
};
const Case kFixtures[] = {
    {"fixtures/sheet/sheet_formatting.gnumeric.xls", true}, {"fixtures/sheet/sheet_formulas.gnumeric.xls", true},
    {"fixtures/sheet/sheet_numfmt.gnumeric.xls", true},     {"fixtures/sheet/sheet_formulas.xls", false},
    {"fixtures/sheet/sheet_numfmt.xls", false},             {"fixtures/sheet/sheet_large.xls", false},
};
}  // namespace

TEST(XlBiffPeer, RecordsStringsAndBucketsAgreeWithAnIndependentWalk) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    for (const Case& c : kFixtures) {
        SCOPED_TRACE(c.file);
        const biffwalk::Walk w = biffwalk::Run(c.file);
        ASSERT_TRUE(w.ran);
        EXPECT_TRUE(w.errors.empty()) << w.errors.front();
        auto stream = WorkbookStream(c.file);

        // Records: same numbers, lengths and places; the factory keeps each header.
        const auto spans = RecordSpans(stream);
        ASSERT_EQ(spans.size(), w.records.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            ASSERT_EQ(spans[i].number, w.records[i].number) << i;
            ASSERT_EQ(spans[i].length, w.records[i].length) << i;
            ASSERT_EQ(spans[i].start, w.records[i].position) << i;
            ASSERT_LE(spans[i].length, kXlMaxRecordPayload);
            std::unique_ptr<XlRecord> r(createRecordForHeader(XlHeader(spans[i].number, spans[i].length, 9)));
            auto* g = dynamic_cast<XlGenericRecord*>(r.get());
            EXPECT_EQ(g ? g->FileRecordNumber() : r->RecordNumber(), spans[i].number);
            EXPECT_EQ(r->Length(), spans[i].length);
        }

        // The SST and its EXTSST as the reader hands them to the extractor.
        XlSst sst;
        XlExtSst ext;
        size_t k = 0;
        while (k < spans.size() && spans[k].number != XlSst::kRecordNumber) ++k;
        ASSERT_LT(k, spans.size());
        const uint8_t* payload = stream.data() + spans[k].start + 4;
        sst.totalCount = U32(payload);
        sst.uniqueCount = U32(payload + 4);
        sst.AddPiece(spans[k].start + 12, spans[k].length - 8);
        for (++k; k < spans.size() && spans[k].number == kXlContinueRecord; ++k) sst.AddPiece(spans[k].start + 4, spans[k].length);
        ASSERT_EQ(spans[k].number, XlExtSst::kRecordNumber);
        const uint8_t* e = stream.data() + spans[k].start + 4;
        ext.stringsPerBucket = U16(e);
        ext.Resize(uint16_t((spans[k].length - 2) / 8));
        for (uint16_t b = 0; b < ext.BucketCount(); ++b) {
            ext.Bucket(b).position = U32(e + 2 + 8 * b);
            ext.Bucket(b).offset = U16(e + 6 + 8 * b);
        }
        ASSERT_EQ(ext.stringsPerBucket, w.perBucket);
        ASSERT_EQ(ext.BucketCount(), w.buckets.size());
        for (uint16_t b = 0; b < ext.BucketCount(); ++b) {
            EXPECT_EQ(ext.Bucket(b).position, w.buckets[b].position);
            EXPECT_EQ(ext.Bucket(b).offset, w.buckets[b].offset);
            // The bucket names the walker's own start of its first string.
            EXPECT_EQ(ext.Bucket(b).position, w.strings.at(uint32_t(b) * ext.stringsPerBucket).first);
        }
        if (c.gnumeric) {
            EXPECT_EQ(ext.stringsPerBucket, 8);
        } else if (sst.uniqueCount < 1000) {
            EXPECT_EQ(ext.BucketCount(), 1);
            EXPECT_EQ(ext.stringsPerBucket, sst.uniqueCount);
        }

        // Every shared string, through the buckets and by counting.
        ASSERT_EQ(w.strings.size(), size_t(sst.uniqueCount));
        TestInput in(stream);
        XlStringExtractor buckets, scan;
        buckets.Init(in.get(), &sst, &ext);
        scan.Init(in.get(), &sst, nullptr);
        ASSERT_TRUE(buckets.UsesBuckets());
        for (const auto& [index, entry] : w.strings) {
            XlString a, b;
            buckets.GetString(index, &a);
            ASSERT_EQ(a.ToU16(), entry.second) << index;
            if (index % 7 == 0 || index + 1 == w.strings.size()) {
                scan.GetString(index, &b);
                ASSERT_EQ(b.ToU16(), entry.second) << index;
            }
        }
        EXPECT_TRUE(buckets.UsesBuckets());  // no bucket turned out misplaced
    }
}

// A BIFF5 file keeps its records in a "Book" stream: the walker finds its
// records there, and its first record, a BOF of 8 bytes, gives the model the
// BIFF5 version code, which the reader refuses.
TEST(XlBiffPeer, Biff5FileHasNoWorkbookStreamAndABiff5Bof) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    const char* file = "fixtures/sheet/sheet_numfmt.gnumeric-biff5.xls";
    const biffwalk::Walk w = biffwalk::Run(file);
    ASSERT_TRUE(w.ran);
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(w.stream, "Book");
    EXPECT_ANY_THROW(WorkbookStream(file));
    const auto book = WorkbookStream(file, "Book");
    const auto spans = RecordSpans(book);
    ASSERT_EQ(spans.size(), w.records.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        ASSERT_EQ(spans[i].number, w.records[i].number) << i;
        ASSERT_EQ(spans[i].start, w.records[i].position) << i;
    }
    std::unique_ptr<XlRecord> first(createRecordForHeader(XlHeader(spans[0].number, spans[0].length, 0)));
    auto* bof = dynamic_cast<XlBof*>(first.get());
    ASSERT_NE(bof, nullptr);
    EXPECT_EQ(bof->DetectVersion(), XlVersion::Biff5);
}
