// Capture of preserved XML into XmlNode trees and its replay through writers.
// Depth stays within the parse's state limit, so the recursive replay and the
// node destructors are bounded by it too.
#include "ooxml/runtime/OxOpaqueXml.h"

#include <map>

namespace VRN::OfficeOpenXML {

namespace {

constexpr uint32_t kDrawingMainNamespaceHash = 0x615EA884u;
constexpr uint32_t kGraphicDataLocalHash = 0xE6B4357Cu;

void CollectNamespaces(const XmlNode& node, std::map<uint32_t, uint32_t>& map) {
    auto note = [&map](const QualifiedNameHash& name) {
        if (name.ns != 0 && map.find(name.prefix) == map.end()) map[name.prefix] = name.ns;
    };
    for (const Attribute& a : node.attributes) note(a.first);
    for (const RelationshipAttribute& a : node.relationshipAttributes) note(a.name);
    for (const ElementEntry& child : node.children) {
        note(child.name);
        // a:graphicData holds foreign markup whose prefixes its writer declares here.
        if (child.name.ns == kDrawingMainNamespaceHash && child.name.local == kGraphicDataLocalHash) {
            CollectNamespaces(child.content, map);
        }
    }
}

void WriteChildren(ExtendedSyOutputHandler& handler, WritingStateBase& writer, uint32_t p, uint32_t l,
                   MsoxRelationshipList* context, const XmlNode& node) {
    VRN::CSyGenerator& generator = handler.GetGenerator();
    auto run = node.textRuns.begin();
    for (size_t i = 0; i <= node.children.size(); ++i) {
        for (; run != node.textRuns.end() && run->beforeChild <= i; ++run) {
            writer.EnsureStartTag(handler, p, l);
            generator.Characters(run->text);
        }
        if (i == node.children.size()) break;
        const ElementEntry& entry = node.children[i];
        OpaqueWriter child(&writer, p, l, context, const_cast<XmlNode*>(&entry.content));
        child.WriteTo(handler, entry.name.prefix, entry.name.local);
    }
}

}  // namespace

lmstring XmlNode::Text() const {
    lmstring all;
    for (const XmlTextRun& run : textRuns) all += run.text;
    return all;
}

void XmlNode::AppendText(const lmstring& chunk) {
    if (chunk.empty()) return;
    if (!textRuns.empty() && textRuns.back().beforeChild == children.size()) {
        textRuns.back().text += chunk;
        return;
    }
    textRuns.push_back(XmlTextRun{children.size(), chunk});
}

void XmlNode::CollectNamespaceDeclarations(const XmlNode& node, const NamespaceDeclaration* base,
                                           std::vector<NamespaceDeclaration>& out) {
    std::map<uint32_t, uint32_t> map;
    for (const NamespaceDeclaration* entry = base; entry && entry->prefixHash != 0; ++entry) {
        map[entry->prefixHash] = 0;
        out.push_back(*entry);
    }
    CollectNamespaces(node, map);
    if (map.empty()) return;
    for (const auto& [prefixHash, nsHash] : map) {
        if (nsHash == 0) continue;
        lmstring prefix = NameForHash(prefixHash);
        lmstring uri = NameForHash(nsHash);
        if (!prefix.empty() && !uri.empty()) out.push_back(NamespaceDeclaration{prefixHash, prefix, uri});
    }
    out.push_back(NamespaceDeclaration{});
}

OpaqueState::OpaqueState(XmlNode* target, ParsingState* parentState, MsoxRelationshipList* relationshipList,
                         BuilderBase* owned)
    : ParsingState(parentState), node(target), relationships(relationshipList), builder(owned) {}

OpaqueState::~OpaqueState() { delete builder; }

void OpaqueState::Start(const QualifiedNameHash& name, const AttributeList& attributes) {
    if (builder) builder->Begin(name);
    // Relationship-id attributes are kept as written: the lists of the package
    // and DrawingML parts do not re-create relationships inside preserved XML.
    for (const Attribute& a : attributes) node->attributes.push_back(a);
}

bool OpaqueState::TryChild(const QualifiedNameHash& name, const AttributeList& attributes, ParsingState* parentState,
                           const AlternateContentData& alternateContent, bool) {
    node->children.push_back(ElementEntry{name, XmlNode{}, alternateContent});
    PushOpaqueState(&node->children.back().content, parentState, relationships, nullptr);
    context->CurrentState()->Start(name, attributes);
    return true;
}

void OpaqueState::OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) {
    // mc:AlternateContent inside preserved XML is kept literally, branches and all.
    TryChild(name, attributes, this, AlternateContentData(), true);
}

void OpaqueState::End(const QualifiedNameHash& name) {
    if (builder) {
        builder->AttributesDone();
        builder->End(name);
    }
    delete this;
}

void OpaqueState::Characters(const lmstring& text) { node->AppendText(text); }

OpaqueState* PushOpaqueState(XmlNode* node, ParsingState* parent, MsoxRelationshipList* relationships,
                             BuilderBase* builder) {
    return new OpaqueState(node, parent, relationships, builder);
}

void CreateAnyChildState(ParsingState* state, const QualifiedNameHash& name, const AttributeList& attributes,
                         AnyBuilder* anyBuilder) {
    if (!anyBuilder) {
        PushSkipState(state);
        return;
    }
    if (XmlNode* container = anyBuilder->GetOpaque()) {
        container->children.push_back(ElementEntry{name, XmlNode{}, nullptr});
        PushOpaqueState(&container->children.back().content, state, anyBuilder->relationships, anyBuilder);
        state->Context()->CurrentState()->Start(name, attributes);
        return;
    }
    bool created = false;
    try {
        created = anyBuilder->CreateState(name, attributes, state);
    } catch (...) {
        delete anyBuilder;
        throw;
    }
    if (!created) PushSkipState(state);
    delete anyBuilder;
}

OpaqueWriter::OpaqueWriter(WritingStateBase* parentWriter, uint32_t pph, uint32_t plh,
                           MsoxRelationshipList* relationshipContext, XmlNode* preserved)
    : WritingState(parentWriter, pph, plh, nullptr), node(preserved) {
    context = relationshipContext;
}

const NamespaceDeclaration* OpaqueWriter::NamespaceDeclarations() {
    declarations.clear();
    XmlNode::CollectNamespaceDeclarations(*node, nullptr, declarations);
    return declarations.empty() ? nullptr : declarations.data();
}

void WriteOpaqueXml(ExtendedSyOutputHandler& handler, WritingStateBase& writer, uint32_t p, uint32_t l,
                    MsoxRelationshipList* context, const XmlNode& node) {
    writer.EnsureStartTag(handler, p, l);
    VRN::CSyGenerator& generator = handler.GetGenerator();
    for (const Attribute& a : node.attributes) {
        lmstring local = RequireNameForHash(a.first.local);
        uint32_t prefixHash = a.first.prefix;
        lmstring prefix = (prefixHash == 0 || prefixHash == kEmptyNameHash) ? lmstring() : RequireNameForHash(prefixHash);
        generator.AddAttribute(prefix, local, a.second);
    }
    WriteChildren(handler, writer, p, l, context, node);
}

void WriteAnyChild(WritingStateBase* parent, ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l,
                   AnyGenerator* generator) {
    if (!generator) return;
    if (generator->GetOpaque()) {
        OpaqueAnyWriter writer(parent, p, l, generator);
        writer.WriteTo(handler, generator->PrefixHash(), generator->LocalHash());
        return;
    }
    std::unique_ptr<AnyGenerator> owned(generator);
    if (parent) {
        generator->WriteAny(handler, *parent, p, l);
    }
}

OpaqueAnyWriter::OpaqueAnyWriter(WritingStateBase* parentWriter, uint32_t pph, uint32_t plh, AnyGenerator* gen)
    : WritingState(parentWriter, pph, plh, gen), any(gen) {
    uint32_t nsHash = gen->NamespaceHash();
    if (nsHash != 0) {
        uint32_t prefixHash = gen->PrefixHash();
        own[0] = NamespaceDeclaration{prefixHash, NameForHash(prefixHash), NameForHash(nsHash)};
    }
}

const NamespaceDeclaration* OpaqueAnyWriter::NamespaceDeclarations() {
    XmlNode* node = any->GetOpaque();
    if (!node) return own;
    declarations.clear();
    XmlNode::CollectNamespaceDeclarations(*node, own, declarations);
    return declarations.empty() ? own : declarations.data();
}

OpaqueAnyWriter::~OpaqueAnyWriter() { delete any; }

bool OpaqueAnyWriter::ForceWrite() { return any->ForceWrite(); }

void OpaqueAnyWriter::WriteElement(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) {
    any->WriteAny(handler, *this, p, l);
}

OpaqueAnyGenerator::OpaqueAnyGenerator(MsoxRelationshipList* relationshipContext, XmlNode* preserved, size_t at)
    : AnyGenerator(relationshipContext), node(preserved), index(at) {}

void OpaqueAnyGenerator::WriteAny(ExtendedSyOutputHandler& handler, WritingStateBase& writer, uint32_t p,
                                  uint32_t l) {
    if (ElementEntry* entry = Current()) WriteOpaqueXml(handler, writer, p, l, context, entry->content);
}

}  // namespace VRN::OfficeOpenXML
