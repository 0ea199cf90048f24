// The XML text generator: pieces handed to the output handler, the fixed output
// shape, and escaping that reads back to exactly the text that was written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ooxml/runtime/SyGenerator.h"
#include "tests/ooxml/runtime/OxTestStates.h"

using VRN::CSyGenerator;
using oxtest::Narrow;

namespace {

struct Pieces : VRN::MSyOutputHandler {
    void Output(const lmstring& piece, bool isCharacterData) override {
        pieces.push_back(piece);
        flags.push_back(isCharacterData);
    }
    std::u16string Joined() const {
        std::u16string all;
        for (const auto& p : pieces) all += p;
        return all;
    }
    std::vector<lmstring> pieces;
    std::vector<bool> flags;
};

}  // namespace

TEST(SyGenerator, WorkedExampleGivesFivePieces) {
    Pieces out;
    CSyGenerator g(&out, 1024);
    g.WriteXmlDeclaration(true);
    g.StartElement(u"Types");
    g.AddNamespaceDeclaration(u"", u"U");
    g.StartElement(u"Default");
    g.AddAttribute(u"Extension", u"xml");
    g.AddAttribute(u"ContentType", u"a&b");
    g.EndElement();
    g.EndDocument();
    std::vector<lmstring> expected = {u"<?xml version=\"1.0\" standalone=\"yes\" ?>", u"<Types xmlns=\"U\">",
                                      u"<Default Extension=\"xml\" ContentType=\"a&amp;b\">", u"</Default>",
                                      u"</Types>"};
    EXPECT_EQ(out.pieces, expected);
    EXPECT_EQ(out.pieces[0].size(), 39u);
}

TEST(SyGenerator, ShapeOfElementsDeclarationsAndPrefixes) {
    struct Case {
        const char* what;
        void (*calls)(CSyGenerator&);
        const char16_t* expected;
    } cases[] = {
        {"no empty-element form", [](CSyGenerator& g) { g.StartElement(u"x"); g.AddAttribute(u"a", u"1"); g.EndElement(); },
         u"<x a=\"1\"></x>"},
        {"prefixed names", [](CSyGenerator& g) { g.StartElement(u"p", u"x"); g.AddAttribute(u"q", u"a", u"v"); g.EndElement(); },
         u"<p:x q:a=\"v\"></p:x>"},
        {"empty text closes the tag only", [](CSyGenerator& g) { g.StartElement(u"x"); g.Characters(u""); g.EndElement(); },
         u"<x></x>"},
        {"end document closes innermost first",
         [](CSyGenerator& g) { g.StartElement(u"a"); g.StartElement(u"b"); g.StartElement(u"c"); g.EndDocument(); },
         u"<a><b><c></c></b></a>"},
        {"declaration without standalone", [](CSyGenerator& g) { g.WriteXmlDeclaration(false); },
         u"<?xml version=\"1.0\" ?>"},
        {"prefixed declaration", [](CSyGenerator& g) { g.StartElement(u"x"); g.AddNamespaceDeclaration(u"a", u"urn:a"); g.EndElement(); },
         u"<x xmlns:a=\"urn:a\"></x>"},
        {"end element with nothing open writes nothing", [](CSyGenerator& g) { g.EndElement(); }, u""},
    };
    for (const Case& c : cases) {
        Pieces out;
        CSyGenerator g(&out, 0);
        c.calls(g);
        EXPECT_EQ(out.Joined(), std::u16string(c.expected)) << c.what;
    }
}

TEST(SyGenerator, EscapesMarkupCharactersInValuesAndText) {
    Pieces out;
    CSyGenerator g(&out, -1);
    g.StartElement(u"x");
    g.AddAttribute(u"a", u"\"&'<>");
    g.Characters(u"\"&'<>");
    g.EndElement();
    EXPECT_EQ(out.Joined(), u"<x a=\"&quot;&amp;&apos;&lt;&gt;\">&quot;&amp;&apos;&lt;&gt;</x>");
    EXPECT_EQ(out.flags, (std::vector<bool>{false, true, false}));
}

// White space in attribute values must survive a reader's attribute-value
// normalisation; a raw carriage return anywhere would be read as a line feed.
TEST(SyGenerator, WhiteSpaceInAttributesIsWrittenAsCharacterReferences) {
    Pieces out;
    CSyGenerator g(&out, 16);
    g.StartElement(u"x");
    g.AddAttribute(u"a", u"1\t2\n3\r4");
    g.Characters(u"t\tl\nc\r.");
    g.EndElement();
    EXPECT_EQ(out.Joined(), u"<x a=\"1&#9;2&#10;3&#13;4\">t\tl\nc&#13;.</x>");
}

TEST(SyGenerator, NamespaceUriIsEscaped) {
    Pieces out;
    CSyGenerator g(&out, 16);
    g.StartElement(u"x");
    g.AddNamespaceDeclaration(u"p", u"urn:a&b\"c<d");
    g.EndElement();
    EXPECT_EQ(out.Joined(), u"<x xmlns:p=\"urn:a&amp;b&quot;c&lt;d\"></x>");
}

TEST(SyGenerator, CharactersXmlForbidsAreNeverEmitted) {
    const char16_t bad[] = {u'a', 0x0001, 0x001F, 0xFFFE, 0xFFFF, 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0};
    Pieces out;
    CSyGenerator g(&out, 16);
    g.StartElement(u"x");
    g.AddAttribute(u"v", bad);
    g.Characters(bad);
    g.EndElement();
    // Each forbidden unit becomes U+FFFD; the surrogate pair stays intact.
    const char16_t fixed[] = {u'a', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, u'b', 0xFFFD, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(out.pieces[0], u"<x v=\"" + std::u16string(fixed) + u"\">");
    EXPECT_EQ(out.pieces[1], std::u16string(fixed));
}

TEST(SyGenerator, OutputHasNoLineBreakUnlessGiven) {
    Pieces out;
    CSyGenerator g(&out, 16);
    g.WriteXmlDeclaration(true);
    g.StartElement(u"a");
    g.StartElement(u"b");
    g.Characters(u"x");
    g.EndDocument();
    EXPECT_EQ(out.Joined().find(u'\n'), std::u16string::npos);
    EXPECT_EQ(g.OpenElements(), 0u);
}
