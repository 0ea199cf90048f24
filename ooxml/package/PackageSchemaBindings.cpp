// Reading and writing of Types/Default/Override and Relationships/Relationship:
// attributes matched by local name, children by namespace and local name,
// everything unknown skipped with its subtree; start tags only when needed.
#include "ooxml/package/PackageSchemaBindings.h"

#include "ooxml/runtime/OxNameHash.h"

namespace VRN::Package {

using namespace VRN::OfficeOpenXML;

const char16_t kContentTypesNamespace[] = u"http://schemas.openxmlformats.org/package/2006/content-types";
const char16_t kRelationshipsNamespace[] = u"http://schemas.openxmlformats.org/package/2006/relationships";

const PackageNames& Names() {
    static const PackageNames names = [] {
        auto h = [](const char16_t* s) { return HashAndRegister(lmstring(s)); };
        PackageNames n{};
        n.contentTypesNs = h(kContentTypesNamespace);
        n.relationshipsNs = h(kRelationshipsNamespace);
        n.types = h(u"Types");
        n.defaultElement = h(u"Default");
        n.overrideElement = h(u"Override");
        n.contentType = h(u"ContentType");
        n.extension = h(u"Extension");
        n.partName = h(u"PartName");
        n.relationships = h(u"Relationships");
        n.relationship = h(u"Relationship");
        n.id = h(u"Id");
        n.target = h(u"Target");
        n.targetMode = h(u"TargetMode");
        n.type = h(u"Type");
        return n;
    }();
    return names;
}

namespace {

// A childless element whose attributes go to a builder through a setter table.
template <class Builder>
class AttributeState : public ParsingState {
public:
    using Setter = void (*)(Builder*, uint32_t localHash, const lmstring& value);
    AttributeState(ParsingState* parent, Builder* b, Setter s) : ParsingState(parent), builder(b), setter(s) {}
    ~AttributeState() override { delete builder; }

    void Start(const QualifiedNameHash& name, const AttributeList& attributes) override {
        builder->Begin(name);
        for (const Attribute& a : attributes) setter(builder, a.first.local, a.second);
        builder->AttributesDone();
    }
    void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { PushSkipState(this); }
    void End(const QualifiedNameHash& name) override {
        builder->End(name);
        delete this;
    }
    void Characters(const lmstring& text) override {
        if constexpr (std::is_same_v<Builder, Relationships::iCT_Relationship_Builder>) builder->set_Text(text);
    }

private:
    Builder* builder;
    Setter setter;
};

// Starts the child's state under `parent`: skipped without a builder.
template <class Builder>
void PushAttributeChild(ParsingState* parent, Builder* child, typename AttributeState<Builder>::Setter setter,
                        const QualifiedNameHash& name, const AttributeList& attributes) {
    if (!child) {
        PushSkipState(parent);
        return;
    }
    new AttributeState<Builder>(parent, child, setter);
    parent->Context()->CurrentState()->Start(name, attributes);
}

void SetDefault(Content_types::iCT_Default_Builder* b, uint32_t local, const lmstring& v) {
    if (local == Names().contentType) b->set_ContentType_Attribute(v);
    else if (local == Names().extension) b->set_Extension_Attribute(v);
}

void SetOverride(Content_types::iCT_Override_Builder* b, uint32_t local, const lmstring& v) {
    if (local == Names().contentType) b->set_ContentType_Attribute(v);
    else if (local == Names().partName) b->set_PartName_Attribute(v);
}

void SetRelationship(Relationships::iCT_Relationship_Builder* b, uint32_t local, const lmstring& v) {
    if (local == Names().id) b->set_Id_Attribute(v);
    else if (local == Names().target) b->set_Target_Attribute(v);
    else if (local == Names().targetMode) b->set_TargetMode_Attribute(Relationships::ST_TargetMode::FromString(v));
    else if (local == Names().type) b->set_Type_Attribute(v);
}

const NamespaceDeclaration* Declarations(bool contentTypes) {
    static const NamespaceDeclaration types[2] = {{kEmptyNameHash, lmstring(), lmstring(kContentTypesNamespace)}, {}};
    static const NamespaceDeclaration rels[2] = {{kEmptyNameHash, lmstring(), lmstring(kRelationshipsNamespace)}, {}};
    return contentTypes ? types : rels;
}

// A childless element written from a generator's attribute getters.
template <class Gen>
class AttributeWriter : public WritingState {
public:
    using Emit = void (*)(AttributeWriter&, Gen*, ExtendedSyOutputHandler&, uint32_t, uint32_t);
    AttributeWriter(WritingStateBase* parent, uint32_t pp, uint32_t pl, Gen* g, bool contentTypes, Emit e)
        : WritingState(parent, pp, pl, g), contentTypes(contentTypes), emit(e) {}
    ~AttributeWriter() override { delete static_cast<Gen*>(generator); }
    XmlNode* GetOpaque() override { return generator ? generator->GetOpaque() : nullptr; }
    bool ForceWrite() override { return generator && generator->ForceWrite(); }
    const NamespaceDeclaration* NamespaceDeclarations() override {
        const NamespaceDeclaration* list = Declarations(contentTypes);
        return generator ? generator->NamespaceDeclarations(list) : list;
    }
    void WriteElement(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) override {
        if (generator) emit(*this, static_cast<Gen*>(generator), handler, p, l);
    }
    void Attribute(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l, uint32_t local,
                   const VRN::OptionalImpl<lmstring>& value) {
        if (value.IsSet()) WriteAttribute(handler, p, l, 0, local, value.Value());
    }

private:
    bool contentTypes;
    Emit emit;
};

void EmitDefault(AttributeWriter<Content_types::iCT_Default_Generator>& w, Content_types::iCT_Default_Generator* g,
                 ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
    w.Attribute(h, p, l, Names().contentType, g->Get_ContentType_Attribute());
    w.Attribute(h, p, l, Names().extension, g->Get_Extension_Attribute());
}

void EmitOverride(AttributeWriter<Content_types::iCT_Override_Generator>& w, Content_types::iCT_Override_Generator* g,
                  ExtendedSyOutputHandler& h, uint32_t p, uint32_t l) {
    w.Attribute(h, p, l, Names().contentType, g->Get_ContentType_Attribute());
    w.Attribute(h, p, l, Names().partName, g->Get_PartName_Attribute());
}

void EmitRelationship(AttributeWriter<Relationships::iCT_Relationship_Generator>& w,
                      Relationships::iCT_Relationship_Generator* g, ExtendedSyOutputHandler& h, uint32_t p,
                      uint32_t l) {
    w.Attribute(h, p, l, Names().id, g->Get_Id_Attribute());
    w.Attribute(h, p, l, Names().target, g->Get_Target_Attribute());
    auto mode = g->Get_TargetMode_Attribute();
    if (mode.IsSet())
        w.Attribute(h, p, l, Names().targetMode, Relationships::ST_TargetMode::ToString(mode.Value()));
    w.Attribute(h, p, l, Names().type, g->Get_Type_Attribute());
    auto text = g->Get_Text();
    if (text.IsSet()) w.WriteText(h, p, l, text.Value());
}

}  // namespace

namespace Content_types {

void CT_Types_Choice_Default::Write(const WriteContext& c) {
    if (!generator) return;
    iCT_Default_Generator* g = generator;
    generator = nullptr;
    AttributeWriter<iCT_Default_Generator> w(c.writer, c.prefixHash, c.localHash, g, true, &EmitDefault);
    w.WriteTo(c.output, 0, Names().defaultElement);
}

void CT_Types_Choice_Override::Write(const WriteContext& c) {
    if (!generator) return;
    iCT_Override_Generator* g = generator;
    generator = nullptr;
    AttributeWriter<iCT_Override_Generator> w(c.writer, c.prefixHash, c.localHash, g, true, &EmitOverride);
    w.WriteTo(c.output, 0, Names().overrideElement);
}

void CT_Types_State::Start(const QualifiedNameHash& name, const AttributeList&) {
    if (!builder) return;
    builder->Begin(name);
    builder->AttributesDone();
}

void CT_Types_State::OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) {
    if (builder && name.ns == Names().contentTypesNs) {
        if (name.local == Names().defaultElement) {
            PushAttributeChild<iCT_Default_Builder>(this, builder->GetDefaultBuilder(), &SetDefault, name, attributes);
            return;
        }
        if (name.local == Names().overrideElement) {
            PushAttributeChild<iCT_Override_Builder>(this, builder->GetOverrideBuilder(), &SetOverride, name,
                                                     attributes);
            return;
        }
    }
    PushSkipState(this);
}

void CT_Types_State::End(const QualifiedNameHash& name) {
    if (builder) builder->End(name);
    delete this;
}

const NamespaceDeclaration* CT_Types_Writer::NamespaceDeclarations() {
    return generator ? generator->NamespaceDeclarations(Declarations(true)) : Declarations(true);
}

void CT_Types_Writer::WriteElement(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) {
    auto* g = static_cast<iCT_Types_Generator*>(generator);
    if (!g) return;
    WriteContext context{handler, this, p, l, Context()};
    while (CT_Types_Choice* item = g->Get_Choice()) {
        std::unique_ptr<CT_Types_Choice> owned(item);
        owned->Write(context);
    }
}

}  // namespace Content_types

namespace Relationships {

ST_TargetMode::Values ST_TargetMode::FromString(const lmstring& text) {
    if (text == u"External") return External;
    if (text == u"Internal") return Internal;
    return External;
}

lmstring ST_TargetMode::ToString(int value) {
    if (value == External) return lmstring(u"External");
    if (value == Internal) return lmstring(u"Internal");
    return lmstring();
}

void CT_Relationships_State::Start(const QualifiedNameHash& name, const AttributeList&) {
    if (!builder) return;
    builder->Begin(name);
    builder->AttributesDone();
}

void CT_Relationships_State::OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) {
    if (builder && name.ns == Names().relationshipsNs && name.local == Names().relationship) {
        PushAttributeChild<iCT_Relationship_Builder>(this, builder->GetRelationshipBuilder(), &SetRelationship, name,
                                                     attributes);
        return;
    }
    PushSkipState(this);
}

void CT_Relationships_State::End(const QualifiedNameHash& name) {
    if (builder) builder->End(name);
    delete this;
}

const NamespaceDeclaration* CT_Relationships_Writer::NamespaceDeclarations() {
    return generator ? generator->NamespaceDeclarations(Declarations(false)) : Declarations(false);
}

void CT_Relationships_Writer::WriteElement(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) {
    auto* g = static_cast<iCT_Relationships_Generator*>(generator);
    if (!g) return;
    while (iCT_Relationship_Generator* child = g->Get_Relationship_Generator()) {
        AttributeWriter<iCT_Relationship_Generator> w(this, p, l, child, false, &EmitRelationship);
        w.WriteTo(handler, 0, Names().relationship);
    }
}

}  // namespace Relationships
}  // namespace VRN::Package
