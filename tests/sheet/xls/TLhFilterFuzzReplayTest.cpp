// Replays the XLS filter's fuzz seed corpus through the fuzz target under the
// ordinary test build, and checks what the load makes of each seed: real
// workbooks load whole, other files named .xls stop with the filter's error code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sheet/xls/XlBinaryReader.h"
#include "tests/support/FuzzCorpus.h"

#define LLVMFuzzerTestOneInput XlsFilterFuzzOneInput
#include "fuzz/xls_filter_fuzzer.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

std::vector<uint8_t> Seed(const std::string& name) {
    std::ifstream in(std::filesystem::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / "xls_filter" / name,
                     std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(XlsFilterFuzzCorpus, EverySeedRunsCleanly) {
    EXPECT_GT(fuzzcorpus::Replay("xls_filter", &XlsFilterFuzzOneInput), 0u);
}

// What the load answers for each of the seeds it is meant to show.
TEST(XlsFilterFuzzCorpus, SeedsLoadOrStopWithTheFiltersCode) {
    struct Expect {
        const char* seed;
        int32_t code;
    } cases[] = {
        {"sheet_numfmt.xls", 0},
        {"sheet_numfmt.gnumeric.xls", 0},
        {"sheet_formatting.xls", 0},
        {"sheet_formatting.gnumeric.xls", 0},
        {"sheet_charts_images.xls", 0},
        {"sheet_formulas.xls", 0},
        // Encrypted three ways with the first password, XOR-obfuscated with the second.
        {"enc_sheet_formulas.xls", 0},
        {"enc_capi_sheet_formulas.xls", 0},
        {"enc_xor_sheet_formulas.xls", 0},
        {"enc_xor_sheet_numfmt.xls", 0},
        // An older workbook (its stream is named "Book") and a compound file of
        // another program: neither has a "Workbook" stream.
        {"sheet_numfmt.gnumeric-biff5.xls", XlReaderError::NoWorkbookStream},
        {"word_document_named.xls", XlReaderError::NoWorkbookStream},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.seed);
        const auto bytes = Seed(c.seed);
        ASSERT_FALSE(bytes.empty());
        const xlsfilterfuzz::Outcome outcome = xlsfilterfuzz::LoadAndSaveBytes(bytes.data(), bytes.size(), true);
        EXPECT_EQ(outcome.load, c.code);
        // A workbook that loads saves back with itself as the source.
        EXPECT_EQ(outcome.save, c.code == 0 ? 0 : -2);
    }
    for (const char* refused : {"wrong_ext_csv_named.xls", "bad_cfb_truncated.xls"}) {
        SCOPED_TRACE(refused);
        const auto bytes = Seed(refused);
        EXPECT_NE(xlsfilterfuzz::LoadBytes(bytes.data(), bytes.size()), 0);
    }
}

// Workbook streams of real files, each put into a compound file of its own,
// load as the files they came from did.
TEST(XlsFilterFuzzCorpus, WorkbookStreamsLoadInTheirBuiltContainer) {
    for (const char* name : {"stream_libreoffice_numfmt.bin", "stream_libreoffice_charts_images.bin",
                             "stream_gnumeric_formatting.bin", "stream_libreoffice_formulas.bin"}) {
        SCOPED_TRACE(name);
        const auto bytes = Seed(name);
        ASSERT_FALSE(bytes.empty());
        // The bare stream is no compound file.
        EXPECT_NE(xlsfilterfuzz::LoadBytes(bytes.data(), bytes.size()), 0);
        const auto file = xlsfilterfuzz::WrapAsWorkbookStream(bytes.data(), bytes.size());
        EXPECT_EQ(xlsfilterfuzz::LoadBytes(file.data(), file.size()), 0);
    }
}

// A workbook cut anywhere before its last sector (which may be padding) is
// refused with a code, never loaded as if whole, and never crashes.
TEST(XlsFilterFuzzCorpus, CutWorkbooksAreRefused) {
    for (const char* name : {"sheet_numfmt.xls", "enc_xor_sheet_numfmt.xls"}) {
        SCOPED_TRACE(name);
        const auto bytes = Seed(name);
        ASSERT_GT(bytes.size(), 1024u);
        for (size_t cut = 0; cut + 512 < bytes.size(); cut += 64) {
            SCOPED_TRACE(cut);
            EXPECT_NE(xlsfilterfuzz::LoadBytes(bytes.data(), cut), 0);
        }
    }
}
