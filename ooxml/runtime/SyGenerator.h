// The XML text generator behind every written part: start tags, declarations,
// attributes, text and end tags become UTF-16 pieces handed to an output handler
// (the part writer's handler turns them into UTF-8 in the part's file).
#pragma once

#include <utility>
#include <vector>

#include "base/core/lmstring.h"

namespace VRN {

// Receives each finished piece of XML text.
class MSyOutputHandler {
public:
    virtual ~MSyOutputHandler() = default;
    // isCharacterData: the piece is escaped text, not markup.
    virtual void Output(const lmstring& piece, bool isCharacterData) {}
};

class CSyGeneratorBase {
public:
    virtual ~CSyGeneratorBase() = default;

protected:
    CSyGeneratorBase(MSyOutputHandler* handler, int initialCapacity);

    MSyOutputHandler* handler;
    lmstring buffer;
    bool startTagPending = false;
    std::vector<std::pair<lmstring, lmstring>> elements;  // (prefix, local name), innermost last
};

// Writes no line breaks or indentation and never the empty-element form. Text,
// attribute values and namespace URIs are escaped so that reading the output
// gives back exactly what was written: the five markup characters as entities,
// tab, line feed and carriage return in attributes (and carriage return in text)
// as character references, and characters that XML 1.0 forbids (other C0
// controls, U+FFFE, U+FFFF, unpaired surrogates) replaced by U+FFFD.
class CSyGenerator : public CSyGeneratorBase {
public:
    // With initialCapacity >= 0 the text buffer reserves that many units.
    static CSyGenerator* Create(MSyOutputHandler* handler, int initialCapacity);
    CSyGenerator(MSyOutputHandler* handler, int initialCapacity) : CSyGeneratorBase(handler, initialCapacity) {}

    void WriteXmlDeclaration(bool standalone);
    void StartElement(const lmstring& prefix, const lmstring& localName);
    void StartElement(const lmstring& localName) { StartElement(lmstring(), localName); }
    void AddNamespaceDeclaration(const lmstring& prefix, const lmstring& uri);
    void AddAttribute(const lmstring& prefix, const lmstring& localName, const lmstring& value);
    void AddAttribute(const lmstring& localName, const lmstring& value) { AddAttribute(lmstring(), localName, value); }
    void Characters(const lmstring& text);
    void EndElement();
    void EndDocument();

    size_t OpenElements() const { return elements.size(); }

private:
    void CloseStartTag();
    void Emit(bool isCharacterData);
};

}  // namespace VRN
