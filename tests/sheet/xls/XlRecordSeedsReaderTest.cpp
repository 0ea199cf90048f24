// The record model's fuzz seeds (fuzz/corpus/xls_records/) as workbook streams of
// compound files, opened by the reader: every record visited, every shared string
// asked for. Broken input ends in the reader's or the model's error code, never
// in a crash, a read past the stream or an allocation the file cannot fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

// The sanitizers' allocation hook, present in the sanitizer builds only.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                        void (*)(const volatile void*)) __attribute__((weak));

namespace {

// The largest single allocation while watching.
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void OnAllocation(const volatile void*, size_t size) {
    if (!g_watching.load(std::memory_order_relaxed)) return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}
void OnFree(const volatile void*) {}

// True when allocations can be watched in this build.
bool WatchAllocations() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
    return installed;
}

std::filesystem::path Corpus() { return std::filesystem::path(LUMORA_SOURCE_DIR) / "fuzz" / "corpus" / "xls_records"; }

std::vector<uint8_t> Seed(const std::string& name) {
    std::ifstream in(Corpus() / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct Outcome {
    size_t largestAllocation = 0;
    int32_t open = 0;      // the code Open answered or threw
    int32_t strings = 0;   // the first code a shared string gave, 0 none
    int32_t records = 0;   // the first code the walk over every record gave, 0 none
    uint32_t stringsRead = 0;
};

Outcome OpenAndRead(const std::string& path);

Outcome OpenAndReadWatched(const std::string& path) {
    g_largest = 0;
    g_watching = true;
    Outcome o = OpenAndRead(path);
    g_watching = false;
    o.largestAllocation = g_largest;
    return o;
}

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
    // The whole table as the loading does it, sized by the count the file claims.
    try {
        XlStringTable table;
        reader.ReadStringTable(&table);
    } catch (const CsException& e) {
        if (!o.strings) o.strings = e.code;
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
    const bool watched = WatchAllocations();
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
        outcomes[name] = OpenAndReadWatched(path);
        // No single allocation beyond what the file's bytes can fill: twice the
        // file for buffers that grow by doubling, and a floor for fixed ones.
        if (watched)
            EXPECT_LE(outcomes[name].largestAllocation, std::max<size_t>(64 * 1024, 2 * std::filesystem::file_size(path)));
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
