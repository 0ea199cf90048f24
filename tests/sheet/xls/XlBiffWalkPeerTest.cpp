// The reader against a second reader of the same files: biff_walk.py walks the
// workbook stream of each LibreOffice and gnumeric .xls fixture with olefile and
// struct; the reader's headers, its visits, its shared strings, the EXTSST it
// reads, the sheet positions and the row-block index must agree with that walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "tests/sheet/xls/BiffWalk.h"
#include "tests/sheet/xls/XlsTestSupport.h"

using namespace xlstest;

namespace {

struct Fixture {
    const char* file;
    bool gnumeric;
};

const Fixture kFixtures[] = {
    {"fixtures/sheet/sheet_charts_images.xls", false},  {"fixtures/sheet/sheet_formatting.xls", false},
    {"fixtures/sheet/sheet_formulas.xls", false},       {"fixtures/sheet/sheet_numfmt.xls", false},
    {"fixtures/sheet/sheet_large.xls", false},          {"fixtures/sheet/sheet_formatting.gnumeric.xls", true},
    {"fixtures/sheet/sheet_formulas.gnumeric.xls", true}, {"fixtures/sheet/sheet_numfmt.gnumeric.xls", true},
};

struct Header {
    uint16_t number;
    uint32_t length;
    uint32_t position;
};

// Every header of the stream through the parser's header layer, payloads skipped.
std::vector<Header> HeadersThroughTheParser(XlBinaryReader& reader) {
    std::vector<Header> out;
    XlParserVisitor* parser = reader.Parser();
    XlWorkbookStream* stream = reader.Stream();
    stream->Seek(0, 0);
    XlHeader h;
    parser->ReadHeader(h, XlVersion::Biff8);
    for (;;) {
        out.push_back({h.recordNumber, uint32_t(h.length), uint32_t(parser->HeaderPosition())});
        if (parser->RecordEnd() + 4 > int64_t(stream->Tell() + stream->Remaining())) break;
        parser->SkipRecordAndReadHeader(h, XlVersion::Biff8);
    }
    return out;
}

// Every record read into its record object; answers the header positions of the
// records visited and, for each, where the visit says the record ends.
std::vector<std::pair<uint32_t, uint32_t>> VisitEveryRecord(XlBinaryReader& reader) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    XlParserVisitor* parser = reader.Parser();
    XlWorkbookStream* stream = reader.Stream();
    stream->Seek(0, 0);
    uint8_t version = XlVersion::Biff8;
    XlHeader h;
    parser->ReadHeader(h, version);
    for (;;) {
        const uint32_t at = uint32_t(parser->HeaderPosition());
        std::unique_ptr<XlRecord> record(MakeRecord(h));
        record->Accept(*parser);
        if (h.recordNumber == 0x0809) version = record->Version();
        out.push_back({at, uint32_t(parser->RecordEnd())});
        if (parser->RecordEnd() + 4 > int64_t(stream->Tell() + stream->Remaining())) break;
        parser->SkipRecordAndReadHeader(h, version);
    }
    return out;
}

std::unique_ptr<XlExtSst> ExtSstThroughTheParser(XlBinaryReader& reader, uint32_t position) {
    reader.Stream()->Seek(int32_t(position), 0);
    XlHeader h;
    reader.Parser()->ReadHeader(h, XlVersion::Biff8);
    auto ext = std::make_unique<XlExtSst>(h);
    ext->Accept(*reader.Parser());
    return ext;
}

}  // namespace

TEST(XlBiffWalkPeer, ReaderAgreesWithTheWalkOfEveryFixture) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    InstallDefaultFileOps();
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const biffwalk::Walk w = biffwalk::Run(f.file);
        ASSERT_TRUE(w.ran);
        EXPECT_EQ(w.stream, "Workbook");
        EXPECT_TRUE(w.errors.empty()) << w.errors.front();
        ASSERT_FALSE(w.records.empty());

        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(f.file, u""), 0);

        // Headers: the same numbers, lengths and places, none longer than 8224.
        const std::vector<Header> headers = HeadersThroughTheParser(reader);
        ASSERT_EQ(headers.size(), w.records.size());
        for (size_t i = 0; i < headers.size(); ++i) {
            ASSERT_EQ(headers[i].number, w.records[i].number) << i;
            ASSERT_EQ(headers[i].length, w.records[i].length) << i;
            ASSERT_EQ(headers[i].position, w.records[i].position) << i;
            ASSERT_LE(headers[i].length, 8224u);
        }

        // Visits: a record's visit ends where the walk has the next visited
        // record, and only CONTINUE records are taken in by the record before them.
        std::set<uint32_t> starts;
        for (const biffwalk::Record& r : w.records) starts.insert(r.position);
        const auto visits = VisitEveryRecord(reader);
        size_t k = 0;
        for (size_t v = 0; v < visits.size(); ++v) {
            while (k < w.records.size() && w.records[k].position < visits[v].first) {
                EXPECT_EQ(w.records[k].number, kXlContinueRecord) << "record at " << w.records[k].position << " not visited";
                ++k;
            }
            ASSERT_LT(k, w.records.size());
            ASSERT_EQ(w.records[k].position, visits[v].first);
            ++k;
            EXPECT_TRUE(starts.count(visits[v].second) || visits[v].second == w.records.back().position + 4 + w.records.back().length)
                << "visit of the record at " << visits[v].first << " ends inside a record, at " << visits[v].second;
        }
        EXPECT_EQ(k, w.records.size());

        // Shared strings: every one through the reader's extractor, which keeps
        // using the EXTSST buckets throughout.
        XlStringExtractor* strings = reader.StringExtractor();
        ASSERT_NE(strings, nullptr);
        ASSERT_EQ(size_t(strings->UniqueCount()), w.strings.size());
        ASSERT_TRUE(strings->UsesBuckets());
        for (const auto& [index, entry] : w.strings) {
            XlString s;
            strings->GetString(int32_t(index), &s);
            ASSERT_EQ(s.ToU16(), entry.second) << index;
        }
        EXPECT_TRUE(strings->UsesBuckets());

        // The EXTSST as the parser reads it: the walk's buckets, each at the start
        // of its first string. LibreOffice puts a small table in one bucket,
        // gnumeric writes 8 strings a bucket.
        ASSERT_TRUE(w.haveExtSst);
        auto ext = std::find_if(w.records.begin(), w.records.end(), [](const biffwalk::Record& r) { return r.number == 0x00FF; });
        ASSERT_NE(ext, w.records.end());
        const std::unique_ptr<XlExtSst> held = ExtSstThroughTheParser(reader, ext->position);
        const XlExtSst& read = *held;
        EXPECT_EQ(read.stringsPerBucket, w.perBucket);
        ASSERT_EQ(read.BucketCount(), w.buckets.size());
        for (uint16_t b = 0; b < read.BucketCount(); ++b) {
            EXPECT_EQ(read.Bucket(b).position, w.buckets[b].position) << b;
            EXPECT_EQ(read.Bucket(b).offset, w.buckets[b].offset) << b;
            EXPECT_EQ(read.Bucket(b).position, w.strings.at(uint32_t(b) * read.stringsPerBucket).first) << b;
        }
        if (f.gnumeric) {
            EXPECT_EQ(read.stringsPerBucket, 8);
            EXPECT_EQ(read.BucketCount(), (w.strings.size() + 7) / 8);
        } else if (w.strings.size() < 1000) {
            EXPECT_EQ(read.BucketCount(), 1);
            EXPECT_EQ(read.stringsPerBucket, w.strings.size());
        }

        // Sheets: BOUNDSHEET positions as the reader keeps them.
        ASSERT_EQ(reader.SheetCount(), w.boundSheets.size());
        for (uint32_t s = 0; s < reader.SheetCount(); ++s)
            EXPECT_EQ(uint32_t(reader.SheetTable()->GetSheetPosition(s)), w.boundSheets[s].second) << s;

        // Row-block index of each worksheet (gnumeric writes one; LibreOffice none).
        EXPECT_EQ(w.indexes.empty(), !f.gnumeric);
        size_t indexSeen = 0;
        for (uint32_t s = 0; s < reader.SheetCount(); ++s) {
            if (reader.SheetType(s) != 0) continue;
            reader.SelectSubstream(int32_t(s));
            const XlIndex* index = reader.IndexRecord();
            const uint32_t from = w.boundSheets[s].second;
            auto in = std::find_if(w.indexes.begin(), w.indexes.end(), [&](const biffwalk::Index& x) {
                return x.position > from && (s + 1 == reader.SheetCount() || x.position < w.boundSheets[s + 1].second);
            });
            if (in == w.indexes.end()) {
                EXPECT_TRUE(index == nullptr || index->Count() == 0) << s;
                continue;
            }
            ++indexSeen;
            ASSERT_NE(index, nullptr) << s;
            EXPECT_EQ(index->firstRow, in->firstRow);
            EXPECT_EQ(index->rowAfterLast, in->rowLimit);
            ASSERT_EQ(index->Count(), in->dbcells.size());
            for (uint32_t i = 0; i < index->Count(); ++i) EXPECT_EQ(index->Offsets()[i], in->dbcells[i]);
        }
        EXPECT_EQ(indexSeen, w.indexes.size());
    }
}

// LibreOffice's large table is long enough for strings to be cut by CONTINUE
// records: the walk finds them continued inside their characters, each with its
// flags byte (the first test reads the same text through the reader).
TEST(XlBiffWalkPeer, StringsCutByContinueRecordsInTheLargeTable) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    const biffwalk::Walk w = biffwalk::Run("fixtures/sheet/sheet_large.xls");
    ASSERT_TRUE(w.ran);
    EXPECT_TRUE(w.errors.empty());
    EXPECT_GT(w.continuedStrings, 0u);
    EXPECT_EQ(w.continuesInCharacters, w.continuedStrings);
    EXPECT_GT(w.buckets.size(), 1u);
    size_t continues = 0;
    for (size_t i = 0; i + 1 < w.records.size(); ++i)
        if (w.records[i].number == 0x00FC)
            while (w.records[i + 1 + continues].number == kXlContinueRecord) ++continues;
    // The others begin a string of their own, with no flags byte.
    EXPECT_GE(continues, w.continuedStrings);
}

// Encrypted workbooks keep their record headers in the clear: the walk of the
// encrypted file gives the reader's headers, and the strings the reader decrypts
// are those the walk finds in the plain workbook it was made from.
TEST(XlBiffWalkPeer, DecryptedStringsAreThoseOfThePlainWorkbook) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    InstallDefaultFileOps();
    struct Case {
        const char* file;
        const char16_t* password;
        const char* plain;
    } cases[] = {
        {"fixtures/encrypted/enc_xor_sheet_numfmt.xls", u"secret", "fixtures/sheet/sheet_numfmt.xls"},
        {"fixtures/encrypted/enc_capi_sheet_formulas.xls", u"Lumora1", "fixtures/sheet/sheet_formulas.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const biffwalk::Walk enc = biffwalk::Run(c.file);
        const biffwalk::Walk plain = biffwalk::Run(c.plain);
        ASSERT_TRUE(enc.ran && plain.ran);
        EXPECT_TRUE(enc.encrypted);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(c.file, c.password), 0);
        const std::vector<Header> headers = HeadersThroughTheParser(reader);
        ASSERT_EQ(headers.size(), enc.records.size());
        for (size_t i = 0; i < headers.size(); ++i) {
            ASSERT_EQ(headers[i].number, enc.records[i].number) << i;
            ASSERT_EQ(headers[i].length, enc.records[i].length) << i;
        }
        XlStringExtractor* strings = reader.StringExtractor();
        ASSERT_NE(strings, nullptr);
        ASSERT_EQ(size_t(strings->UniqueCount()), plain.strings.size());
        for (const auto& [index, entry] : plain.strings) {
            XlString s;
            strings->GetString(int32_t(index), &s);
            ASSERT_EQ(s.ToU16(), entry.second) << index;
        }
    }
}

// gnumeric's BIFF5 export keeps its records in a "Book" stream: the walk finds
// it there, and the reader, which reads BIFF8 only, refuses the file with 8004.
TEST(XlBiffWalkPeer, Biff5FileIsFoundInItsBookStreamAndRefused) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    InstallDefaultFileOps();
    const char* file = "fixtures/sheet/sheet_numfmt.gnumeric-biff5.xls";
    const biffwalk::Walk w = biffwalk::Run(file);
    ASSERT_TRUE(w.ran);
    EXPECT_EQ(w.stream, "Book");
    ASSERT_FALSE(w.records.empty());
    EXPECT_EQ(w.records.front().number, 0x0809);
    EXPECT_EQ(w.records.front().length, 8u);  // a BIFF5 BOF
    XlBinaryReader reader;
    try {
        EXPECT_EQ(reader.Open(file, u""), XlReaderError::NoWorkbookStream);
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, XlReaderError::NoWorkbookStream);
    }
}
