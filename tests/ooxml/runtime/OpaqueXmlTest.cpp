// Preserved XML: what OpaqueState records and what OpaqueWriter writes back —
// attributes, mixed text in its order, children, and the namespace declarations
// a replayed element needs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ooxml/runtime/OxOpaqueXml.h"
#include "tests/ooxml/runtime/OxTestStates.h"

using namespace VRN::OfficeOpenXML;

namespace {

struct Capture : ExtendedSyOutputHandler {
    Capture() : ExtendedSyOutputHandler(nullptr) {}
    void Write(const lmstring& text) override { out += text; }
    std::u16string out;
};

struct CountingBuilder : BuilderBase {
    explicit CountingBuilder(std::string* log) : log(log) {}
    ~CountingBuilder() override { *log += "deleted;"; }
    void Begin(const QualifiedNameHash&) override { *log += "begin;"; }
    void AttributesDone() override { *log += "attributes;"; }
    void End(const QualifiedNameHash&) override { *log += "end;"; }
    std::string* log;
};

// Captures the document's root element into `node`.
class CaptureRoot : public ParsingState {
public:
    CaptureRoot(XmlNode* node, BuilderBase* builder) : ParsingState(nullptr), node(node), builder(builder) {}
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override {
        rootName = name;
        PushOpaqueState(node, this, nullptr, builder);
        builder = nullptr;
        context->CurrentState()->Start(name, attributes);
    }
    void End(const QualifiedNameHash&) override {}
    void Characters(const lmstring&) override {}
    ~CaptureRoot() override { delete builder; }
    QualifiedNameHash rootName;

private:
    XmlNode* node;
    BuilderBase* builder;
};

// Parses `xml`, captures its root and writes it back as the document.
std::u16string RoundTrip(const std::string& xml, XmlNode* keep = nullptr) {
    XmlNode local;
    XmlNode& node = keep ? *keep : local;
    QualifiedNameHash rootName;
    {
        auto* root = new CaptureRoot(&node, nullptr);
        XmlBaseParser parser(root);
        parser.ParseBytes(xml.data(), xml.size());
        rootName = root->rootName;
    }
    Capture out;
    OpaqueWriter writer(nullptr, 0, 0, nullptr, &node);
    writer.WriteTo(out, rootName.prefix, rootName.local);
    return out.out;
}

}  // namespace

TEST(OpaqueXml, ReplaysAttributesChildrenAndDeclarations) {
    std::u16string out = RoundTrip(
        "<ext xmlns:y=\"urn:y\" xmlns:z=\"urn:z\" uri=\"{1}\" y:flag=\"1\"><y:item y:v=\"a&amp;b\">t</y:item>"
        "<plain/></ext>");
    // The prefix z, declared but unused, is not carried over.
    EXPECT_EQ(out, u"<ext xmlns:y=\"urn:y\" uri=\"{1}\" y:flag=\"1\">"
                   u"<y:item y:v=\"a&amp;b\">t</y:item><plain></plain></ext>");
}

// Text between children is written where it stood, not gathered before them.
TEST(OpaqueXml, MixedTextKeepsItsOrder) {
    XmlNode node;
    std::u16string out = RoundTrip("<m>one<c/>two<d>in</d>three &amp; more</m>", &node);
    EXPECT_EQ(out, u"<m>one<c></c>two<d>in</d>three &amp; more</m>");
    EXPECT_EQ(node.Text(), lmstring(u"onetwothree & more"));
    ASSERT_EQ(node.textRuns.size(), 3u);
    EXPECT_EQ(node.textRuns[1].beforeChild, 1u);
}

// The holder of a preserved node declares the prefixes of the node's child names;
// for a:graphicData it also declares those used inside it, since the foreign
// markup there has no writer of its own that would.
TEST(OpaqueXml, GraphicDataContentPrefixesAreDeclaredByItsHolder) {
    std::u16string out = RoundTrip(
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"u\"><c:chart xmlns:c=\"urn:chart\" xmlns:r=\"urn:r\" r:id=\"rId1\"/></a:graphicData>"
        "</a:graphic>");
    EXPECT_EQ(out, u"<a:graphic xmlns:c=\"urn:chart\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                   u"<a:graphicData uri=\"u\"><c:chart xmlns:r=\"urn:r\" r:id=\"rId1\">"
                   u"</c:chart></a:graphicData></a:graphic>");
}

TEST(OpaqueXml, CollectNamespaceDeclarationsOrdersByHashAndKeepsBaseFirst) {
    XmlNode node;
    uint32_t p = HashAndRegister(u"pz"), q = HashAndRegister(u"qz");
    uint32_t up = HashAndRegister(u"urn:pz"), uq = HashAndRegister(u"urn:qz");
    node.attributes.push_back({QualifiedNameHash{p, HashAndRegister(u"a"), up}, u"1"});
    node.attributes.push_back({QualifiedNameHash{q, HashAndRegister(u"b"), uq}, u"2"});
    node.attributes.push_back({QualifiedNameHash{q, HashAndRegister(u"c"), up}, u"3"});  // first namespace wins
    NamespaceDeclaration base[] = {{q, u"qz", u"urn:base"}, {}};
    std::vector<NamespaceDeclaration> out;
    XmlNode::CollectNamespaceDeclarations(node, base, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].uri, lmstring(u"urn:base"));
    EXPECT_EQ(out[1].prefixHash, p);
    EXPECT_EQ(out[1].uri, lmstring(u"urn:pz"));
    EXPECT_EQ(out[2].prefixHash, 0u);
    std::vector<NamespaceDeclaration> none;
    XmlNode::CollectNamespaceDeclarations(XmlNode{}, nullptr, none);
    EXPECT_TRUE(none.empty());
}

TEST(OpaqueXml, BuilderHearsBeginAttributesDoneEndAndIsDeleted) {
    std::string log;
    XmlNode node;
    {
        auto* root = new CaptureRoot(&node, new CountingBuilder(&log));
        XmlBaseParser parser(root);
        std::string xml = "<r a=\"1\"><c/></r>";
        parser.ParseBytes(xml.data(), xml.size());
    }
    EXPECT_EQ(log, "begin;attributes;end;deleted;");
    ASSERT_EQ(node.attributes.size(), 1u);
    ASSERT_EQ(node.children.size(), 1u);
}

TEST(OpaqueXml, AnyChildIsCapturedMadeByTheBuilderOrSkipped) {
    struct Any : AnyBuilder {
        Any(XmlNode* target, bool make, int* made) : target(target), make(make), made(made) {}
        XmlNode* GetOpaque() override { return target; }
        bool CreateState(const QualifiedNameHash&, const AttributeList&, ParsingState* parent) override {
            if (!make) return false;
            ++*made;
            PushSkipState(parent);
            return true;
        }
        XmlNode* target;
        bool make;
        int* made;
    };
    struct Root : ParsingState {
        Root(std::function<AnyBuilder*()> f) : ParsingState(nullptr), factory(std::move(f)) {}
        void Start(const QualifiedNameHash&, const AttributeList&) override {}
        void OnChildElement(const QualifiedNameHash& n, const AttributeList& a) override {
            CreateAnyChildState(this, n, a, factory());
        }
        void End(const QualifiedNameHash&) override {}
        void Characters(const lmstring&) override {}
        std::function<AnyBuilder*()> factory;
    };
    std::string xml = "<any k=\"v\"><in/></any>";
    XmlNode container;
    int made = 0;
    for (int mode = 0; mode < 3; ++mode) {
        XmlBaseParser parser(new Root([&]() -> AnyBuilder* {
            if (mode == 0) return new Any(&container, false, &made);
            if (mode == 1) return new Any(nullptr, true, &made);
            return nullptr;
        }));
        parser.ParseBytes(xml.data(), xml.size());
    }
    ASSERT_EQ(container.children.size(), 1u);
    EXPECT_EQ(container.children[0].name.local, HashName(u"any"));
    EXPECT_EQ(container.children[0].content.children.size(), 1u);
    EXPECT_EQ(made, 1);
}

namespace {

// A writer whose content is a list of open-content children.
class AnyHolder : public WritingStateBase {
public:
    AnyHolder(std::function<AnyGenerator*(size_t)> next) : WritingStateBase(nullptr, 0, 0), next(std::move(next)) {}
    const NamespaceDeclaration* NamespaceDeclarations() override { return nullptr; }
    void WriteElement(ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) override {
        for (size_t i = 0;; ++i) {
            AnyGenerator* g = next(i);
            if (!g) break;
            WriteAnyChild(this, h, p, l, g);
        }
    }
    std::function<AnyGenerator*(size_t)> next;
};

}  // namespace

TEST(OpaqueXml, OpenContentIsWrittenBackWithItsOwnDeclaration) {
    struct Any : AnyBuilder {
        explicit Any(XmlNode* target) : target(target) {}
        XmlNode* GetOpaque() override { return target; }
        XmlNode* target;
    };
    struct Root : ParsingState {
        explicit Root(XmlNode* c) : ParsingState(nullptr), container(c) {}
        void Start(const QualifiedNameHash&, const AttributeList&) override {}
        void OnChildElement(const QualifiedNameHash& n, const AttributeList& a) override {
            CreateAnyChildState(this, n, a, new Any(container));
        }
        void End(const QualifiedNameHash&) override {}
        void Characters(const lmstring&) override {}
        XmlNode* container;
    };
    XmlNode container;
    for (const char* xml : {"<q:a xmlns:q=\"urn:q\" k=\"1\">t<q:b/>u</q:a>", "<plain x=\"2\"/>",
                            "<r:c xmlns:r=\"urn:r\" xmlns:s=\"urn:s\" s:k=\"3\"/>"}) {
        XmlBaseParser parser(new Root(&container));
        parser.ParseBytes(xml, std::strlen(xml));
    }
    ASSERT_EQ(container.children.size(), 3u);
    Capture out;
    AnyHolder holder([&](size_t i) -> AnyGenerator* {
        return i < container.children.size() ? new OpaqueAnyGenerator(nullptr, &container, i) : nullptr;
    });
    holder.WriteTo(out, 0, HashAndRegister(u"holder"));
    // The element in no namespace says so, whatever default namespace is in scope;
    // a prefix that only an attribute uses is declared too.
    EXPECT_EQ(out.out,
              u"<holder><q:a xmlns:q=\"urn:q\" k=\"1\">t<q:b></q:b>u</q:a><plain xmlns=\"\" x=\"2\"></plain>"
              u"<r:c xmlns:r=\"urn:r\" xmlns:s=\"urn:s\" s:k=\"3\"></r:c></holder>");
}

TEST(OpaqueXml, AnyGeneratorWithoutNodeWritesTheWholeElementItself) {
    struct Direct : AnyGenerator {
        explicit Direct(int* deleted) : deleted(deleted) {}
        ~Direct() override { ++*deleted; }
        uint32_t NamespaceHash() override { return 0; }
        uint32_t PrefixHash() override { return 0; }
        uint32_t LocalHash() override { return HashAndRegister(u"direct"); }
        void WriteAny(ExtendedSyOutputHandler& h, WritingStateBase& parent, uint32_t p, uint32_t l) override {
            parent.WriteText(h, p, l, u"from generator");
        }
        int* deleted;
    };
    int deleted = 0;
    Capture out;
    AnyHolder holder([&](size_t i) -> AnyGenerator* { return i == 0 ? new Direct(&deleted) : nullptr; });
    holder.WriteTo(out, 0, HashAndRegister(u"holder"));
    EXPECT_EQ(out.out, u"<holder>from generator</holder>");
    EXPECT_EQ(deleted, 1);
}
