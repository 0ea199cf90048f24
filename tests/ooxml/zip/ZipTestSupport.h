// Shared helpers of the zip layer tests: a scratch folder, the default file
// operations, whole-stream reads, and Python's zipfile as the reading peer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "ooxml/zip/InputStream.h"

namespace ziptest {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteFileText(const fs::path& p, const std::string& text) {
    WriteFileBytes(p, std::vector<uint8_t>(text.begin(), text.end()));
}

inline lmstring L(const std::string& utf8) { return FileOps_PathFromUtf8(utf8.c_str()); }

inline std::vector<uint8_t> ReadAll(VRN::InputStream& stream, uint32_t chunk = 4096) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    while (uint32_t got = stream.Read(buffer.data(), chunk)) out.insert(out.end(), buffer.begin(), buffer.begin() + got);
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

// A fresh folder under the system's temporary folder, removed afterwards, with
// the default file operations installed.
class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
        std::string tmpl = (fs::temp_directory_path() / "lumora-zip-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path Copy(const std::string& fixture) {
        fs::path to = dir / fs::path(fixture).filename();
        fs::copy_file(fs::path("fixtures") / fixture, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
        return to;
    }
    fs::path dir;
};

inline bool HavePeer() { return fs::exists("/usr/bin/python3"); }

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

// Python's zipfile reads every entry name of the archive and writes the data of
// zipfile.read(name) into outDir/<index>.bin; answers name -> data. Entries the
// peer cannot read are left out of the map (their file is not written).
inline std::map<std::string, std::vector<uint8_t>> PeerRead(const fs::path& archive, const fs::path& outDir) {
    fs::create_directories(outDir);
    fs::path script = outDir / "peer.py";
    WriteFileText(script,
                  "import sys, zipfile, os\n"
                  "z = zipfile.ZipFile(sys.argv[1])\n"
                  "names = []\n"
                  "for n in z.namelist():\n"
                  "    if n not in names: names.append(n)\n"
                  "for i, n in enumerate(names):\n"
                  "    try:\n"
                  "        data = z.read(n)\n"
                  "    except Exception:\n"
                  "        continue\n"
                  "    open(os.path.join(sys.argv[2], '%d.bin' % i), 'wb').write(data)\n"
                  "    sys.stdout.buffer.write(('%d\\t' % i).encode() + n.encode('utf-8') + b'\\n')\n");
    std::string listing = RunCommand("/usr/bin/python3 '" + script.string() + "' '" + archive.string() + "' '" +
                                     outDir.string() + "'");
    std::map<std::string, std::vector<uint8_t>> result;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        result[line.substr(tab + 1)] = ReadFileBytes(outDir / (line.substr(0, tab) + ".bin"));
    }
    return result;
}

// One line per entry as the peer sees it, in directory order:
// name, method, compressed size, CRC-32, DOS date-time tuple.
inline std::vector<std::string> PeerInfo(const fs::path& archive) {
    std::string out = RunCommand(
        "/usr/bin/python3 -c \"import sys, zipfile\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    print(i.filename, i.compress_type, i.compress_size, i.CRC, i.date_time, sep='|')\" '" +
        archive.string() + "'");
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

inline bool UnzipTestPasses(const fs::path& archive) {
    int status = 0;
    RunCommand("unzip -tqq '" + archive.string() + "' >/dev/null 2>&1", &status);
    return status == 0;
}

}  // namespace ziptest
