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
// first argument and, when given, the path of a file holding text (such as a
// password, never put on the command line) as its second.
inline std::string RunPythonOn(const std::string& script, const std::string& path, const std::string& text = "") {
    if (access(kPython, X_OK) != 0) return std::string();
    TempFolder scratch;
    const std::string scriptPath = scratch / "peer.py";
    std::ofstream(scriptPath) << script;
    std::string command = std::string(kPython) + " " + scriptPath + " '" + path + "'";
    if (!text.empty()) {
        const std::string textPath = scratch / "text";
        std::ofstream(textPath) << text;
        command += " '" + textPath + "'";
    }
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return std::string();
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

// xlrd's view of a workbook: one "sheet!row,col=type:value" line per non-empty
// cell, or the line "ERROR ..." when xlrd refuses it; empty when xlrd is absent.
inline std::string XlrdCells(const std::string& path) {
    return RunPythonOn(
        "import sys\n"
        "try:\n    import xlrd\nexcept ImportError:\n    sys.exit(0)\n"
        "try:\n    b = xlrd.open_workbook(sys.argv[1])\nexcept Exception as e:\n    print('ERROR', e); sys.exit(0)\n"
        "for s in b.sheets():\n"
        "    for r in range(s.nrows):\n"
        "        for c in range(s.ncols):\n"
        "            x = s.cell(r, c)\n"
        "            if x.ctype != 0: print('%s!%d,%d=%d:%r' % (s.name, r, c, x.ctype, x.value))\n",
        path);
}

// The cells of an encrypted workbook as xlrd reads them once msoffcrypto has
// decrypted it with the password (UTF-8), in the lines of XlrdCells; empty when
// the two are absent or the method is one the decryptor does not know (XOR).
inline std::string DecryptedXlrdCells(const std::string& path, const std::string& password) {
    const std::string out = RunPythonOn(
        "import sys, io\n"
        "try:\n    import msoffcrypto, xlrd\nexcept ImportError:\n    sys.exit(0)\n"
        "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
        "f.load_key(password=open(sys.argv[2], encoding='utf-8').read())\n"
        "out = io.BytesIO()\n"
        "try:\n    f.decrypt(out)\nexcept Exception as e:\n    print('ERROR', e); sys.exit(0)\n"
        "b = xlrd.open_workbook(file_contents=out.getvalue())\n"
        "for s in b.sheets():\n"
        "    for r in range(s.nrows):\n"
        "        for c in range(s.ncols):\n"
        "            x = s.cell(r, c)\n"
        "            if x.ctype != 0: print('%s!%d,%d=%d:%r' % (s.name, r, c, x.ctype, x.value))\n",
        path, password);
    if (out.find("Unsupported encryption method") != std::string::npos) return std::string();
    return out;
}

}  // namespace xlstest
