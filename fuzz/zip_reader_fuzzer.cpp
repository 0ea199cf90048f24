// Fuzz entry of the zip layer: the input bytes are a package file held in
// memory behind the engine file operations; it is opened, every entry streamed,
// read whole by the utility reader, and the package rewritten and read again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <utf8cpp/utf8.h>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/zip/InputStream.h"
#include "ooxml/zip/MiniZip.h"
#include "ooxml/zip/ZipArchiveReader.h"
#include "ooxml/zip/ZipArchiveRewrite.h"

namespace {

// Files in memory, by path; enough of the file operations for the zip layer.
class MemoryFileOperations : public VRN::LM_FileOperations {
public:
    std::map<lmstring, std::vector<uint8_t>> files;

    void* Open(const lmstring& path, const lmstring& mode) override {
        bool write = mode == lmstring(u"wb") || mode == lmstring(u"w");
        if (write) files[path].clear();
        else if (!files.count(path)) return nullptr;
        auto* h = new Handle{path, 0};
        m_open.emplace(h, std::unique_ptr<Handle>(h));
        return h;
    }
    bool Close(void* handle) override { return m_open.erase(static_cast<Handle*>(handle)) == 1; }
    bool Seek(void* handle, int32_t offset, int32_t origin) override {
        Handle* h = Get(handle);
        if (!h) return false;
        int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(h->pos) : int64_t(files[h->path].size());
        if (origin < 0 || origin > 2 || base + offset < 0) return false;
        h->pos = uint64_t(base + offset);
        return true;
    }
    int32_t Tell(void* handle) override {
        Handle* h = Get(handle);
        return h && h->pos <= INT32_MAX ? int32_t(h->pos) : -1;
    }
    uint32_t Write(void* handle, const void* bytes, uint32_t length) override {
        Handle* h = Get(handle);
        if (!h || !bytes) return 0;
        auto& data = files[h->path];
        if (h->pos + length > (256u << 20)) return 0;  // a full disk
        if (data.size() < h->pos + length) data.resize(h->pos + length);
        std::memcpy(data.data() + h->pos, bytes, length);
        h->pos += length;
        return length;
    }
    uint32_t Read(void* handle, void* buffer, uint32_t length) override {
        Handle* h = Get(handle);
        if (!h || !buffer) return 0;
        const auto& data = files[h->path];
        if (h->pos >= data.size()) return 0;
        uint32_t n = uint32_t(std::min<uint64_t>(length, data.size() - h->pos));
        std::memcpy(buffer, data.data() + h->pos, n);
        h->pos += n;
        return n;
    }
    bool IsEndOfFile(void* handle) override {
        Handle* h = Get(handle);
        return !h || h->pos >= files[h->path].size();
    }
    bool Flush(void*) override { return true; }
    bool IsFileEmpty(const lmstring& p) override { return !files.count(p) || files[p].empty(); }
    bool FileExists(const lmstring& p) override { return files.count(p) != 0; }
    bool DeleteFile(const lmstring& p) override { return files.erase(p) == 1; }
    bool CopyFile(const lmstring& s, const lmstring& d) override {
        if (!files.count(s)) return false;
        files[d] = files[s];
        return true;
    }
    bool MoveFile(const lmstring& s, const lmstring& d) override {
        if (!files.count(s) || files.count(d)) return false;
        return ReplaceFile(s, d);
    }
    bool FolderExists(const lmstring&) override { return true; }
    bool CreateFolder(const lmstring&, bool) override { return true; }
    bool DeleteFolder(const lmstring&) override { return true; }
    bool GetFileInfo(const lmstring& p, VRN::LM_FileInfo& info) override {
        if (!files.count(p)) return false;
        info = VRN::LM_FileInfo{};
        info.size = files[p].size();
        return true;
    }
    lmstring TemporaryFileNamed(const lmstring& n) override { return lmstring(u"/tmp/") + n; }
    lmstring BackupFileNamed(const lmstring& n) override { return n; }
    lmstring SupportFileNamed(const lmstring& n, const lmstring&) override { return n; }
    lmstring FileAtPath(const lmstring& f, const lmstring& n) override { return f + u"/" + n; }
    lmstring FilePath(const lmstring& p) override { return p; }
    lmstring FileName(const lmstring& p) override { return p; }
    lmstring FileExtension(const lmstring&) override { return lmstring(); }
    bool ReplaceFile(const lmstring& s, const lmstring& d) override {
        if (!files.count(s)) return false;
        files[d] = std::move(files[s]);
        files.erase(s);
        return true;
    }

private:
    struct Handle {
        lmstring path;
        uint64_t pos;
    };
    Handle* Get(void* handle) {
        auto* h = static_cast<Handle*>(handle);
        return m_open.count(h) ? h : nullptr;
    }
    std::map<Handle*, std::unique_ptr<Handle>> m_open;
};

// Output read per input, so that a small input claiming gigabytes stays quick.
constexpr uint64_t kReadBudget = 8u << 20;

// Answers the number of entries, or -1 when the package does not open.
int64_t ReadEntries(void* handle, uint64_t& budget) {
    ZipArchiveReader reader;
    int64_t entries = -1;
    try {
        reader.Open(handle);
        entries = int64_t(reader.ListEntries().size());
        std::vector<uint8_t> buffer(16384);
        bool separate = false;
        for (const ZipEntryInfo& entry : reader.ListEntries()) {
            try {
                auto stream = reader.OpenEntryStream(entry.name, separate);
                separate = !separate;
                while (budget > 0) {
                    uint32_t n = stream->Read(buffer.data(), uint32_t(buffer.size()));
                    if (n == 0) break;
                    if (n > buffer.size()) __builtin_trap();
                    budget -= std::min<uint64_t>(budget, n);
                }
            } catch (const CsException&) {
            }
        }
    } catch (const CsException&) {
    } catch (const utf8::exception&) {
    }
    reader.Close();
    reader.CloseSeparateHandle();
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto memory = std::make_shared<MemoryFileOperations>();
    VRN::LMInstallFileOperations(memory);
    memory->files.clear();
    const lmstring path(u"/mem/package.zip");
    memory->files[path].assign(data, data + size);
    uint64_t budget = kReadBudget;

    void* handle = FileOps_fopen("/mem/package.zip", "rb");
    int64_t entries = ReadEntries(handle, budget);
    try {
        MiniZipReader utility(handle);
        for (const std::string& name : utility.getFileList()) {
            if (budget == 0) break;
            try {
                auto bytes = utility.getBytes(name);
                if (bytes) budget -= std::min<uint64_t>(budget, bytes->size());
            } catch (const ApplicationException&) {
            }
        }
    } catch (const ApplicationException&) {
    }
    FileOps_fclose(handle);

    // Rewrite with nothing staged: every entry copied raw, or an error and the
    // input unchanged. What was written must open again, with the same entries.
    try {
        RewriteZipArchive(path, lmstring(u"/mem/work/"), {lmstring(u"/mem/work/new.xml")}, true);
        handle = FileOps_fopen("/mem/package.zip", "rb");
        int64_t rewritten = ReadEntries(handle, budget);
        FileOps_fclose(handle);
        if (entries >= 0 && rewritten != entries) __builtin_trap();
    } catch (const CsException&) {
        if (memory->files[path] != std::vector<uint8_t>(data, data + size)) __builtin_trap();
    }
    memory->files.clear();
    return 0;
}
