// A workbook's print and link-update choices saved over their source: the
// notes-at-end and error display bits of every sheet's page setup and the
// link-update choice of the workbook come out as they went in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"
#include "tests/sheet/xls/TLhSaveTestSupport.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::XlsFilter::TLhFilter;

using namespace savetest;

namespace {

constexpr uint16_t kSetup = 0x00A1;
constexpr uint16_t kBookBool = 0x00DA;
constexpr size_t kSetupFlags = 10;

struct Record {
    uint16_t number;
    size_t payload;  // offset of the payload in the stream
    uint16_t length;
};

std::vector<Record> Records(const std::vector<uint8_t>& stream) {
    std::vector<Record> out;
    size_t p = 0;
    while (p + 4 <= stream.size()) {
        const uint16_t n = uint16_t(stream[p] | stream[p + 1] << 8);
        const uint16_t length = uint16_t(stream[p + 2] | stream[p + 3] << 8);
        if (p + 4 + length > stream.size()) break;
        out.push_back({n, p + 4, length});
        p += 4 + length;
    }
    return out;
}

uint16_t Word(const std::vector<uint8_t>& stream, size_t at) { return uint16_t(stream[at] | stream[at + 1] << 8); }

void SetWord(std::vector<uint8_t>& stream, size_t at, uint16_t v) {
    stream[at] = uint8_t(v);
    stream[at + 1] = uint8_t(v >> 8);
}

TEST(TLhKeptPrintAndLinkChoices, SavedOverTheirSource) {
    xlstest::InstallDefaultFileOps();
    // A LibreOffice workbook given notes printed at the end (bit 9) and errors
    // printed as #N/A (2 in bits 10 and 11) on every sheet, and links always
    // updated (grUpdateLinks 2).
    std::vector<uint8_t> stream = xlstest::ReadCompoundStream("fixtures/sheet/sheet_numfmt.xls");
    size_t setups = 0, books = 0;
    for (const Record& r : Records(stream)) {
        if (r.number == kSetup && r.length >= kSetupFlags + 2) {
            const size_t at = r.payload + kSetupFlags;
            SetWord(stream, at, uint16_t((Word(stream, at) & 0x00FF) | 0x0200 | 0x0800));
            ++setups;
        } else if (r.number == kBookBool && r.length >= 2) {
            SetWord(stream, r.payload, uint16_t((Word(stream, r.payload) & ~0x0060) | 0x0040));
            ++books;
        }
    }
    ASSERT_GT(setups, 0u);
    ASSERT_EQ(books, 1u);
    TempFolder folder;
    const std::string source = folder / "choices.xls";
    xlstest::WriteCompoundFile(source, stream);

    VRN::TL_App::WorkbookStrings strings;
    TL_DependencyRecalcEngine engine;
    Tallyra_DOM dom(&strings, &engine);
    dom.NewWorkbook();
    ASSERT_EQ(Load(*dom.GetWorkbook(), source), 0);
    const std::string output = folder / "saved.xls";
    ASSERT_EQ(SaveFrom(*dom.GetWorkbook(), source, output), 0);

    const std::vector<uint8_t> saved = xlstest::ReadCompoundStream(output);
    size_t savedSetups = 0, savedBooks = 0;
    for (const Record& r : Records(saved)) {
        if (r.number == kSetup && r.length >= kSetupFlags + 2) {
            const uint16_t flags = Word(saved, r.payload + kSetupFlags);
            EXPECT_EQ(flags & 0x0200, 0x0200) << "setup " << savedSetups;
            EXPECT_EQ((flags >> 10) & 3, 2) << "setup " << savedSetups;
            ++savedSetups;
        } else if (r.number == kBookBool) {
            ASSERT_GE(r.length, 2);
            EXPECT_EQ((Word(saved, r.payload) >> 5) & 3, 2);
            ++savedBooks;
        }
    }
    EXPECT_EQ(savedSetups, setups);
    EXPECT_EQ(savedBooks, 1u);
}

}  // namespace
