// Workbooks of LibreOffice and gnumeric loaded into the engine and saved again
// through the XLS filter, with their source file: the second reader, biff_walk.py,
// walks what was written and finds every record within 8224 bytes, the shared
// strings split over CONTINUE records by the rules, the EXTSST buckets at their
// strings, the sheet positions at their BOFs and the row-block index at its
// DBCells; the reader reads the same strings through the same buckets.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/sheet/xls/BiffWalk.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

void SaveWithSource(loadtest::Book& book, const std::string& path, const std::string& source) {
    void* out = FileOps_fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    void* in = FileOps_fopen(source.c_str(), "r");
    ASSERT_NE(in, nullptr);
    VRN::XlsFilter::TLhFilter filter;
    try {
        filter.SaveWithSource(out, in, *book.wb, nullptr);
    } catch (const CsException& e) {
        ADD_FAILURE() << "save failed with " << e.code;
    }
    FileOps_fclose(out);
    FileOps_fclose(in);
}

}  // namespace

TEST(XlSavedWorkbookWalkPeer, SavedFixturesKeepTheRecordRules) {
    if (!biffwalk::Available()) GTEST_SKIP() << "no python3 with olefile";
    loadtest::InstallFileOps();
    TempFolder tmp;
    for (const char* source :
         {"fixtures/sheet/sheet_charts_images.xls", "fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formulas.xls",
          "fixtures/sheet/sheet_numfmt.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls",
          "fixtures/sheet/sheet_formulas.gnumeric.xls", "fixtures/sheet/sheet_numfmt.gnumeric.xls"}) {
        SCOPED_TRACE(source);
        loadtest::Book book;
        ASSERT_EQ(loadtest::Load(book, source), loadtest::kLoaded);
        const std::string path = tmp / "saved.xls";
        SaveWithSource(book, path, source);

        const biffwalk::Walk before = biffwalk::Run(source);
        const biffwalk::Walk w = biffwalk::Run(path, true);
        ASSERT_TRUE(w.ran);
        EXPECT_EQ(w.stream, "Workbook");
        for (const std::string& e : w.errors) ADD_FAILURE() << e;
        for (const biffwalk::Record& r : w.records) ASSERT_LE(r.length, 8224u);

        // Every text of the source's table is in the saved one (which may hold
        // formula results as well).
        std::set<std::u16string> saved;
        for (const auto& [index, entry] : w.strings) saved.insert(entry.second);
        for (const auto& [index, entry] : before.strings) EXPECT_TRUE(saved.count(entry.second)) << index;
        ASSERT_TRUE(w.haveExtSst);
        EXPECT_GE(uint64_t(w.buckets.size()) * w.perBucket, w.strings.size());
        EXPECT_EQ(w.boundSheets.size(), before.boundSheets.size());

        xlstest::InstallDefaultFileOps();
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, u""), 0);
        XlStringExtractor* x = reader.StringExtractor();
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(size_t(x->UniqueCount()), w.strings.size());
        for (const auto& [index, entry] : w.strings) {
            XlString s;
            x->GetString(int32_t(index), &s);
            ASSERT_EQ(s.ToU16(), entry.second) << index;
        }
        EXPECT_TRUE(x->UsesBuckets());
    }
}
