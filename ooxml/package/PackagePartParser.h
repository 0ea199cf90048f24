// The root reader state of a part: waits for the part's root element (matched by
// namespace and local name, any prefix) and hands it to the reader state of the
// root's type; any other root element is ignored with everything in it.
#pragma once

#include <cstdint>

#include "ooxml/runtime/OxOpaqueXml.h"
#include "ooxml/runtime/OxParsingState.h"
#include "ooxml/runtime/OxXmlBaseParser.h"

namespace VRN::OfficeOpenXML {

template <class Builder, class RootState, uint32_t NamespaceHash, uint32_t LocalHash>
class TopLevelState : public ParsingState {
public:
    // Takes the builder over; the parser that gets this state deletes it.
    TopLevelState(ParsingState* parentState, Builder* rootBuilder) : ParsingState(parentState), builder(rootBuilder) {}
    ~TopLevelState() override { delete builder; }

    void Start(const QualifiedNameHash&, const AttributeList&) override {}

    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override {
        if (name.local != LocalHash || name.ns != NamespaceHash) return;
        Builder* b = builder;
        builder = nullptr;
        if (!b) {
            PushSkipState(this);
            return;
        }
        XmlNode* node = nullptr;
        try {
            b->SetAlternateContent(nullptr);
            node = b->GetOpaque();
        } catch (...) {
            delete b;
            throw;
        }
        if (node) {
            PushOpaqueState(node, this, b->relationships, b);
        } else {
            new RootState(this, b);
        }
        Context()->CurrentState()->Start(name, attributes);
    }

    void End(const QualifiedNameHash&) override { delete this; }
    void Characters(const lmstring&) override {}

private:
    Builder* builder;
};

}  // namespace VRN::OfficeOpenXML
