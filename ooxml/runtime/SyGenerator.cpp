// Formatting and escaping of the XML text generator. Each piece is built in one
// reused buffer and handed on at once; only an open start tag is kept back.
#include "ooxml/runtime/SyGenerator.h"

namespace VRN {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendAscii(lmstring& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<char16_t>(*text));
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Appends `text` escaped; inAttribute also turns tab and line feed into
// references (carriage return always is: readers normalise a raw one away).
void AppendEscaped(lmstring& out, const lmstring& text, bool inAttribute) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t u = text[i];
        switch (u) {
            case u'"': AppendAscii(out, "&quot;"); continue;
            case u'&': AppendAscii(out, "&amp;"); continue;
            case u'\'': AppendAscii(out, "&apos;"); continue;
            case u'<': AppendAscii(out, "&lt;"); continue;
            case u'>': AppendAscii(out, "&gt;"); continue;
            case u'\r': AppendAscii(out, "&#13;"); continue;
            case u'\t':
                if (inAttribute) AppendAscii(out, "&#9;"); else out.push_back(u);
                continue;
            case u'\n':
                if (inAttribute) AppendAscii(out, "&#10;"); else out.push_back(u);
                continue;
            default: break;
        }
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) {
            out.push_back(kReplacement);
        } else if (IsHighSurrogate(u)) {
            if (i + 1 < n && IsLowSurrogate(text[i + 1])) {
                out.push_back(u);
                out.push_back(text[++i]);
            } else {
                out.push_back(kReplacement);
            }
        } else if (IsLowSurrogate(u)) {
            out.push_back(kReplacement);
        } else {
            out.push_back(u);
        }
    }
}

}  // namespace

CSyGeneratorBase::CSyGeneratorBase(MSyOutputHandler* h, int initialCapacity) : handler(h) {
    if (initialCapacity >= 0) buffer.reserve(static_cast<size_t>(initialCapacity));
}

CSyGenerator* CSyGenerator::Create(MSyOutputHandler* handler, int initialCapacity) {
    return new CSyGenerator(handler, initialCapacity);
}

void CSyGenerator::Emit(bool isCharacterData) {
    if (handler) handler->Output(buffer, isCharacterData);
}

void CSyGenerator::CloseStartTag() {
    if (!startTagPending) return;
    buffer.push_back(u'>');
    startTagPending = false;
    Emit(false);
}

void CSyGenerator::WriteXmlDeclaration(bool standalone) {
    buffer.clear();
    AppendAscii(buffer, "<?xml version=\"1.0\"");
    if (standalone) AppendAscii(buffer, " standalone=\"yes\"");
    AppendAscii(buffer, " ?>");
    Emit(false);
}

void CSyGenerator::StartElement(const lmstring& prefix, const lmstring& localName) {
    CloseStartTag();
    buffer.clear();
    buffer.push_back(u'<');
    if (!prefix.empty()) {
        buffer += prefix;
        buffer.push_back(u':');
    }
    buffer += localName;
    elements.emplace_back(prefix, localName);
    startTagPending = true;
}

void CSyGenerator::AddNamespaceDeclaration(const lmstring& prefix, const lmstring& uri) {
    AppendAscii(buffer, " xmlns");
    if (!prefix.empty()) {
        buffer.push_back(u':');
        buffer += prefix;
    }
    AppendAscii(buffer, "=\"");
    AppendEscaped(buffer, uri, true);
    buffer.push_back(u'"');
}

void CSyGenerator::AddAttribute(const lmstring& prefix, const lmstring& localName, const lmstring& value) {
    buffer.push_back(u' ');
    if (!prefix.empty()) {
        buffer += prefix;
        buffer.push_back(u':');
    }
    buffer += localName;
    AppendAscii(buffer, "=\"");
    AppendEscaped(buffer, value, true);
    buffer.push_back(u'"');
}

void CSyGenerator::Characters(const lmstring& text) {
    CloseStartTag();
    if (text.empty()) return;
    buffer.clear();
    AppendEscaped(buffer, text, false);
    Emit(true);
}

void CSyGenerator::EndElement() {
    CloseStartTag();
    if (elements.empty()) return;
    std::pair<lmstring, lmstring> top = std::move(elements.back());
    elements.pop_back();
    buffer.clear();
    AppendAscii(buffer, "</");
    if (!top.first.empty()) {
        buffer += top.first;
        buffer.push_back(u':');
    }
    buffer += top.second;
    buffer.push_back(u'>');
    Emit(false);
}

void CSyGenerator::EndDocument() {
    while (!elements.empty()) EndElement();
}

}  // namespace VRN
