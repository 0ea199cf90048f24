// A workbook saved over the file it came from keeps every drawing, OBJ and text box
// record of its source, byte for byte and in order (another program's drop-downs too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sheet/xls/TLhLoadTestSupport.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// The drawing, OBJ and TXO records of a workbook stream, each as number and payload.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> DrawingRecords(const std::string& path) {
    const std::vector<uint8_t> s = xlstest::ReadCompoundStream(path);
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> out;
    size_t p = 0;
    while (p + 4 <= s.size()) {
        const uint16_t number = uint16_t(s[p] | s[p + 1] << 8);
        const size_t length = size_t(s[p + 2] | s[p + 3] << 8);
        if (p + 4 + length > s.size()) break;
        if (number == 0x00EC || number == 0x005D || number == 0x01B6 || number == 0x00EB)
            out.emplace_back(number, std::vector<uint8_t>(s.begin() + long(p + 4), s.begin() + long(p + 4 + length)));
        p += 4 + length;
    }
    return out;
}

TEST(TLhFilterDrawingCopy, SavedWorkbookKeepsEveryDrawingRecordOfItsSource) {
    loadtest::InstallFileOps();
    for (const char* file : {"fixtures/sheet/sheet_formatting.gnumeric.xls", "fixtures/sheet/sheet_formatting.xls",
                             "fixtures/sheet/sheet_charts_images.xls"}) {
        SCOPED_TRACE(file);
        TempFolder folder;
        const std::string output = folder / "saved.xls";
        loadtest::Book book;
        ASSERT_EQ(loadtest::Load(book, file), loadtest::kLoaded);
        void* out = FileOps_fopen(output.c_str(), "w+");
        void* in = FileOps_fopen(file, "r");
        ASSERT_NE(out, nullptr);
        ASSERT_NE(in, nullptr);
        try {
            VRN::XlsFilter::TLhFilter filter;
            filter.SaveWithSource(out, in, *book.wb, nullptr);
        } catch (const CsException& e) {
            ADD_FAILURE() << "save threw " << e.code;
        }
        FileOps_fclose(out);
        FileOps_fclose(in);
        const auto before = DrawingRecords(file);
        const auto after = DrawingRecords(output);
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(after.size(), before.size());
        size_t objects = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].first, before[i].first) << i;
            EXPECT_EQ(after[i].second, before[i].second) << "record " << i << " number " << before[i].first;
            if (before[i].first == 0x005D) ++objects;
        }
        EXPECT_GE(objects, 6u);
    }
}

}  // namespace
