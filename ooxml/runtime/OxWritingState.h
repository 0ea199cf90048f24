// Writer states: one writer per element, which opens its start tag lazily (parents
// first) with the namespace declarations not yet in scope, writes attributes and
// text through the part's output handler, and closes the element. Generated
// CT_X_Writer classes derive from WritingState.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "base/core/lmstring.h"
#include "ooxml/runtime/OxBindingBase.h"
#include "ooxml/runtime/OxNameHash.h"
#include "ooxml/runtime/SyGenerator.h"

namespace VRN::OfficeOpenXML {

// One declaration a start tag may need; arrays of these end with prefixHash 0.
struct NamespaceDeclaration {
    uint32_t prefixHash = 0;  // kEmptyNameHash with an empty prefix: the default namespace
    lmstring prefix;
    lmstring uri;
};

class ExtendedSyOutputHandler;

class WritingStateBase {
public:
    WritingStateBase(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash);
    virtual ~WritingStateBase() = default;
    WritingStateBase(const WritingStateBase&) = delete;
    WritingStateBase& operator=(const WritingStateBase&) = delete;

    virtual XmlNode* GetOpaque() { return nullptr; }
    virtual bool ForceWrite() { return false; }
    virtual const NamespaceDeclaration* NamespaceDeclarations() = 0;
    // Writes the element's attributes and content; p and l are its own name.
    virtual void WriteElement(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) = 0;
    virtual void Write(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) { WriteElement(handler, p, l); }

    // Opens the start tag once, opening pending ancestors first. A name hash
    // without text throws CsException 1 (no element is written nameless).
    void EnsureStartTag(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l);
    // Writes the whole element under the name (p, l); an element with nothing
    // inside it and no forced start tag is left out altogether.
    void WriteTo(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l);
    // Attribute prefix hash 0: an attribute without prefix.
    void WriteAttribute(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l, uint32_t attributePrefixHash,
                        uint32_t attributeLocalHash, const lmstring& text);
    void WriteValAttribute(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l, uint32_t attributePrefixHash,
                           const lmstring& text);
    void WriteText(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l, const lmstring& text);
    // Adds xml:space="preserve" first when the text begins or ends with white space.
    void WriteTextPreservingSpace(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l, const lmstring& text);

    bool Started() const { return started; }
    WritingStateBase* Parent() const { return parent; }

protected:
    bool started = false;
    WritingStateBase* parent;
    uint32_t parentPrefixHash;
    uint32_t parentLocalHash;
    std::set<uint32_t> declared;
};

// Base of the generated writers: content comes from a generator (not owned here;
// the generated writers delete theirs), relationships from its context.
class WritingState : public WritingStateBase {
public:
    WritingState(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash,
                 GeneratorBase* generator);

    void SetParent(WritingStateBase* parent, uint32_t parentPrefixHash, uint32_t parentLocalHash);
    // Replays preserved XML when GetOpaque answers a node, else WriteElement.
    void Write(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) override;

    MsoxRelationshipList* Context() const { return context; }
    GeneratorBase* Generator() const { return generator; }

protected:
    MsoxRelationshipList* context;
    GeneratorBase* generator;
};

// Output of one part: formats through its CSyGenerator and writes UTF-8 through
// the engine file functions. Every failed conversion or write throws CsException 1.
class ExtendedSyOutputHandler : public VRN::MSyOutputHandler {
public:
    explicit ExtendedSyOutputHandler(void* file);
    ~ExtendedSyOutputHandler() override;
    ExtendedSyOutputHandler(const ExtendedSyOutputHandler&) = delete;
    ExtendedSyOutputHandler& operator=(const ExtendedSyOutputHandler&) = delete;

    void Output(const lmstring& piece, bool isCharacterData) override { Write(piece); }
    // Converts to UTF-8 and writes it; an empty text writes nothing.
    virtual void Write(const lmstring& text);

    VRN::CSyGenerator& GetGenerator();
    bool IsDeclared(uint32_t prefixHash) const { return inScope.count(prefixHash) != 0; }
    void Declare(uint32_t prefixHash) { inScope.insert(prefixHash); }
    void Undeclare(uint32_t prefixHash) { inScope.erase(prefixHash); }

    size_t BufferCapacity() const { return capacity; }

private:
    void EnsureBuffer(size_t needed);

    void* file;
    char* buffer = nullptr;
    size_t capacity = 0;
    std::set<uint32_t> inScope;
    VRN::CSyGenerator* generator = nullptr;
};

// Writes a whole part: the XML declaration (standalone, no encoding), the root
// writer under no name, then the end tags of anything left open.
void WriteDocument(WritingStateBase& root, ExtendedSyOutputHandler& handler);

}  // namespace VRN::OfficeOpenXML
