// The parse context's event dispatch, the push-and-pop life of reader states and
// the skipping state. States live on the heap and are owned by the parse.
#include "ooxml/runtime/OxParsingState.h"

#include "base/core/CsException.h"
#include "ooxml/runtime/OxLimits.h"

namespace VRN::OfficeOpenXML {

ParsingState::ParsingState(ParsingState* parentState) {
    if (!parentState) return;
    parent = parentState;
    context = parentState->context;
    if (context) {
        context->current = this;
        ++context->openStates;
    }
}

ParsingState::~ParsingState() {
    if (context) {
        context->current = parent;
        --context->openStates;
    }
}

bool ParsingState::TryChild(const QualifiedNameHash&, const AttributeList&, ParsingState*,
                            const AlternateContentData&, bool) {
    return true;
}

void ParsingState::AttachContext(ParseContext* ctx) {
    if (context == ctx) return;
    if (context) --context->openStates;
    context = ctx;
    if (ctx) {
        ctx->current = this;
        ++ctx->openStates;
    }
}

ParseContext::ParseContext(ParsingState* currentState) : current(currentState) {}

ParseContext::~ParseContext() {
    // Each deletion makes the deleted state's parent current.
    while (current) {
        ParsingState* state = current;
        delete state;
        if (current == state) current = nullptr;  // a state built outside this context
    }
    namespaces.clear();
}

void ParseContext::StartElement(const QualifiedNameHash& name, const AttributeList& attributes) {
    if (!current) return;
    current->OnChildElement(name, attributes);
    if (openStates > kMaxOpenStates) {
        stateLimitReached = true;
        throw CsException(1);
    }
}

void ParseContext::EndElement(const QualifiedNameHash& name) {
    if (current) current->End(name);
}

void ParseContext::Characters(const lmstring& text) {
    if (current) current->Characters(text);
}

void ParseContext::PushNamespace(const lmstring& prefix, const lmstring& uri) {
    if (!current) return;
    uint32_t prefixHash = HashAndRegister(prefix);
    namespaces[prefixHash] = HashAndRegister(uri);
}

void ParseContext::PopNamespace(const lmstring& prefix) {
    if (!current) return;
    size_t length = 0;
    namespaces.erase(HashName(prefix.data(), prefix.size(), &length));
}

void SkipState::End(const QualifiedNameHash&) {
    if (depth == 0) {
        delete this;
        return;
    }
    --depth;
}

SkipState* PushSkipState(ParsingState* parent) { return new SkipState(parent); }

}  // namespace VRN::OfficeOpenXML
