// The bases of every generated builder and generator interface: what the reader
// and writer states of the runtime ask of them. The generated schema bindings
// derive their iCT_X_Builder and iCT_X_Generator interfaces from these.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <utility>

#include "base/core/lmstring.h"

#include "ooxml/runtime/OxNameHash.h"

namespace VRN::OfficeOpenXML {

class AlternateContentOpaqueData;
class MsoxRelationshipList;
class XmlNode;
struct NamespaceDeclaration;

class BuilderBase {
public:
    explicit BuilderBase(MsoxRelationshipList* relationshipList = nullptr) : relationships(relationshipList) {}
    virtual ~BuilderBase() = default;
    BuilderBase(const BuilderBase&) = delete;
    BuilderBase& operator=(const BuilderBase&) = delete;

    // A node here captures the element and its subtree as preserved XML.
    virtual XmlNode* GetOpaque() { return nullptr; }
    virtual void SetAlternateContent(const std::shared_ptr<AlternateContentOpaqueData>&) {}
    virtual void AttributesDone() {}
    virtual void Begin(const QualifiedNameHash&) {}
    virtual void End(const QualifiedNameHash&) {}

    // The relationship list of the part being read; not owned.
    MsoxRelationshipList* relationships;
};

class ParsingState;

// The builder of open content (xsd:any): may make a reader state for an element
// it knows; the base makes none.
class AnyBuilder : public BuilderBase {
public:
    using BuilderBase::BuilderBase;
    virtual bool CreateState(const QualifiedNameHash& name,
                             const std::list<std::pair<QualifiedNameHash, lmstring>>& attributes,
                             ParsingState* parent) {
        return false;
    }
};

class GeneratorBase {
public:
    explicit GeneratorBase(MsoxRelationshipList* relationshipContext = nullptr) : context(relationshipContext) {}
    virtual ~GeneratorBase() = default;
    GeneratorBase(const GeneratorBase&) = delete;
    GeneratorBase& operator=(const GeneratorBase&) = delete;

    // Preserved XML to write instead of the element.
    virtual XmlNode* GetOpaque() { return nullptr; }
    // Write the start tag even when nothing else is written inside it.
    virtual bool ForceWrite() { return false; }
    virtual std::shared_ptr<AlternateContentOpaqueData> GetAlternateContent() { return nullptr; }
    virtual const NamespaceDeclaration* NamespaceDeclarations(const NamespaceDeclaration* defaults) {
        return defaults;
    }

    // The relationship context of the part being written; not owned.
    MsoxRelationshipList* context;
};

class ExtendedSyOutputHandler;
class WritingStateBase;

// The generator of one open-content (xsd:any) element: names it by hash and
// writes it (or, under an opened preserved element, its content).
class AnyGenerator : public GeneratorBase {
public:
    using GeneratorBase::GeneratorBase;
    virtual uint32_t NamespaceHash() = 0;
    virtual uint32_t PrefixHash() = 0;
    virtual uint32_t LocalHash() = 0;
    virtual void WriteAny(ExtendedSyOutputHandler& handler, WritingStateBase& writer, uint32_t p, uint32_t l) = 0;
};

}  // namespace VRN::OfficeOpenXML
