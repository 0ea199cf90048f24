// Lazy start tags with scoped namespace declarations, attribute and text writing,
// and the part's UTF-8 output through the engine file functions.
#include "ooxml/runtime/OxWritingState.h"

#include <cstdlib>
#include <cwctype>
#include <utf8.h>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/runtime/OxOpaqueXml.h"

namespace VRN::OfficeOpenXML {

namespace {

constexpr uint32_t kValLocalHash = 0x9CC34F99u;
constexpr size_t kMinimumBuffer = 2048;

bool IsSpaceUnit(char16_t u) {
    if (u <= 0x7F) return u == ' ' || (u >= 0x09 && u <= 0x0D);
    return std::iswspace(static_cast<wint_t>(u)) != 0;
}

}  // namespace

WritingStateBase::WritingStateBase(WritingStateBase* parentWriter, uint32_t pph, uint32_t plh)
    : parent(parentWriter), parentPrefixHash(pph), parentLocalHash(plh) {}

void WritingStateBase::EnsureStartTag(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) {
    if (started) return;
    if (parent && !parent->started) parent->EnsureStartTag(handler, parentPrefixHash, parentLocalHash);
    if (p == 0 && l == 0) return;
    // Resolve the names before anything is written, so a nameless element
    // fails without leaving half a start tag behind.
    lmstring local = RequireNameForHash(l);
    lmstring prefix = p != 0 ? RequireNameForHash(p) : lmstring();
    VRN::CSyGenerator& generator = handler.GetGenerator();
    started = true;
    generator.StartElement(prefix, local);
    const NamespaceDeclaration* entry = NamespaceDeclarations();
    for (; entry && entry->prefixHash != 0; ++entry) {
        if (handler.IsDeclared(entry->prefixHash)) continue;
        handler.Declare(entry->prefixHash);
        declared.insert(entry->prefixHash);
        generator.AddNamespaceDeclaration(entry->prefix, entry->uri);
    }
}

void WritingStateBase::WriteTo(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) {
    if (ForceWrite()) EnsureStartTag(handler, p, l);
    Write(handler, p, l);
    if (!started) return;
    handler.GetGenerator().EndElement();
    for (uint32_t prefixHash : declared) handler.Undeclare(prefixHash);
    declared.clear();
}

void WritingStateBase::WriteAttribute(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l,
                                      uint32_t attributePrefixHash, uint32_t attributeLocalHash,
                                      const lmstring& text) {
    EnsureStartTag(handler, p, l);
    lmstring local = RequireNameForHash(attributeLocalHash);
    if (attributePrefixHash != 0) {
        handler.GetGenerator().AddAttribute(RequireNameForHash(attributePrefixHash), local, text);
    } else {
        handler.GetGenerator().AddAttribute(local, text);
    }
}

void WritingStateBase::WriteValAttribute(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l,
                                         uint32_t attributePrefixHash, const lmstring& text) {
    WriteAttribute(handler, p, l, attributePrefixHash, kValLocalHash, text);
}

void WritingStateBase::WriteText(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l, const lmstring& text) {
    EnsureStartTag(handler, p, l);
    if (!text.empty()) handler.GetGenerator().Characters(text);
}

void WritingStateBase::WriteTextPreservingSpace(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l,
                                                const lmstring& text) {
    EnsureStartTag(handler, p, l);
    if (text.empty()) return;
    VRN::CSyGenerator& generator = handler.GetGenerator();
    if (IsSpaceUnit(text.front()) || IsSpaceUnit(text.back())) {
        generator.AddAttribute(lmstring(u"xml"), lmstring(u"space"), lmstring(u"preserve"));
    }
    generator.Characters(text);
}

WritingState::WritingState(WritingStateBase* parentWriter, uint32_t pph, uint32_t plh, GeneratorBase* gen)
    : WritingStateBase(parentWriter, pph, plh), context(gen ? gen->context : nullptr), generator(gen) {}

void WritingState::SetParent(WritingStateBase* parentWriter, uint32_t pph, uint32_t plh) {
    parent = parentWriter;
    parentPrefixHash = pph;
    parentLocalHash = plh;
}

void WritingState::Write(ExtendedSyOutputHandler& handler, uint32_t p, uint32_t l) {
    if (XmlNode* node = GetOpaque()) {
        WriteOpaqueXml(handler, *this, p, l, context, *node);
        return;
    }
    WriteElement(handler, p, l);
}

ExtendedSyOutputHandler::ExtendedSyOutputHandler(void* fileHandle) : file(fileHandle) {}

ExtendedSyOutputHandler::~ExtendedSyOutputHandler() {
    std::free(buffer);
    delete generator;
    inScope.clear();
}

VRN::CSyGenerator& ExtendedSyOutputHandler::GetGenerator() {
    if (!generator) generator = VRN::CSyGenerator::Create(this, 1024);
    return *generator;
}

void ExtendedSyOutputHandler::EnsureBuffer(size_t needed) {
    if (capacity >= needed) return;
    size_t size = needed > kMinimumBuffer ? needed : kMinimumBuffer;
    char* fresh = static_cast<char*>(std::malloc(size));
    if (!fresh) throw CsException(1);
    std::free(buffer);
    buffer = fresh;
    capacity = size;
}

void ExtendedSyOutputHandler::Write(const lmstring& text) {
    if (text.empty()) return;
    if (text.size() > (SIZE_MAX - 1) / 3) throw CsException(1);
    EnsureBuffer(text.size() * 3 + 1);  // a UTF-16 unit never takes more than 3 UTF-8 bytes
    char* end = nullptr;
    try {
        end = utf8::utf16to8(text.begin(), text.end(), buffer);
    } catch (const utf8::exception&) {
        throw CsException(1);
    }
    *end = '\0';
    size_t length = static_cast<size_t>(end - buffer);
    if (length == 0) return;
    if (FileOps_fwrite(buffer, length, 1, file) != 1) throw CsException(1);
}

void WriteDocument(WritingStateBase& root, ExtendedSyOutputHandler& handler) {
    VRN::CSyGenerator& generator = handler.GetGenerator();
    generator.WriteXmlDeclaration(true);
    root.Write(handler, 0, 0);
    generator.EndDocument();
}

}  // namespace VRN::OfficeOpenXML
