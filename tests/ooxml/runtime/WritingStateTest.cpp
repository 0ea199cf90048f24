// Writer states over the output handler: lazy start tags, namespace scoping,
// attribute and text helpers, unknown names, and UTF-8 output whose writes are
// checked through the engine file functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "ooxml/runtime/OxWritingState.h"

using namespace VRN::OfficeOpenXML;

namespace {

// Keeps the text instead of writing a file.
struct Capture : ExtendedSyOutputHandler {
    Capture() : ExtendedSyOutputHandler(nullptr) {}
    void Write(const lmstring& text) override { out += text; }
    std::u16string out;
};

uint32_t H(const char16_t* s) { return HashAndRegister(lmstring(s)); }

class TestWriter : public WritingStateBase {
public:
    using Body = std::function<void(TestWriter&, ExtendedSyOutputHandler&, uint32_t, uint32_t)>;
    TestWriter(WritingStateBase* parent, uint32_t pp, uint32_t pl, Body body = {},
               std::vector<NamespaceDeclaration> decls = {}, bool force = false)
        : WritingStateBase(parent, pp, pl), body(std::move(body)), decls(std::move(decls)), force(force) {
        if (!this->decls.empty()) this->decls.push_back(NamespaceDeclaration{});
    }
    const NamespaceDeclaration* NamespaceDeclarations() override { return decls.empty() ? nullptr : decls.data(); }
    bool ForceWrite() override { return force; }
    void WriteElement(ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) override {
        if (body) body(*this, h, p, l);
    }
    Body body;
    std::vector<NamespaceDeclaration> decls;
    bool force;
};

NamespaceDeclaration Decl(const char16_t* prefix, const char16_t* uri) {
    return NamespaceDeclaration{HashAndRegister(lmstring(prefix)), lmstring(prefix), lmstring(uri)};
}

}  // namespace

TEST(WritingState, AnElementWithNothingInsideIsOmitted) {
    Capture out;
    TestWriter w(nullptr, 0, 0);
    w.WriteTo(out, 0, H(u"empty"));
    EXPECT_EQ(out.out, u"");
    TestWriter forced(nullptr, 0, 0, {}, {}, true);
    forced.WriteTo(out, 0, H(u"empty"));
    EXPECT_EQ(out.out, u"<empty></empty>");
}

TEST(WritingState, GrandchildAttributeOpensAncestorsOutermostFirst) {
    Capture out;
    uint32_t a = H(u"a"), b = H(u"b"), c = H(u"c"), x = H(u"x");
    TestWriter outer(nullptr, 0, 0, [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
        TestWriter mid(&self, p, l, [&](TestWriter& m, ExtendedSyOutputHandler& h2, uint32_t p2, uint32_t l2) {
            TestWriter inner(&m, p2, l2, [&](TestWriter& i, ExtendedSyOutputHandler& h3, uint32_t p3, uint32_t l3) {
                i.WriteAttribute(h3, p3, l3, 0, x, u"1");
            }, {Decl(u"ci", u"urn:c")});
            inner.WriteTo(h2, 0, c);
        }, {Decl(u"bi", u"urn:b")});
        mid.WriteTo(h, 0, b);
    }, {Decl(u"ai", u"urn:a")});
    outer.WriteTo(out, 0, a);
    EXPECT_EQ(out.out, u"<a xmlns:ai=\"urn:a\"><b xmlns:bi=\"urn:b\"><c xmlns:ci=\"urn:c\" x=\"1\"></c></b></a>");
}

TEST(WritingState, PrefixDeclaredOnceWhileInScopeAndAgainForASibling) {
    Capture out;
    uint32_t root = H(u"root"), o = H(u"o"), in = H(u"in");
    auto leaf = [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
        self.WriteText(h, p, l, u"t");
    };
    auto outerBody = [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
        TestWriter inner(&self, p, l, leaf, {Decl(u"a", u"urn:a"), Decl(u"", u"urn:other-default")});
        inner.WriteTo(h, 0, in);
    };
    TestWriter top(nullptr, 0, 0, [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
        for (int i = 0; i < 2; ++i) {
            TestWriter first(&self, p, l, outerBody, {Decl(u"a", u"urn:a"), Decl(u"", u"urn:default")});
            first.WriteTo(h, 0, o);
        }
    });
    top.WriteTo(out, 0, root);
    std::u16string one = u"<o xmlns:a=\"urn:a\" xmlns=\"urn:default\"><in>t</in></o>";
    EXPECT_EQ(out.out, u"<root>" + one + one + u"</root>");
    EXPECT_FALSE(out.IsDeclared(HashName(u"a")));
}

TEST(WritingState, ValAttributeAndPreservedSpace) {
    struct Case {
        uint32_t prefix;
        const char16_t* text;
        bool preserve;
        const char16_t* expected;
    } cases[] = {
        {0, u"x", false, u"<e val=\"x\"></e>"},
        {H(u"w"), u"x", false, u"<e w:val=\"x\"></e>"},
        {0, u" x", true, u"<e xml:space=\"preserve\"> x</e>"},
        {0, u"x ", true, u"<e xml:space=\"preserve\">x </e>"},
        {0, u"x", true, u"<e>x</e>"},
        {0, u"", true, u"<e></e>"},
    };
    for (const Case& c : cases) {
        Capture out;
        TestWriter w(nullptr, 0, 0, [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
            if (c.preserve) {
                self.WriteTextPreservingSpace(h, p, l, c.text);
            } else {
                self.WriteValAttribute(h, p, l, c.prefix, c.text);
            }
        });
        w.WriteTo(out, 0, H(u"e"));
        EXPECT_EQ(out.out, std::u16string(c.expected));
    }
}

// A name the writer has no text for must not become an empty name in the output.
TEST(WritingState, UnknownNameHashThrowsInsteadOfWritingAnEmptyName) {
    uint32_t unknown = HashName(u"aNameNobodyRegistered_7");
    struct Case {
        const char* what;
        uint32_t prefix, local, attrPrefix, attrLocal;
    } cases[] = {
        {"element local name", 0, unknown, 0, H(u"v")},
        {"element prefix", unknown, H(u"e"), 0, H(u"v")},
        {"attribute local name", 0, H(u"e"), 0, unknown},
        {"attribute prefix", 0, H(u"e"), unknown, H(u"v")},
    };
    for (const Case& c : cases) {
        Capture out;
        TestWriter w(nullptr, 0, 0, [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
            self.WriteAttribute(h, p, l, c.attrPrefix, c.attrLocal, u"1");
        });
        try {
            w.WriteTo(out, c.prefix, c.local);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 1) << c.what;
        }
        EXPECT_EQ(out.out.find(u"=\"1\""), std::u16string::npos) << c.what;
    }
}

class WritingToFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("ox_writer_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        inner = std::make_shared<VRN::LMDefaultFileOperations>();
        faults = std::make_shared<VRN::LM_FaultFileOperations>(inner);
        VRN::LMInstallFileOperations(faults);
    }
    void TearDown() override {
        VRN::LMInstallFileOperations(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string Path() const { return (dir / "part.xml").string(); }
    std::string Contents() const {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteDocumentToFile(TestWriter& root) {
        void* file = FileOps_fopen(Path().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        struct Closer {
            void* f;
            ~Closer() { FileOps_fclose(f); }
        } closer{file};
        ExtendedSyOutputHandler handler(file);
        WriteDocument(root, handler);
    }
    std::filesystem::path dir;
    std::shared_ptr<VRN::LMDefaultFileOperations> inner;
    std::shared_ptr<VRN::LM_FaultFileOperations> faults;
};

TEST_F(WritingToFile, WritesUtf8WithTheStandaloneDeclaration) {
    uint32_t props = H(u"Properties");
    TestWriter top(nullptr, 0, 0, [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
        TestWriter child(&self, p, l, [](TestWriter& c, ExtendedSyOutputHandler& h2, uint32_t p2, uint32_t l2) {
            c.WriteText(h2, p2, l2, u"\u00e9\u20ac\U0001F600");
        }, {Decl(u"", u"urn:x")});
        child.WriteTo(h, 0, props);
    });
    WriteDocumentToFile(top);
    EXPECT_EQ(Contents(), "<?xml version=\"1.0\" standalone=\"yes\" ?><Properties xmlns=\"urn:x\">"
                          "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</Properties>");
}

// Every failed write is an error: a save must never report success with a
// truncated part.
TEST_F(WritingToFile, EveryFailedWriteThrows) {
    uint32_t e = H(u"e");
    auto body = [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
        self.WriteAttribute(h, p, l, 0, H(u"a"), u"1");
        self.WriteText(h, p, l, u"text");
    };
    for (uint64_t n = 1;; ++n) {
        TestWriter top(nullptr, 0, 0, [&](TestWriter& self, ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
            TestWriter child(&self, p, l, body);
            child.WriteTo(h, 0, e);
        });
        faults->FailAt(VRN::LM_FaultFileOperations::OpWrite, n);
        bool threw = false;
        try {
            WriteDocumentToFile(top);
        } catch (const CsException& ex) {
            threw = true;
            EXPECT_EQ(ex.code, 1);
        }
        EXPECT_EQ(threw, faults->Fired()) << n;
        if (!faults->Fired()) {
            EXPECT_EQ(Contents(), "<?xml version=\"1.0\" standalone=\"yes\" ?><e a=\"1\">text</e>");
            EXPECT_GT(n, 3u);
            break;
        }
    }
}

TEST(ExtendedSyOutputHandler, BufferGrowsForLongTextAndEmptyTextWritesNothing) {
    struct Counting : ExtendedSyOutputHandler {
        Counting() : ExtendedSyOutputHandler(nullptr) {}
    } handler;
    EXPECT_EQ(handler.BufferCapacity(), 0u);
    handler.Write(lmstring());  // no file needed: nothing is written
    EXPECT_EQ(handler.BufferCapacity(), 0u);
    VRN::LMInstallFileOperations(nullptr);
    // Without a file object the write fails and says so.
    EXPECT_THROW(handler.Write(lmstring(3000, u'x')), CsException);
    EXPECT_GT(handler.BufferCapacity(), 2048u);
}

TEST(ExtendedSyOutputHandler, UnpairedSurrogateInANameFailsConversion) {
    VRN::LMInstallFileOperations(nullptr);
    ExtendedSyOutputHandler handler(nullptr);
    const char16_t lone[] = {u'a', 0xD800, 0};
    try {
        handler.Write(lone);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1);
    }
}
