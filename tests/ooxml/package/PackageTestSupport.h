// Shared helpers of the package tests: a scratch folder that is also the
// application root (so working folders land inside it), the default file
// operations, file and stream reads, and the raw entry list of a zip.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "ooxml/zip/InputStream.h"
#include "platform/foundation/Paths.h"

namespace pkgtest {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline lmstring L(const std::string& utf8) { return FileOps_PathFromUtf8(utf8.c_str()); }

inline std::string ReadAll(VRN::InputStream& stream) {
    std::string out;
    char buffer[4096];
    while (uint32_t got = stream.Read(buffer, sizeof buffer)) out.append(buffer, got);
    return out;
}

inline int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

// One zip entry as stored: name, method, CRC-32, sizes and the compressed bytes.
struct RawEntry {
    std::string name;
    int method = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    std::string raw;
    bool operator==(const RawEntry&) const = default;
};

inline std::vector<RawEntry> RawEntries(const fs::path& zip) {
    std::vector<RawEntry> out;
    unzFile z = unzOpen64(zip.string().c_str());
    if (!z) return out;
    for (int err = unzGoToFirstFile(z); err == UNZ_OK; err = unzGoToNextFile(z)) {
        unz_file_info64 info{};
        char name[1024];
        unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        RawEntry e;
        e.name = name;
        e.crc = uint32_t(info.crc);
        e.compressedSize = info.compressed_size;
        e.size = info.uncompressed_size;
        int level = 0;
        if (unzOpenCurrentFile2(z, &e.method, &level, 1) == UNZ_OK) {
            char buf[8192];
            int got;
            while ((got = unzReadCurrentFile(z, buf, sizeof buf)) > 0) e.raw.append(buf, size_t(got));
            unzCloseCurrentFile(z);
        }
        out.push_back(std::move(e));
    }
    unzClose(z);
    return out;
}

inline std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

inline bool HaveUnzip() { return fs::exists("/usr/bin/unzip"); }

inline bool UnzipTestPasses(const fs::path& archive) {
    int status = 0;
    RunCommand("/usr/bin/unzip -tqq '" + archive.string() + "' >/dev/null 2>&1", &status);
    return status == 0;
}

// Whether Debian's python3 has the module (python-docx is "docx").
inline bool HavePythonModule(const std::string& module) {
    if (!fs::exists("/usr/bin/python3")) return false;
    int status = 0;
    RunCommand("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1", &status);
    return status == 0;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
        std::string tmpl = (fs::temp_directory_path() / "lumora-pkg-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        platform::foundation::Paths::setRoot((dir / "home").string());
    }
    void TearDown() override {
        VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path Copy(const std::string& fixture) {
        fs::path to = dir / fs::path(fixture).filename();
        fs::copy_file(fs::path("fixtures") / fixture, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
        return to;
    }
    // Entries of the temporary folder (working folders and their markers).
    std::vector<fs::path> TemporaryItems() {
        std::vector<fs::path> items;
        fs::path tmp = platform::foundation::Paths::temporary();
        std::error_code ec;
        for (auto& e : fs::directory_iterator(tmp, ec)) items.push_back(e.path());
        return items;
    }
    fs::path dir;
};

// An engine file handle closed at scope end.
struct Handle {
    explicit Handle(const fs::path& p, const char* mode = "rb") : h(FileOps_fopen(p.string().c_str(), mode)) {}
    ~Handle() {
        if (h) FileOps_fclose(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void* h;
};

}  // namespace pkgtest
