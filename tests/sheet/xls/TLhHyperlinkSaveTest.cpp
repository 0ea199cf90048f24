// Hyperlinks of workbooks from other programs, loaded and saved unedited: every
// HLINK record is written back to its own bytes, option bits that one writer sets
// above the link's content bits included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"
#include "sheet/xls/XlSheetEditLog.h"
#include "tests/sheet/xls/TLhSaveTestSupport.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"
#include "tests/support/TempFolder.h"

using namespace VRN::TL_Engine;
using VRN::XlsFilter::TLhFilter;

using namespace savetest;

namespace {

void LoadAndSave(const std::string& source, const std::string& output) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
    Document doc;
    void* in = FileOps_fopen(source.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    {
        TLhFilter filter;
        filter.Load(in, *doc.wb, nullptr);
    }
    FileOps_fclose(in);
    void* out = FileOps_fopen(output.c_str(), "w+");
    void* again = FileOps_fopen(source.c_str(), "r");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(again, nullptr);
    {
        TLhFilter filter;
        filter.SaveWithSource(out, again, *doc.wb, nullptr);
    }
    FileOps_fclose(out);
    FileOps_fclose(again);
}

TEST(TLhHyperlinkSave, LinksOfAnUneditedWorkbookKeepTheirBytes) {
    for (const char* path : {"fixtures/sheet/sheet_formatting.gnumeric.xls", "fixtures/sheet/sheet_formatting.xls"}) {
        SCOPED_TRACE(path);
        TempFolder tmp;
        const std::string saved = tmp / "saved.xls";
        ASSERT_NO_THROW(LoadAndSave(path, saved));
        const auto before = xlspayload::FixtureRecords(path, XlHLink::kRecordNumber);
        ASSERT_EQ(before.size(), 4u);
        EXPECT_EQ(xlspayload::FixtureRecords(saved, XlHLink::kRecordNumber), before);
    }
}

}  // namespace
