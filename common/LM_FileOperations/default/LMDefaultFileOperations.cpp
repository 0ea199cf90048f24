// The default file operations over stdio and the platform layer.
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"

namespace VRN {
namespace fm = platform::foundation::FileManager;
using platform::foundation::ItemKind;
using platform::foundation::Paths;

struct LMDefaultFileOperations::FileWrapper {
    FILE* file;
};

namespace {
std::string U8(const lmstring& s) { return FileOps_PathToUtf8(s); }
lmstring U16(const std::string& s) { return FileOps_PathFromUtf8(s.c_str()); }
bool EndsWithSlash(const lmstring& s) { return !s.empty() && s.back() == u'/'; }

// Collapses runs of "/" and drops a trailing one (a lone "/" stays).
lmstring Standardize(const lmstring& p) {
    lmstring out;
    for (char16_t c : p) {
        if (c == u'/' && !out.empty() && out.back() == u'/') continue;
        out.push_back(c);
    }
    if (out.size() > 1 && out.back() == u'/') out.pop_back();
    return out;
}

LM_FileDateTime ToFileDateTime(std::time_t t) {
    auto f = platform::foundation::localCalendarFields(t);
    LM_FileDateTime d;
    d.second = f.second;
    d.minute = f.minute;
    d.hour = f.hour;
    d.day = f.day;
    d.month = f.month - 1;
    d.year = f.year;
    return d;
}
}  // namespace

lmstring LMAppendPathComponent(const lmstring& folder, const lmstring& name) {
    if (folder.empty()) return Standardize(name);
    if (name.empty()) return Standardize(folder);
    return Standardize(folder + u"/" + name);
}

lmstring LMDeleteLastPathComponent(const lmstring& path) {
    lmstring p = Standardize(path);
    if (p == u"/") return p;
    auto slash = p.rfind(u'/');
    if (slash == lmstring::npos) return lmstring();
    if (slash == 0) return lmstring(u"/");
    return lmstring(p.substr(0, slash));
}

lmstring LMLastPathComponent(const lmstring& path) {
    lmstring p = Standardize(path);
    if (p == u"/") return p;
    auto slash = p.rfind(u'/');
    return slash == lmstring::npos ? p : lmstring(p.substr(slash + 1));
}

lmstring LMPathExtension(const lmstring& path) {
    lmstring last = LMLastPathComponent(path);
    auto dot = last.rfind(u'.');
    if (dot == lmstring::npos || dot == 0) return lmstring();
    return lmstring(last.substr(dot + 1));
}

LMDefaultFileOperations::~LMDefaultFileOperations() {
    // Handles still open when the object goes: close their streams.
    for (FileWrapper* w : m_open) {
        std::fclose(w->file);
        delete w;
    }
}

LMDefaultFileOperations::FileWrapper* LMDefaultFileOperations::Checked(void* handle) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* w = static_cast<FileWrapper*>(handle);
    return m_open.count(w) ? w : nullptr;
}

void* LMDefaultFileOperations::Open(const lmstring& path, const lmstring& mode) {
    std::string m = U8(mode);
    // Only stdio's own modes: anything else would be undefined behaviour there.
    static const char* const kModes[] = {"r", "rb", "w", "wb", "a", "ab", "r+", "r+b", "rb+",
                                         "w+", "w+b", "wb+", "a+", "a+b", "ab+"};
    bool known = false;
    for (const char* k : kModes) known = known || m == k;
    if (!known || path.empty()) return nullptr;
    std::string p = U8(path);
    if (fm::kind(p) == ItemKind::Directory) return nullptr;
    FILE* f = std::fopen(p.c_str(), (m + "e").c_str());
    if (!f) return nullptr;
    auto* w = new FileWrapper{f};
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.insert(w);
    return w;
}

bool LMDefaultFileOperations::Close(void* handle) {
    FileWrapper* w = Checked(handle);
    if (!w) return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.erase(w);
    }
    bool ok = std::fclose(w->file) == 0;
    delete w;
    return ok;
}

bool LMDefaultFileOperations::Seek(void* handle, int32_t offset, int32_t origin) {
    FileWrapper* w = Checked(handle);
    if (!w) return false;
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) return false;
    return std::fseek(w->file, offset, whence) == 0;
}

int32_t LMDefaultFileOperations::Tell(void* handle) {
    FileWrapper* w = Checked(handle);
    if (!w) return -1;
    long pos = std::ftell(w->file);
    if (pos < 0 || pos > INT32_MAX) return -1;
    return static_cast<int32_t>(pos);
}

uint32_t LMDefaultFileOperations::Write(void* handle, const void* bytes, uint32_t length) {
    FileWrapper* w = Checked(handle);
    if (!w || !bytes) return 0;
    return static_cast<uint32_t>(std::fwrite(bytes, 1, length, w->file));
}

uint32_t LMDefaultFileOperations::Read(void* handle, void* buffer, uint32_t length) {
    FileWrapper* w = Checked(handle);
    if (!w || !buffer) return 0;
    return static_cast<uint32_t>(std::fread(buffer, 1, length, w->file));
}

bool LMDefaultFileOperations::IsEndOfFile(void* handle) {
    FileWrapper* w = Checked(handle);
    if (!w) return true;
    return std::feof(w->file) != 0;
}

bool LMDefaultFileOperations::Flush(void* handle) {
    FileWrapper* w = Checked(handle);
    if (!w) return false;
    return std::fflush(w->file) == 0;
}

bool LMDefaultFileOperations::FileExists(const lmstring& path) { return fm::kind(U8(path)) == ItemKind::File; }

bool LMDefaultFileOperations::FolderExists(const lmstring& path) {
    return fm::kind(U8(path)) == ItemKind::Directory;
}

bool LMDefaultFileOperations::IsFileEmpty(const lmstring& path) {
    if (!FileExists(path)) return true;
    auto a = fm::attributes(U8(path));
    return !a || a->size == 0;
}

bool LMDefaultFileOperations::DeleteFile(const lmstring& path) {
    if (!FileExists(path)) return false;
    return fm::removeItem(U8(path));
}

bool LMDefaultFileOperations::CopyFile(const lmstring& source, const lmstring& destination) {
    if (!FileExists(source) || FileExists(destination) || FolderExists(destination)) return false;
    return fm::copyFile(U8(source), U8(destination));
}

bool LMDefaultFileOperations::MoveFile(const lmstring& source, const lmstring& destination) {
    if (!FileExists(source) || FileExists(destination) || FolderExists(destination)) return false;
    return fm::moveItem(U8(source), U8(destination));
}

bool LMDefaultFileOperations::ReplaceFile(const lmstring& source, const lmstring& destination) {
    if (!FileExists(source) || FolderExists(destination)) return false;
    return fm::replaceItem(U8(source), U8(destination));
}

bool LMDefaultFileOperations::CreateFolder(const lmstring& path, bool withParents) {
    return fm::createDirectory(U8(path), withParents);
}

bool LMDefaultFileOperations::DeleteFolder(const lmstring& path) {
    if (!FolderExists(path)) return false;
    return fm::removeItem(U8(path));
}

bool LMDefaultFileOperations::GetFileInfo(const lmstring& path, LM_FileInfo& info) {
    if (!FileExists(path)) return false;
    auto a = fm::attributes(U8(path));
    if (!a) return false;
    info.size = a->size;
    info.modification = ToFileDateTime(a->modification);
    info.creation = ToFileDateTime(a->creation);
    return true;
}

lmstring LMDefaultFileOperations::TemporaryFileNamed(const lmstring& name) {
    lmstring r = LMAppendPathComponent(U16(Paths::temporary()), name);
    if (EndsWithSlash(name)) r.push_back(u'/');
    return r;
}

lmstring LMDefaultFileOperations::BackupFileNamed(const lmstring& name) {
    lmstring r = LMAppendPathComponent(LMAppendPathComponent(U16(Paths::home()), u"Tmp"), name);
    if (EndsWithSlash(name)) r.push_back(u'/');
    return r;
}

lmstring LMDefaultFileOperations::SupportFileNamed(const lmstring& name, const lmstring& subPath) {
    std::string support = Paths::applicationSupport();
    if (support.empty()) {
        std::fprintf(stderr, "Can not find application support directory\n");
        return name;
    }
    lmstring folder = LMAppendPathComponent(U16(support), subPath);
    if (fm::kind(U8(folder)) == ItemKind::None) fm::createDirectory(U8(folder), true);
    lmstring r = LMAppendPathComponent(folder, name);
    if (EndsWithSlash(name)) r.push_back(u'/');
    return r;
}

lmstring LMDefaultFileOperations::FileAtPath(const lmstring& folder, const lmstring& name) {
    lmstring r = LMAppendPathComponent(folder, name);
    if (EndsWithSlash(name)) r.push_back(u'/');
    return r;
}

lmstring LMDefaultFileOperations::FilePath(const lmstring& path) {
    lmstring r = LMDeleteLastPathComponent(path);
    if (EndsWithSlash(path)) r.push_back(u'/');
    return r;
}

lmstring LMDefaultFileOperations::FileName(const lmstring& path) {
    lmstring r = LMLastPathComponent(path);
    if (EndsWithSlash(path)) r.push_back(u'/');
    return r;
}

lmstring LMDefaultFileOperations::FileExtension(const lmstring& path) { return LMPathExtension(path); }

}  // namespace VRN
