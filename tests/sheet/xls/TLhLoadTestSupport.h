// Helpers of the workbook loading tests: an engine workbook to load into, loading
// a file through the filter with a password and a progress log, the fixtures'
// values tables, and cell addresses and texts in the tables' terms.
#pragma once

#include <gtest/gtest.h>

#include <climits>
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

}  // namespace loadtest
