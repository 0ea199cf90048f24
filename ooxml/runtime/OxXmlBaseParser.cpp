// Drives expat over a part and turns its callbacks into parse-context events.
// An exception thrown by a state inside a callback cannot cross expat's C frames:
// the callback keeps it, stops the tokenizer and Parse throws it once expat returns.
#include "ooxml/runtime/OxXmlBaseParser.h"

#include <cstring>
#include <expat.h>

#include "base/core/CsException.h"

using VRN::OfficeOpenXML::AttributeList;
using VRN::OfficeOpenXML::ParseContext;
using VRN::OfficeOpenXML::QualifiedNameHash;
using VRN::OfficeOpenXML::SplitQualifiedName;

static_assert(sizeof(XML_Char) == sizeof(char16_t), "the OOXML tokenizer needs expat's UTF-16 build");

namespace {

inline const char16_t* U16(const XML_Char* s) { return reinterpret_cast<const char16_t*>(s); }

struct ExpatParser {
    XML_Parser p;
    ExpatParser() : p(XML_ParserCreateNS(nullptr, XML_Char('\n'))) {}
    ~ExpatParser() {
        if (p) XML_ParserFree(p);
    }
};

}  // namespace

struct XmlBaseParser::Callbacks {
    // Runs one event; an exception stops the tokenizer and waits in `pending`.
    template <class F>
    static void Guard(XmlBaseParser* self, XML_Parser p, F&& event) {
        if (self->pending || !self->context) return;
        try {
            event();
        } catch (...) {
            self->pending = std::current_exception();
            XML_StopParser(p, XML_FALSE);
        }
    }

    static void XMLCALL StartElement(void* userData, const XML_Char* name, const XML_Char** atts) {
        auto* s = static_cast<Session*>(userData);
        Guard(s->self, s->parser, [&] {
            AttributeList attributes;
            for (const XML_Char** a = atts; a && a[0]; a += 2) {
                QualifiedNameHash attributeName = SplitQualifiedName(U16(a[0]));
                s->self->attributeValue.assign(U16(a[1]));
                attributes.emplace_back(attributeName, s->self->attributeValue);
            }
            s->self->context->StartElement(SplitQualifiedName(U16(name)), attributes);
        });
    }

    static void XMLCALL EndElement(void* userData, const XML_Char* name) {
        auto* s = static_cast<Session*>(userData);
        Guard(s->self, s->parser, [&] { s->self->context->EndElement(SplitQualifiedName(U16(name))); });
    }

    static void XMLCALL CharacterData(void* userData, const XML_Char* text, int length) {
        auto* s = static_cast<Session*>(userData);
        Guard(s->self, s->parser, [&] {
            s->self->characters.assign(U16(text), static_cast<size_t>(length < 0 ? 0 : length));
            s->self->context->Characters(s->self->characters);
        });
    }

    static void XMLCALL StartNamespace(void* userData, const XML_Char* prefix, const XML_Char* uri) {
        auto* s = static_cast<Session*>(userData);
        Guard(s->self, s->parser, [&] {
            s->self->context->PushNamespace(prefix ? lmstring(U16(prefix)) : lmstring(),
                                            uri ? lmstring(U16(uri)) : lmstring());
        });
    }

    static void XMLCALL EndNamespace(void* userData, const XML_Char* prefix) {
        auto* s = static_cast<Session*>(userData);
        Guard(s->self, s->parser,
              [&] { s->self->context->PopNamespace(prefix ? lmstring(U16(prefix)) : lmstring()); });
    }

    struct Session {
        XmlBaseParser* self;
        XML_Parser parser;
    };

    // One run of the tokenizer; `next` fills expat's buffer and answers the count.
    template <class Next>
    static void Run(XmlBaseParser* self, Next&& next) {
        self->status = XmlParseStatus{};
        self->pending = nullptr;
        ExpatParser expat;
        if (!expat.p) throw CsException(1);
        Session session{self, expat.p};
        XML_SetReturnNSTriplet(expat.p, 1);
        // External entities are never loaded; entity amplification stays capped
        // by expat's own protection, which is on by default.
        XML_SetParamEntityParsing(expat.p, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetUserData(expat.p, &session);
        XML_SetElementHandler(expat.p, StartElement, EndElement);
        XML_SetCharacterDataHandler(expat.p, CharacterData);
        XML_SetNamespaceDeclHandler(expat.p, StartNamespace, EndNamespace);
        for (;;) {
            void* buffer = XML_GetBuffer(expat.p, static_cast<int>(kReadSize));
            if (!buffer) throw CsException(1);
            uint32_t count = next(buffer);
            if (count > kReadSize) count = kReadSize;
            XML_Status result = XML_ParseBuffer(expat.p, static_cast<int>(count), count == 0);
            if (self->pending) {
                if (self->context) self->status.stateLimitReached = self->context->StateLimitReached();
                std::exception_ptr e = self->pending;
                self->pending = nullptr;
                std::rethrow_exception(e);
            }
            if (result != XML_STATUS_OK) {
                self->status.expatError = static_cast<int>(XML_GetErrorCode(expat.p));
                self->status.line = XML_GetCurrentLineNumber(expat.p);
                self->status.column = XML_GetCurrentColumnNumber(expat.p);
                throw CsException(1);
            }
            if (count == 0) return;
        }
    }
};

XmlBaseParser::XmlBaseParser(VRN::OfficeOpenXML::ParsingState* root) : context(new ParseContext(nullptr)) {
    if (root) root->AttachContext(context);
}

XmlBaseParser::~XmlBaseParser() { delete context; }

void XmlBaseParser::Parse() {
    if (!reader) return;
    ByteReader& read = reader;
    Callbacks::Run(this, [&read](void* buffer) { return read(buffer, kReadSize); });
}

void XmlBaseParser::ParseBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t offset = 0;
    Callbacks::Run(this, [&](void* buffer) -> uint32_t {
        size_t n = size - offset < kReadSize ? size - offset : kReadSize;
        if (n) std::memcpy(buffer, bytes + offset, n);
        offset += n;
        return static_cast<uint32_t>(n);
    });
}
