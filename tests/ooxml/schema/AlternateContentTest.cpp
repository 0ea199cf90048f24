// mc:AlternateContent around extended-properties children: read through the
// Fallback with the Choices kept, written back with every Choice and every element
// captured in it, and an element without usable Fallback kept whole.
#include <gtest/gtest.h>

#include "OxSchemaTestSupport.h"

using namespace oxschema;

namespace {

const char* const kOpen =
    "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties' "
    "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' "
    "xmlns:p1='urn:example:one' xmlns:p2='urn:example:two'>";

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(AlternateContent, FallbackIsReadAndEveryChoiceElementIsWrittenBack) {
    AppModel m;
    ReadApp(std::string(kOpen) +
                "<mc:AlternateContent><mc:Choice Requires='p2  p1 nowhere'><p1:a x='1'/><p2:b>t</p2:b></mc:Choice>"
                "<mc:Choice Requires='p1'/><mc:Fallback><Company>Fallback Ltd</Company></mc:Fallback>"
                "</mc:AlternateContent><Manager>M</Manager></Properties>",
            &m);
    EXPECT_EQ(m.strings["Company"], lmstring(u"Fallback Ltd"));
    EXPECT_EQ(m.strings["Manager"], lmstring(u"M"));
    ASSERT_TRUE(m.alternateContent["Company"]);
    const auto& choices = m.alternateContent["Company"]->choices;
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices.front().requiredNamespaces.size(), 2u);  // "nowhere" is not in scope
    EXPECT_EQ(choices.front().content.children.size(), 2u);
    EXPECT_TRUE(m.kept.empty());

    const std::string written = WriteApp(m);
    // Both elements of the first Choice are replayed, not only the first one.
    // The Choice declares the namespaces its "Requires" names, in prefix-hash order.
    EXPECT_NE(written.find("<mc:Choice xmlns:p2=\"urn:example:two\" xmlns:p1=\"urn:example:one\" Requires=\"p2 p1\">"
                           "<p1:a x=\"1\"></p1:a><p2:b>t</p2:b></mc:Choice>"),
              std::string::npos)
        << written;
    EXPECT_EQ(Count(written, "<mc:Choice "), 2u) << written;
    EXPECT_NE(written.find("<mc:Fallback><Company>Fallback Ltd</Company></mc:Fallback></mc:AlternateContent>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<Manager>M</Manager>"), std::string::npos);

    // Reading the written part again gives the same record.
    AppModel again;
    ReadApp(written, &again);
    ASSERT_TRUE(again.alternateContent["Company"]);
    const auto& choices2 = again.alternateContent["Company"]->choices;
    ASSERT_EQ(choices2.size(), 2u);
    EXPECT_EQ(choices2.front().requiredNamespaces, choices.front().requiredNamespaces);
    EXPECT_EQ(choices2.front().content.children.size(), 2u);
}

TEST(AlternateContent, WithoutUsableFallbackTheElementIsKeptWhole) {
    struct Case {
        const char* name;
        const char* body;
        const char* mustContain;
    };
    const Case cases[] = {
        {"no Fallback", "<mc:AlternateContent><mc:Choice Requires='p1'><p1:a/></mc:Choice></mc:AlternateContent>",
         "<mc:Choice xmlns:p1=\"urn:example:one\" Requires=\"p1\"><p1:a></p1:a></mc:Choice></mc:AlternateContent>"},
        {"unknown Fallback content",
         "<mc:AlternateContent><mc:Choice Requires='p1'><p1:a/></mc:Choice>"
         "<mc:Fallback><p2:other y='2'>z</p2:other></mc:Fallback></mc:AlternateContent>",
         "<mc:Fallback xmlns:p2=\"urn:example:two\"><p2:other y=\"2\">z</p2:other></mc:Fallback>"},
    };
    for (const Case& c : cases) {
        AppModel m;
        ReadApp(std::string(kOpen) + c.body + "<Company>C</Company></Properties>", &m);
        ASSERT_EQ(m.kept.size(), 1u) << c.name;
        const std::string written = WriteApp(m);
        EXPECT_NE(written.find("<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
                               "2006\">"),
                  std::string::npos)
            << c.name << ": " << written;
        EXPECT_NE(written.find(c.mustContain), std::string::npos) << c.name << ": " << written;
        EXPECT_NE(written.find("<Company>C</Company>"), std::string::npos) << c.name;

        // A builder that keeps nothing drops it, as before.
        AppModel dropped;
        ReadApp(std::string(kOpen) + c.body + "</Properties>", &dropped, false);
        EXPECT_TRUE(dropped.kept.empty());
        EXPECT_EQ(WriteApp(dropped), "") << c.name;
    }
}

TEST(AlternateContent, TwoFallbackElementsShareTheRecordAndEachIsWrapped) {
    AppModel m;
    ReadApp(std::string(kOpen) +
                "<mc:AlternateContent><mc:Fallback><Company>X</Company><Manager>Y</Manager></mc:Fallback>"
                "<mc:Choice Requires='p1'><p1:a/></mc:Choice></mc:AlternateContent></Properties>",
            &m);
    ASSERT_TRUE(m.alternateContent["Company"]);
    EXPECT_EQ(m.alternateContent["Company"], m.alternateContent["Manager"]);
    EXPECT_EQ(m.alternateContent["Company"]->choices.size(), 1u);  // a Choice after the Fallback is in it too
    const std::string written = WriteApp(m);
    EXPECT_EQ(Count(written, "<mc:AlternateContent"), 2u) << written;
    // Choices come first in what is written.
    EXPECT_LT(written.find("<mc:Choice"), written.find("<mc:Fallback>"));
}
