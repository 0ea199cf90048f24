// Writing one part of a package: the part's bytes go into a temporary file in the
// archive's working folder, which is closed and handed to the archive as the
// part's new content. XmlBaseWriter fills it from writer states, BinaryBaseWriter
// from a block of bytes; TopLevelWriter stands above a part's root element.
#pragma once

#include <cstdint>

#include "base/core/lmstring.h"
#include "ooxml/runtime/OxWritingState.h"

namespace VRN::OfficeOpenXML {

class LMZipArchive;

class BaseWriter {
public:
    // The content of one write.
    class iBaseWriterArgument {
    public:
        virtual void WriteContent(void* fileHandle) = 0;

    protected:
        ~iBaseWriterArgument() = default;
    };

    BaseWriter(const lmstring& partName, LMZipArchive* archive) : partName(partName), archive(archive) {}

    // Writes the content into a temporary file and stages it as the part. A file
    // that cannot be created or written throws CsException 1; the part then keeps
    // its previous content and the temporary file is removed.
    void Write(iBaseWriterArgument& content);

protected:
    lmstring partName;
    LMZipArchive* archive;
};

class XmlBaseWriter : public BaseWriter {
public:
    using BaseWriter::BaseWriter;
    // The XML declaration, then the element under `root`, as UTF-8.
    void Write(WritingState& root);
};

class BinaryBaseWriter : public BaseWriter {
public:
    using BaseWriter::BaseWriter;
    void Write(const void* data, int size);
};

template <class Gen, class Writer, uint32_t PrefixHash, uint32_t LocalHash>
class TopLevelWriter : public WritingState {
public:
    // Takes the generator over until the root element's writer takes it.
    explicit TopLevelWriter(Gen* rootGenerator) : WritingState(nullptr, 0, 0, rootGenerator) {}
    ~TopLevelWriter() override { delete static_cast<Gen*>(generator); }

    const NamespaceDeclaration* NamespaceDeclarations() override { return nullptr; }

    void WriteElement(ExtendedSyOutputHandler& handler, uint32_t, uint32_t) override {
        Gen* g = static_cast<Gen*>(generator);
        generator = nullptr;
        Writer child(this, 0, 0, g);
        child.WriteTo(handler, PrefixHash, LocalHash);
    }
};

}  // namespace VRN::OfficeOpenXML
