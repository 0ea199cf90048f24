// Helpers of the workbook loading tests: an engine workbook to load into, loading
// a file through the filter with a password and a progress log, the fixtures'
// values tables, cell addresses and texts in the tables' terms, and workbooks
// made by hand from their records.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/xls/TLhFilter.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

namespace loadtest {

using namespace VRN::TL_Engine;

inline void InstallFileOps() {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
}

inline std::string Utf8(const CsString& s) {
    return FileOps_PathToUtf8(lmstring(s.GetBuffer() ? s.GetBuffer() : u"", s.GetLength()));
}

inline CsString FromUtf8(const std::string& s) {
    const lmstring u = FileOps_PathFromUtf8(s.c_str());
    return CsString(u.data(), uint32_t(u.size()));
}

// Every value reported, in order; throws CsException 0 once cancelAt is reached.
class ProgressLog : public iTLhFilter::iTLhFilterProgress {
public:
    explicit ProgressLog(int cancelAt = -1) : m_cancelAt(cancelAt) {}
    void SetProgress(unsigned percent) override {
        values.push_back(percent);
        if (m_cancelAt >= 0 && percent >= unsigned(m_cancelAt)) throw CsException(0);
    }
    void SetStatusMessage(const CsString&) override {}
    std::vector<unsigned> values;

private:
    int m_cancelAt;
};

// A new workbook of the document's kind, with its strings and recalculation engine.
struct Book {
    VRN::TL_App::WorkbookStrings strings;
    TL_DependencyRecalcEngine engine;
    std::unique_ptr<Tallyra_DOM> dom;
    CWorkbook* wb = nullptr;

    Book() {
        dom = std::make_unique<Tallyra_DOM>(&strings, &engine);
        dom->NewWorkbook();
        wb = dom->GetWorkbook();
    }
    ISpreadSheet* Sheet(const std::string& name) const {
        for (int i = 0; i < wb->GetSheetCount(); ++i)
            if (Utf8(wb->GetSheet(i)->GetName()) == name) return wb->GetSheet(i);
        return nullptr;
    }
};

// What Load answers when the load did not throw.
constexpr int32_t kLoaded = INT32_MAX;

// Loads the file into the book: kLoaded, or the code the load threw.
inline int32_t Load(Book& book, const std::string& path, const std::u16string& password = u"",
                    iTLhFilter::iTLhFilterProgress* progress = nullptr) {
    InstallFileOps();
    VRN::XlsFilter::InstallLinkServices();
    void* file = FileOps_fopen(path.c_str(), "rb");
    if (!file) return -1000;
    VRN::XlsFilter::TLhFilter filter;
    filter.SetPassword(lmstring(password));
    int32_t code = kLoaded;
    try {
        filter.Load(file, *book.wb, progress);
    } catch (const CsException& e) {
        code = e.code;
    }
    FileOps_fclose(file);
    return code;
}

// One row of a values table: sheet,cell,type,value,text,formula.
struct ValueRow {
    std::string sheet, cell, type, value, text, formula;
};

// The rows of a values table; quoted fields may hold commas, quotes and line breaks.
inline std::vector<ValueRow> ReadValues(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().push_back(field);
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            records.back().push_back(field);
            field.clear();
            records.emplace_back();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !records.back().empty()) records.back().push_back(field);
    std::vector<ValueRow> rows;
    for (size_t r = 1; r < records.size(); ++r) {
        const auto& f = records[r];
        if (f.size() < 6) continue;
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return rows;
}

// "B18" as a row and column from 0.
inline bool ParseCell(const std::string& a1, int& row, int& column) {
    size_t i = 0;
    column = 0;
    while (i < a1.size() && a1[i] >= 'A' && a1[i] <= 'Z') column = column * 26 + (a1[i++] - 'A' + 1);
    if (i == 0 || i == a1.size()) return false;
    row = std::atoi(a1.c_str() + i) - 1;
    --column;
    return row >= 0;
}

// The engine error indexes a values table's error text allows. LibreOffice
// names some errors by number: Err:502 (invalid argument) is what it writes to
// a binary file as #VALUE! and reads from one stored as #NUM!.
inline std::vector<int> ErrorKindsOfText(const std::string& text) {
    static const char* kNames[] = {"#ERR", "#DIV/0!", "#NUM!", "#VALUE!", "#NAME?", "#REF!", "#N/A", "#NULL!"};
    for (int i = 0; i < 8; ++i)
        if (text == kNames[i]) return {i};
    if (text == "Err:502") return {kCellErrNum, kCellErrValue};
    if (text == "Err:523") return {kCellErrNum};
    return {};
}

// --- workbooks made by hand --------------------------------------------------------------------

using xlstest::Biff8Bof;
using xlstest::Bytes;

// A Row record of columns 0 and 1 with the default-height flag cleared by flags.
inline Bytes Row(uint16_t row, uint16_t flags = 0, uint16_t height = 255, uint16_t xf = 15) {
    return Bytes().u16(row).u16(0).u16(1).u16(height).u16(0).u16(0).u16(0x100 | flags).u16(xf);
}

inline Bytes Number(uint16_t row, uint16_t column, double value, uint16_t xf = 0) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return Bytes().u16(row).u16(column).u16(xf).u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
}

inline Bytes Window1(uint16_t activeSheet) {
    return Bytes().u16(0).u16(0).u16(15000).u16(10000).u16(0x38).u16(activeSheet).u16(0).u16(1).u16(600);
}

inline Bytes Window2(uint16_t flags, uint16_t top = 0, uint16_t left = 0) {
    return Bytes().u16(flags).u16(top).u16(left).u32(64).u16(0).u16(0).u32(0);
}

// A selection of one cell in the given pane.
inline Bytes Selection(uint8_t pane, uint16_t row, uint16_t column) {
    return Bytes().u8(pane).u16(row).u16(column).u16(0).u16(1).u16(row).u16(row).u8(uint8_t(column)).u8(uint8_t(column));
}

struct SheetSpec {
    std::string name;
    uint8_t type = 0;  // the directory's sheet type: 0 worksheet, 2 chart, ...
    Bytes body;        // the records between the substream's BOF and EOF
};

// A workbook stream: the globals (BOF, the given records, the sheet directory,
// EOF), then one substream per sheet with the directory's positions filled in.
inline std::vector<uint8_t> Workbook(const Bytes& globals, const std::vector<SheetSpec>& sheets) {
    Bytes s;
    s.record(0x0809, Biff8Bof());
    s.raw(globals.b);
    std::vector<size_t> at;
    for (const SheetSpec& sheet : sheets) {
        at.push_back(s.b.size() + 4);
        s.record(0x0085,
                 Bytes().u32(0).u8(0).u8(sheet.type).u8(uint8_t(sheet.name.size())).u8(0).str8(sheet.name));
    }
    s.record(0x000A, Bytes());
    for (size_t i = 0; i < sheets.size(); ++i) {
        const uint32_t position = uint32_t(s.b.size());
        for (int k = 0; k < 4; ++k) s.b[at[i] + size_t(k)] = uint8_t(position >> (8 * k));
        s.record(0x0809, Biff8Bof(sheets[i].type == 2 ? 0x0020 : 0x0010));
        s.raw(sheets[i].body.b);
        s.record(0x000A, Bytes());
    }
    return s.b;
}

// Tests of hand-made workbooks: each stream written is a compound file of its own.
class HandMadeBooks : public ::testing::Test {
protected:
    void SetUp() override { InstallFileOps(); }
    std::string Write(const std::vector<uint8_t>& stream) {
        const std::string path = m_tmp / ("book" + std::to_string(m_count++) + ".xls");
        xlstest::WriteCompoundFile(path, stream);
        return path;
    }
    TempFolder m_tmp;
    int m_count = 0;
};

}  // namespace loadtest
