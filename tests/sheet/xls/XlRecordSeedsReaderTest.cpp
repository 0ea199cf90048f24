// The record model's fuzz seeds (fuzz/corpus/xls_records/) as workbook streams of
// compound files, opened by the reader: every record visited, every shared string
// asked for. Broken input ends in the reader's or the model's error code, never
// in a crash or a read past the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

std::filesystem::path Corpus() { return std::filesystem::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / "xls_records"; }

std::vector<uint8_t> Seed(const std::string& name) {
    std::ifstream in(Corpus() / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct Outcome {
    int32_t open = 0;      // the code Open answered or threw
    int32_t strings = 0;   // the first code a shared string gave, 0 none
    int32_t records = 0;   // the first code the walk over every record gave, 0 none
    uint32_t stringsRead = 0;
};

Outcome OpenAndRead(const std::string& path) {
    Outcome o;
    XlBinaryReader reader;
    try {
        o.open = reader.Open(path, u"");
    } catch (const CsException& e) {
        o.open = e.code;
    }
    if (o.open != 0) return o;
    if (XlStringExtractor* x = reader.StringExtractor()) {
        // A count claimed beyond the bytes ends at the first index the table lacks.
        const int32_t n = std::min(x->UniqueCount(), int32_t(1) << 16);
        for (int32_t i = 0; i < n; ++i) {
            XlString s;
            try {
                x->GetString(i, &s);
                ++o.stringsRead;
            } catch (const CsException& e) {
                if (!o.strings) o.strings = e.code;
                if (e.code == CsError::IndexOutOfRange) break;
            }
        }
    }
    try {
        WalkRecords(reader);
    } catch (const CsException& e) {
        o.records = e.code;
    }
    return o;
}

}  // namespace

TEST(XlRecordSeedsThroughTheReader, EverySeedEndsInAResultOrAnErrorCode) {
    InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "seed.xls";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Corpus()))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    std::map<std::string, Outcome> outcomes;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        WriteCompoundFile(path, Seed(name));
        outcomes[name] = OpenAndRead(path);
    }

    // Workbook streams of other programs read whole.
    for (const char* name : {"libreoffice_numfmt.bin", "libreoffice_formulas.bin", "libreoffice_charts_images.bin",
                             "gnumeric_formatting.bin"}) {
        SCOPED_TRACE(name);
        const Outcome& o = outcomes.at(name);
        EXPECT_EQ(o.open, 0);
        EXPECT_EQ(o.strings, 0);
        EXPECT_EQ(o.records, 0);
        EXPECT_GT(o.stringsRead, 10u);
    }
    // BIFF5 records under the BIFF8 stream name: the version is refused.
    EXPECT_EQ(outcomes.at("biff5_book.bin").open, XlReaderError::NotBiff8);
    // A record longer than what is left of the stream: the end of the data.
    EXPECT_EQ(outcomes.at("record_length_beyond_stream.bin").open, XlError::EndOfStream);
    // A string whose characters run past its table, and one whose two-byte
    // character is cut by a record end: the string fails, the open does not.
    EXPECT_EQ(outcomes.at("sst_string_beyond_table.bin").open, 0);
    EXPECT_NE(outcomes.at("sst_string_beyond_table.bin").strings, 0);
    EXPECT_EQ(outcomes.at("sst_string_beyond_table.bin").stringsRead, 1u);
    // Counts beyond the record: the walk over the records keeps to each payload.
    for (const char* name : {"merge_count_beyond_record.bin", "formula_tokens_beyond_record.bin",
                             "obj_subrecord_beyond_record.bin", "drawing_length_beyond_record.bin"}) {
        SCOPED_TRACE(name);
        const Outcome& o = outcomes.at(name);
        EXPECT_EQ(o.open, 0);
        EXPECT_TRUE(o.records == 0 || o.records == XlError::MalformedRecord || o.records == XlError::EndOfStream)
            << o.records;
    }
}

// The same BIFF5 records in a "Book" stream, as BIFF5 files keep them: the reader
// finds no workbook stream.
TEST(XlRecordSeedsThroughTheReader, Biff5BookStreamIsRefused) {
    InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "book.xls";
    WriteCompoundFile(path, Seed("biff5_book.bin"), u"Book");
    EXPECT_EQ(OpenAndRead(path).open, XlReaderError::NoWorkbookStream);
}
