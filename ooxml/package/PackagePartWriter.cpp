// The one path of every written part: temporary file, content, close, staging.
#include "ooxml/package/PackagePartWriter.h"

#include <cstdio>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/package/PackageZipArchive.h"

namespace VRN::OfficeOpenXML {

namespace {
constexpr int32_t kPartFileFailed = 1;
}

void BaseWriter::Write(iBaseWriterArgument& content) {
    char name[64];
    std::snprintf(name, sizeof name, "BaseWriter-%p.tmp", static_cast<void*>(this));
    lmstring path = archive->WorkingFolder() + lmstring(name);
    std::string utf8 = FileOps_PathToUtf8(path);

    void* file = FileOps_fopen(utf8.c_str(), "wb");
    if (!file) throw CsException(kPartFileFailed);
    try {
        content.WriteContent(file);
    } catch (...) {
        FileOps_fclose(file);
        FileOps_DeleteFile(path);
        throw;
    }
    if (FileOps_fclose(file) != 0) {
        FileOps_DeleteFile(path);
        throw CsException(kPartFileFailed);
    }
    try {
        archive->ReplacePart(partName, path);
    } catch (...) {
        FileOps_DeleteFile(path);
        throw;
    }
}

void XmlBaseWriter::Write(WritingState& root) {
    struct ws_arg : iBaseWriterArgument {
        explicit ws_arg(WritingState& r) : root(r) {}
        void WriteContent(void* file) override {
            ExtendedSyOutputHandler handler(file);
            WriteDocument(root, handler);
        }
        WritingState& root;
    } arg(root);
    BaseWriter::Write(arg);
}

void BinaryBaseWriter::Write(const void* data, int size) {
    struct data_arg : iBaseWriterArgument {
        data_arg(const void* d, int s) : data(d), size(s) {}
        void WriteContent(void* file) override {
            if (size > 0 && FileOps_fwrite(data, size_t(size), 1, file) != 1) throw CsException(kPartFileFailed);
        }
        const void* data;
        int size;
    } arg(data, size);
    BaseWriter::Write(arg);
}

}  // namespace VRN::OfficeOpenXML
