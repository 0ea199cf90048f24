// Runs biff_walk.py, the Python second reader of .xls record streams, and parses
// what it prints, for the tests that hold the reader and the writer against it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace biffwalk {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kWalker = "sheet/xls/biff_walk.py";

struct Record {
    uint16_t number = 0;
    uint32_t length = 0;
    uint32_t position = 0;
};

struct Bucket {
    uint32_t position = 0;
    uint16_t offset = 0;
};

struct Index {
    uint32_t position = 0;
    uint32_t firstRow = 0;
    uint32_t rowLimit = 0;
    uint32_t defColWidth = 0;
    std::vector<uint32_t> dbcells;
};

struct DbCell {
    uint32_t position = 0;
    uint32_t firstRow = 0;  // position of the block's first ROW record
    uint32_t rows = 0;
    std::vector<uint32_t> cells;
};

struct Walk {
    bool ran = false;
    std::string stream;
    std::vector<Record> records;
    std::map<uint32_t, std::pair<uint32_t, std::u16string>> strings;  // index: position, text
    bool haveExtSst = false;
    uint16_t perBucket = 0;
    std::vector<Bucket> buckets;
    uint32_t continuedStrings = 0, continuesInCharacters = 0, continuesBeforeRuns = 0;
    std::vector<Index> indexes;
    std::vector<DbCell> dbcells;
    std::vector<std::pair<uint32_t, uint32_t>> boundSheets;  // record position, substream position
    bool encrypted = false;
    std::vector<std::string> errors;
};

// True when Debian's python3 with olefile is there to run the walker.
inline bool Available() {
    if (access(kPython, X_OK) != 0) return false;
    const std::string probe = std::string(kPython) + " -c 'import olefile' >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

inline std::vector<uint32_t> Numbers(std::istringstream& f) {
    std::vector<uint32_t> out;
    uint32_t v;
    while (f >> v) out.push_back(v);
    return out;
}

inline Walk Run(const std::string& path, bool strictIndex = false) {
    Walk w;
    const std::string command = std::string(kPython) + " " + kWalker + " '" + path + "'" +
                                (strictIndex ? " --strict-index" : "") + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return w;
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    w.ran = pclose(p) == 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "N") {
            f >> w.stream;
        } else if (kind == "R") {
            std::string number;
            Record r;
            f >> number >> r.length >> r.position;
            r.number = uint16_t(std::stoul(number, nullptr, 16));
            w.records.push_back(r);
        } else if (kind == "S") {
            uint32_t index, position;
            std::string hex;
            f >> index >> position >> hex;
            std::u16string text;
            for (size_t i = 0; i + 4 <= hex.size(); i += 4) text.push_back(char16_t(std::stoul(hex.substr(i, 4), nullptr, 16)));
            w.strings[index] = {position, text};
        } else if (kind == "X") {
            w.haveExtSst = true;
            f >> w.perBucket;
            std::string entry;
            while (f >> entry) {
                const size_t colon = entry.find(':');
                w.buckets.push_back({uint32_t(std::stoul(entry.substr(0, colon))), uint16_t(std::stoul(entry.substr(colon + 1)))});
            }
        } else if (kind == "K") {
            f >> w.continuedStrings >> w.continuesInCharacters >> w.continuesBeforeRuns;
        } else if (kind == "I") {
            Index x;
            f >> x.position >> x.firstRow >> x.rowLimit >> x.defColWidth;
            x.dbcells = Numbers(f);
            w.indexes.push_back(x);
        } else if (kind == "D") {
            DbCell d;
            f >> d.position >> d.firstRow >> d.rows;
            d.cells = Numbers(f);
            w.dbcells.push_back(d);
        } else if (kind == "B") {
            uint32_t at, bof;
            f >> at >> bof;
            w.boundSheets.push_back({at, bof});
        } else if (kind == "P") {
            w.encrypted = true;
        } else {
            w.errors.push_back(line);
        }
    }
    return w;
}

}  // namespace biffwalk
