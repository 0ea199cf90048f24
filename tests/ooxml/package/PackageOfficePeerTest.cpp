// Documents opened with the package archive, one part edited, committed and
// saved, open in LibreOffice showing exactly that edit. Skipped without soffice.
#include <gtest/gtest.h>

#include "ooxml/package/PackageArchive.h"
#include "tests/ooxml/package/PackageTestSupport.h"
#include "tests/support/OfficePeer.h"
#include "tests/support/TempFolder.h"

using namespace pkgtest;
using VRN::OfficeOpenXML::MsXmlArchive;

namespace {

struct Case {
    const char* fixture;
    const char* part;
    // Text of the part replaced, once.
    const char* from;
    const char* to;
    const char* format;
    // The same edit as a text or CSV conversion shows it.
    const char* shownFrom;
    const char* shownTo;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture; }
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class PackageOfficePeer : public PackageTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PackageOfficePeer, CommittedEditConvertsAsTheOriginalWithTheEdit) {
    if (!officepeer::Available()) GTEST_SKIP() << "LibreOffice (soffice) not installed";
    const Case& c = GetParam();
    fs::path source = Copy(c.fixture);
    fs::path saved = dir / ("saved" + source.extension().string());
    {
        Handle file(source);
        MsXmlArchive archive;
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
        auto stream = archive.GetPartStream(L(c.part));
        ASSERT_TRUE(stream) << c.part;
        std::string part = ReadAll(*stream);
        stream.reset();
        ASSERT_EQ(Count(part, c.from), 1u) << c.part;
        fs::path edited = dir / "edited.xml";
        WriteFileBytes(edited, ReplaceOnce(part, c.from, c.to));
        archive.ReplacePart(L(c.part), L(edited.string()));
        archive.Commit();
        archive.SaveToFile(L(saved.string()));
    }
    if (HaveUnzip()) { EXPECT_TRUE(UnzipTestPasses(saved)); }

    TempFolder scratch;
    auto got = officepeer::Convert(saved.string(), c.format, scratch);
    ASSERT_TRUE(got.produced) << got.log;
    if (!c.shownFrom) {
        EXPECT_EQ(officepeer::ReadWhole(got.outputPath).substr(0, 5), "%PDF-");
        return;
    }
    auto expected = officepeer::Convert(source.string(), c.format);
    ASSERT_TRUE(expected.produced) << expected.log;
    ASSERT_EQ(Count(expected.text, c.shownFrom), 1u);
    EXPECT_EQ(got.text, ReplaceOnce(expected.text, c.shownFrom, c.shownTo));
}

INSTANTIATE_TEST_SUITE_P(
    Packages, PackageOfficePeer,
    ::testing::Values(Case{"word/word_kitchen_sink.docx", "word/document.xml", "Everything at once", "Everything, edited",
                           "txt", "Everything at once", "Everything, edited"},
                      Case{"sheet/sheet_formulas.xlsx", "xl/sharedStrings.xml", ">grade<", ">marks<", "csv", ",grade,",
                           ",marks,"},
                      Case{"slides/slides_deck.pptx", "ppt/slides/slide1.xml", "Lumora fixture deck", "Lumora edited deck",
                           "pdf", nullptr, nullptr}),
    [](const auto& info) {
        std::string n = info.param.fixture;
        n = n.substr(n.rfind('/') + 1);
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
