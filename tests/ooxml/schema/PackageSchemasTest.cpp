// The generated bindings of the package vocabularies ([Content_Types].xml and
// .rels parts) and of the custom XML schema library: what reaches the builders,
// what the writers make of a generator's answers, and what is skipped.
#include <gtest/gtest.h>

#include "OxSchemaTestSupport.h"
#include "ooxml/schema/package_content_types/OxContentTypes.h"
#include "ooxml/schema/package_relationships/OxRelationships.h"
#include "ooxml/schema/schema_library/OxSchemaLibrary.h"

using namespace oxschema;
namespace CT = VRN::Package::Content_types;
namespace RL = VRN::Package::Relationships;
namespace SL = VRN::SchemaLibrary::Main;

namespace {

using Log = std::vector<std::string>;

constexpr const char16_t* kContentTypesNs = u"http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char16_t* kRelationshipsNs = u"http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char16_t* kSchemaLibraryNs = u"http://schemas.openxmlformats.org/schemaLibrary/2006/main";

template <class B, class S>
void Parse(const std::string& xml, B* builder, const char16_t* ns, const char16_t* local) {
    XmlBaseParser parser(new RootState<B, S>(builder, H(ns), H(local)));
    parser.ParseBytes(xml.data(), xml.size());
}

template <class W, class G>
std::string Write(G* generator, const char16_t* prefix, const char16_t* local) {
    Capture out;
    W writer(nullptr, 0, 0, generator);
    writer.WriteTo(out, prefix ? H(prefix) : 0, H(local));
    return Narrow(out.out);
}

// ---- content types

class DefaultBuilder : public CT::CT_Default_Builder_Default {
public:
    explicit DefaultBuilder(Log* l) : log(l) {}
    void Begin(const QualifiedNameHash&) override { log->push_back("Default"); }
    void set_ContentType_Attribute(const lmstring& v) override { log->push_back("ContentType " + Narrow(v)); }
    void set_Extension_Attribute(const lmstring& v) override { log->push_back("Extension " + Narrow(v)); }
    void AttributesDone() override { log->push_back("done"); }
    Log* log;
};

class OverrideBuilder : public CT::CT_Override_Builder_Default {
public:
    explicit OverrideBuilder(Log* l) : log(l) {}
    void Begin(const QualifiedNameHash&) override { log->push_back("Override"); }
    void set_ContentType_Attribute(const lmstring& v) override { log->push_back("ContentType " + Narrow(v)); }
    void set_PartName_Attribute(const lmstring& v) override { log->push_back("PartName " + Narrow(v)); }
    void AttributesDone() override { log->push_back("done"); }
    Log* log;
};

class TypesBuilder : public CT::CT_Types_Builder_Default {
public:
    TypesBuilder(Log* l, int skipDefault) : log(l), skip(skipDefault) {}
    CT::iCT_Default_Builder* GetDefaultBuilder() override {
        return ++defaults == skip ? nullptr : new DefaultBuilder(log);
    }
    CT::iCT_Override_Builder* GetOverrideBuilder() override { return new OverrideBuilder(log); }
    void End(const QualifiedNameHash&) override { log->push_back("end"); }
    Log* log;
    int skip;
    int defaults = 0;
};

Log ReadTypes(const std::string& body, int skipDefault = 0) {
    Log log;
    std::string xml = "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types' "
                      "xmlns:x='urn:example:x'>" + body + "</Types>";
    Parse<CT::iCT_Types_Builder, CT::CT_Types_State>(xml, new TypesBuilder(&log, skipDefault), kContentTypesNs,
                                                     u"Types");
    return log;
}

TEST(PackageContentTypesBinding, AttributesReachTheBuilderInDocumentOrderWhateverTheirNamespace) {
    EXPECT_EQ(ReadTypes("<Default Extension='png' ContentType='image/png'/>"),
              (Log{"Default", "Extension png", "ContentType image/png", "done", "end"}));
    EXPECT_EQ(ReadTypes("<Override PartName='/a.xml' x:ContentType='t' Other='o'/><Default x:Extension='a'/>"),
              (Log{"Override", "PartName /a.xml", "ContentType t", "done", "Default", "Extension a", "done", "end"}));
}

TEST(PackageContentTypesBinding, ForeignAndUnknownChildrenAreSkippedWithTheirSubtrees) {
    Log log = ReadTypes("<x:Default Extension='no'/><Foo><Default Extension='deep'/></Foo>"
                        "<Default Extension='skipped'><Override PartName='inner'/></Default>"
                        "text<Default Extension='yes'><Foo/></Default>",
                        /*skipDefault=*/1);
    EXPECT_EQ(log, (Log{"Default", "Extension yes", "done", "end"}));
}

class DefaultGenerator : public CT::CT_Default_Generator_Default {
public:
    DefaultGenerator(const char16_t* e, const char16_t* t) : extension(e), type(t) {}
    VRN::OptionalImpl<lmstring> Get_ContentType_Attribute() override { return lmstring(type); }
    VRN::OptionalImpl<lmstring> Get_Extension_Attribute() override { return lmstring(extension); }
    const char16_t* extension;
    const char16_t* type;
};

class OverrideGenerator : public CT::CT_Override_Generator_Default {
public:
    VRN::OptionalImpl<lmstring> Get_ContentType_Attribute() override { return {}; }
    VRN::OptionalImpl<lmstring> Get_PartName_Attribute() override { return lmstring(u"/word/document.xml"); }
};

// Hands out prepared items the way the package's content-type generator does.
class TypesGenerator : public CT::CT_Types_Generator_Default {
public:
    explicit TypesGenerator(int n) : left(n) {}
    CT::CT_Types_Choice* Get_Choice() override {
        switch (left--) {
            case 3: return new CT::CT_Types_Choice_Default(new DefaultGenerator(u"png", u"image/png"));
            case 2: return new CT::CT_Types_Choice_Override(new OverrideGenerator);
            case 1: return new CT::CT_Types_Choice_Default(new DefaultGenerator(u"x&y", u"a\"b"));
            default: return nullptr;
        }
    }
    int left;
};

TEST(PackageContentTypesBinding, ItemsAreWrittenInTheGeneratorsOrderWithSortedAttributes) {
    EXPECT_EQ(Write<CT::CT_Types_Writer>(new TypesGenerator(3), nullptr, u"Types"),
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default ContentType=\"image/png\" Extension=\"png\"></Default>"
              "<Override PartName=\"/word/document.xml\"></Override>"
              "<Default ContentType=\"a&quot;b\" Extension=\"x&amp;y\"></Default></Types>");
    EXPECT_EQ(Write<CT::CT_Types_Writer>(new TypesGenerator(0), nullptr, u"Types"), "");
    EXPECT_EQ(Write<CT::CT_Types_Writer>(new CT::CT_Types_Generator_Default, nullptr, u"Types"), "");
}

TEST(PackageContentTypesBinding, AnItemNeverWrittenDeletesItsGenerator) {
    struct Counted : CT::CT_Default_Generator_Default {
        explicit Counted(int* d) : deleted(d) {}
        ~Counted() override { ++*deleted; }
        int* deleted;
    };
    int deleted = 0;
    { CT::CT_Types_Choice_Default unused(new Counted(&deleted)); }
    EXPECT_EQ(deleted, 1);
}

// ---- relationships

class RelationshipBuilder : public RL::CT_Relationship_Builder_Default {
public:
    explicit RelationshipBuilder(Log* l) : log(l) {}
    void set_Id_Attribute(const lmstring& v) override { log->push_back("Id " + Narrow(v)); }
    void set_Target_Attribute(const lmstring& v) override { log->push_back("Target " + Narrow(v)); }
    void set_TargetMode_Attribute(RL::ST_TargetMode::Values v) override {
        log->push_back("TargetMode " + std::to_string(v));
    }
    void set_Type_Attribute(const lmstring& v) override { log->push_back("Type " + Narrow(v)); }
    void set_Text(const lmstring& t) override { log->push_back("Text " + Narrow(t)); }
    void AttributesDone() override { log->push_back("done"); }
    Log* log;
};

class RelationshipsBuilder : public RL::CT_Relationships_Builder_Default {
public:
    explicit RelationshipsBuilder(Log* l) : log(l) {}
    RL::iCT_Relationship_Builder* GetRelationshipBuilder() override { return new RelationshipBuilder(log); }
    Log* log;
};

Log ReadRelationships(const std::string& body) {
    Log log;
    std::string xml = "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>" + body +
                      "</Relationships>";
    Parse<RL::iCT_Relationships_Builder, RL::CT_Relationships_State>(xml, new RelationshipsBuilder(&log),
                                                                     kRelationshipsNs, u"Relationships");
    return log;
}

TEST(PackageRelationshipsBinding, TargetModeReadsAsExternalUnlessItIsExactlyInternal) {
    struct Case {
        const char* attribute;
        Log expected;
    };
    const Case cases[] = {
        {"TargetMode='External'", {"TargetMode 0", "done"}},
        {"TargetMode='Internal'", {"TargetMode 1", "done"}},
        {"TargetMode='external'", {"TargetMode 0", "done"}},
        {"TargetMode='internal'", {"TargetMode 0", "done"}},
        {"TargetMode=''", {"TargetMode 0", "done"}},
        {"", {"done"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRelationships(std::string("<Relationship ") + c.attribute + "/>"), c.expected) << c.attribute;
}

TEST(PackageRelationshipsBinding, AttributesInDocumentOrderThenTextPieceByPiece) {
    Log log = ReadRelationships("<Relationship Type='t' Target='a/b.xml' Id='rId1'>one<!-- c -->two"
                                "<Relationship Id='inner'/></Relationship><Other Id='x'/>");
    EXPECT_EQ(log, (Log{"Type t", "Target a/b.xml", "Id rId1", "done", "Text one", "Text two"}));
}

class RelationshipGenerator : public RL::CT_Relationship_Generator_Default {
public:
    RelationshipGenerator(VRN::OptionalImpl<RL::ST_TargetMode::Values> m, VRN::OptionalImpl<lmstring> t)
        : mode(m), text(t) {}
    VRN::OptionalImpl<lmstring> Get_Id_Attribute() override { return lmstring(u"rId1"); }
    VRN::OptionalImpl<lmstring> Get_Target_Attribute() override { return lmstring(u"http://x/?a<b"); }
    VRN::OptionalImpl<RL::ST_TargetMode::Values> Get_TargetMode_Attribute() override { return mode; }
    VRN::OptionalImpl<lmstring> Get_Type_Attribute() override { return lmstring(u"t"); }
    VRN::OptionalImpl<lmstring> Get_Text() override { return text; }
    VRN::OptionalImpl<RL::ST_TargetMode::Values> mode;
    VRN::OptionalImpl<lmstring> text;
};

class RelationshipsGenerator : public RL::CT_Relationships_Generator_Default {
public:
    explicit RelationshipsGenerator(std::vector<RelationshipGenerator*> c) : children(std::move(c)) {}
    ~RelationshipsGenerator() override {
        for (size_t i = next; i < children.size(); ++i) delete children[i];
    }
    RL::iCT_Relationship_Generator* Get_Relationship_Generator() override {
        return next < children.size() ? children[next++] : nullptr;
    }
    std::vector<RelationshipGenerator*> children;
    size_t next = 0;
};

TEST(PackageRelationshipsBinding, AttributesInNameOrderTargetModeOnlyWhenSetTextLast) {
    auto* generator = new RelationshipsGenerator({
        new RelationshipGenerator({}, {}),
        new RelationshipGenerator(RL::ST_TargetMode::ST_TargetMode_External, lmstring(u"a&b")),
        new RelationshipGenerator(RL::ST_TargetMode::ST_TargetMode_Internal, {}),
        new RelationshipGenerator(static_cast<RL::ST_TargetMode::Values>(7), {}),
    });
    EXPECT_EQ(Write<RL::CT_Relationships_Writer>(generator, nullptr, u"Relationships"),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Target=\"http://x/?a&lt;b\" Type=\"t\"></Relationship>"
              "<Relationship Id=\"rId1\" Target=\"http://x/?a&lt;b\" TargetMode=\"External\" Type=\"t\">a&amp;b"
              "</Relationship>"
              "<Relationship Id=\"rId1\" Target=\"http://x/?a&lt;b\" TargetMode=\"Internal\" Type=\"t\">"
              "</Relationship>"
              "<Relationship Id=\"rId1\" Target=\"http://x/?a&lt;b\" TargetMode=\"\" Type=\"t\"></Relationship>"
              "</Relationships>");
    EXPECT_EQ(Write<RL::CT_Relationships_Writer>(new RelationshipsGenerator({}), nullptr, u"Relationships"), "");
}

TEST(PackageRelationshipsBinding, TargetModeNamesAreTheValueTable) {
    using C = DescriptorConverter<RL::ST_TargetMode::Values>;
    EXPECT_EQ(Narrow(C::ToString(RL::ST_TargetMode::ST_TargetMode_External)), "External");
    EXPECT_EQ(Narrow(C::ToString(RL::ST_TargetMode::ST_TargetMode_Internal)), "Internal");
    EXPECT_EQ(C::FromString(u"Internal"), RL::ST_TargetMode::ST_TargetMode_Internal);
    EXPECT_EQ(C::FromString(u"Internal "), RL::ST_TargetMode::ST_TargetMode_External);
}

// ---- schema library

class SchemaBuilder : public SL::CT_Schema_Builder_Default {
public:
    explicit SchemaBuilder(Log* l) : log(l) {}
    void Begin(const QualifiedNameHash&) override { log->push_back("schema"); }
    void set_manifestLocation_Attribute(const lmstring& v) override { log->push_back("manifest " + Narrow(v)); }
    void set_schemaLanguage_Attribute(const lmstring& v) override { log->push_back("language " + Narrow(v)); }
    void set_schemaLocation_Attribute(const lmstring& v) override { log->push_back("location " + Narrow(v)); }
    void set_uri_Attribute(const lmstring& v) override { log->push_back("uri '" + Narrow(v) + "'"); }
    void AttributesDone() override { log->push_back("done"); }
    void End(const QualifiedNameHash&) override { log->push_back("end"); }
    Log* log;
};

template <class Base>
class LibraryBuilder : public Base {
public:
    explicit LibraryBuilder(Log* l) : log(l) {}
    void Begin(const QualifiedNameHash&) override { log->push_back("library"); }
    void AttributesDone() override { log->push_back("library done"); }
    void End(const QualifiedNameHash&) override { log->push_back("library end"); }
    Log* log;
};

class RecordingLibraryBuilder : public LibraryBuilder<SL::CT_SchemaLibrary_Builder_Default> {
public:
    using LibraryBuilder::LibraryBuilder;
    SL::iCT_Schema_Builder* GetschemaBuilder() override { return new SchemaBuilder(log); }
};

constexpr const char* kLibraryStart =
    "<sl:schemaLibrary xmlns:sl='http://schemas.openxmlformats.org/schemaLibrary/2006/main' "
    "xmlns:x='urn:example:x'>";

template <class B>
Log ReadLibrary(const std::string& body) {
    Log log;
    Parse<SL::iCT_SchemaLibrary_Builder, SL::CT_SchemaLibrary_State>(
        kLibraryStart + body + "</sl:schemaLibrary>", new B(&log), kSchemaLibraryNs, u"schemaLibrary");
    return log;
}

TEST(SchemaLibraryBinding, TheUriDefaultComesFirstAndAttributesMatchByLocalName) {
    struct Case {
        const char* schema;
        Log expected;
    };
    const Case cases[] = {
        {"<sl:schema sl:uri='u' sl:schemaLocation='loc'/>",
         {"schema", "uri ''", "uri 'u'", "location loc", "done", "end"}},
        {"<sl:schema sl:manifestLocation='m'/>", {"schema", "uri ''", "manifest m", "done", "end"}},
        {"<sl:schema schemaLanguage='xsd' x:uri='v' sl:other='o'><sl:schema sl:uri='inner'/>t</sl:schema>",
         {"schema", "uri ''", "language xsd", "uri 'v'", "done", "end"}},
        {"<x:schema sl:uri='foreign'/><sl:other/>", {}},
    };
    for (const Case& c : cases) {
        Log expected = {"library", "library done"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back("library end");
        EXPECT_EQ(ReadLibrary<RecordingLibraryBuilder>(c.schema), expected) << c.schema;
    }
}

TEST(SchemaLibraryBinding, TheDefaultBuilderSkipsEverySchema) {
    EXPECT_EQ(ReadLibrary<LibraryBuilder<SL::CT_SchemaLibrary_Builder_Default>>(
                  "<sl:schema sl:uri='a'/><sl:schema sl:uri='b'><sl:schema/></sl:schema>"),
              (Log{"library", "library done", "library end"}));
}

class SchemaGenerator : public SL::CT_Schema_Generator_Default {
public:
    SchemaGenerator(const char16_t* location, VRN::OptionalImpl<lmstring> u) : schemaLocation(location), uri(u) {}
    VRN::OptionalImpl<lmstring> Get_manifestLocation_Attribute() override { return {}; }
    VRN::OptionalImpl<lmstring> Get_schemaLanguage_Attribute() override { return {}; }
    VRN::OptionalImpl<lmstring> Get_schemaLocation_Attribute() override { return lmstring(schemaLocation); }
    VRN::OptionalImpl<lmstring> Get_uri_Attribute() override { return uri; }
    const char16_t* schemaLocation;
    VRN::OptionalImpl<lmstring> uri;
};

class LibraryGenerator : public SL::CT_SchemaLibrary_Generator_Default {
public:
    SL::iCT_Schema_Generator* Get_schema_Generator() override {
        switch (next++) {
            case 0: return new SchemaGenerator(u"a.xsd", lmstring());
            case 1: return new SchemaGenerator(u"b.xsd", lmstring(u"urn:b"));
            case 2: return new SchemaGenerator(u"c.xsd", {});
            default: return nullptr;
        }
    }
    int next = 0;
};

TEST(SchemaLibraryBinding, AUriEqualToItsDefaultIsLeftOutAndThePrefixIsDeclaredOnce) {
    EXPECT_EQ(Write<SL::CT_SchemaLibrary_Writer>(new LibraryGenerator, u"sl", u"schemaLibrary"),
              "<sl:schemaLibrary xmlns:sl=\"http://schemas.openxmlformats.org/schemaLibrary/2006/main\">"
              "<sl:schema sl:schemaLocation=\"a.xsd\"></sl:schema>"
              "<sl:schema sl:schemaLocation=\"b.xsd\" sl:uri=\"urn:b\"></sl:schema>"
              "<sl:schema sl:schemaLocation=\"c.xsd\"></sl:schema></sl:schemaLibrary>");
    EXPECT_EQ(Write<SL::CT_SchemaLibrary_Writer>(new SL::CT_SchemaLibrary_Generator_Default, u"sl", u"schemaLibrary"),
              "");
}

TEST(SchemaLibraryBinding, APreservedLibraryIsWrittenBackAsItWasRead) {
    const std::string library =
        "<sl:schemaLibrary xmlns:sl=\"http://schemas.openxmlformats.org/schemaLibrary/2006/main\">"
        "<sl:schema sl:uri=\"urn:a\" sl:manifestLocation=\"m\" sl:schemaLanguage=\"xsd\"></sl:schema>"
        "<sl:schema sl:uri=\"\"></sl:schema></sl:schemaLibrary>";
    XmlNode preserved;
    Parse<SL::iCT_SchemaLibrary_Builder, SL::CT_SchemaLibrary_State>(
        library, new OpaqueBuilder<SL::CT_SchemaLibrary_Builder_Default>(nullptr, &preserved), kSchemaLibraryNs,
        u"schemaLibrary");
    EXPECT_EQ(Write<SL::CT_SchemaLibrary_Writer>(new OpaqueGenerator<SL::CT_SchemaLibrary_Generator_Default>(&preserved),
                                                 u"sl", u"schemaLibrary"),
              library);
}

}  // namespace
