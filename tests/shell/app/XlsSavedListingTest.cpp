// A fixture workbook loaded and saved unedited through the spreadsheet document
// lists the same cells as its source under `lumora open`, plain and protected
// ones alike (a protected workbook is written back with its password).
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "base/core/PlatformString.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "platform/foundation/Locale.h"
#include "sheet/app/TallyraDocument.h"
#include "shell/app/CommandLine.h"
#include "tests/support/TempFolder.h"

namespace {

struct Listed {
    int status;
    std::string rows, err;
};

// The listing without the first line, which names the file.
Listed List(const std::string& file, const char* password) {
    std::istringstream in(password ? std::string(password) + "\n" : std::string());
    std::ostringstream out, err;
    const int status = lumora::app::RunCommandLine({"open", file}, in, out, err);
    std::string rows = out.str();
    rows.erase(0, rows.find('\n') + 1);
    return {status, rows, err.str()};
}

// Rows of cells whose value is the time of the load are left out.
std::string WithoutVolatileRows(const std::string& rows) {
    std::istringstream in(rows);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find("=NOW()") == std::string::npos) kept += line + "\n";
    return kept;
}

struct Case {
    const char* file;
    const char* password;
};

class XlsSavedListing : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        platform::foundation::Locale::setCurrent(platform::foundation::Locale("en_US"));
        // Installs the file operations and the workbook filter.
        std::ostringstream out, err;
        lumora::app::RunCommandLine({"--help"}, out, err);
    }
};

TEST_P(XlsSavedListing, SavedUneditedListsLikeItsSource) {
    const Case& c = GetParam();
    const Listed source = List(c.file, c.password);
    ASSERT_EQ(source.status, 0) << source.err;

    TempFolder dir;
    const std::string target = dir / "saved.xls";
    {
        VRN::TL_App::TallyraDocument doc(FileOps_PathFromUtf8(c.file));
        if (c.password) {
            ASSERT_TRUE(doc.ValidateOpenPassword(LmstringFromPlatformString(c.password)));
        }
        doc.load(nullptr);
        std::string error;
        ASSERT_TRUE(doc.saveToPath(FileOps_PathFromUtf8(target.c_str()), FileOps_PathFromUtf8(c.file), nullptr, &error))
            << error;
    }
    if (c.password) {
        const Listed locked = List(target, nullptr);
        EXPECT_EQ(locked.status, 1);
        EXPECT_NE(locked.err.find("no password was given"), std::string::npos) << locked.err;
    }
    const Listed saved = List(target, c.password);
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(WithoutVolatileRows(saved.rows), WithoutVolatileRows(source.rows));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, XlsSavedListing,
                         ::testing::Values(Case{"fixtures/sheet/sheet_charts_images.xls", nullptr},
                                           Case{"fixtures/sheet/sheet_formatting.xls", nullptr},
                                           Case{"fixtures/sheet/sheet_formatting.gnumeric.xls", nullptr},
                                           Case{"fixtures/sheet/sheet_formulas.xls", nullptr},
                                           Case{"fixtures/sheet/sheet_formulas.gnumeric.xls", nullptr},
                                           Case{"fixtures/sheet/sheet_formulas.xlt", nullptr},
                                           Case{"fixtures/sheet/sheet_large.xls", nullptr},
                                           Case{"fixtures/sheet/sheet_numfmt.xls", nullptr},
                                           Case{"fixtures/sheet/sheet_numfmt.gnumeric.xls", nullptr},
                                           Case{"fixtures/encrypted/enc_sheet_formulas.xls", "Lumora1"},
                                           Case{"fixtures/encrypted/enc_capi_sheet_formulas.xls", "Lumora1"},
                                           Case{"fixtures/encrypted/enc_xor_sheet_numfmt.xls", "secret"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.file;
                             name = name.substr(name.find_last_of('/') + 1);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
