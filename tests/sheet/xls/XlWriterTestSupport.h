// Helpers of the record stream writer's tests: the records of a written file
// taken straight from its bytes (no reader in between), little-endian fields,
// texts built and compared as UTF-8, and the python peer checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/oc/OcText.h"
#include "tests/sheet/xls/XlsTestSupport.h"

namespace xlstest {

struct RawRecord {
    uint32_t position = 0;  // of the header
    uint16_t number = 0;
    std::vector<uint8_t> payload;
};

// Every record of the file's "Workbook" stream as stored.
inline std::vector<RawRecord> RawRecords(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadCompoundStream(path);
    std::vector<RawRecord> out;
    size_t p = 0;
    while (p + 4 <= bytes.size()) {
        RawRecord r;
        r.position = uint32_t(p);
        r.number = uint16_t(bytes[p] | bytes[p + 1] << 8);
        const size_t n = size_t(bytes[p + 2] | bytes[p + 3] << 8);
        if (p + 4 + n > bytes.size()) {
            ADD_FAILURE() << "record at " << p << " runs past the stream";
            break;
        }
        r.payload.assign(bytes.begin() + long(p + 4), bytes.begin() + long(p + 4 + n));
        out.push_back(std::move(r));
        p += 4 + n;
    }
    EXPECT_EQ(p, bytes.size()) << "trailing bytes after the last record";
    return out;
}

inline uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16 : 0;
}

inline std::string Utf8(const OcText& text) {
    std::string out;
    for (uint32_t i = 0; i < text.length; ++i) {
        uint32_t u = text.UnitAt(i);
        if (OcIsByteCodePage(text.codePage)) u &= 0xFF;
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | u >> 6);
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | u >> 12);
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

inline std::string Utf8(const XlString& s) { return Utf8(s.Text()); }

// A UTF-16 string value of the record model.
inline XlString* Wide(const std::u16string& text) {
    auto* s = new XlString();
    const uint32_t size = uint32_t(text.size() * 2 + 2);
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(buffer, text.c_str(), size);
    s->SetText(buffer, size, uint32_t(text.size()), XlEncoding::Utf16);
    return s;
}

inline XlString* Narrow(const char* text) {
    auto* s = new XlString();
    s->SetAnsiText(text);
    return s;
}

inline OcText WideText(const std::u16string& text) {
    XlString* s = Wide(text);
    OcText copy = s->Text();
    delete s;
    return copy;
}

// Debian's python with xlrd and olefile; tests that need it skip without it.
inline const char* kPython = "/usr/bin/python3";

inline bool PythonHas(const char* module) {
    if (access(kPython, X_OK) != 0) return false;
    const std::string command = std::string(kPython) + " -c 'import " + module + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Runs the peer script of these tests on a file; its standard output, and
// whether it ended with status 0.
inline bool RunPeerScript(const std::string& mode, const std::string& path, std::string& output) {
    const std::string command =
        std::string(kPython) + " sheet/xls/xls_writer_peer.py " + mode + " '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    return pclose(pipe) == 0;
}

}  // namespace xlstest
