// Real Word and Excel files rewritten whole by our compound-file writer (every
// storage and stream read through the storage classes and written into a new
// file) still open in LibreOffice with the same text. Skipped without soffice.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "CfbTestSupport.h"
#include "base/cfb/SsrwOO.h"
#include "tests/support/CompoundFileCopy.h"
#include "tests/support/OfficePeer.h"
#include "tests/support/TempFolder.h"

using namespace cfbtest;

namespace {

struct Case {
    const char* fixture;
    const char* format;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture; }
};

class CfbOfficePeer : public ::testing::TestWithParam<Case> {};

TEST_P(CfbOfficePeer, RewrittenFileConvertsLikeTheOriginal) {
    if (!officepeer::Available()) GTEST_SKIP() << "LibreOffice (soffice) not installed";
    InstallDefaultFileOps();
    const Case& c = GetParam();
    std::string original = std::string("fixtures/") + c.fixture;
    std::string name = c.fixture;
    TempFolder scratch;
    std::string rewritten = scratch / name.substr(name.rfind('/') + 1);
    ASSERT_NO_THROW(cfbcopy::CopyCompoundFile(original, rewritten));
    if (HasFatalFailure()) return;

    Tree before, after;
    ASSERT_EQ(ReadTree(original, &before), 0);
    ASSERT_EQ(ReadTree(rewritten, &after), 0);
    EXPECT_EQ(after, before);

    auto expected = officepeer::Convert(original, c.format);
    ASSERT_TRUE(expected.produced) << expected.log;
    auto got = officepeer::Convert(rewritten, c.format);
    ASSERT_TRUE(got.produced) << got.log;
    EXPECT_GT(expected.text.size(), 100u);
    EXPECT_EQ(got.text, expected.text);
}

INSTANTIATE_TEST_SUITE_P(Documents, CfbOfficePeer,
                         ::testing::Values(Case{"word/word_kitchen_sink.doc", "txt"}, Case{"word/word_unicode.doc", "txt"},
                                           Case{"sheet/sheet_formulas.xls", "csv"},
                                           Case{"sheet/sheet_large.xls", "csv"}),
                         [](const auto& info) {
                             std::string n = info.param.fixture;
                             n = n.substr(n.rfind('/') + 1);
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
