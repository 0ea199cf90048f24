// Opening a workbook for `lumora open`: the file is checked for a BIFF8 workbook
// stream first, so an older workbook or another kind of file gets a plain
// reason; the spreadsheet document then opens it, asks for the password of a
// protected one on standard input, loads it and the cells are listed.
#include "shell/app/WorkbookListing.h"

#include <algorithm>
#include <iostream>
#include <istream>
#include <ostream>
#include <vector>

#include "base/cfb/CfbListing.h"
#include "base/core/CsException.h"
#include "base/core/PlatformString.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "platform/foundation/Terminal.h"
#include "sheet/app/TallyraDocument.h"
#include "sheet/engine/WorkbookFilter.h"
#include "shell/app/CellListing.h"

namespace lumora::app {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool HasWorkbookExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = Lower(path.substr(dot + 1));
    return ext == "xls" || ext == "xlt";
}

// Streams at the root named (letter case ignored, as compound files compare
// names) "Workbook" for BIFF8 and "Book" for the older formats.
struct WorkbookStreams {
    bool read = false;
    bool biff8 = false;
    bool older = false;
};

WorkbookStreams FindWorkbookStreams(const std::string& path) {
    WorkbookStreams found;
    std::vector<CfbEntryInfo> entries;
    bool isProtected = false;
    if (CfbDescribeFile(path.c_str(), &entries, &isProtected) != SSRW_OK) return found;
    found.read = true;
    for (const auto& e : entries) {
        if (!e.isStream) continue;
        const std::string name = Lower(e.path);
        found.biff8 = found.biff8 || name == "workbook";
        found.older = found.older || name == "book";
    }
    return found;
}

const char* LoadError(int32_t code) {
    switch (code) {
        case -46: return "the workbook needs a password, or the password given is wrong";
        case 0: return "loading was cancelled";
        case 15: return "the workbook stream ends in the middle of a record (truncated?)";
        case 1003:
        case 1005:
        case 1006: return "the workbook refers to records or entries it does not hold";
        case 1007: return "the workbook filter cannot open it";
        case 1010: return "it holds a sheet type or record this program does not read";
        case 3002: return "it holds a malformed record";
        case 3003: return "a string runs past its record without the continuation it needs";
        case 8003: return "it is not an Excel 97-2003 (BIFF8) workbook";
        case 8004: return "it holds no workbook stream, or the stream does not begin with a BOF record";
        case 8006: return "it is encrypted with a method this program does not know";
        case 8008: return "its workbook stream has no sheet table";
        default: return "the workbook cannot be read";
    }
}

int Fail(std::ostream& err, const std::string& path, const std::string& reason) {
    err << "lumora: cannot open '" << path << "': " << reason << "\n";
    return 1;
}

int FailWithCode(std::ostream& err, const std::string& path, int32_t code) {
    return Fail(err, path, std::string(LoadError(code)) + " (code " + std::to_string(code) + ")");
}

// The first line of in, without its line end; nothing when in is at its end.
// Typed at a terminal, the password is not echoed.
bool ReadPasswordLine(std::istream& in, std::ostream& err, std::string& line) {
    bool read = false;
    if (&in == &std::cin) {
        platform::foundation::SecretInput secret;
        read = static_cast<bool>(std::getline(in, line));
        if (secret.active()) err << "\n";
    } else {
        read = static_cast<bool>(std::getline(in, line));
    }
    if (!read && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void Wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

}  // namespace

bool IsWorkbookToList(const std::string& path, bool isCompoundFile) {
    if (HasWorkbookExtension(path)) return true;
    if (!isCompoundFile) return false;
    const WorkbookStreams s = FindWorkbookStreams(path);
    return s.biff8 || s.older;
}

int ListWorkbook(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err) {
    const WorkbookStreams streams = FindWorkbookStreams(path);
    if (!streams.read)
        return Fail(err, path, "its compound file cannot be read (damaged or cut short)");
    if (!streams.biff8)
        return Fail(err, path,
                    streams.older ? "it is an Excel 5.0/95 (BIFF5) workbook; only Excel 97-2003 (BIFF8) workbooks are read"
                                  : "it is a compound file without a workbook stream, not an Excel workbook");
    if (!VRN::TL_Engine::GetWorkbookFilterMakers()) return Fail(err, path, "no workbook filter is installed");

    VRN::TL_App::TallyraDocument document;
    try {
        if (!document.Open(FileOps_PathFromUtf8(path.c_str())))
            return Fail(err, path, "the file cannot be read (no permission?)");
        if (document.IsPasswordRequired()) {
            err << "lumora: '" << path << "' is password-protected; reading its password from standard input\n";
            std::string line;
            if (!ReadPasswordLine(in, err, line)) return Fail(err, path, "it is password-protected and no password was given on standard input");
            const lmstring password = LmstringFromPlatformString(line);
            Wipe(line);
            if (password.empty()) return Fail(err, path, "it is password-protected and the password given is empty or not UTF-8");
            if (!document.ValidateOpenPassword(password)) {
                // The filter's own answer: loading with the wrong password fails
                // with its code, which is what is reported.
                try {
                    document.load(nullptr);
                } catch (const CsException& e) {
                    return Fail(err, path, "the password is wrong (code " + std::to_string(e.code) + ")");
                }
            }
        }
        if (document.GetFileHandle()) document.load(nullptr);
    } catch (const CsException& e) {
        return FailWithCode(err, path, e.code);
    } catch (const std::bad_alloc&) {
        return Fail(err, path, "it declares more data than can be held in memory");
    }
    if (!document.getWorkbook()) return Fail(err, path, "the workbook cannot be read");
    WriteCellListing(*document.getWorkbook(), out);
    return 0;
}

}  // namespace lumora::app
