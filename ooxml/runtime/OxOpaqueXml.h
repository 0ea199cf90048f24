// Preserved XML: markup the engines do not model (extension lists, unbound
// schemas, unchosen branches) is captured by OpaqueState into an XmlNode tree
// while reading and replayed by OpaqueWriter / WriteOpaqueXml when saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/lmstring.h"
#include "ooxml/runtime/OxBindingBase.h"
#include "ooxml/runtime/OxParsingState.h"
#include "ooxml/runtime/OxWritingState.h"

namespace VRN::OfficeOpenXML {

struct ElementEntry;

// A relationship-id attribute resolved while reading; re-created when writing.
struct RelationshipAttribute {
    QualifiedNameHash name;
    lmstring target;
    lmstring type;
    bool internal = true;
    std::shared_ptr<XmlNode> content;
};

// A run of character data and the number of child elements that precede it, so
// that mixed content is written back in its own order.
struct XmlTextRun {
    size_t beforeChild = 0;
    lmstring text;
};

// The content of one preserved element (its own name is kept by its holder).
class XmlNode {
public:
    std::vector<RelationshipAttribute> relationshipAttributes;
    std::vector<Attribute> attributes;
    std::vector<ElementEntry> children;
    std::vector<XmlTextRun> textRuns;

    // All character data of the element, joined in document order.
    lmstring Text() const;
    // Appends a chunk of character data at the current position (after the
    // children read so far).
    void AppendText(const lmstring& chunk);

    // The declarations the element's start tag needs, in ascending order of prefix
    // hash, ended by a {0} entry; `base` entries come first and reserve their
    // prefixes. Nothing is appended when the node uses no namespace.
    static void CollectNamespaceDeclarations(const XmlNode& node, const NamespaceDeclaration* base,
                                             std::vector<NamespaceDeclaration>& out);
};

struct ElementEntry {
    QualifiedNameHash name;
    XmlNode content;
    std::shared_ptr<AlternateContentOpaqueData> alternateContent;
};

// Records its element into `node`; nested elements get opaque states of their own.
class OpaqueState : public ParsingState {
public:
    // `builder` (may be null) is owned from here on and deleted with the state.
    OpaqueState(XmlNode* node, ParsingState* parent, MsoxRelationshipList* relationships, BuilderBase* builder);
    ~OpaqueState() override;

    void Start(const QualifiedNameHash& name, const AttributeList& attributes) override;
    // Takes every child.
    bool TryChild(const QualifiedNameHash& name, const AttributeList& attributes, ParsingState* parent,
                  const AlternateContentData& alternateContent, bool acceptAny) override;
    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override;
    void End(const QualifiedNameHash& name) override;
    void Characters(const lmstring& text) override;

private:
    XmlNode* node;
    MsoxRelationshipList* relationships;
    BuilderBase* builder;
};

OpaqueState* PushOpaqueState(XmlNode* node, ParsingState* parent, MsoxRelationshipList* relationships,
                             BuilderBase* builder);

// The state of an xsd:any child: captured when the any-builder offers a node,
// else made by the any-builder, else skipped. The any-builder is handed over.
void CreateAnyChildState(ParsingState* state, const QualifiedNameHash& name, const AttributeList& attributes,
                         AnyBuilder* anyBuilder);

// Replays a preserved element.
class OpaqueWriter : public WritingState {
public:
    OpaqueWriter(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash,
                 MsoxRelationshipList* context, XmlNode* node);

    XmlNode* GetOpaque() override { return node; }
    bool ForceWrite() override { return true; }
    const NamespaceDeclaration* NamespaceDeclarations() override;
    void WriteElement(ExtendedSyOutputHandler&, uint32_t, uint32_t) override {}

private:
    XmlNode* node;
    std::vector<NamespaceDeclaration> declarations;
};

// Writes one open-content child and deletes its generator (null: nothing).
void WriteAnyChild(WritingStateBase* parent, ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l,
                   AnyGenerator* generator);

// The writer of one preserved open-content element; owns its generator.
class OpaqueAnyWriter : public WritingState {
public:
    OpaqueAnyWriter(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash,
                    AnyGenerator* generator);
    ~OpaqueAnyWriter() override;

    bool ForceWrite() override;
    // The element's own namespace, and those its preserved attributes and
    // children use, so the element stands well-formed wherever it lands.
    const NamespaceDeclaration* NamespaceDeclarations() override;
    void WriteElement(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) override;

private:
    AnyGenerator* any;
    NamespaceDeclaration own[2];
    std::vector<NamespaceDeclaration> declarations;
};

// Open content written back from preserved XML: the children of `node`, one at a
// time from `index`.
class OpaqueAnyGenerator : public AnyGenerator {
public:
    OpaqueAnyGenerator(MsoxRelationshipList* context, XmlNode* node, size_t index);

    XmlNode* GetOpaque() override { return Current() ? &Current()->content : nullptr; }
    bool ForceWrite() override { return Current() != nullptr; }
    uint32_t NamespaceHash() override { return Current() ? Current()->name.ns : 0; }
    uint32_t PrefixHash() override { return Current() ? Current()->name.prefix : 0; }
    uint32_t LocalHash() override { return Current() ? Current()->name.local : 0; }
    void WriteAny(ExtendedSyOutputHandler& handler, WritingStateBase& writer, uint32_t p, uint32_t l) override;

private:
    ElementEntry* Current() const { return index < node->children.size() ? &node->children[index] : nullptr; }
    XmlNode* node;
    size_t index;
};

// Writes the attributes, text and children of a preserved element into the
// element that `writer` opens under (p, l).
void WriteOpaqueXml(ExtendedSyOutputHandler& handler, WritingStateBase& writer, uint32_t p, uint32_t l,
                    MsoxRelationshipList* context, const XmlNode& node);

}  // namespace VRN::OfficeOpenXML
