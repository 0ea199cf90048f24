// The binding pattern as the generator makes it, on a small test schema: attribute
// defaults and matching, val leaves, repeated children, choices, open content, text
// content, a departure, and the writer's default comparisons.
#include <gtest/gtest.h>

#include "OxSchemaTestSupport.h"
#include "tests/ooxml/schema/generated/pattern/OxPatternCheck.h"

using namespace oxschema;
namespace PC = VRN::PatternCheck;

namespace {

using Log = std::vector<std::string>;

class ItemBuilder : public PC::CT_Item_Builder_Default {
public:
    ItemBuilder(Log* l, std::string n) : log(l), name(std::move(n)) {}
    void set_version_Attribute(const lmstring& v) override { log->push_back(name + ".version " + Narrow(v)); }
    void AppendText(const lmstring& t) override { log->push_back(name + ".text " + Narrow(t)); }
    void End(const QualifiedNameHash&) override { log->push_back(name + ".end"); }
    Log* log;
    std::string name;
};

class BoxBuilder : public PC::CT_Box_Builder_Default {
public:
    BoxBuilder(Log* l, XmlNode* anyTarget) : log(l), any(anyTarget) {}
    void Set_id_Attribute(const lmstring& v) override { log->push_back("id " + Narrow(v)); }
    void Set_embed_Attribute(const lmstring& v) override { log->push_back("embed " + Narrow(v)); }
    void Set_size_Attribute(int v) override { log->push_back("size " + std::to_string(v)); }
    void Set_lBounds_Attribute(double v) override { log->push_back("lBounds " + std::to_string(v)); }
    void Set_bool_Attribute(bool v) override { log->push_back(std::string("bool ") + (v ? "1" : "0")); }
    void Set_baseType_Attribute(PC::ST_Fill::Values v) override { log->push_back("baseType " + std::to_string(v)); }
    void AttributesDone() override { log->push_back("attributesDone"); }
    void set_i4(const AlternateContentValue<int>& v) override { log->push_back("i4 " + std::to_string(v.value)); }
    void set_i1(const AlternateContentValue<bool>& v) override { log->push_back(std::string("i1 ") + (v.value ? "1" : "0")); }
    PC::iCT_Item_Builder* GetvectorBuilder() override { return new ItemBuilder(log, "vector"); }
    PC::iCT_Item_Builder* GetlpstrBuilder() override { return new ItemBuilder(log, "lpstr"); }
    PC::iCT_Item_Builder* GetbstrBuilder() override { return nullptr; }
    AnyBuilder* GetAnyBuilder() override { return new OpaqueBuilder<AnyBuilder>(nullptr, any); }
    Log* log;
    XmlNode* any;
};

constexpr const char* kNs = "xmlns:w='http://schemas.openxmlformats.org/drawingml/2006/main' "
                            "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships' "
                            "xmlns:x='urn:example:x'";

Log Read(const std::string& xml, XmlNode* any) {
    Log log;
    auto* root = new RootState<PC::iCT_Box_Builder, PC::CT_Box_State>(new BoxBuilder(&log, any), H(u"http://schemas.openxmlformats.org/drawingml/2006/main"), H(u"blip"));
    XmlBaseParser parser(root);
    parser.ParseBytes(xml.data(), xml.size());
    return log;
}

}  // namespace

TEST(BindingPattern, AttributesDefaultsFirstThenStartTagOrder) {
    XmlNode any;
    Log log = Read(std::string("<w:blip ") + kNs +
                       " x:id='no' r:id='rId1' x:embed='e1' embed='e2' size='7' baseType='Solid' lBounds='2.5'/>",
                   &any);
    Log expected = {"size 100",  "lBounds 1.500000", "bool 1",      "baseType 1",      "id rId1",
                    "embed e1",  "embed e2",         "size 7",      "baseType 0",      "lBounds 2.500000",
                    "attributesDone"};
    EXPECT_EQ(log, expected);
}

TEST(BindingPattern, LeavesChildrenChoicesOpenContentAndText) {
    XmlNode any;
    Log log = Read(std::string("<w:blip ") + kNs +
                       "><w:i4/><w:i4 x:val='5'/><w:i1/><w:i1 w:val='0'><w:skip/></w:i1>"
                       "<w:vector version='v'>a<w:ignored/>b</w:vector><w:vector/>"
                       "<w:lpstr>c</w:lpstr><w:bstr>skipped<w:deep/></w:bstr><x:other k='1'>z</x:other></w:blip>",
                   &any);
    Log expected = {"size 100", "lBounds 1.500000", "bool 1", "baseType 1", "attributesDone",
                    "i4 5", "i1 1", "i1 0",
                    "vector.version v", "vector.text a", "vector.text b", "vector.text |end", "vector.end",
                    "vector.text |end", "vector.end", "lpstr.text c", "lpstr.text |end", "lpstr.end"};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(any.children.size(), 1u);
    EXPECT_EQ(any.children[0].name.local, H(u"other"));
    EXPECT_EQ(any.children[0].content.Text(), lmstring(u"z"));
}

namespace {

class ItemGenerator : public PC::CT_Item_Generator_Default {
public:
    explicit ItemGenerator(const char* v) : version(v) {}
    VRN::OptionalImpl<lmstring> Get_version_Attribute() override { return lmstring(version); }
    const char* version;
};

class ChoiceItem : public PC::CT_Box_Choice_bstr {
public:
    using PC::CT_Box_Choice_bstr::CT_Box_Choice_bstr;
};

class BoxGenerator : public PC::CT_Box_Generator_Default {
public:
    VRN::OptionalImpl<lmstring> Get_id_Attribute() override { return lmstring(u"rId3"); }
    VRN::OptionalImpl<int> Get_size_Attribute() override { return size; }
    VRN::OptionalImpl<double> Get_lBounds_Attribute() override { return lBounds; }
    VRN::OptionalImpl<bool> Get_bool_Attribute() override { return flag; }
    VRN::OptionalImpl<PC::ST_Fill::Values> Get_baseType_Attribute() override { return fill; }
    LeafValueHolder<int> Get_i4() override { return LeafValueHolder<int>(4); }
    PC::iCT_Item_Generator* Get_vector_Generator() override {
        return vectors < 3 ? new ItemGenerator(vectors++ == 0 ? "one" : "more") : nullptr;
    }
    PC::CT_Box_Choice* Get_CT_Box_Choice() override {
        return choices++ < 2 ? new ChoiceItem(new ItemGenerator("c")) : nullptr;
    }
    int size = 100;
    double lBounds = 1.5 + 1e-17;
    bool flag = true;
    PC::ST_Fill::Values fill = PC::ST_Fill::ST_Fill_pattern;
    int vectors = 0;
    int choices = 0;
};

std::string Write(BoxGenerator* g) {
    Capture out;
    PC::CT_Box_Writer writer(nullptr, 0, 0, g);
    writer.WriteTo(out, H(u"w"), H(u"blip"));
    return Narrow(out.out);
}

}  // namespace

TEST(BindingPattern, WriterOmitsDefaultsAndWritesChildrenInSlotOrder) {
    std::string written = Write(new BoxGenerator);
    EXPECT_EQ(written,
              "<w:blip xmlns:w=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId3\">"
              "<w:i4 w:val=\"4\"></w:i4><w:vector version=\"one\"></w:vector><w:vector version=\"more\"></w:vector>"
              "<w:vector version=\"more\"></w:vector><w:bstr version=\"c\"></w:bstr><w:bstr version=\"c\"></w:bstr>"
              "</w:blip>")
        << written;
    auto* g = new BoxGenerator;
    g->size = 99;
    g->lBounds = 1.6;
    g->flag = false;
    g->fill = static_cast<PC::ST_Fill::Values>(9);
    written = Write(g);
    EXPECT_NE(written.find("r:id=\"rId3\" size=\"99\" lBounds=\"1.600000\" bool=\"0\" baseType=\"\">"), std::string::npos)
        << written;
}
