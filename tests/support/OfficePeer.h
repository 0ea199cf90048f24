// A second office suite as the reading peer of the tests: a headless LibreOffice
// converts one file (to txt, csv, pdf, ...) and the test compares what came out.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

extern char** environ;

namespace officepeer {

inline const char* kOffice = "/usr/bin/soffice";
inline const char* kTimeout = "/usr/bin/timeout";
// Seconds one conversion may take before it is ended (a first start of a fresh
// profile takes a few).
inline const char* kSeconds = "120";

inline bool Available() {
    return access(kOffice, X_OK) == 0 && access(kTimeout, X_OK) == 0;
}

struct Conversion {
    // A non-empty output file was written.
    bool produced = false;
    // The output of a text or CSV conversion, without a leading byte order mark.
    std::string text;
    // The output file (gone with the folder it was converted in), what the peer
    // printed, and its exit status (124 when the time ran out).
    std::string outputPath;
    std::string log;
    int status = -1;
};

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Converts `file` to `format` (an extension, optionally followed by ":filter") in a
// folder of its own with a profile of its own, so conversions may run side by side.
// The folder, and the output in it, lives as long as `scratch`.
inline Conversion Convert(const std::string& file, const std::string& format, const TempFolder& scratch) {
    Conversion result;
    if (scratch.path().empty()) return result;
    const std::string profile = "-env:UserInstallation=file://" + scratch / "profile";
    const std::string outDir = scratch / "out";
    const std::string logPath = scratch / "log.txt";
    std::string input = std::filesystem::absolute(file).string();
    std::vector<std::string> args = {kTimeout,     "-k",     "10",      kSeconds,     kOffice, "--headless", "--norestore",
                                     profile,      "--convert-to", format, "--outdir", outDir,  input};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, kTimeout, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.log = ReadWhole(logPath);

    std::string extension = format.substr(0, format.find(':'));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(outDir, ec)) {
        if (entry.path().extension() != "." + extension) continue;
        result.outputPath = entry.path().string();
        result.produced = entry.is_regular_file() && entry.file_size() > 0;
    }
    if (result.produced && (extension == "txt" || extension == "csv")) {
        result.text = ReadWhole(result.outputPath);
        if (result.text.rfind("\xEF\xBB\xBF", 0) == 0) result.text.erase(0, 3);
    }
    return result;
}

// For conversions whose output only the text matters of.
inline Conversion Convert(const std::string& file, const std::string& format) {
    TempFolder scratch;
    return Convert(file, format, scratch);
}

}  // namespace officepeer
