// The shared machinery of the generated schema bindings: child-state creation,
// the opaque builder and generator wrappers, and the write context that choice
// items write under. Open content (AnyGenerator, WriteAnyChild) is preserved XML's.
#pragma once

#include <cstdint>
#include <vector>

#include "ooxml/runtime/OxBindingBase.h"
#include "ooxml/runtime/OxOpaqueXml.h"
#include "ooxml/runtime/OxParsingState.h"
#include "ooxml/runtime/OxWritingState.h"

namespace VRN::OfficeOpenXML {

// Creates and starts the reader state of a complex child. The builder is handed
// over: a null one skips the child, one that offers a node has the child captured
// as preserved XML, any other gets a new S(parent, builder).
template <class B, class S>
void CreateChildState(B* builder, ParsingState* parent, const QualifiedNameHash& name,
                      const AttributeList& attributes, const AlternateContentData& alternateContent) {
    if (!builder) {
        PushSkipState(parent);
        return;
    }
    try {
        builder->SetAlternateContent(AlternateContentData(alternateContent));
    } catch (...) {
        delete builder;
        throw;
    }
    XmlNode* node = nullptr;
    try {
        node = builder->GetOpaque();
    } catch (...) {
        delete builder;
        throw;
    }
    if (node) {
        PushOpaqueState(node, parent, builder->relationships, builder);
    } else {
        new S(parent, builder);
    }
    parent->Context()->CurrentState()->Start(name, attributes);
}

// What a choice item writes under: the output, the parent writer and its names.
struct WriteContext {
    ExtendedSyOutputHandler& output;
    WritingStateBase* writer;
    uint32_t prefixHash;
    uint32_t localHash;
    MsoxRelationshipList* context;
};

// A do-nothing builder whose element is captured into `target` as preserved XML.
template <class T>
class OpaqueBuilder : public T {
public:
    OpaqueBuilder(MsoxRelationshipList* relationshipList, XmlNode* target) : node(target) {
        this->relationships = relationshipList;
    }
    XmlNode* GetOpaque() override { return node; }

private:
    XmlNode* node;
};

// A do-nothing generator that replays a preserved element in place of its own.
template <class T>
class OpaqueGenerator : public T {
public:
    explicit OpaqueGenerator(XmlNode* preserved, MsoxRelationshipList* relationshipContext = nullptr)
        : node(preserved) {
        this->context = relationshipContext;
    }
    XmlNode* GetOpaque() override { return node; }
    bool ForceWrite() override { return true; }
    const NamespaceDeclaration* NamespaceDeclarations(const NamespaceDeclaration* defaults) override {
        declarations.clear();
        if (node) XmlNode::CollectNamespaceDeclarations(*node, defaults, declarations);
        return declarations.empty() ? nullptr : declarations.data();
    }

private:
    XmlNode* node;
    std::vector<NamespaceDeclaration> declarations;
};

}  // namespace VRN::OfficeOpenXML
