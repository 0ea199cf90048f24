// Runs a small Python script over a file with Debian's own python3, whose olefile
// and xlrd the workbook tests compare with; empty output when python3 is absent.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace xlstest {

inline constexpr const char* kPython = "/usr/bin/python3";

// What the script prints (standard output and error) when run with path as its
// one argument.
inline std::string RunPythonOn(const std::string& script, const std::string& path) {
    if (access(kPython, X_OK) != 0) return std::string();
    TempFolder scratch;
    const std::string scriptPath = scratch / "peer.py";
    std::ofstream(scriptPath) << script;
    FILE* p = popen((std::string(kPython) + " " + scriptPath + " '" + path + "' 2>&1").c_str(), "r");
    if (!p) return std::string();
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

}  // namespace xlstest
