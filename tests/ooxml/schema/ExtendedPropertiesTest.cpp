// Extended properties through the generated bindings: a real app.xml read into a
// recording builder and written back through the generated writers, compared
// structurally; leaf conversions, unknown children and empty generators.
#include <gtest/gtest.h>

#include "OxSchemaTestSupport.h"

using namespace oxschema;

namespace {

bool SameModel(const AppModel& a, const AppModel& b) {
    return a.strings == b.strings && a.ints == b.ints && a.bools == b.bools && a.vectors == b.vectors;
}

}  // namespace

TEST(ExtendedProperties, RealPartRoundTripsThroughGeneratedStatesAndWriters) {
    const std::string original = ReadFile("fixtures/ooxml/word_pydocx_app.xml");
    ASSERT_FALSE(original.empty());
    AppModel first;
    ReadApp(original, &first);
    EXPECT_EQ(first.strings["Template"], lmstring(u"Normal.dotm"));
    EXPECT_EQ(first.strings["Application"], lmstring(u"Microsoft Macintosh Word"));
    EXPECT_EQ(first.strings["Company"], lmstring());
    EXPECT_EQ(first.ints["Pages"], 1);
    EXPECT_FALSE(first.bools["ScaleCrop"]);
    const VectorModel& pairs = first.vectors["HeadingPairs"];
    ASSERT_EQ(pairs.items.size(), 2u);
    EXPECT_EQ(pairs.baseType.Value(), VRN::OfficeDocument::DocPropsVTypes::ST_VectorBaseType::ST_VectorBaseType_variant);
    EXPECT_EQ(pairs.size.Value(), 2u);
    EXPECT_EQ(pairs.items[0], (VectorItem{"variant", "lpstr", lmstring(u"Title")}));
    EXPECT_EQ(pairs.items[1], (VectorItem{"variant", "i4", lmstring(u"1")}));
    const VectorModel& titles = first.vectors["TitlesOfParts"];
    ASSERT_EQ(titles.items.size(), 1u);
    EXPECT_EQ(titles.baseType.Value(), VRN::OfficeDocument::DocPropsVTypes::ST_VectorBaseType::ST_VectorBaseType_lpstr);
    // Children arrive in document order.
    ASSERT_GE(first.order.size(), 3u);
    EXPECT_EQ(first.order[0], "Template");
    EXPECT_EQ(first.order[1], "TotalTime");
    EXPECT_EQ(first.order[2], "Pages");

    const std::string written = WriteApp(first);
    EXPECT_EQ(written.rfind("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "docPropsVTypes\"><Template>Normal.dotm</Template><Manager></Manager>",
                            0),
              0u)
        << written;
    EXPECT_NE(written.find("<HeadingPairs><vt:vector xmlns:s=\"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes\" "
                           "baseType=\"variant\" size=\"2\"><vt:variant><vt:lpstr>Title"
                           "</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<ScaleCrop>0</ScaleCrop>"), std::string::npos);

    AppModel second;
    ReadApp(written, &second);
    EXPECT_TRUE(SameModel(first, second)) << written;
}

TEST(ExtendedProperties, LeafConversionsUnknownChildrenAndText) {
    AppModel m;
    ReadApp("<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties' "
            "xmlns:vt='http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes'>text"
            "<Pages></Pages><Words>12abc</Words><vt:Company>no</vt:Company><Unknown><Company>deep</Company></Unknown>"
            "<Company>A&amp;B<![CDATA[ c]]></Company><Lines>1</Lines><Lines>2</Lines><SharedDoc>on</SharedDoc>"
            "<DigSig><vt:blob>QUJD</vt:blob></DigSig></Properties>",
            &m);
    EXPECT_EQ(m.ints["Pages"], 0);
    EXPECT_EQ(m.ints["Words"], 12);
    EXPECT_EQ(m.strings["Company"], lmstring(u"A&B c"));
    EXPECT_EQ(m.ints["Lines"], 2);
    EXPECT_TRUE(m.bools["SharedDoc"]);
    std::vector<std::string> expected = {"Pages", "Words", "Company", "Lines", "Lines", "SharedDoc"};
    EXPECT_EQ(m.order, expected);
}

TEST(ExtendedProperties, EmptyGeneratorWritesNothingUnlessForced) {
    struct Forced : EP::CT_Properties_Generator_Default {
        bool force = false;
        bool ForceWrite() override { return force; }
    };
    for (bool force : {false, true}) {
        Capture out;
        auto* g = new Forced;
        g->force = force;
        EP::CT_Properties_Writer writer(nullptr, 0, 0, g);
        writer.WriteTo(out, 0, kPropertiesLocal);
        if (!force) {
            EXPECT_TRUE(out.out.empty());
        } else {
            EXPECT_EQ(Narrow(out.out),
                      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"></Properties>");
        }
    }
}
