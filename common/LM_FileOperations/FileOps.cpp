// The FileOps_* functions: each reads the installed file-operations object and
// forwards to it, or answers its "nothing installed" value.
#include "common/LM_FileOperations/LM_FileOperations.h"

#include <atomic>
#include <iterator>
#include <utf8cpp/utf8.h>

#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

namespace VRN {
namespace {
// Written at launch, read from the main and worker threads afterwards; the atomic
// keeps a late re-installation (tests do that) from tearing a reader's copy.
std::atomic<std::shared_ptr<LM_FileOperations>>& Holder() {
    static std::atomic<std::shared_ptr<LM_FileOperations>> holder;
    return holder;
}
}  // namespace

void LMInstallFileOperations(std::shared_ptr<LM_FileOperations> operations) {
    Holder().store(std::move(operations));
}

std::shared_ptr<LM_FileOperations> LMInstalledFileOperations() { return Holder().load(); }

}  // namespace VRN

using VRN::LMInstalledFileOperations;

LMInitializerFileOperation::LMInitializerFileOperation() {
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
}

LMInitializerFileOperation::LMInitializerFileOperation(std::shared_ptr<VRN::LM_FileOperations> operations) {
    VRN::LMInstallFileOperations(std::move(operations));
}

lmstring FileOps_PathFromUtf8(const char* path) {
    lmstring out;
    if (!path) return out;
    std::string_view in(path);
    std::string valid;
    if (!utf8::is_valid(in.begin(), in.end())) {
        utf8::replace_invalid(in.begin(), in.end(), std::back_inserter(valid));
        in = valid;
    }
    utf8::utf8to16(in.begin(), in.end(), std::back_inserter(out));
    return out;
}

std::string FileOps_PathToUtf8(const lmstring& path) {
    std::string out;
    // Unpaired surrogates cannot be a path on this file system: replace them.
    std::u16string clean;
    clean.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char16_t u = path[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            clean.push_back(u);
            clean.push_back(path[++i]);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            clean.push_back(0xFFFD);
        } else {
            clean.push_back(u);
        }
    }
    utf8::utf16to8(clean.begin(), clean.end(), std::back_inserter(out));
    return out;
}

void* FileOps_fopen(const char* path, const char* mode) {
    auto ops = LMInstalledFileOperations();
    if (!ops || !path || !mode) return nullptr;
    return ops->Open(FileOps_PathFromUtf8(path), lmstring(mode));
}

int FileOps_fclose(void* handle) {
    auto ops = LMInstalledFileOperations();
    if (!ops) return -1;
    return ops->Close(handle) ? 0 : -1;
}

size_t FileOps_fread(void* buffer, size_t size, size_t count, void* handle) {
    auto ops = LMInstalledFileOperations();
    if (!ops || size == 0) return 0;
    size_t total = size * count;
    if (count != 0 && total / count != size) return 0;
    // The interface counts in 32 bits: read large requests in pieces.
    size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < total) {
        uint32_t piece = static_cast<uint32_t>(std::min<size_t>(total - done, 0x40000000u));
        uint32_t got = ops->Read(handle, out + done, piece);
        done += got;
        if (got < piece) break;
    }
    return done / size;
}

size_t FileOps_fwrite(const void* buffer, size_t size, size_t count, void* handle) {
    auto ops = LMInstalledFileOperations();
    if (!ops || size == 0) return 0;
    size_t total = size * count;
    if (count != 0 && total / count != size) return 0;
    size_t done = 0;
    auto* in = static_cast<const unsigned char*>(buffer);
    while (done < total) {
        uint32_t piece = static_cast<uint32_t>(std::min<size_t>(total - done, 0x40000000u));
        uint32_t put = ops->Write(handle, in + done, piece);
        done += put;
        if (put < piece) break;
    }
    return done / size;
}

int32_t FileOps_ftell(void* handle) {
    auto ops = LMInstalledFileOperations();
    return ops ? ops->Tell(handle) : -1;
}

int FileOps_fseek(void* handle, int32_t offset, int origin) {
    auto ops = LMInstalledFileOperations();
    if (!ops) return -1;
    return ops->Seek(handle, offset, origin) ? 0 : -1;
}

int FileOps_fflush(void* handle) {
    auto ops = LMInstalledFileOperations();
    if (!ops) return -1;
    return ops->Flush(handle) ? 0 : -1;
}

#define LM_FILEOPS_FORWARD(result, name, fallback, params, args) \
    result FileOps_##name params {                              \
        auto ops = LMInstalledFileOperations();                 \
        return ops ? ops->name args : fallback;                 \
    }

LM_FILEOPS_FORWARD(bool, FileExists, false, (const lmstring& p), (p))
LM_FILEOPS_FORWARD(bool, DeleteFile, false, (const lmstring& p), (p))
LM_FILEOPS_FORWARD(bool, FolderExists, false, (const lmstring& p), (p))
LM_FILEOPS_FORWARD(bool, DeleteFolder, false, (const lmstring& p), (p))
LM_FILEOPS_FORWARD(bool, CopyFile, false, (const lmstring& s, const lmstring& d), (s, d))
LM_FILEOPS_FORWARD(bool, MoveFile, false, (const lmstring& s, const lmstring& d), (s, d))
LM_FILEOPS_FORWARD(bool, ReplaceFile, false, (const lmstring& s, const lmstring& d), (s, d))
LM_FILEOPS_FORWARD(bool, CreateFolder, false, (const lmstring& p, bool parents), (p, parents))
LM_FILEOPS_FORWARD(bool, GetFileInfo, false, (const lmstring& p, VRN::LM_FileInfo& info), (p, info))
LM_FILEOPS_FORWARD(lmstring, TemporaryFileNamed, lmstring(), (const lmstring& n), (n))
LM_FILEOPS_FORWARD(lmstring, BackupFileNamed, lmstring(), (const lmstring& n), (n))
LM_FILEOPS_FORWARD(lmstring, FilePath, lmstring(), (const lmstring& p), (p))
LM_FILEOPS_FORWARD(lmstring, FileName, lmstring(), (const lmstring& p), (p))
LM_FILEOPS_FORWARD(lmstring, FileExtension, lmstring(), (const lmstring& p), (p))
LM_FILEOPS_FORWARD(lmstring, SupportFileNamed, lmstring(), (const lmstring& n, const lmstring& s), (n, s))
LM_FILEOPS_FORWARD(lmstring, FileAtPath, lmstring(), (const lmstring& f, const lmstring& n), (f, n))

#undef LM_FILEOPS_FORWARD
