// Reading speed of the OOXML XML reader: a generated ~100 MB document part parsed
// through the state machine with skip states, against expat alone on the same
// bytes (the floor: tokenizing with handlers that do nothing); and name hashing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <expat.h>
#include <string>

#include "ooxml/runtime/OxNameHash.h"
#include "ooxml/runtime/OxParsingState.h"
#include "ooxml/runtime/OxXmlBaseParser.h"

namespace {

using namespace VRN::OfficeOpenXML;

// A WordprocessingML-shaped part: namespaces, prefixed attributes, text runs.
const std::string& LargePart() {
    static const std::string part = [] {
        std::string s =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>";
        const std::string paragraph =
            "<w:p w:rsidR=\"00A1B2C3\"><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"120\" "
            "w:line=\"276\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">"
            "The quick brown fox jumps over the lazy dog &amp; keeps running. </w:t></w:r><w:r><w:t>"
            "Second run of text in the same paragraph.</w:t></w:r></w:p>";
        s.reserve(100u * 1024u * 1024u + paragraph.size() + 64);
        while (s.size() < 100u * 1024u * 1024u) s += paragraph;
        s += "</w:body></w:document>";
        return s;
    }();
    return part;
}

class SkipRoot : public ParsingState {
public:
    SkipRoot() : ParsingState(nullptr) {}
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { PushSkipState(this); }
    void End(const QualifiedNameHash&) override { delete this; }
    void Characters(const lmstring&) override {}
};

void StateMachineWithSkipStates(benchmark::State& state) {
    const std::string& part = LargePart();
    for (auto _ : state) {
        XmlBaseParser parser(new SkipRoot);
        parser.ParseBytes(part.data(), part.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(part.size()));
}

// Reads the root element with a state of its own, so every element of the body
// reaches a state through the context (the shape of a real binding's reading).
class BodyRoot : public ParsingState {
public:
    BodyRoot() : ParsingState(nullptr) {}
    void Start(const QualifiedNameHash&, const AttributeList&) override {}
    void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { new Level(this); }
    void End(const QualifiedNameHash&) override {}
    void Characters(const lmstring&) override {}

    class Level : public ParsingState {
    public:
        explicit Level(ParsingState* parent) : ParsingState(parent) {}
        void Start(const QualifiedNameHash&, const AttributeList&) override {}
        void OnChildElement(const QualifiedNameHash&, const AttributeList&) override { new Level(this); }
        void End(const QualifiedNameHash&) override { delete this; }
        void Characters(const lmstring& text) override { benchmark::DoNotOptimize(text.size()); }
    };
};

void StateMachineWithAStatePerElement(benchmark::State& state) {
    const std::string& part = LargePart();
    for (auto _ : state) {
        XmlBaseParser parser(new BodyRoot);
        parser.ParseBytes(part.data(), part.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(part.size()));
}

void XMLCALL NoStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL NoEnd(void*, const XML_Char*) {}
void XMLCALL NoText(void*, const XML_Char*, int) {}
void XMLCALL NoNsStart(void*, const XML_Char*, const XML_Char*) {}
void XMLCALL NoNsEnd(void*, const XML_Char*) {}

// expat alone, configured as the reader configures it, fed the same 4096-byte pieces.
void ExpatAlone(benchmark::State& state) {
    const std::string& part = LargePart();
    for (auto _ : state) {
        XML_Parser p = XML_ParserCreateNS(nullptr, XML_Char('\n'));
        XML_SetReturnNSTriplet(p, 1);
        XML_SetElementHandler(p, NoStart, NoEnd);
        XML_SetCharacterDataHandler(p, NoText);
        XML_SetNamespaceDeclHandler(p, NoNsStart, NoNsEnd);
        size_t offset = 0;
        for (;;) {
            size_t n = std::min<size_t>(4096, part.size() - offset);
            void* buffer = XML_GetBuffer(p, 4096);
            std::memcpy(buffer, part.data() + offset, n);
            offset += n;
            if (XML_ParseBuffer(p, static_cast<int>(n), n == 0) != XML_STATUS_OK) state.SkipWithError("expat failed");
            if (n == 0) break;
        }
        XML_ParserFree(p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(part.size()));
}

void HashNames(benchmark::State& state) {
    const char16_t* names[] = {u"p", u"rPr", u"AlternateContent", u"graphicData",
                               u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"};
    size_t units = 0;
    for (const char16_t* n : names) units += std::char_traits<char16_t>::length(n);
    for (auto _ : state) {
        for (const char16_t* n : names) benchmark::DoNotOptimize(HashName(n));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * units * sizeof(char16_t)));
}

void SplitTriplets(benchmark::State& state) {
    const char16_t* name = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main\nspacing\nw";
    for (auto _ : state) benchmark::DoNotOptimize(SplitQualifiedName(name));
}

}  // namespace

BENCHMARK(ExpatAlone)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(StateMachineWithSkipStates)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(StateMachineWithAStatePerElement)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(HashNames);
BENCHMARK(SplitTriplets);
