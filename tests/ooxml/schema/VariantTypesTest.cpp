// Variant-types reading through the generated states: vectors, arrays, variants,
// vstreams and their value elements; the vector writer's attributes and items.
#include <gtest/gtest.h>

#include "OxSchemaTestSupport.h"

using namespace oxschema;

namespace {

using Log = std::vector<std::string>;

std::string Text(const lmstring& s) { return Narrow(s); }

class LogVariant : public VT::CT_Variant_Builder_Default {
public:
    explicit LogVariant(Log* l) : log(l) {}
    void set_i4(const AlternateContentValue<int>& v) override { log->push_back("variant.i4 " + std::to_string(v.value)); }
    void set_i1(const AlternateContentValue<signed char>& v) override { log->push_back("variant.i1 " + std::to_string(v.value)); }
    void set_ui1(const AlternateContentValue<unsigned char>& v) override { log->push_back("variant.ui1 " + std::to_string(v.value)); }
    void set_bool(const AlternateContentValue<bool>& v) override { log->push_back(std::string("variant.bool ") + (v.value ? "1" : "0")); }
    void set_date(const AlternateContentValue<lmstring>& v) override { log->push_back("variant.date " + Text(v.value)); }
    VT::iCT_Array_Builder* GetarrayBuilder() override;
    VT::iCT_Vstream_Builder* GetvstreamBuilder() override;
    void End(const QualifiedNameHash&) override { log->push_back("variant.end"); }
    Log* log;
};

class LogArray : public VT::CT_Array_Builder_Default {
public:
    explicit LogArray(Log* l) : log(l) {}
    void set_baseType_Attribute(VT::ST_ArrayBaseType::Values v) override { log->push_back("array.baseType " + std::to_string(v)); }
    void set_lBounds_Attribute(int v) override { log->push_back("array.lBounds " + std::to_string(v)); }
    void set_uBounds_Attribute(int v) override { log->push_back("array.uBounds " + std::to_string(v)); }
    void AttributesDone() override { log->push_back("array.attributesDone"); }
    void set_i4(const AlternateContentValue<int>& v) override { log->push_back("array.i4 " + std::to_string(v.value)); }
    Log* log;
};

class LogVstream : public VT::CT_Vstream_Builder_Default {
public:
    explicit LogVstream(Log* l) : log(l) {}
    void set_version_Attribute(const lmstring& v) override { log->push_back("vstream.version " + Text(v)); }
    void AppendText(const lmstring& t) override { log->push_back("vstream.text " + Text(t)); }
    Log* log;
};

VT::iCT_Array_Builder* LogVariant::GetarrayBuilder() { return new LogArray(log); }
VT::iCT_Vstream_Builder* LogVariant::GetvstreamBuilder() { return new LogVstream(log); }

class LogVector : public VT::CT_Vector_Builder_Default {
public:
    explicit LogVector(Log* l) : log(l) {}
    void set_baseType_Attribute(VT::ST_VectorBaseType::Values v) override { log->push_back("vector.baseType " + std::to_string(v)); }
    void set_size_Attribute(unsigned int v) override { log->push_back("vector.size " + std::to_string(v)); }
    void set_lpstr(const AlternateContentValue<lmstring>& v) override { log->push_back("vector.lpstr " + Text(v.value)); }
    void set_i8(const AlternateContentValue<int>& v) override { log->push_back("vector.i8 " + std::to_string(v.value)); }
    VT::iCT_Variant_Builder* GetvariantBuilder() override { return new LogVariant(log); }
    Log* log;
};

Log ReadVector(const std::string& inner, const std::string& attributes = "") {
    Log log;
    const std::string xml = "<vt:vector xmlns:vt='http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes' " +
                            attributes + ">" + inner + "</vt:vector>";
    auto* root = new RootState<VT::iCT_Vector_Builder, VT::CT_Vector_State>(new LogVector(&log), 0xBADABEBEu, H(u"vector"));
    XmlBaseParser parser(root);
    parser.ParseBytes(xml.data(), xml.size());
    return log;
}

}  // namespace

TEST(VariantTypes, VectorAttributesInStartTagOrderAndAcceptedChildrenOnly) {
    Log log = ReadVector("<vt:lpstr>a</vt:lpstr>text<vt:int>5</vt:int><vt:blob>x</vt:blob><vt:lpstr>b</vt:lpstr>"
                         "<vt:i8>4294967296</vt:i8><other:lpstr xmlns:other='urn:x'>no</other:lpstr>",
                         "size='3' baseType='lpstr'");
    Log expected = {"vector.size 3", "vector.baseType 11", "vector.lpstr a", "vector.lpstr b", "vector.i8 0"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(ReadVector("", "baseType='int'"), (Log{"vector.baseType 0"}));
    EXPECT_EQ(ReadVector("", "baseType='LPSTR'"), (Log{"vector.baseType 0"}));
}

TEST(VariantTypes, VariantValuesArraysAndVstreams) {
    Log log = ReadVector(
        "<vt:variant><vt:i4>42</vt:i4><vt:i1>200</vt:i1><vt:ui1>300</vt:ui1><vt:bool>TRUE</vt:bool>"
        "<vt:date>not a date</vt:date>"
        "<vt:array baseType='i4' lBounds='0' uBounds='2' x:lBounds='7' xmlns:x='urn:x'><vt:i4>1</vt:i4><vt:lpstr>s</vt:lpstr>"
        "</vt:array><vt:vstream version='{V}'>QU<vt:x/>JD</vt:vstream></vt:variant>");
    Log expected = {"variant.i4 42",          "variant.i1 -56",      "variant.ui1 44",     "variant.bool 0",
                    "variant.date not a date", "array.baseType 3",    "array.lBounds 0",    "array.uBounds 2",
                    "array.lBounds 7",        "array.attributesDone", "array.i4 1",         "vstream.version {V}",
                    "vstream.text QU",         "vstream.text JD",     "variant.end"};
    EXPECT_EQ(log, expected);
}

TEST(VariantTypes, VectorWriterAttributesItemsAndNothingWhenEmpty) {
    VectorModel model;
    model.baseType = static_cast<VT::ST_VectorBaseType::Values>(16);
    model.size = 1u;
    model.items.push_back(VectorItem{"bool", "", lmstring(u"1")});
    {
        Capture out;
        VT::CT_Vector_Writer writer(nullptr, 0, 0, new VectorGenerator(&model));
        writer.WriteTo(out, H(u"vt"), H(u"vector"));
        EXPECT_EQ(Narrow(out.out),
                  "<vt:vector xmlns:s=\"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes\" "
                  "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\" "
                  "baseType=\"bool\" size=\"1\"><vt:bool>1</vt:bool></vt:vector>");
    }
    {
        VectorModel beyond;
        beyond.baseType = static_cast<VT::ST_VectorBaseType::Values>(20);
        Capture out;
        VT::CT_Vector_Writer writer(nullptr, 0, 0, new VectorGenerator(&beyond));
        writer.WriteTo(out, H(u"vt"), H(u"vector"));
        EXPECT_NE(Narrow(out.out).find("baseType=\"\""), std::string::npos);
    }
    {
        VectorModel empty;
        Capture out;
        VT::CT_Vector_Writer writer(nullptr, 0, 0, new VectorGenerator(&empty));
        writer.WriteTo(out, H(u"vt"), H(u"vector"));
        EXPECT_TRUE(out.out.empty());
    }
}

TEST(MarkupCompatibility, AlternateContentWithNothingToWriteWritesNothing) {
    Capture out;
    VRN::Markup_compatibility::CT_LM_AlternateContent_Writer writer(
        nullptr, 0, 0, new VRN::Markup_compatibility::CT_LM_AlternateContent_Generator_Default);
    writer.WriteTo(out, 0x9BF351B3u, 0x52483B75u);
    EXPECT_TRUE(out.out.empty());
}
