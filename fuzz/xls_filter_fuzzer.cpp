// libFuzzer target of the XLS filter's load and save: the bytes are an .xls file,
// opened through the filter into a new engine workbook with the encrypted seeds'
// passwords, from memory behind the file operations the filter reads by, and a
// workbook that loads is saved back with those bytes as its source. Bytes that start
// with a BOF record are also loaded as the "Workbook" stream of a compound file
// built around them, so that mutations reach the records past the container.
// The seed corpus in fuzz/corpus/xls_filter/ replays as an ordinary test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"

namespace xlsfilterfuzz {

// The file the filter reads: the input bytes, reached by handle through the file
// operations installed for one load; every other call goes to the operations
// installed before.
class MemoryFileOperations : public VRN::LM_FileOperations {
public:
    struct File {
        const uint8_t* data;
        size_t size;
        size_t position;
    };

    MemoryFileOperations(std::shared_ptr<VRN::LM_FileOperations> inner, File* file)
        : m_inner(std::move(inner)), m_file(file) {}

    void* Open(const lmstring& path, const lmstring& mode) override { return m_inner ? m_inner->Open(path, mode) : nullptr; }
    bool Close(void* h) override { return h == m_file ? true : m_inner && m_inner->Close(h); }
    bool Seek(void* h, int32_t offset, int32_t origin) override {
        if (h != m_file) return m_inner && m_inner->Seek(h, offset, origin);
        int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(m_file->position) : int64_t(m_file->size);
        const int64_t to = base + offset;
        if (to < 0) return false;
        m_file->position = size_t(to);
        return true;
    }
    int32_t Tell(void* h) override {
        if (h != m_file) return m_inner ? m_inner->Tell(h) : -1;
        return int32_t(m_file->position);
    }
    uint32_t Write(void* h, const void* bytes, uint32_t length) override {
        return h == m_file ? 0 : m_inner ? m_inner->Write(h, bytes, length) : 0;
    }
    uint32_t Read(void* h, void* buffer, uint32_t length) override {
        if (h != m_file) return m_inner ? m_inner->Read(h, buffer, length) : 0;
        if (m_file->position >= m_file->size) return 0;
        const size_t n = std::min(size_t(length), m_file->size - m_file->position);
        std::memcpy(buffer, m_file->data + m_file->position, n);
        m_file->position += n;
        return uint32_t(n);
    }
    bool IsEndOfFile(void* h) override {
        if (h != m_file) return !m_inner || m_inner->IsEndOfFile(h);
        return m_file->position >= m_file->size;
    }
    bool Flush(void* h) override { return h == m_file ? false : m_inner && m_inner->Flush(h); }

    bool IsFileEmpty(const lmstring& p) override { return !m_inner || m_inner->IsFileEmpty(p); }
    bool FileExists(const lmstring& p) override { return m_inner && m_inner->FileExists(p); }
    bool DeleteFile(const lmstring& p) override { return m_inner && m_inner->DeleteFile(p); }
    bool CopyFile(const lmstring& s, const lmstring& d) override { return m_inner && m_inner->CopyFile(s, d); }
    bool MoveFile(const lmstring& s, const lmstring& d) override { return m_inner && m_inner->MoveFile(s, d); }
    bool FolderExists(const lmstring& p) override { return m_inner && m_inner->FolderExists(p); }
    bool CreateFolder(const lmstring& p, bool parents) override { return m_inner && m_inner->CreateFolder(p, parents); }
    bool DeleteFolder(const lmstring& p) override { return m_inner && m_inner->DeleteFolder(p); }
    bool GetFileInfo(const lmstring& p, VRN::LM_FileInfo& info) override {
        return m_inner && m_inner->GetFileInfo(p, info);
    }
    lmstring TemporaryFileNamed(const lmstring& n) override { return m_inner ? m_inner->TemporaryFileNamed(n) : lmstring(); }
    lmstring BackupFileNamed(const lmstring& n) override { return m_inner ? m_inner->BackupFileNamed(n) : lmstring(); }
    lmstring SupportFileNamed(const lmstring& n, const lmstring& s) override {
        return m_inner ? m_inner->SupportFileNamed(n, s) : lmstring();
    }
    lmstring FileAtPath(const lmstring& f, const lmstring& n) override { return m_inner ? m_inner->FileAtPath(f, n) : lmstring(); }
    lmstring FilePath(const lmstring& p) override { return m_inner ? m_inner->FilePath(p) : lmstring(); }
    lmstring FileName(const lmstring& p) override { return m_inner ? m_inner->FileName(p) : lmstring(); }
    lmstring FileExtension(const lmstring& p) override { return m_inner ? m_inner->FileExtension(p) : lmstring(); }
    bool ReplaceFile(const lmstring& s, const lmstring& d) override { return m_inner && m_inner->ReplaceFile(s, d); }

private:
    std::shared_ptr<VRN::LM_FileOperations> m_inner;
    File* m_file;
};

// The passwords a load is given in turn while the filter refuses the one before:
// the encrypted seeds open with one of them, and a file without encryption
// ignores them.
constexpr const char16_t* kPasswords[] = {u"Lumora1", u"secret"};
// What the filter throws for a workbook that wants another password.
constexpr int32_t kCannotOpenWorkbook = -46;

// Files larger than this are not tried: the seeds are small workbooks.
constexpr size_t kLargestInput = 1u << 20;

// A compound file of 512-byte sectors holding the bytes as its one stream,
// "Workbook": the FAT sectors first, then the directory, then the stream. The
// header's small-stream cutoff of 0 keeps every stream in ordinary sectors.
inline std::vector<uint8_t> WrapAsWorkbookStream(const uint8_t* data, size_t size) {
    constexpr uint32_t kEnd = 0xFFFFFFFEu, kFree = 0xFFFFFFFFu, kFatSector = 0xFFFFFFFDu;
    const uint32_t streamSectors = uint32_t((size + 511) / 512);
    uint32_t fatSectors = 1;
    while (fatSectors * 128 < fatSectors + 1 + streamSectors) ++fatSectors;
    if (fatSectors > 109) return {};
    const uint32_t total = fatSectors + 1 + streamSectors;
    std::vector<uint8_t> out(512 + size_t(total) * 512, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), kSignature, 8);
    put16(24, 0x3E);
    put16(26, 3);
    put16(28, 0xFFFE);
    put16(30, 9);
    put16(32, 6);
    put32(44, fatSectors);
    put32(48, fatSectors);
    put32(56, 0);
    put32(60, kEnd);
    put32(68, kEnd);
    for (uint32_t i = 0; i < 109; ++i) put32(76 + 4 * i, i < fatSectors ? i : kFree);
    auto sector = [](uint32_t n) { return 512 + size_t(n) * 512; };
    for (uint32_t i = 0; i < fatSectors * 128; ++i) {
        uint32_t next = kFree;
        if (i < fatSectors) next = kFatSector;
        else if (i == fatSectors) next = kEnd;
        else if (i < total) next = i + 1 < total ? i + 1 : kEnd;
        put32(sector(0) + 4 * i, next);
    }
    const size_t dir = sector(fatSectors);
    auto entry = [&](uint32_t index, const char16_t* name, uint8_t type, uint32_t child, uint32_t start, uint32_t length) {
        const size_t at = dir + 128 * size_t(index);
        size_t n = 0;
        for (; name && name[n]; ++n) put16(at + 2 * n, name[n]);
        put16(at + 64, name ? uint32_t(2 * (n + 1)) : 0);
        out[at + 66] = type;
        out[at + 67] = 1;
        put32(at + 68, kFree);
        put32(at + 72, kFree);
        put32(at + 76, child);
        put32(at + 116, start);
        put32(at + 120, length);
    };
    entry(0, u"Root Entry", 5, 1, kEnd, 0);
    entry(1, u"Workbook", 2, kFree, streamSectors ? fatSectors + 1 : kEnd, uint32_t(size));
    entry(2, nullptr, 0, kFree, 0, 0);
    entry(3, nullptr, 0, kFree, 0, 0);
    if (size) std::memcpy(out.data() + sector(fatSectors + 1), data, size);
    return out;
}

// What became of one input: the load's code and, after a load that finished,
// the code of saving the workbook with the input as its source (0: saved; -2:
// not tried).
struct Outcome {
    int32_t load = 0;
    int32_t save = -2;
};

// Saves the loaded workbook into a temporary file, carrying over what the
// source holds: 0 when the save finished, otherwise the code it threw.
inline int32_t SaveWithSource(VRN::XlsFilter::TLhFilter& filter, VRN::TL_Engine::CWorkbook& workbook,
                              MemoryFileOperations::File& source) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("lumora-xls-fuzz-" + std::to_string(std::random_device()()) + ".xls"))
                                        .string();
    void* output = FileOps_fopen(path.c_str(), "w+b");
    if (!output) return -3;
    int32_t code = 0;
    try {
        source.position = 0;
        filter.SaveWithSource(output, &source, workbook, nullptr);
    } catch (const CsException& e) {
        code = e.code == 0 ? -1 : e.code;
    }
    FileOps_fclose(output);
    std::filesystem::remove(path);
    return code;
}

// Loads the bytes as an .xls into a new workbook and, when that finished and
// save is set, saves it back with the bytes as the source.
inline Outcome LoadAndSaveBytes(const uint8_t* data, size_t size, bool save) {
    Outcome outcome;
    if (size > kLargestInput) return outcome;
    MemoryFileOperations::File file{data, size, 0};
    const std::shared_ptr<VRN::LM_FileOperations> before = VRN::LMInstalledFileOperations();
    VRN::LMInstallFileOperations(std::make_shared<MemoryFileOperations>(before, &file));
    VRN::XlsFilter::InstallLinkServices();
    for (const char16_t* password : kPasswords) {
        file.position = 0;
        VRN::TL_App::WorkbookStrings strings;
        VRN::TL_Engine::TL_DependencyRecalcEngine engine;
        VRN::TL_Engine::Tallyra_DOM dom(&strings, &engine);
        dom.NewWorkbook();
        VRN::XlsFilter::TLhFilter filter;
        filter.SetPassword(lmstring(password));
        int32_t code = 0;
        try {
            filter.Load(&file, *dom.GetWorkbook(), nullptr);
        } catch (const CsException& e) {
            code = e.code == 0 ? -1 : e.code;
        }
        outcome.load = code;
        if (code == 0 && save) outcome.save = SaveWithSource(filter, *dom.GetWorkbook(), file);
        if (code != kCannotOpenWorkbook) break;
    }
    VRN::LMInstallFileOperations(before);
    return outcome;
}

// Loads the bytes as an .xls into a new workbook: 0 when the load finished,
// otherwise the code the filter threw.
inline int32_t LoadBytes(const uint8_t* data, size_t size) { return LoadAndSaveBytes(data, size, false).load; }

}  // namespace xlsfilterfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xlsfilterfuzz::LoadAndSaveBytes(data, size, true);
    if (size >= 4 && data[0] == 0x09 && data[1] == 0x08 && size <= xlsfilterfuzz::kLargestInput) {
        const std::vector<uint8_t> file = xlsfilterfuzz::WrapAsWorkbookStream(data, size);
        xlsfilterfuzz::LoadAndSaveBytes(file.data(), file.size(), true);
    }
    return 0;
}
