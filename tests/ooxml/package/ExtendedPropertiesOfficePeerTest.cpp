// docProps/app.xml of a real package read through the generated extended-properties
// states, written back through the generated writers into the package, committed:
// LibreOffice still reads the package, and the part is canonically what it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "ooxml/package/PackageArchive.h"
#include "ooxml/package/PackagePartWriter.h"
#include "tests/ooxml/package/PackageTestSupport.h"
#include "tests/ooxml/schema/OxSchemaTestSupport.h"
#include "tests/support/OfficePeer.h"

using namespace pkgtest;
using oxschema::AppGenerator;
using oxschema::AppModel;
using VRN::OfficeOpenXML::LMZipArchive;
using VRN::OfficeOpenXML::MsXmlArchive;
using VRN::OfficeOpenXML::TopLevelWriter;
using VRN::OfficeOpenXML::XmlBaseWriter;

namespace {

using AppTop = TopLevelWriter<oxschema::EP::iCT_Properties_Generator, oxschema::EP::CT_Properties_Writer, 0u,
                              oxschema::kPropertiesLocal>;

bool HaveXmllint() { return fs::exists("/usr/bin/xmllint"); }

// The part in canonical form without the whitespace between elements.
std::string Canonical(const fs::path& file) {
    int status = 0;
    std::string out = RunCommand("/usr/bin/xmllint --noblanks --c14n '" + file.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The root's start tag, then each child element whole, sorted: the writers put the
// children in schema order, the original has them in the order its program chose.
std::vector<std::string> RootAndSortedChildren(const std::string& c14n) {
    std::vector<std::string> out;
    size_t open = c14n.find('>');
    size_t close = c14n.rfind("</");
    if (open == std::string::npos || close == std::string::npos || close < open) return out;
    out.push_back(c14n.substr(0, open + 1));
    std::vector<std::string> children;
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open + 1; i < close; ++i) {
        if (c14n[i] != '<') continue;
        if (c14n[i + 1] == '/') {
            if (--depth == 0) {
                size_t end = c14n.find('>', i) + 1;
                children.push_back(c14n.substr(start, end - start));
                i = end - 1;
            }
        } else if (depth++ == 0) {
            start = i;
        }
    }
    std::sort(children.begin(), children.end());
    out.insert(out.end(), children.begin(), children.end());
    return out;
}

class ExtendedPropertiesOfficePeer : public PackageTest {};

TEST_F(ExtendedPropertiesOfficePeer, AppPartWrittenBackKeepsThePackageReadable) {
    if (!officepeer::Available() || !HaveXmllint()) GTEST_SKIP() << "LibreOffice (soffice) or xmllint not installed";
    fs::path source = Copy("word/word_pydocx.docx");
    fs::path saved = dir / "saved.docx";
    std::string original;
    AppModel model;
    {
        Handle file(source);
        MsXmlArchive archive;
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
        original = ReadAll(*archive.GetPartStream(u"docProps/app.xml"));
        oxschema::ReadApp(original, &model);
        ASSERT_EQ(model.strings["Application"], lmstring(u"Microsoft Macintosh Word"));
        {
            AppTop top(new AppGenerator(&model));
            XmlBaseWriter writer(u"docProps/app.xml", &archive);
            writer.Write(top);
        }
        archive.Commit();
        archive.SaveToFile(L(saved.string()));
    }
    std::string written;
    {
        Handle file(saved);
        LMZipArchive reader;
        reader.Open(file.h);
        auto stream = reader.OpenEntryStream(u"docProps/app.xml", false);
        ASSERT_TRUE(stream);
        written = ReadAll(*stream);
    }
    ASSERT_NE(written, original);
    WriteFileBytes(dir / "original.xml", original);
    WriteFileBytes(dir / "written.xml", written);
    std::string before = Canonical(dir / "original.xml");
    std::string after = Canonical(dir / "written.xml");
    // What the writers do differently, and nothing else: booleans as 0 and 1, and
    // the shared-types namespace declared on each vector.
    for (const char* leaf : {"ScaleCrop", "LinksUpToDate", "SharedDoc", "HyperlinksChanged"}) {
        std::string open = std::string("<") + leaf + ">", close = std::string("</") + leaf + ">";
        ReplaceAll(before, open + "false" + close, open + "0" + close);
        ReplaceAll(before, open + "true" + close, open + "1" + close);
    }
    ReplaceAll(after, " xmlns:s=\"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes\"", "");
    auto expected = RootAndSortedChildren(before);
    ASSERT_GT(expected.size(), 10u) << before;
    EXPECT_EQ(RootAndSortedChildren(after), expected) << after;

    auto expectedText = officepeer::Convert(source.string(), "txt");
    ASSERT_TRUE(expectedText.produced) << expectedText.log;
    auto got = officepeer::Convert(saved.string(), "txt");
    ASSERT_TRUE(got.produced) << got.log;
    EXPECT_GT(expectedText.text.size(), 100u);
    EXPECT_EQ(got.text, expectedText.text);
}

}  // namespace
