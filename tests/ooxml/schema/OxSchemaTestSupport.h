// Test support for the generated bindings: a root state that hands the document
// element to a generated state, an output handler that keeps the text, and a
// builder/generator pair for extended properties that records a part and writes
// it back, vectors and variants included.
#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <utf8.h>

#include "ooxml/runtime/OxXmlBaseParser.h"
#include "ooxml/schema/extended_properties/OxExtendedProperties.h"
#include "ooxml/schema/markup_compatibility/OxAlternateContent.h"

namespace oxschema {

using namespace VRN::OfficeOpenXML;
namespace EP = VRN::OfficeDocument::Extended_properties;
namespace VT = VRN::OfficeDocument::DocPropsVTypes;

inline uint32_t H(const char16_t* s) { return HashAndRegister(lmstring(s)); }

inline std::string Narrow(const std::u16string& s) {
    std::string out;
    utf8::utf16to8(s.begin(), s.end(), std::back_inserter(out));
    return out;
}

inline lmstring Wide(const std::string& s) {
    lmstring out;
    utf8::utf8to16(s.begin(), s.end(), std::back_inserter(out));
    return out;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Capture : ExtendedSyOutputHandler {
    Capture() : ExtendedSyOutputHandler(nullptr) {}
    void Write(const lmstring& text) override { out += text; }
    std::u16string out;
};

// Hands the element named (ns, local) to CreateChildState with the root builder.
template <class B, class S>
class RootState : public ParsingState {
public:
    RootState(B* b, uint32_t nsHash, uint32_t localHash) : ParsingState(nullptr), builder(b), ns(nsHash), local(localHash) {}
    ~RootState() override { delete builder; }
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override {
        if (name.ns == ns && name.local == local) {
            B* handed = builder;
            builder = nullptr;
            CreateChildState<B, S>(handed, this, name, attributes, AlternateContentData());
            return;
        }
        PushSkipState(this);
    }
    void End(const QualifiedNameHash&) override { delete this; }
    void Characters(const lmstring&) override {}

private:
    B* builder;
    uint32_t ns;
    uint32_t local;
};

constexpr uint32_t kExtendedPropertiesNs = 957598245u;
constexpr uint32_t kPropertiesLocal = 2996480354u;

// One vector item: the element's local name ("lpstr", or "variant" with the
// variant's own value element in `inner`) and its text.
struct VectorItem {
    std::string kind;
    std::string inner;
    lmstring text;
    bool operator==(const VectorItem&) const = default;
};

struct VectorModel {
    VRN::OptionalImpl<VT::ST_VectorBaseType::Values> baseType;
    VRN::OptionalImpl<unsigned int> size;
    std::vector<VectorItem> items;
    bool operator==(const VectorModel& o) const {
        return baseType.IsSet() == o.baseType.IsSet() && (!baseType.IsSet() || baseType.Value() == o.baseType.Value()) &&
               size.IsSet() == o.size.IsSet() && (!size.IsSet() || size.Value() == o.size.Value()) && items == o.items;
    }
};

struct AppModel {
    std::vector<std::string> order;  // leaf and child names as read
    std::map<std::string, lmstring> strings;
    std::map<std::string, int> ints;
    std::map<std::string, bool> bools;
    std::map<std::string, AlternateContentData> alternateContent;
    std::map<std::string, VectorModel> vectors;
    std::vector<ElementEntry> kept;
};

class VariantBuilder : public VT::CT_Variant_Builder_Default {
public:
    explicit VariantBuilder(VectorItem* target) : item(target) {}
    void set_lpstr(const AlternateContentValue<lmstring>& v) override { Take("lpstr", v.value); }
    void set_lpwstr(const AlternateContentValue<lmstring>& v) override { Take("lpwstr", v.value); }
    void set_i4(const AlternateContentValue<int>& v) override { Take("i4", DescriptorConverter<int>::ToString(v.value)); }
    void set_bool(const AlternateContentValue<bool>& v) override {
        Take("bool", DescriptorConverter<bool>::ToString(v.value));
    }

private:
    void Take(const char* kind, const lmstring& text) {
        item->inner = kind;
        item->text = text;
    }
    VectorItem* item;
};

class VectorBuilder : public VT::CT_Vector_Builder_Default {
public:
    explicit VectorBuilder(VectorModel* target) : model(target) {}
    void set_baseType_Attribute(VT::ST_VectorBaseType::Values v) override { model->baseType = v; }
    void set_size_Attribute(unsigned int v) override { model->size = v; }
    VT::iCT_Variant_Builder* GetvariantBuilder() override {
        model->items.push_back(VectorItem{"variant", "", lmstring()});
        return new VariantBuilder(&model->items.back());
    }
    void set_lpstr(const AlternateContentValue<lmstring>& v) override { model->items.push_back({"lpstr", "", v.value}); }
    void set_i4(const AlternateContentValue<int>& v) override {
        model->items.push_back({"i4", "", DescriptorConverter<int>::ToString(v.value)});
    }

private:
    VectorModel* model;
};

template <class Base>
class VectorHolderBuilder : public Base {
public:
    explicit VectorHolderBuilder(VectorModel* target) : model(target) {}
    VT::iCT_Vector_Builder* GetvectorBuilder() override { return new VectorBuilder(model); }

private:
    VectorModel* model;
};

#define OX_STRING_LEAVES(X) X(Template) X(Manager) X(Company) X(PresentationFormat) X(HyperlinkBase) X(Application) X(AppVersion)
#define OX_INT_LEAVES(X)                                                                                              \
    X(Pages) X(Words) X(Characters) X(Lines) X(Paragraphs) X(Slides) X(Notes) X(TotalTime) X(HiddenSlides) X(MMClips) \
        X(CharactersWithSpaces) X(DocSecurity)
#define OX_BOOL_LEAVES(X) X(ScaleCrop) X(LinksUpToDate) X(SharedDoc) X(HyperlinksChanged)

class AppBuilder : public EP::CT_Properties_Builder_Default, public AlternateContentKeeper {
public:
    explicit AppBuilder(AppModel* target, bool keep = true) : model(target), keepUnused(keep) {}

    void set_Template(const AlternateContentValue<lmstring>& v) override { S("Template", v); }
    void set_Manager(const AlternateContentValue<lmstring>& v) override { S("Manager", v); }
    void set_Company(const AlternateContentValue<lmstring>& v) override { S("Company", v); }
    void set_PresentationFormat(const AlternateContentValue<lmstring>& v) override { S("PresentationFormat", v); }
    void set_HyperlinkBase(const AlternateContentValue<lmstring>& v) override { S("HyperlinkBase", v); }
    void set_Application(const AlternateContentValue<lmstring>& v) override { S("Application", v); }
    void set_AppVersion(const AlternateContentValue<lmstring>& v) override { S("AppVersion", v); }
#define OX_INT_SET(n) \
    void set_##n(const AlternateContentValue<int>& v) override { I(#n, v); }
    OX_INT_LEAVES(OX_INT_SET)
#undef OX_INT_SET
#define OX_BOOL_SET(n) \
    void set_##n(const AlternateContentValue<bool>& v) override { B(#n, v); }
    OX_BOOL_LEAVES(OX_BOOL_SET)
#undef OX_BOOL_SET
    EP::iCT_VectorVariant_Builder* GetHeadingPairsBuilder() override {
        model->order.push_back("HeadingPairs");
        return new VectorHolderBuilder<EP::CT_VectorVariant_Builder_Default>(&model->vectors["HeadingPairs"]);
    }
    EP::iCT_VectorLpstr_Builder* GetTitlesOfPartsBuilder() override {
        model->order.push_back("TitlesOfParts");
        return new VectorHolderBuilder<EP::CT_VectorLpstr_Builder_Default>(&model->vectors["TitlesOfParts"]);
    }
    void KeepAlternateContent(const ElementEntry& element) override {
        if (keepUnused) model->kept.push_back(element);
    }

private:
    void S(const char* n, const AlternateContentValue<lmstring>& v) {
        model->order.push_back(n);
        model->strings[n] = v.value;
        if (v.alternateContent) model->alternateContent[n] = v.alternateContent;
    }
    void I(const char* n, const AlternateContentValue<int>& v) {
        model->order.push_back(n);
        model->ints[n] = v.value;
        if (v.alternateContent) model->alternateContent[n] = v.alternateContent;
    }
    void B(const char* n, const AlternateContentValue<bool>& v) {
        model->order.push_back(n);
        model->bools[n] = v.value;
        if (v.alternateContent) model->alternateContent[n] = v.alternateContent;
    }
    AppModel* model;
    bool keepUnused;
};

// Writes a variant holding one value element: the binding has no variant writer.
class VariantWriter : public WritingStateBase {
public:
    VariantWriter(WritingStateBase* parent, uint32_t pp, uint32_t pl, const VectorItem& v)
        : WritingStateBase(parent, pp, pl), item(v) {}
    const NamespaceDeclaration* NamespaceDeclarations() override { return nullptr; }
    void WriteElement(ExtendedSyOutputHandler& output, uint32_t p, uint32_t l) override {
        TextOnlyLeaf_Writer<lmstring, DescriptorConverter<const lmstring&>> leaf(this, p, l, item.text);
        leaf.WriteTo(output, H(u"vt"), HashAndRegister(Wide(item.inner)));
    }

private:
    const VectorItem& item;
};

class VectorItemWriter : public VT::CT_Vector_Choice {
public:
    explicit VectorItemWriter(const VectorItem& v) : item(v) {}
    void Write(const WriteContext& c) override {
        if (item.kind == "variant") {
            VariantWriter w(c.writer, c.prefixHash, c.localHash, item);
            w.WriteTo(c.output, H(u"vt"), H(u"variant"));
            return;
        }
        TextOnlyLeaf_Writer<lmstring, DescriptorConverter<const lmstring&>> leaf(c.writer, c.prefixHash, c.localHash,
                                                                                 item.text);
        leaf.WriteTo(c.output, H(u"vt"), HashAndRegister(Wide(item.kind)));
    }

private:
    const VectorItem& item;
};

class VectorGenerator : public VT::CT_Vector_Generator_Default {
public:
    explicit VectorGenerator(const VectorModel* source) : model(source) {}
    VRN::OptionalImpl<VT::ST_VectorBaseType::Values> Get_baseType_Attribute() override { return model->baseType; }
    VRN::OptionalImpl<unsigned int> Get_size_Attribute() override { return model->size; }
    VT::CT_Vector_Choice* GetNextChoice() override {
        if (next >= model->items.size()) return nullptr;
        return new VectorItemWriter(model->items[next++]);
    }

private:
    const VectorModel* model;
    size_t next = 0;
};

template <class Base>
class VectorHolderGenerator : public Base {
public:
    explicit VectorHolderGenerator(const VectorModel* source) : model(source) {}
    VT::iCT_Vector_Generator* Get_vector_Generator() override { return new VectorGenerator(model); }

private:
    const VectorModel* model;
};

class AppGenerator : public EP::CT_Properties_Generator_Default, public KeptAlternateContentSource {
public:
    explicit AppGenerator(const AppModel* source) : model(source) {}
#define OX_GET(n, map, T)                                                  \
    LeafValueHolder<T> Get_##n() override { return Find<T>(model->map, #n); }
#define OX_GET_S(n) OX_GET(n, strings, lmstring)
#define OX_GET_I(n) OX_GET(n, ints, int)
#define OX_GET_B(n) OX_GET(n, bools, bool)
    OX_STRING_LEAVES(OX_GET_S)
    OX_INT_LEAVES(OX_GET_I)
    OX_BOOL_LEAVES(OX_GET_B)
#undef OX_GET_S
#undef OX_GET_I
#undef OX_GET_B
#undef OX_GET
    EP::iCT_VectorVariant_Generator* Get_HeadingPairs_Generator() override {
        auto found = model->vectors.find("HeadingPairs");
        if (found == model->vectors.end()) return nullptr;
        return new VectorHolderGenerator<EP::CT_VectorVariant_Generator_Default>(&found->second);
    }
    EP::iCT_VectorLpstr_Generator* Get_TitlesOfParts_Generator() override {
        auto found = model->vectors.find("TitlesOfParts");
        if (found == model->vectors.end()) return nullptr;
        return new VectorHolderGenerator<EP::CT_VectorLpstr_Generator_Default>(&found->second);
    }
    const std::vector<ElementEntry>* KeptAlternateContent() override { return &model->kept; }

private:
    template <class T, class M>
    LeafValueHolder<T> Find(const M& map, const char* n) {
        auto found = map.find(n);
        if (found == map.end()) return {};
        auto data = model->alternateContent.find(n);
        return LeafValueHolder<T>(found->second, data == model->alternateContent.end() ? nullptr : data->second);
    }
    const AppModel* model;
};

inline void ReadApp(const std::string& xml, AppModel* model, bool keep = true) {
    auto* root = new RootState<EP::iCT_Properties_Builder, EP::CT_Properties_State>(new AppBuilder(model, keep),
                                                                                   kExtendedPropertiesNs,
                                                                                   kPropertiesLocal);
    XmlBaseParser parser(root);
    parser.ParseBytes(xml.data(), xml.size());
}

inline std::string WriteApp(const AppModel& model) {
    Capture out;
    EP::CT_Properties_Writer writer(nullptr, 0, 0, new AppGenerator(&model));
    writer.WriteTo(out, 0, kPropertiesLocal);
    return Narrow(out.out);
}

}  // namespace oxschema
