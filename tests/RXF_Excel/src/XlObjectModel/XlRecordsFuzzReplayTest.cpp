// Replays the record model's fuzz seed corpus through the fuzz target under the
// ordinary test build, and checks what the walk makes of each seed: real streams
// read whole, broken ones stop with the model's error code and nothing more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#define LLVMFuzzerTestOneInput XlRecordsFuzzOneInput
#include "fuzz/xls_records_fuzzer.cpp"
#undef LLVMFuzzerTestOneInput

namespace {
std::filesystem::path CorpusDir() {
    return std::filesystem::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / "xls_records";
}

std::vector<uint8_t> Seed(const std::string& name) {
    std::ifstream in(CorpusDir() / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}
}  // namespace

TEST(XlRecordsFuzzCorpus, EverySeedRunsCleanly) {
    ASSERT_TRUE(std::filesystem::is_directory(CorpusDir()));
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto bytes = Seed(entry.path().filename().string());
        EXPECT_EQ(XlRecordsFuzzOneInput(bytes.data(), bytes.size()), 0);
        // Every cut of a seed too: a stream may end anywhere.
        if (bytes.size() < 200)
            for (size_t cut = 0; cut < bytes.size(); ++cut) XlRecordsFuzzOneInput(bytes.data(), cut);
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

// What the walk finds in each seed: the first error code, the version of the
// first BOF, the shared strings read (both ways together) and whether the EXTSST
// buckets were used.
TEST(XlRecordsFuzzCorpus, BadInputStopsWithTheModelsErrorCode) {
    struct Expect {
        const char* seed;
        int32_t error;
        uint8_t version;
        uint32_t strings;
        bool buckets;
    } cases[] = {
        {"libreoffice_numfmt.bin", 0, XlVersion::Biff8, 2 * 63, true},
        {"gnumeric_formatting.bin", 0, XlVersion::Biff8, 2 * 117, true},
        {"libreoffice_formulas.bin", 0, XlVersion::Biff8, 2 * 243, true},
        {"libreoffice_charts_images.bin", 0, XlVersion::Biff8, 2 * 11, true},
        {"sst_continue_utf16.bin", 0, XlVersion::Biff8, 6, true},
        {"sst_bad_extsst.bin", 0, XlVersion::Biff8, 6, false},
        {"sst_extsst_zero_per_bucket.bin", 0, XlVersion::Biff8, 6, false},
        {"sst_count_beyond_record.bin", CsError::IndexOutOfRange, XlVersion::Biff8, 6, false},
        {"sst_phonetic_size_huge.bin", XlError::EndOfStream, XlVersion::Biff8, 0, false},
        {"record_length_beyond_stream.bin", XlError::EndOfStream, XlVersion::Biff8, 0, false},
        {"label_length_beyond_record.bin", XlError::ContinueExpected, XlVersion::Biff8, 0, false},
        {"biff5_book.bin", XlError::UnsupportedVersion, XlVersion::Biff5, 0, false},
        // A string claiming characters past its table; a unique count no table
        // can hold; a two-byte character cut by a record end.
        {"sst_string_beyond_table.bin", XlError::ContinueExpected, XlVersion::Biff8, 1, false},
        {"sst_unique_count_huge.bin", XlError::MalformedRecord, XlVersion::Biff8, 0, false},
        {"sst_utf16_split_character.bin", XlError::EndOfStream, XlVersion::Biff8, 0, false},
        // Token, sub-record, drawing and range counts beyond their records: each
        // reading keeps to its record's bytes.
        {"formula_tokens_beyond_record.bin", 0, XlVersion::Biff8, 0, false},
        {"obj_subrecord_beyond_record.bin", 0, XlVersion::Biff8, 0, false},
        {"drawing_length_beyond_record.bin", 0, XlVersion::Biff8, 0, false},
        {"merge_count_beyond_record.bin", 0, XlVersion::Biff8, 0, false},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.seed);
        const auto bytes = Seed(c.seed);
        ASSERT_FALSE(bytes.empty());
        const xlfuzz::WalkResult r = xlfuzz::Walk(bytes.data(), bytes.size());
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(r.stringsRead, c.strings);
        EXPECT_EQ(r.usedBuckets, c.buckets);
    }
    // Every formula of the LibreOffice workbook parses (no error above), each
    // into at least one token.
    const auto formulas = Seed("libreoffice_formulas.bin");
    size_t count = 0;
    for (size_t p = 0; p + 4 <= formulas.size(); p += 4 + size_t(formulas[p + 2] | formulas[p + 3] << 8))
        count += formulas[p] == 0x06 && formulas[p + 1] == 0x00;
    EXPECT_GT(count, 200u);
    EXPECT_GT(xlfuzz::Walk(formulas.data(), formulas.size()).formulaTokens, count);
    // The drawings of the charts workbook read through the drawing streams.
    const auto charts = Seed("libreoffice_charts_images.bin");
    EXPECT_GT(xlfuzz::Walk(charts.data(), charts.size()).drawingBytes, 1000u);
}

// The UTF-16 string cut by a CONTINUE record reads back whole: its characters
// continue after the CONTINUE's flags byte.
TEST(XlRecordsFuzzCorpus, Utf16StringAcrossAContinueRecord) {
    auto bytes = Seed("sst_continue_utf16.bin");
    uint8_t* buffer = bytes.data();
    std::unique_ptr<SsrwOOStream> s(SsrwOOMemoryStream::Create(buffer, uint32_t(bytes.size())));
    XlSst sst;
    sst.uniqueCount = sst.totalCount = 3;
    const uint32_t sstAt = 20;  // after the BOF
    const uint16_t sstLength = uint16_t(bytes[sstAt + 2] | bytes[sstAt + 3] << 8);
    sst.AddPiece(sstAt + 12, sstLength - 8);
    const uint32_t contAt = sstAt + 4 + sstLength;
    ASSERT_EQ(bytes[contAt], 0x3C);
    sst.AddPiece(contAt + 4, bytes[contAt + 2]);
    XlStringExtractor x;
    x.Init(s.get(), &sst, nullptr);
    XlString text;
    x.GetString(2, &text);
    EXPECT_EQ(text.ToU16(), u"gamma");
    x.GetString(0, &text);
    EXPECT_EQ(text.ToU16(), u"alpha");
}
