// The tokenizer of one OOXML part: expat (UTF-16 build) with namespace triplets
// turns the part's bytes into events for the parse context and its reader states.
// The package layer makes one per part, over the part's root state and input stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "base/core/lmstring.h"
#include "ooxml/runtime/OxParsingState.h"

// Why the last Parse failed, beyond the CsException 1 it threw.
struct XmlParseStatus {
    int expatError = 0;           // expat's XML_Error code; 0 when expat reported none
    unsigned long line = 0;       // where expat stopped (1-based), 0 when unknown
    unsigned long column = 0;
    bool stateLimitReached = false;  // too many reader states open at once
};

class XmlBaseParser {
public:
    // Reads up to `size` bytes into `buffer`; returns the count, 0 at the end.
    using ByteReader = std::function<uint32_t(void* buffer, uint32_t size)>;

    // Creates the parse context and attaches `root` (which has no parent) to it.
    explicit XmlBaseParser(VRN::OfficeOpenXML::ParsingState* root);
    // Destroys the context, which deletes every state still alive, root included.
    virtual ~XmlBaseParser();
    XmlBaseParser(const XmlBaseParser&) = delete;
    XmlBaseParser& operator=(const XmlBaseParser&) = delete;

    // Sets, replaces or (with null) empties the stream to parse: any shared
    // stream with Read(buffer, size) -> count, such as VRN::InputStream.
    template <class Stream>
    void SetInput(const std::shared_ptr<Stream>& input) {
        if (!input) {
            reader = nullptr;
            return;
        }
        reader = [input](void* buffer, uint32_t size) -> uint32_t {
            return static_cast<uint32_t>(input->Read(buffer, size));
        };
    }
    void SetInput(ByteReader input) { reader = std::move(input); }

    // Parses the whole input in reads of 4096 bytes. No input: returns at once.
    // Not well-formed XML, an unsupported encoding, entity amplification past
    // expat's limit or too deep a stack of states: CsException 1. Exceptions of
    // the input or of a state pass through unchanged; no event follows them.
    void Parse();
    // Parses a block of memory, handed to the tokenizer in 4096-byte pieces.
    void ParseBytes(const void* data, size_t size);

    const XmlParseStatus& Status() const { return status; }
    VRN::OfficeOpenXML::ParseContext* Context() const { return context; }

    static constexpr uint32_t kReadSize = 4096;

private:
    struct Callbacks;

    ByteReader reader;
    lmstring attributeValue;
    lmstring characters;
    VRN::OfficeOpenXML::ParseContext* context;
    XmlParseStatus status;
    std::exception_ptr pending;
};
