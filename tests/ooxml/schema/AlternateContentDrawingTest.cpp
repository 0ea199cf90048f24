// The mc:AlternateContent of a real word document: its Fallback element read by an
// enclosing run state, its Choice kept, and the whole written back and compared
// with the original element by element.
#include <gtest/gtest.h>

#include <functional>

#include "OxSchemaTestSupport.h"

using namespace oxschema;

namespace {

// Reads w:pict (its Fallback content) as preserved XML together with the data.
struct RunItem {
    XmlNode content;
    QualifiedNameHash name;
    AlternateContentData data;
};

class RunBuilder : public BuilderBase {};

class RunState : public ParsingState {
public:
    RunState(ParsingState* parent, std::vector<RunItem>* items) : ParsingState(parent), out(items) {}
    ~RunState() override { delete builder; }
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    bool TryChild(const QualifiedNameHash& name, const AttributeList& attributes, ParsingState* parent,
                  const AlternateContentData& data, bool) override {
        if (name.local != H(u"pict")) return false;
        out->push_back(RunItem{XmlNode{}, name, data});
        PushOpaqueState(&out->back().content, parent, nullptr, nullptr);
        context->CurrentState()->Start(name, attributes);
        return true;
    }
    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override {
        if (TryChild(name, attributes, this, AlternateContentData(), false)) return;
        if (name.local == kAlternateContentLocalHash && name.ns == kMarkupCompatibilityNamespaceHash) {
            ReadAlternateContent(this, builder, name, attributes);
            return;
        }
        PushSkipState(this);
    }
    void End(const QualifiedNameHash&) override { delete this; }
    void Characters(const lmstring&) override {}

private:
    std::vector<RunItem>* out;
    BuilderBase* builder = new RunBuilder;
};

// Walks every element, giving w:r a RunState.
class WalkState : public ParsingState {
public:
    WalkState(ParsingState* parent, std::vector<RunItem>* items) : ParsingState(parent), out(items) {}
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override {
        ParsingState* child = name.local == H(u"r") ? static_cast<ParsingState*>(new RunState(this, out))
                                                    : new WalkState(this, out);
        child->Start(name, attributes);
    }
    void End(const QualifiedNameHash&) override {
        if (parent) delete this;
    }
    void Characters(const lmstring&) override {}

private:
    std::vector<RunItem>* out;
};

// Captures every top-level element of a text.
class CaptureRoot : public ParsingState {
public:
    explicit CaptureRoot(XmlNode* target) : ParsingState(nullptr), node(target) {}
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override {
        node->children.push_back(ElementEntry{name, XmlNode{}, nullptr});
        PushOpaqueState(&node->children.back().content, this, nullptr, nullptr);
        context->CurrentState()->Start(name, attributes);
    }
    void End(const QualifiedNameHash&) override {}
    void Characters(const lmstring&) override {}

private:
    XmlNode* node;
};

// Element names compared by local name and namespace; attributes as written.
bool SameTree(const XmlNode& a, const XmlNode& b, std::string& where) {
    if (a.attributes.size() != b.attributes.size() || a.children.size() != b.children.size() || a.Text() != b.Text()) {
        return false;
    }
    for (size_t i = 0; i < a.attributes.size(); ++i) {
        if (a.attributes[i].first.local != b.attributes[i].first.local ||
            a.attributes[i].first.ns != b.attributes[i].first.ns || a.attributes[i].second != b.attributes[i].second) {
            return false;
        }
    }
    for (size_t i = 0; i < a.children.size(); ++i) {
        const ElementEntry& x = a.children[i];
        const ElementEntry& y = b.children[i];
        where = Narrow(NameForHash(x.name.local));
        if (x.name.local != y.name.local || x.name.ns != y.name.ns) return false;
        if (!SameTree(x.content, y.content, where)) return false;
    }
    return true;
}

class RunWriter : public WritingState {
public:
    RunWriter() : WritingState(nullptr, 0, 0, nullptr) {}
    const NamespaceDeclaration* NamespaceDeclarations() override {
        static const NamespaceDeclaration table[] = {
            {H(u"w"), lmstring(u"w"), lmstring(u"http://schemas.openxmlformats.org/wordprocessingml/2006/main")},
            {}};
        return table;
    }
    std::function<void(ExtendedSyOutputHandler&, uint32_t, uint32_t)> body;
    void WriteElement(ExtendedSyOutputHandler& output, uint32_t p, uint32_t l) override { body(output, p, l); }
};

}  // namespace

TEST(AlternateContentDrawing, RealDrawingChoiceIsKeptAndWrittenBack) {
    const std::string document = ReadFile("fixtures/ooxml/word_drawing_document.xml");
    ASSERT_FALSE(document.empty());
    std::vector<RunItem> items;
    {
        auto* root = new WalkState(nullptr, &items);
        XmlBaseParser parser(root);
        parser.ParseBytes(document.data(), document.size());
    }
    ASSERT_GE(items.size(), 1u);
    ASSERT_TRUE(items[0].data);
    ASSERT_EQ(items[0].data->choices.size(), 1u);
    const AlternateContentChoice& choice = items[0].data->choices.front();
    EXPECT_EQ(choice.requiredNamespaces.count(H(u"wps")), 1u);
    ASSERT_EQ(choice.content.children.size(), 1u);
    EXPECT_EQ(choice.content.children[0].name.local, H(u"drawing"));

    // Write the pict back inside mc:AlternateContent under a w:r.
    Capture out;
    RunWriter run;
    run.body = [&](ExtendedSyOutputHandler& output, uint32_t p, uint32_t l) {
        OpaqueWriter inner(nullptr, 0, 0, nullptr, &items[0].content);
        WriteInsideAlternateContent(&run, nullptr, output, p, l, &inner, &ReparentWriter<OpaqueWriter>, items[0].name.prefix,
                                    items[0].name.local, items[0].data);
    };
    run.WriteTo(out, H(u"w"), H(u"r"));
    const std::string written = Narrow(out.out);

    // The original element, taken from the document with the declarations it needs.
    const size_t from = document.find("<mc:AlternateContent>");
    const size_t to = document.find("</mc:AlternateContent>") + std::string("</mc:AlternateContent>").size();
    ASSERT_NE(from, std::string::npos);
    const size_t rootEnd = document.find('>', document.find("<w:document"));
    const std::string original = document.substr(document.find("<w:document"), rootEnd + 1 - document.find("<w:document")) +
                                 "<w:r>" + document.substr(from, to - from) + "</w:r></w:document>";
    XmlNode a;
    XmlNode b;
    {
        XmlBaseParser parser(new CaptureRoot(&a));
        parser.ParseBytes(original.data(), original.size());
    }
    {
        XmlBaseParser parser(new CaptureRoot(&b));
        parser.ParseBytes(written.data(), written.size());
    }
    ASSERT_EQ(a.children.size(), 1u);
    ASSERT_EQ(b.children.size(), 1u);
    const XmlNode& originalRun = a.children[0].content.children[0].content;
    std::string where;
    EXPECT_TRUE(SameTree(originalRun, b.children[0].content, where)) << "first difference near " << where << "\n"
                                                                      << written;
}
