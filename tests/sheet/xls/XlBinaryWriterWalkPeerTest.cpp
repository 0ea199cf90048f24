// Files the record stream writer writes, walked by biff_walk.py, the Python second
// reader: no record over 8224 bytes, shared strings split over CONTINUE records
// by the rules (a flags byte before further characters, none before runs or
// phonetic data, two-byte characters whole), EXTSST buckets at the starts of
// their first strings, BoundSheet8, Index and DBCell positions where they point;
// and the reader reads the same strings through the same buckets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sheet/xls/XlBinaryWriter.h"
#include "tests/sheet/xls/BiffWalk.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

XlString* WideString(const std::u16string& text) {
    auto* s = new XlString();
    const uint32_t size = uint32_t(text.size() * 2 + 2);
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(buffer, text.c_str(), size);
    s->SetText(buffer, size, uint32_t(text.size()), 1);
    return s;
}

// Strings of every kind the table can hold: short 8-bit and UTF-16 ones, long
// ones that a record end cuts inside their characters, ones whose runs or
// phonetic data a record end reaches.
std::vector<std::u16string> MakeStrings(uint32_t n, XlStringTable& table) {
    std::vector<std::u16string> texts;
    for (uint32_t i = 0; i < n; ++i) {
        std::u16string t;
        XlString* s;
        switch (i % 97) {
            case 5: {  // long 8-bit text
                t.assign(9000 + i % 13, char16_t('a' + i % 26));
                std::string narrow(t.begin(), t.end());
                s = new XlString();
                s->SetAnsiText(narrow.c_str());
                break;
            }
            case 17:  // long two-byte text, an odd number of bytes before a record end possible
                t.assign(5000 + i % 7, char16_t(0x4E00 + i % 50));
                s = WideString(t);
                break;
            case 33: {  // text with many formatting runs
                t = u"runs " + std::u16string(200, u'r');
                s = WideString(t);
                for (uint16_t k = 0; k < 200; ++k) s->AddRun(k, uint16_t(k % 4));
                break;
            }
            case 51: {  // text with phonetic data
                t = u"\u6F22\u5B57 phonetic";
                s = WideString(t);
                auto* ext = new uint8_t[3000];
                for (uint32_t b = 0; b < 3000; ++b) ext[b] = uint8_t(b);
                s->SetExtData(ext, 3000);
                break;
            }
            default: {
                std::string narrow = "s" + std::to_string(i);
                t.assign(narrow.begin(), narrow.end());
                if (i % 3 == 0) {
                    t += u"\u00E9\u20AC";
                    s = WideString(t);
                } else {
                    s = new XlString();
                    s->SetAnsiText(narrow.c_str());
                }
            }
        }
        texts.push_back(t);
        table.Add(s);
    }
    return texts;
}

void AddSheet(XlSheetInfoTable& sheets, const char* name) {
    auto* sheet = new XlBoundSheet();
    auto* text = new XlString();
    text->SetAnsiText(name);
    sheet->SetName(text);
    sheets.Add(sheet);
}

// A block of rows first..first+count-1, each with cells in columns 0..row%5 (a row
// without cells now and then), every cell a number.
void WriteBlock(XlBinaryWriter& writer, uint16_t first, uint16_t count) {
    XlRowBlock block;
    for (uint16_t r = first; r < first + count; ++r) {
        auto* row = new XlCellRow();
        row->CreateProperties();
        row->Properties()->defined = 1;
        row->Properties()->row = r;
        if (r % 7 != 3) {
            for (uint16_t c = 0; c <= r % 5; ++c) {
                auto* cell = new XlCell();
                cell->row = r;
                cell->column = c;
                cell->xf = 15;
                cell->SetNumber(r * 10.0 + c);
                row->AddCell(cell);
            }
        }
        block.AddRow(row);
    }
    writer.WriteRowBlock(&block);
}

struct Written {
    std::vector<std::u16string> strings;
};

Written WriteBook(const std::string& path, uint32_t stringCount) {
    Written w;
    XlBinaryWriter writer;
    writer.Create(path);
    XlSheetInfoTable sheets;
    AddSheet(sheets, "First");
    AddSheet(sheets, "Second");
    writer.WriteSheetInfoTable(&sheets);
    XlStringTable table;
    w.strings = MakeStrings(stringCount, table);
    writer.WriteStrings(&table);
    // First sheet: three blocks announced and written (32, 32 and 5 rows).
    XlSheetInfo first;
    writer.WriteSheetInfo(&first, 3);
    WriteBlock(writer, 0, 32);
    WriteBlock(writer, 32, 32);
    WriteBlock(writer, 64, 5);
    // Second sheet: one block announced, two written; the second has no DBCell.
    XlSheetInfo second;
    writer.WriteSheetInfo(&second, 1);
    WriteBlock(writer, 0, 10);
    WriteBlock(writer, 100, 3);
    writer.Close();
    return w;
}

}  // namespace

TEST(XlBinaryWriterWalkPeer, SharedStringsRowBlocksAndPositionsKeepTheRules) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    InstallDefaultFileOps();
    TempFolder tmp;
    // Tables of 8-string buckets (a last bucket full and not), and of 9 strings a
    // bucket once 8216 strings are reached.
    for (uint32_t n : {1u, 8u, 20u, 300u, 8300u}) {
        SCOPED_TRACE(n);
        const std::string path = tmp / ("book" + std::to_string(n) + ".xls");
        const Written book = WriteBook(path, n);
        const biffwalk::Walk w = biffwalk::Run(path, true);
        ASSERT_TRUE(w.ran);
        for (const std::string& e : w.errors) ADD_FAILURE() << e;
        for (const biffwalk::Record& r : w.records) ASSERT_LE(r.length, 8224u);

        // The strings as the walk reads them, and where they were cut.
        ASSERT_EQ(w.strings.size(), book.strings.size());
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(w.strings.at(i).second, book.strings[i]) << i;
        if (n >= 300) EXPECT_GT(w.continuesInCharacters, 0u);
        if (n >= 8000) EXPECT_GT(w.continuesBeforeRuns, 0u);

        // EXTSST: 8 strings a bucket below 8216 strings, then more.
        ASSERT_TRUE(w.haveExtSst);
        EXPECT_EQ(w.perBucket, n < 8216 ? 8 : 9);
        ASSERT_GE(uint64_t(w.buckets.size()) * w.perBucket, n);

        // Sheets and their row-block indexes: the first with its three DBCells,
        // the second with the one it announced.
        ASSERT_EQ(w.boundSheets.size(), 2u);
        ASSERT_EQ(w.indexes.size(), 2u);
        EXPECT_EQ(w.indexes[0].firstRow, 0u);
        EXPECT_EQ(w.indexes[0].rowLimit, 69u);
        EXPECT_EQ(w.indexes[0].dbcells.size(), 3u);
        EXPECT_EQ(w.indexes[1].dbcells.size(), 1u);
        EXPECT_EQ(w.indexes[1].rowLimit, 10u);
        ASSERT_EQ(w.dbcells.size(), 4u);
        EXPECT_EQ(w.dbcells[0].rows, 32u);
        EXPECT_EQ(w.dbcells[2].rows, 5u);

        // The reader reads every string through the buckets and keeps them.
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, u""), 0);
        XlStringExtractor* x = reader.StringExtractor();
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(uint32_t(x->UniqueCount()), n);
        EXPECT_TRUE(x->UsesBuckets());
        for (uint32_t i = n; i-- > 0;) {
            XlString s;
            x->GetString(int32_t(i), &s);
            ASSERT_EQ(s.ToU16(), book.strings[i]) << i;
        }
        EXPECT_TRUE(x->UsesBuckets());
    }
}

// The walk finds each broken rule it checks: a two-byte character cut by a
// record end, a bucket away from its string, a record over 8224 bytes, a
// BoundSheet8 that misses its BOF.
TEST(XlBinaryWriterWalkPeer, WalkFindsBrokenRules) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "broken.xls";
    auto seed = [](const char* name) {
        std::vector<uint8_t> bytes;
        FILE* f = std::fopen((std::string(LUMORA_SOURCE_DIR) + "/fuzz/corpus/xls_records/" + name).c_str(), "rb");
        if (!f) return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
        return bytes;
    };
    auto errorsOf = [&](const std::vector<uint8_t>& stream) {
        WriteCompoundFile(path, stream);
        const biffwalk::Walk w = biffwalk::Run(path, true);
        EXPECT_TRUE(w.ran);
        std::string all;
        for (const std::string& e : w.errors) all += e + "\n";
        return all;
    };
    EXPECT_NE(errorsOf(seed("sst_utf16_split_character.bin")).find("split"), std::string::npos);
    EXPECT_NE(errorsOf(seed("sst_bad_extsst.bin")).find("bucket"), std::string::npos);
    const Bytes bof = Biff8Bof();
    EXPECT_NE(errorsOf(Bytes().record(0x0809, bof).record(0x00EC, std::vector<uint8_t>(8225)).record(0x000A, Bytes()).b)
                  .find("8225"),
              std::string::npos);
    EXPECT_NE(errorsOf(Bytes().record(0x0809, bof).record(0x0085, Bytes().u32(3).u16(0).u8(1).u8(0).str8("S")).record(0x000A, Bytes()).b)
                  .find("BOUNDSHEET"),
              std::string::npos);
}

// A table written window by window, as a saver short of memory hands it over:
// one SST whatever the windows, strings cut by records where a window ends, and
// buckets that run on across windows.
TEST(XlBinaryWriterWalkPeer, SharedStringsWrittenInWindows) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "windows.xls";
    const uint32_t n = 1000, window = 100;
    std::vector<std::u16string> texts;
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfoTable sheets;
        AddSheet(sheets, "Only");
        writer.WriteSheetInfoTable(&sheets);
        XlStringTable all;
        texts = MakeStrings(n, all);
        for (uint32_t first = 0; first < n; first += window) {
            XlStringTable slice;
            slice.windowed = 1;
            slice.declaredCount = n;
            slice.windowStart = first;
            slice.windowSize = window;
            for (uint32_t i = first; i < first + window; ++i) slice.Add(new XlString(*all.Get(i)));
            writer.WriteStrings(&slice);
        }
        writer.Close();
    }
    const biffwalk::Walk w = biffwalk::Run(path, true);
    ASSERT_TRUE(w.ran);
    for (const std::string& e : w.errors) ADD_FAILURE() << e;
    ASSERT_EQ(w.strings.size(), n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(w.strings.at(i).second, texts[i]) << i;
    size_t ssts = 0;
    for (const biffwalk::Record& r : w.records) ssts += r.number == 0x00FC;
    EXPECT_EQ(ssts, 1u);
    EXPECT_EQ(w.perBucket, 8);
    EXPECT_EQ(w.buckets.size(), n / 8);
    EXPECT_GT(w.continuesInCharacters, 0u);

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    XlStringExtractor* x = reader.StringExtractor();
    ASSERT_NE(x, nullptr);
    for (uint32_t i = n; i-- > 0;) {
        XlString s;
        x->GetString(int32_t(i), &s);
        ASSERT_EQ(s.ToU16(), texts[i]) << i;
    }
    EXPECT_TRUE(x->UsesBuckets());
}
