// A package rewritten with one part replaced by its own bytes converts in
// LibreOffice exactly as the original does. Skipped without soffice.
#include <gtest/gtest.h>

#include "ooxml/zip/ZipArchiveReader.h"
#include "ooxml/zip/ZipArchiveRewrite.h"
#include "tests/ooxml/zip/ZipTestSupport.h"
#include "tests/support/OfficePeer.h"

using namespace ziptest;

namespace {

struct Case {
    const char* fixture;
    const char* part;
    const char* format;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture; }
};

class ZipOfficePeer : public ZipTest, public ::testing::WithParamInterface<Case> {
protected:
    std::vector<uint8_t> Entry(const fs::path& pkg, const std::string& part) {
        void* h = FileOps_fopen(pkg.string().c_str(), "rb");
        std::vector<uint8_t> data;
        {
            ZipArchiveReader reader;
            reader.Open(h);
            auto stream = reader.OpenEntryStream(L(part), false);
            if (stream) data = ReadAll(*stream);
            stream.reset();
            reader.Close();
        }
        FileOps_fclose(h);
        return data;
    }
};

TEST_P(ZipOfficePeer, PartReplacedBySameBytesConvertsLikeTheOriginal) {
    if (!officepeer::Available()) GTEST_SKIP() << "LibreOffice (soffice) not installed";
    const Case& c = GetParam();
    fs::path pkg = Copy(c.fixture);
    auto expected = officepeer::Convert(pkg.string(), c.format);
    ASSERT_TRUE(expected.produced) << expected.log;
    EXPECT_GT(expected.text.size(), 100u);

    std::vector<uint8_t> part = Entry(pkg, c.part);
    ASSERT_GT(part.size(), 1000u);
    fs::path staged = dir / "work" / c.part;
    fs::create_directories(staged.parent_path());
    WriteFileBytes(staged, part);
    lmstring folder = L((dir / "work").string() + "/");
    RewriteZipArchive(L(pkg.string()), folder, {folder + L(c.part)}, false);
    EXPECT_EQ(Entry(pkg, c.part), part);

    auto got = officepeer::Convert(pkg.string(), c.format);
    ASSERT_TRUE(got.produced) << got.log;
    EXPECT_EQ(got.text, expected.text);
}

INSTANTIATE_TEST_SUITE_P(Packages, ZipOfficePeer,
                         ::testing::Values(Case{"word/word_kitchen_sink.docx", "word/document.xml", "txt"},
                                           Case{"sheet/sheet_formulas.xlsx", "xl/sharedStrings.xml", "csv"},
                                           Case{"sheet/sheet_large.xlsx", "xl/worksheets/sheet1.xml", "csv"}),
                         [](const auto& info) {
                             std::string n = info.param.fixture;
                             n = n.substr(n.rfind('/') + 1);
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
