// libFuzzer target of the OOXML XML reader: the same bytes are parsed with skip
// states only, then captured whole as preserved XML and written back. The seed
// corpus in fuzz/corpus/xml_parser/ replays as an ordinary test.
#include <cstddef>
#include <cstdint>

#include "base/core/CsException.h"
#include "ooxml/runtime/OxOpaqueXml.h"
#include "ooxml/runtime/OxParsingState.h"
#include "ooxml/runtime/OxXmlBaseParser.h"

namespace {

using namespace VRN::OfficeOpenXML;

class FuzzSkipRoot : public ParsingState {
public:
    FuzzSkipRoot() : ParsingState(nullptr) {}
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { PushSkipState(this); }
    void End(const QualifiedNameHash&) override { delete this; }
    void Characters(const lmstring&) override {}
};

class FuzzCaptureRoot : public ParsingState {
public:
    explicit FuzzCaptureRoot(XmlNode* container) : ParsingState(nullptr), container(container) {}
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash& name, const AttributeList& attributes) override {
        container->children.push_back(ElementEntry{name, XmlNode{}, nullptr});
        PushOpaqueState(&container->children.back().content, this, nullptr, nullptr);
        context->CurrentState()->Start(name, attributes);
    }
    void End(const QualifiedNameHash&) override {}
    void Characters(const lmstring&) override {}

private:
    XmlNode* container;
};

// Formats everything and throws it away.
class DiscardingOutput : public ExtendedSyOutputHandler {
public:
    DiscardingOutput() : ExtendedSyOutputHandler(nullptr) {}
    void Write(const lmstring& text) override { written += text.size(); }
    size_t written = 0;
};

void ParseSkipping(const uint8_t* data, size_t size) {
    XmlBaseParser parser(new FuzzSkipRoot);
    try {
        parser.ParseBytes(data, size);
    } catch (const CsException&) {
    }
}

void CaptureAndReplay(const uint8_t* data, size_t size) {
    XmlNode container;
    {
        XmlBaseParser parser(new FuzzCaptureRoot(&container));
        try {
            parser.ParseBytes(data, size);
        } catch (const CsException&) {
        }
    }
    DiscardingOutput output;
    for (const ElementEntry& entry : container.children) {
        OpaqueWriter writer(nullptr, 0, 0, nullptr, const_cast<XmlNode*>(&entry.content));
        try {
            writer.WriteTo(output, entry.name.prefix, entry.name.local);
        } catch (const CsException&) {
            // A name past the registry's ceiling cannot be written back.
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParseSkipping(data, size);
    CaptureAndReplay(data, size);
    return 0;
}
