// File-system calls behind the file manager functions.
#include "platform/foundation/FileManager.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform::foundation {
namespace fs = std::filesystem;

ItemKind FileManager::kind(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return ItemKind::None;
    if (S_ISDIR(st.st_mode)) return ItemKind::Directory;
    return ItemKind::File;
}

std::optional<ItemAttributes> FileManager::attributes(const std::string& path) {
    if (path.empty()) return std::nullopt;
    ItemAttributes a;
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) == 0) {
        a.size = sx.stx_size;
        a.modification = sx.stx_mtime.tv_sec;
        a.creation = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
        return a;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    a.size = static_cast<uint64_t>(st.st_size);
    a.modification = st.st_mtime;
    a.creation = st.st_mtime;
    return a;
}

bool FileManager::removeItem(const std::string& path) {
    std::error_code ec;
    auto n = fs::remove_all(fs::u8path(path), ec);
    return !ec && n > 0;
}

bool FileManager::copyFile(const std::string& source, const std::string& destination) {
    if (kind(source) != ItemKind::File || kind(destination) != ItemKind::None) return false;
    std::error_code ec;
    return fs::copy_file(fs::u8path(source), fs::u8path(destination), fs::copy_options::none, ec) && !ec;
}

bool FileManager::moveItem(const std::string& source, const std::string& destination) {
    if (kind(source) == ItemKind::None || kind(destination) != ItemKind::None) return false;
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), 1 /* RENAME_NOREPLACE */) == 0)
        return true;
    if (errno == EEXIST) return false;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (errno == EXDEV) {
        // Another file system: copy, then remove the source.
        if (kind(source) != ItemKind::File) return false;
        if (!copyFile(source, destination)) return false;
        return ::unlink(source.c_str()) == 0;
    }
    return ::rename(source.c_str(), destination.c_str()) == 0;
}

bool FileManager::replaceItem(const std::string& source, const std::string& destination) {
    if (kind(source) != ItemKind::File) return false;
    return ::rename(source.c_str(), destination.c_str()) == 0;
}

bool FileManager::createDirectory(const std::string& path, bool withParents) {
    if (path.empty()) return false;
    // Folders the engines make hold staged and decrypted document content:
    // owner-only, whatever the process's umask.
    if (!withParents) return ::mkdir(path.c_str(), 0700) == 0;
    std::string partial;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            partial = path.substr(0, i);
            if (kind(partial) == ItemKind::None && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return kind(path) == ItemKind::Directory;
}

std::string FileManager::makeTemporaryFile(const std::string& folder, const std::string& prefix) {
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return std::string();
    ::close(fd);
    return std::string(buf.data());
}

CalendarFields localCalendarFields(std::time_t t) {
    struct tm tmv {};
    localtime_r(&t, &tmv);
    return CalendarFields{tmv.tm_sec, tmv.tm_min, tmv.tm_hour, tmv.tm_mday, tmv.tm_mon + 1, tmv.tm_year + 1900};
}

}  // namespace platform::foundation
