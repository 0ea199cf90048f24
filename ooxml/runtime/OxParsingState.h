// The reader state machine: one ParseContext per parse forwards each tokenizer
// event to the current ParsingState; states push child states and delete
// themselves at their end tag. XmlBaseParser feeds it; generated states derive here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <utility>

#include "base/core/lmstring.h"
#include "ooxml/runtime/OxNameHash.h"

namespace VRN::OfficeOpenXML {

class AlternateContentOpaqueData;
class ParseContext;

// Attributes of one start tag in document order: name and value text.
using Attribute = std::pair<QualifiedNameHash, lmstring>;
using AttributeList = std::list<Attribute>;
// The mc:AlternateContent branch data around an element; empty outside one.
using AlternateContentData = std::shared_ptr<AlternateContentOpaqueData>;

// Local-name and namespace hashes of mc:AlternateContent.
constexpr uint32_t kAlternateContentLocalHash = 0x52483B75u;
constexpr uint32_t kMarkupCompatibilityNamespaceHash = 0x2131CC84u;

class ParsingState {
public:
    // With a parent: joins the parent's parse and becomes its current state.
    explicit ParsingState(ParsingState* parent);
    // Pops: the parent becomes current, whatever state was current.
    virtual ~ParsingState();
    ParsingState(const ParsingState&) = delete;
    ParsingState& operator=(const ParsingState&) = delete;

    virtual void Start(const QualifiedNameHash& name, const AttributeList& attributes) = 0;
    // Creates the state of a child the state's type knows; the base takes nothing
    // and answers true.
    virtual bool TryChild(const QualifiedNameHash& name, const AttributeList& attributes, ParsingState* parent,
                          const AlternateContentData& alternateContent, bool acceptAny);
    // Leaves exactly one new current state behind for the child.
    virtual void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) = 0;
    // The state's own end tag: finish and delete itself.
    virtual void End(const QualifiedNameHash& name) = 0;
    virtual void Characters(const lmstring& text) = 0;

    // Makes this parentless state the context's current (root) state.
    void AttachContext(ParseContext* context);

    ParseContext* Context() const { return context; }
    ParsingState* Parent() const { return parent; }

protected:
    ParseContext* context = nullptr;
    ParsingState* parent = nullptr;
};

class ParseContext {
public:
    explicit ParseContext(ParsingState* current = nullptr);
    // Deletes every state still open, innermost first.
    ~ParseContext();
    ParseContext(const ParseContext&) = delete;
    ParseContext& operator=(const ParseContext&) = delete;

    ParsingState* CurrentState() const { return current; }
    void SetCurrentState(ParsingState* state) { current = state; }

    // Forward to the current state; dropped when none is current. StartElement
    // throws CsException 1 when the element leaves more states open than the
    // limit allows (kMaxOpenStates); the states stay owned by the context.
    void StartElement(const QualifiedNameHash& name, const AttributeList& attributes);
    void EndElement(const QualifiedNameHash& name);
    void Characters(const lmstring& text);

    void PushNamespace(const lmstring& prefix, const lmstring& uri);
    void PopNamespace(const lmstring& prefix);
    // Prefix hash -> namespace-URI hash of the declarations in scope.
    const std::map<uint32_t, uint32_t>& Namespaces() const { return namespaces; }

    // States alive in this parse, and whether the limit on them stopped it.
    size_t OpenStates() const { return openStates; }
    bool StateLimitReached() const { return stateLimitReached; }

private:
    friend class ParsingState;

    ParsingState* current;
    std::map<uint32_t, uint32_t> namespaces;
    size_t openStates = 0;
    bool stateLimitReached = false;
};

// Ignores its element and everything inside it, counting nested elements.
class SkipState : public ParsingState {
public:
    explicit SkipState(ParsingState* parent) : ParsingState(parent) {}

    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { ++depth; }
    void End(const QualifiedNameHash& name) override;
    void Characters(const lmstring&) override {}

    int32_t Depth() const { return depth; }

private:
    int32_t depth = 0;
};

// A new SkipState under `parent`; it becomes current. Its Start is never called.
SkipState* PushSkipState(ParsingState* parent);

}  // namespace VRN::OfficeOpenXML
