// The tokenizer and the state machine together: event order, skipping, namespace
// scopes, state ownership, exceptions from states, and malformed or hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "base/core/CsException.h"
#include "ooxml/runtime/OxLimits.h"
#include "tests/ooxml/runtime/OxTestStates.h"

using namespace oxtest;

namespace {

std::string ReadFixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parses `xml` under a recording root; returns the log.
Log ParseRecorded(const std::string& xml) {
    Log log;
    {
        auto* root = new RecordingState(nullptr, &log);
        XmlBaseParser parser(root);
        parser.ParseBytes(xml.data(), xml.size());
    }
    return log;
}

int ParseFailureCode(ParsingState* root, const std::string& xml, XmlParseStatus* status = nullptr) {
    XmlBaseParser parser(root);
    try {
        parser.ParseBytes(xml.data(), xml.size());
    } catch (const CsException& e) {
        if (status) *status = parser.Status();
        return e.code;
    }
    return 0;
}

}  // namespace

TEST(XmlParser, DeliversEventsInDocumentOrderWithNamespacesResolved) {
    Log log = ParseRecorded(
        "<?xml version=\"1.0\"?><w:doc xmlns:w=\"urn:w\" xmlns=\"urn:d\" w:a=\"1\" b=\"2&amp;3\">"
        "t1<w:p>x</w:p><q/>t2</w:doc>");
    std::vector<std::string> expected = {
        "start w:doc w:a=1 b=2&3", "text t1", "start w:p", "text x", "end w:p", "delete w:p", "start q",
        "end q", "delete q", "text t2", "end w:doc", "delete w:doc", "delete #root"};
    EXPECT_EQ(log.events, expected);
}

TEST(XmlParser, NamesCarryPrefixLocalAndNamespaceHashes) {
    struct Capture : ParsingState {
        Capture() : ParsingState(nullptr) {}
        void Start(const QualifiedNameHash&, const AttributeList&) override {}
        void OnChildElement(const QualifiedNameHash& n, const AttributeList& a) override {
            names.push_back(n);
            for (const Attribute& at : a) names.push_back(at.first);
            PushSkipState(this);
        }
        void End(const QualifiedNameHash&) override {}
        void Characters(const lmstring&) override {}
        std::vector<QualifiedNameHash> names;
    };
    auto* root = new Capture;
    XmlBaseParser parser(root);
    std::string xml = "<r:Relationships xmlns:r=\"urn:rels\" xmlns=\"urn:def\" plain=\"1\" r:q=\"2\"/>";
    parser.ParseBytes(xml.data(), xml.size());
    ASSERT_EQ(root->names.size(), 3u);
    EXPECT_EQ(root->names[0], (QualifiedNameHash{HashName(u"r"), HashName(u"Relationships"), HashName(u"urn:rels")}));
    // An unprefixed attribute has no namespace, whatever the default namespace.
    EXPECT_EQ(root->names[1], (QualifiedNameHash{kEmptyNameHash, HashName(u"plain"), kEmptyNameHash}));
    EXPECT_EQ(root->names[2], (QualifiedNameHash{HashName(u"r"), HashName(u"q"), HashName(u"urn:rels")}));
}

TEST(XmlParser, SkippedSubtreeTenLevelsDeepReturnsToTheParent) {
    std::string inner;
    for (int i = 0; i < 10; ++i) inner += "<d>text";
    for (int i = 0; i < 10; ++i) inner += "</d>";
    Log log = ParseRecorded("<a><skip>" + inner + "</skip>after<b/></a>");
    std::vector<std::string> expected = {"start a", "text after", "start b", "end b", "delete b",
                                         "end a", "delete a", "delete #root"};
    EXPECT_EQ(log.events, expected);
}

TEST(XmlParser, TextSplitByEntitiesAndBuffersArrivesInChunksToTheOwnState) {
    std::string big(10000, 'x');
    Log log = ParseRecorded("<a>" + big + "&amp;" + big + "</a>");
    std::string joined;
    size_t chunks = 0;
    for (const std::string& e : log.events) {
        if (e.rfind("text ", 0) == 0) {
            joined += e.substr(5);
            ++chunks;
        }
    }
    EXPECT_EQ(joined, big + "&" + big);
    EXPECT_GT(chunks, 2u);
}

TEST(ParseContext, DestroyingTheContextDeletesOpenStatesInnermostFirst) {
    Log log;
    auto* context = new ParseContext(nullptr);
    auto* root = new RecordingState(nullptr, &log);
    root->AttachContext(context);
    root->name = "one";
    auto* two = new RecordingState(root, &log);
    two->name = "two";
    auto* three = new RecordingState(two, &log);
    three->name = "three";
    EXPECT_EQ(context->CurrentState(), three);
    EXPECT_EQ(context->OpenStates(), 3u);
    delete context;
    std::vector<std::string> expected = {"delete three", "delete two", "delete one"};
    EXPECT_EQ(log.events, expected);
}

TEST(ParseContext, RedeclaredPrefixIsGoneAfterTheInnerScope) {
    struct NsProbe : ParsingState {
        NsProbe() : ParsingState(nullptr) {}
        void Start(const QualifiedNameHash&, const AttributeList&) override {}
        void OnChildElement(const QualifiedNameHash& n, const AttributeList&) override {
            new NsProbe(this, top ? top : this);
        }
        NsProbe(ParsingState* parent, NsProbe* top) : ParsingState(parent), top(top) {}
        void End(const QualifiedNameHash&) override {
            if (top) {
                top->seen.push_back(context->Namespaces().count(HashName(u"a")));
                delete this;
            }
        }
        void Characters(const lmstring&) override {
            auto it = context->Namespaces().find(HashName(u"a"));
            (top ? top : this)->uris.push_back(it == context->Namespaces().end() ? 0 : it->second);
        }
        NsProbe* top = nullptr;
        std::vector<size_t> seen;
        std::vector<uint32_t> uris;
    };
    auto* root = new NsProbe;
    XmlBaseParser parser(root);
    std::string xml = "<o xmlns:a=\"urn:outer\">x<i xmlns:a=\"urn:inner\">y</i>z</o>";
    parser.ParseBytes(xml.data(), xml.size());
    std::vector<uint32_t> uris = {HashName(u"urn:outer"), HashName(u"urn:inner"), 0};
    EXPECT_EQ(root->uris, uris);
}

TEST(XmlParser, AnExceptionFromAStateStopsTheParseAndPassesUnchanged) {
    struct Thrower : ParsingState {
        Thrower(int* events) : ParsingState(nullptr), events(events) {}
        void Start(const QualifiedNameHash&, const AttributeList&) override {}
        void OnChildElement(const QualifiedNameHash& n, const AttributeList&) override {
            ++*events;
            if (n.local == HashName(u"bad")) throw CsException(1003);
            PushSkipState(this);
        }
        void End(const QualifiedNameHash&) override {}
        void Characters(const lmstring&) override { ++*events; }
        int* events;
    };
    int events = 0;
    XmlBaseParser parser(new Thrower(&events));
    std::string xml = "<bad>text</bad>";
    try {
        parser.ParseBytes(xml.data(), xml.size());
        FAIL() << "no exception";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1003);
    }
    EXPECT_EQ(events, 1);  // no event after the throw
    // Other exception types pass through as they are.
    struct StdThrower : Thrower {
        using Thrower::Thrower;
        void OnChildElement(const QualifiedNameHash&, const AttributeList&) override {
            throw std::runtime_error("x");
        }
    };
    XmlBaseParser second(new StdThrower(&events));
    EXPECT_THROW(second.ParseBytes(xml.data(), xml.size()), std::runtime_error);
}

TEST(XmlParser, InputIsReadIn4096ByteBlocksUntilEmpty) {
    std::string xml = "<a>" + std::string(10000, 'y') + "</a>";
    size_t offset = 0;
    std::vector<uint32_t> asked;
    auto* root = new SkipRoot;
    XmlBaseParser parser(root);
    parser.SetInput([&](void* buffer, uint32_t size) -> uint32_t {
        asked.push_back(size);
        size_t n = std::min<size_t>(size, xml.size() - offset);
        std::memcpy(buffer, xml.data() + offset, n);
        offset += n;
        return static_cast<uint32_t>(n);
    });
    parser.Parse();
    EXPECT_EQ(offset, xml.size());
    ASSERT_EQ(asked.size(), 4u);
    for (uint32_t s : asked) EXPECT_EQ(s, 4096u);
}

TEST(XmlParser, NoInputReturnsAndEmptyInputFails) {
    XmlBaseParser idle(new SkipRoot);
    idle.Parse();
    EXPECT_EQ(ParseFailureCode(new SkipRoot, ""), 1);
}

// Documents written by other programs, broken in different ways: each fails with
// CsException 1 and a recorded reason, never a crash.
TEST(XmlParserMalformed, FixturesFailWithCode1) {
    struct Case {
        const char* file;
        XML_Error expected;
    } cases[] = {
        {"fixtures/malformed/xml/bad_xml_entity_expansion.xml", XML_ERROR_AMPLIFICATION_LIMIT_BREACH},
        {"fixtures/malformed/xml/bad_xml_invalid_utf8.xml", XML_ERROR_INVALID_TOKEN},
        {"fixtures/malformed/xml/bad_xml_nesting.xml", XML_ERROR_TAG_MISMATCH},
        {"fixtures/malformed/xml/bad_xml_unclosed.xml", XML_ERROR_NO_ELEMENTS},
    };
    for (const Case& c : cases) {
        std::string xml = ReadFixture(c.file);
        ASSERT_FALSE(xml.empty()) << c.file;
        Log log;
        XmlParseStatus status;
        EXPECT_EQ(ParseFailureCode(new RecordingState(nullptr, &log), xml, &status), 1) << c.file;
        EXPECT_EQ(status.expatError, static_cast<int>(c.expected)) << c.file;
        EXPECT_GT(status.line, 0u) << c.file;
    }
}

TEST(XmlParserMalformed, ExternalEntityIsNeverLoaded) {
    std::string xml = ReadFixture("fixtures/malformed/xml/bad_xml_external_entity.xml");
    Log log;
    EXPECT_EQ(ParseFailureCode(new RecordingState(nullptr, &log), xml), 0);
    for (const std::string& e : log.events) EXPECT_EQ(e.find("root:"), std::string::npos) << e;
    // A reference in content is reported as skipped, not expanded.
    std::string probe = "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><x>&e;</x>";
    Log probeLog;
    EXPECT_EQ(ParseFailureCode(new RecordingState(nullptr, &probeLog), probe), 0);
    for (const std::string& e : probeLog.events) EXPECT_EQ(e.rfind("text ", 0), std::string::npos) << e;
}

TEST(XmlParserMalformed, DeepNestingIsSkippedCheaplyOrStopsAtTheStateLimit) {
    std::string xml = ReadFixture("fixtures/malformed/xml/bad_xml_deep_nesting.xml");
    ASSERT_GT(xml.size(), 1000000u);
    // Skipping costs a counter per level: the whole document parses.
    EXPECT_EQ(ParseFailureCode(new SkipRoot, xml), 0);
    // Reading every level with a state of its own stops at the limit.
    Log log;
    XmlParseStatus status;
    EXPECT_EQ(ParseFailureCode(new RecordingState(nullptr, &log, "none"), xml, &status), 1);
    EXPECT_TRUE(status.stateLimitReached);
    EXPECT_EQ(status.expatError, 0);
}

TEST(XmlParserMalformed, StateLimitIsExactAndStatesAreReleased) {
    auto nested = [](size_t depth) {
        std::string s;
        for (size_t i = 0; i < depth; ++i) s += "<e>";
        for (size_t i = 0; i < depth; ++i) s += "</e>";
        return s;
    };
    Log log;
    // The root state counts as one open state.
    EXPECT_EQ(ParseFailureCode(new RecordingState(nullptr, &log, "none"), nested(kMaxOpenStates - 1)), 0);
    XmlParseStatus status;
    EXPECT_EQ(ParseFailureCode(new RecordingState(nullptr, &log, "none"), nested(kMaxOpenStates), &status), 1);
    EXPECT_TRUE(status.stateLimitReached);
    size_t deletes = 0;
    for (const std::string& e : log.events) deletes += e.rfind("delete", 0) == 0;
    size_t starts = 0;
    for (const std::string& e : log.events) starts += e.rfind("start", 0) == 0;
    EXPECT_EQ(deletes, starts + 2);  // every state, both roots included, was deleted
}

TEST(XmlParser, Utf16DocumentWithByteOrderMarkIsRead) {
    std::u16string doc = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\u00e9\">\u20ac\U0001F600</r>";
    std::string bytes(reinterpret_cast<const char*>(doc.data()), doc.size() * 2);  // little-endian host
    Log log;
    {
        XmlBaseParser parser(new RecordingState(nullptr, &log));
        parser.ParseBytes(bytes.data(), bytes.size());
    }
    ASSERT_GE(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], "start r a=?");
    EXPECT_EQ(log.events[1], "text ???");  // one BMP unit and a surrogate pair
}
