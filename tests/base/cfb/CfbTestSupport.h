// Helpers of the compound-file tests: temporary paths, whole-file bytes, and
// writing or reading a tree of storages and streams through the library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/cfb/SsrwLib.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace cfbtest {

inline void InstallDefaultFileOps() {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
}

inline std::string TempPath(const std::string& name) {
    InstallDefaultFileOps();
    return FileOps_PathToUtf8(FileOps_TemporaryFileNamed(lmstring(("lumora_cfb_" + name).c_str())));
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> out;
    void* h = FileOps_fopen(path.c_str(), "rb");
    if (!h) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = FileOps_fread(buf, 1, sizeof buf, h)) > 0) out.insert(out.end(), buf, buf + n);
    FileOps_fclose(h);
    return out;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    void* h = FileOps_fopen(path.c_str(), "wb");
    if (!h) return false;
    bool ok = bytes.empty() || FileOps_fwrite(bytes.data(), 1, bytes.size(), h) == bytes.size();
    return FileOps_fclose(h) == 0 && ok;
}

inline std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Deterministic content for stream number seed.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> v(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return v;
}

// path ("a/b/c") -> content; a path ending in '/' is an empty storage.
using Tree = std::map<std::string, std::vector<uint8_t>>;

// Writes the tree into a new file at path; answers the first failure.
SsrwResult WriteTree(const std::string& path, const Tree& tree);
// Reads every stream below the root into a tree (storages as "name/").
SsrwResult ReadTree(const std::string& path, Tree* tree);
SsrwResult ReadTreeOf(SsrwFile* file, Tree* tree);

}  // namespace cfbtest
