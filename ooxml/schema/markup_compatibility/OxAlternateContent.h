// Alternate content: the record of the mc:Choice branches read beside an
// mc:Fallback, the builders and generators that implement the markup-compatibility
// binding, and the steps that read an mc:AlternateContent child and wrap a written one.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "ooxml/runtime/OxOpaqueXml.h"
#include "ooxml/schema/markup_compatibility/OxMarkupCompatibility.h"

namespace VRN::OfficeOpenXML {

// One mc:Choice as read: the prefixes its "Requires" named that were in scope
// (prefix hash -> namespace hash) and its elements, captured as preserved XML.
struct AlternateContentChoice {
    std::map<uint32_t, uint32_t> requiredNamespaces;
    XmlNode content;
    lmstring requiresText;  // the attribute as written, for keeping an unused element whole
};

// The mc:Choice branches around elements read from an mc:Fallback, in document order.
class AlternateContentOpaqueData {
public:
    std::list<AlternateContentChoice> choices;
};

// Builders that keep an mc:AlternateContent none of whose Fallback content their
// type could read (or which has no Fallback) implement this beside their builder
// interface; the element arrives whole, as preserved XML, at its end tag.
class AlternateContentKeeper {
public:
    virtual ~AlternateContentKeeper() = default;
    virtual void KeepAlternateContent(const ElementEntry& element) = 0;
};

// Generators that hand such kept elements back implement this; the writer replays
// them after the element's other content.
class KeptAlternateContentSource {
public:
    virtual ~KeptAlternateContentSource() = default;
    virtual const std::vector<ElementEntry>* KeptAlternateContent() = 0;
};

// The builder through which a reader state reads an mc:AlternateContent child.
class CT_LM_AlternateContent_Builder : public VRN::Markup_compatibility::iCT_LM_AlternateContent_Builder {
public:
    CT_LM_AlternateContent_Builder(MsoxRelationshipList* relationships, ParsingState* enclosingState,
                                   BuilderBase* enclosingBuilder = nullptr);

    void Begin(const QualifiedNameHash& name) override;
    void End(const QualifiedNameHash& name) override;
    VRN::Markup_compatibility::iCT_LM_Choice_Builder* GetChoiceBuilder() override;
    VRN::Markup_compatibility::iCT_LM_Fallback_Builder* GetFallbackBuilder() override;

    std::shared_ptr<AlternateContentOpaqueData> data;
    ParsingState* enclosing;
    AlternateContentKeeper* keeper;
    bool fallbackSeen = false;
    bool fallbackUsed = false;
    QualifiedNameHash fallbackName;
    XmlNode unusedFallback;  // Fallback elements the enclosing type did not know
};

// Reads an mc:AlternateContent child of `enclosing` (whose builder is `builder`).
void ReadAlternateContent(ParsingState* enclosing, BuilderBase* builder, const QualifiedNameHash& name,
                          const AttributeList& attributes);

using ReparentFunction = void (*)(WritingStateBase* writer, WritingStateBase* parent, uint32_t prefixHash,
                                  uint32_t localHash);

template <class W>
void ReparentWriter(WritingStateBase* writer, WritingStateBase* parent, uint32_t prefixHash, uint32_t localHash) {
    static_cast<W*>(writer)->SetParent(parent, prefixHash, localHash);
}

// The generator of the mc:AlternateContent written around one element.
class CT_LM_AlternateContent_Generator : public VRN::Markup_compatibility::iCT_LM_AlternateContent_Generator {
public:
    CT_LM_AlternateContent_Generator(MsoxRelationshipList* context, WritingStateBase* elementWriter,
                                     ReparentFunction reparent, uint32_t elementPrefixHash, uint32_t elementLocalHash,
                                     std::shared_ptr<AlternateContentOpaqueData> data);

    VRN::Markup_compatibility::iCT_LM_Choice_Generator* Get_Choice_Generator() override;
    VRN::Markup_compatibility::iCT_LM_Fallback_Generator* Get_Fallback_Generator() override;

private:
    WritingStateBase* elementWriter;
    ReparentFunction reparent;
    uint32_t elementPrefix;
    uint32_t elementLocal;
    std::shared_ptr<AlternateContentOpaqueData> data;
    std::list<AlternateContentChoice>::iterator next;
};

// Writes the detached `inner` writer inside a new mc:AlternateContent under
// `parent`: the kept Choices first, then inner in mc:Fallback.
void WriteInsideAlternateContent(WritingStateBase* parent, MsoxRelationshipList* context, ExtendedSyOutputHandler& output, uint32_t p, uint32_t l,
                                 WritingStateBase* inner, ReparentFunction reparent, uint32_t childPrefixHash,
                                 uint32_t childLocalHash, const std::shared_ptr<AlternateContentOpaqueData>& data);

// Open content, wrapped in mc:AlternateContent when its generator hands data back.
void WriteAnyChildWithAlternateContent(WritingStateBase* parent, MsoxRelationshipList* context, ExtendedSyOutputHandler& output, uint32_t p,
                                       uint32_t l, AnyGenerator* generator);

// Replays the kept mc:AlternateContent elements of a generator that has any.
void WriteKeptAlternateContent(WritingStateBase* parent, MsoxRelationshipList* context, ExtendedSyOutputHandler& output, uint32_t p, uint32_t l,
                               GeneratorBase* generator);

}  // namespace VRN::OfficeOpenXML
