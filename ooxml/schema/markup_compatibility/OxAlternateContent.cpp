// Reading mc:AlternateContent through its Fallback while keeping its Choices, and
// writing an element back inside mc:AlternateContent with those Choices replayed.
#include "ooxml/schema/markup_compatibility/OxAlternateContent.h"

#include <utility>

namespace VRN::OfficeOpenXML {

using namespace VRN::Markup_compatibility;

namespace {

constexpr uint32_t kMcPrefixHash = 0x9BF351B3u;
constexpr uint32_t kAlternateContentHash = 0x52483B75u;
constexpr uint32_t kChoiceHash = 0x85AC95BDu;
constexpr uint32_t kFallbackHash = 0x52518039u;
constexpr uint32_t kRequiresHash = 0x22137674u;

class CT_LM_Choice_Builder : public iCT_LM_Choice_Builder {
public:
    CT_LM_Choice_Builder(MsoxRelationshipList* relationshipList, AlternateContentChoice* target, ParseContext* parse)
        : iCT_LM_Choice_Builder(relationshipList), choice(target), context(parse) {}

    void set_Requires_Attribute(const lmstring& text) override {
        if (!choice->requiresText.empty()) choice->requiresText += u' ';
        choice->requiresText += text;
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == u' ') {
                ++i;
                continue;
            }
            size_t end = text.find(u' ', i);
            if (end == lmstring::npos) end = text.size();
            uint32_t prefixHash = HashAndRegister(lmstring(text.substr(i, end - i)));
            if (context) {
                auto found = context->Namespaces().find(prefixHash);
                if (found != context->Namespaces().end()) choice->requiredNamespaces[prefixHash] = found->second;
            }
            i = end;
        }
    }
    AnyBuilder* GetAnyBuilder() override { return new OpaqueBuilder<AnyBuilder>(relationships, &choice->content); }

private:
    AlternateContentChoice* choice;
    ParseContext* context;
};

// Offers each Fallback element to the enclosing state as if it stood in place of
// mc:AlternateContent; one the enclosing type does not know is kept aside.
class ACFallbackAnyBuilder : public AnyBuilder {
public:
    ACFallbackAnyBuilder(MsoxRelationshipList* relationshipList, CT_LM_AlternateContent_Builder* owner)
        : AnyBuilder(relationshipList), alternate(owner) {}

    bool CreateState(const QualifiedNameHash& name, const AttributeList& attributes, ParsingState* parent) override {
        if (alternate->enclosing->TryChild(name, attributes, parent, alternate->data, true)) {
            alternate->fallbackUsed = true;
            return true;
        }
        XmlNode& kept = alternate->unusedFallback;
        kept.children.push_back(ElementEntry{name, XmlNode{}, nullptr});
        PushOpaqueState(&kept.children.back().content, parent, relationships, nullptr);
        parent->Context()->CurrentState()->Start(name, attributes);
        return true;
    }

private:
    CT_LM_AlternateContent_Builder* alternate;
};

class CT_LM_Fallback_Builder : public iCT_LM_Fallback_Builder {
public:
    CT_LM_Fallback_Builder(MsoxRelationshipList* relationshipList, CT_LM_AlternateContent_Builder* owner)
        : iCT_LM_Fallback_Builder(relationshipList), alternate(owner) {}

    void Begin(const QualifiedNameHash& name) override {
        alternate->fallbackSeen = true;
        alternate->fallbackName = name;
    }
    AnyBuilder* GetAnyBuilder() override { return new ACFallbackAnyBuilder(relationships, alternate); }

private:
    CT_LM_AlternateContent_Builder* alternate;
};

class CT_LM_Choice_Generator : public iCT_LM_Choice_Generator {
public:
    CT_LM_Choice_Generator(MsoxRelationshipList* relationshipContext, AlternateContentChoice* source)
        : iCT_LM_Choice_Generator(relationshipContext), choice(source) {}

    const NamespaceDeclaration* NamespaceDeclarations(const NamespaceDeclaration* defaults) override {
        declarations.clear();
        for (const NamespaceDeclaration* d = defaults; d && d->prefixHash != 0; ++d) declarations.push_back(*d);
        for (const auto& [prefixHash, nsHash] : choice->requiredNamespaces) {
            declarations.push_back(NamespaceDeclaration{prefixHash, NameForHash(prefixHash), NameForHash(nsHash)});
        }
        declarations.push_back(NamespaceDeclaration{});
        return declarations.data();
    }
    VRN::OptionalImpl<lmstring> Get_Requires_Attribute() override {
        lmstring text;
        for (const auto& entry : choice->requiredNamespaces) {
            if (!text.empty()) text += u' ';
            text += NameForHash(entry.first);
        }
        return VRN::OptionalImpl<lmstring>(text);
    }
    // Each captured element in turn, then null.
    AnyGenerator* Get_Any_Generator() override {
        if (next >= choice->content.children.size()) return nullptr;
        return new OpaqueAnyGenerator(context, &choice->content, next++);
    }

private:
    AlternateContentChoice* choice;
    std::vector<NamespaceDeclaration> declarations;
    size_t next = 0;
};

// Writes the wrapped element itself, under mc:Fallback.
class ACFallbackAnyGenerator : public AnyGenerator {
public:
    ACFallbackAnyGenerator(MsoxRelationshipList* relationshipContext, WritingStateBase* writer, ReparentFunction move,
                           uint32_t prefixHash, uint32_t localHash)
        : AnyGenerator(relationshipContext), elementWriter(writer), reparent(move), prefix(prefixHash), local(localHash) {}

    uint32_t NamespaceHash() override { return 0; }
    uint32_t PrefixHash() override { return prefix; }
    uint32_t LocalHash() override { return local; }
    void WriteAny(ExtendedSyOutputHandler& output, WritingStateBase& parent, uint32_t p, uint32_t l) override {
        reparent(elementWriter, &parent, p, l);
        elementWriter->WriteTo(output, prefix, local);
    }

private:
    WritingStateBase* elementWriter;
    ReparentFunction reparent;
    uint32_t prefix;
    uint32_t local;
};

class CT_LM_Fallback_Generator : public iCT_LM_Fallback_Generator {
public:
    CT_LM_Fallback_Generator(MsoxRelationshipList* relationshipContext, WritingStateBase* writer, ReparentFunction move,
                             uint32_t prefixHash, uint32_t localHash)
        : iCT_LM_Fallback_Generator(relationshipContext), elementWriter(writer), reparent(move), prefix(prefixHash),
          local(localHash) {}

    AnyGenerator* Get_Any_Generator() override {
        return new ACFallbackAnyGenerator(context, elementWriter, reparent, prefix, local);
    }

private:
    WritingStateBase* elementWriter;
    ReparentFunction reparent;
    uint32_t prefix;
    uint32_t local;
};

// Replays one kept element with the mc prefix declared on it.
class KeptElementWriter : public WritingState {
public:
    KeptElementWriter(WritingStateBase* parent, uint32_t pp, uint32_t pl, MsoxRelationshipList* relationshipContext,
                      const ElementEntry* kept)
        : WritingState(parent, pp, pl, nullptr), entry(kept) {
        context = relationshipContext;
    }
    XmlNode* GetOpaque() override { return const_cast<XmlNode*>(&entry->content); }
    bool ForceWrite() override { return true; }
    const NamespaceDeclaration* NamespaceDeclarations() override {
        NamespaceDeclaration own{entry->name.prefix, NameForHash(entry->name.prefix), NameForHash(entry->name.ns)};
        NamespaceDeclaration base[2] = {own, NamespaceDeclaration{}};
        declarations.clear();
        XmlNode::CollectNamespaceDeclarations(entry->content, base, declarations);
        return declarations.data();
    }
    void WriteElement(ExtendedSyOutputHandler&, uint32_t, uint32_t) override {}

private:
    const ElementEntry* entry;
    std::vector<NamespaceDeclaration> declarations;
};

}  // namespace

CT_LM_AlternateContent_Builder::CT_LM_AlternateContent_Builder(MsoxRelationshipList* relationshipList,
                                                               ParsingState* enclosingState,
                                                               BuilderBase* enclosingBuilder)
    : iCT_LM_AlternateContent_Builder(relationshipList),
      data(std::make_shared<AlternateContentOpaqueData>()),
      enclosing(enclosingState),
      keeper(dynamic_cast<AlternateContentKeeper*>(enclosingBuilder)) {}

void CT_LM_AlternateContent_Builder::Begin(const QualifiedNameHash&) {}

// Nothing of the element reached the enclosing type: keep it whole rather than
// lose its Choices and Fallback.
void CT_LM_AlternateContent_Builder::End(const QualifiedNameHash& name) {
    if (fallbackUsed || !keeper) return;
    ElementEntry whole{name, XmlNode{}, nullptr};
    const uint32_t mcPrefix = name.prefix;
    for (const AlternateContentChoice& choice : data->choices) {
        ElementEntry entry{QualifiedNameHash{mcPrefix, kChoiceHash, name.ns}, choice.content, nullptr};
        entry.content.attributes.insert(entry.content.attributes.begin(),
                                        Attribute{QualifiedNameHash{kEmptyNameHash, kRequiresHash, kEmptyNameHash},
                                                  choice.requiresText});
        whole.content.children.push_back(std::move(entry));
    }
    if (fallbackSeen) {
        whole.content.children.push_back(ElementEntry{fallbackName, std::move(unusedFallback), nullptr});
    }
    keeper->KeepAlternateContent(whole);
}

iCT_LM_Choice_Builder* CT_LM_AlternateContent_Builder::GetChoiceBuilder() {
    data->choices.emplace_back();
    return new CT_LM_Choice_Builder(relationships, &data->choices.back(), enclosing->Context());
}

iCT_LM_Fallback_Builder* CT_LM_AlternateContent_Builder::GetFallbackBuilder() {
    return new CT_LM_Fallback_Builder(relationships, this);
}

void ReadAlternateContent(ParsingState* enclosing, BuilderBase* builder, const QualifiedNameHash& name,
                          const AttributeList& attributes) {
    if (!builder) {
        PushSkipState(enclosing);
        return;
    }
    auto* alternate = new CT_LM_AlternateContent_Builder(builder->relationships, enclosing, builder);
    CreateChildState<iCT_LM_AlternateContent_Builder, CT_LM_AlternateContent_State>(alternate, enclosing, name,
                                                                                    attributes, AlternateContentData());
}

CT_LM_AlternateContent_Generator::CT_LM_AlternateContent_Generator(MsoxRelationshipList* relationshipContext,
                                                                   WritingStateBase* writer, ReparentFunction move,
                                                                   uint32_t prefixHash, uint32_t localHash,
                                                                   std::shared_ptr<AlternateContentOpaqueData> record)
    : iCT_LM_AlternateContent_Generator(relationshipContext),
      elementWriter(writer),
      reparent(move),
      elementPrefix(prefixHash),
      elementLocal(localHash),
      data(std::move(record)) {
    if (data) next = data->choices.begin();
}

iCT_LM_Choice_Generator* CT_LM_AlternateContent_Generator::Get_Choice_Generator() {
    if (!data || next == data->choices.end()) return nullptr;
    AlternateContentChoice* choice = &*next;
    ++next;
    return new CT_LM_Choice_Generator(context, choice);
}

iCT_LM_Fallback_Generator* CT_LM_AlternateContent_Generator::Get_Fallback_Generator() {
    return new CT_LM_Fallback_Generator(context, elementWriter, reparent, elementPrefix, elementLocal);
}

void WriteInsideAlternateContent(WritingStateBase* parent, MsoxRelationshipList* context, ExtendedSyOutputHandler& output, uint32_t p, uint32_t l,
                                 WritingStateBase* inner, ReparentFunction reparent, uint32_t childPrefixHash,
                                 uint32_t childLocalHash, const std::shared_ptr<AlternateContentOpaqueData>& data) {
    auto* generator = new CT_LM_AlternateContent_Generator(context, inner, reparent, childPrefixHash,
                                                           childLocalHash, data);
    CT_LM_AlternateContent_Writer writer(parent, p, l, generator);
    writer.WriteTo(output, kMcPrefixHash, kAlternateContentHash);
}

void WriteAnyChildWithAlternateContent(WritingStateBase* parent, MsoxRelationshipList* context, ExtendedSyOutputHandler& output, uint32_t p,
                                       uint32_t l, AnyGenerator* generator) {
    if (!generator) return;
    AlternateContentData data = generator->GetAlternateContent();
    if (!data) {
        WriteAnyChild(parent, output, p, l, generator);
        return;
    }
    OpaqueAnyWriter inner(nullptr, 0, 0, generator);
    WriteInsideAlternateContent(parent, context, output, p, l, &inner, &ReparentWriter<OpaqueAnyWriter>,
                                generator->PrefixHash(), generator->LocalHash(), data);
}

void WriteKeptAlternateContent(WritingStateBase* parent, MsoxRelationshipList* context, ExtendedSyOutputHandler& output, uint32_t p, uint32_t l,
                               GeneratorBase* generator) {
    auto* source = dynamic_cast<KeptAlternateContentSource*>(generator);
    if (!source) return;
    const std::vector<ElementEntry>* kept = source->KeptAlternateContent();
    if (!kept) return;
    for (const ElementEntry& entry : *kept) {
        KeptElementWriter writer(parent, p, l, context, &entry);
        writer.WriteTo(output, entry.name.prefix, entry.name.local);
    }
}

}  // namespace VRN::OfficeOpenXML
