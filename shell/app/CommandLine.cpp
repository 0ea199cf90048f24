// `lumora open FILE`: names the file's kind and prints what the engines built so
// far read of it; every failure is one line naming the file and the reason.
#include "shell/app/CommandLine.h"

#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

#include "base/cfb/CfbListing.h"
#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/package/PackageListing.h"
#include "sheet/xls/TLhFilter.h"
#include "shell/app/FileKind.h"
#include "shell/app/WorkbookListing.h"

namespace lumora::app {
namespace {

const char* const kUsage =
    "usage: lumora <command> [options]\n"
    "\n"
    "commands:\n"
    "  open FILE        tell the kind of FILE (compound file, zip package, plain\n"
    "                   text or unknown) from its first bytes and print what the\n"
    "                   engines read of it; for an Excel 97-2003 workbook (.xls,\n"
    "                   .xlt) every non-empty cell as a CSV row:\n"
    "                   sheet,cell,type,value,text,formula. A protected workbook\n"
    "                   reads its password from standard input\n"
    "  open --streams FILE\n"
    "                   list the storages and streams of a compound file (path,\n"
    "                   type, size) and say whether it is password-protected\n"
    "  open --parts FILE\n"
    "                   list the parts of a docx/xlsx/pptx package with their\n"
    "                   content types and sizes, then its package relationships\n"
    "  --help, help     show this text\n";

struct FileCloser {
    void operator()(void* h) const {
        if (h) FileOps_fclose(h);
    }
};

const char* CompoundFileError(SsrwResult r) {
    switch (r) {
        case SSRW_NOT_CFB: return "not a compound file this program can read";
        case SSRW_IO: return "the file could not be read (truncated or unreadable)";
        case SSRW_NO_MEMORY: return "the file declares sizes too large to read";
        case SSRW_DAMAGED: return "its sector tables or chains are damaged";
        case SSRW_BAD_DIRECTORY: return "its directory is damaged";
        case SSRW_CANNOT_ACCESS: return "the file cannot be opened";
        default: return "the compound file cannot be read";
    }
}

// Control characters in stream names (the property sets begin with 0x05) are
// shown as \xNN so the listing stays one line per entry.
std::string Printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The storages and streams of a compound file, one per line: path, type, size.
int ListStreams(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<CfbEntryInfo> entries;
    bool isProtected = false;
    SsrwResult r = CfbDescribeFile(path.c_str(), &entries, &isProtected);
    if (r != SSRW_OK) {
        err << "lumora: cannot read '" << path << "': " << CompoundFileError(r) << " (code " << r << ")\n";
        return 1;
    }
    out << "path\ttype\tsize\n";
    for (const auto& e : entries) {
        const char* type = e.path.empty() ? "root" : e.isStream ? "stream" : "storage";
        out << "/" << Printable(e.path) << "\t" << type << "\t" << e.size << "\n";
    }
    out << "password-protected: " << (isProtected ? "yes" : "no") << "\n";
    return 0;
}

const char* PackageError(int32_t code) {
    switch (code) {
        case 27648: return "it is not a readable zip package";
        case 1: return "a package part is not well-formed XML";
        default: return "the package cannot be read";
    }
}

// The parts of a zip package with their content types, then its relationships.
int ListParts(const std::string& path, std::ostream& out, std::ostream& err) {
    std::unique_ptr<void, FileCloser> file(FileOps_fopen(path.c_str(), "rb"));
    if (!file) {
        err << "lumora: cannot open '" << path << "': the file cannot be read\n";
        return 1;
    }
    try {
        out << VRN::OfficeOpenXML::FormatPackageListing(VRN::OfficeOpenXML::ListPackage(file.get()));
    } catch (const CsException& e) {
        err << "lumora: cannot read '" << path << "': " << PackageError(e.code) << " (code " << e.code << ")\n";
        return 1;
    }
    return 0;
}

int Open(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string path;
    bool streams = false, parts = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--streams" || args[i] == "--parts") {
            (args[i] == "--streams" ? streams : parts) = true;
            continue;
        }
        if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            err << "lumora: open: unknown option '" << args[i] << "'\n";
            return 2;
        }
        if (!path.empty()) {
            err << "lumora: open: more than one file given\n";
            return 2;
        }
        path = args[i];
    }
    if (path.empty()) {
        err << "lumora: open: no file given\n" << kUsage;
        return 2;
    }
    lmstring wide = FileOps_PathFromUtf8(path.c_str());
    if (FileOps_FolderExists(wide)) {
        err << "lumora: cannot open '" << path << "': it is a folder, not a file\n";
        return 1;
    }
    if (!FileOps_FileExists(wide)) {
        err << "lumora: cannot open '" << path << "': no such file\n";
        return 1;
    }
    std::unique_ptr<void, FileCloser> file(FileOps_fopen(path.c_str(), "rb"));
    if (!file) {
        err << "lumora: cannot open '" << path << "': the file cannot be read (no permission?)\n";
        return 1;
    }
    uint8_t head[kFileKindProbeSize];
    size_t n = FileOps_fread(head, 1, sizeof head, file.get());
    FileKind kind = DetectFileKind(head, n);
    file.reset();
    out << path << ": " << FileKindName(kind) << "\n";
    if (streams) {
        if (kind != FileKind::CompoundFile) {
            err << "lumora: cannot list streams of '" << path << "': it is not a compound file\n";
            return 1;
        }
        return ListStreams(path, out, err);
    }
    if (parts) {
        if (kind != FileKind::ZipPackage) {
            err << "lumora: cannot list parts of '" << path << "': it is not a zip package\n";
            return 1;
        }
        return ListParts(path, out, err);
    }
    if (IsWorkbookToList(path, kind == FileKind::CompoundFile)) {
        if (kind != FileKind::CompoundFile) {
            const char* what = kind == FileKind::ZipPackage ? "a zip package"
                               : kind == FileKind::PlainText ? "plain text"
                                                             : "of an unknown kind";
            err << "lumora: cannot open '" << path << "': it is not an Excel 97-2003 workbook (its content is "
                << what << ", not a compound file)\n";
            return 1;
        }
        return ListWorkbook(path, in, out, err);
    }
    return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::istringstream nothing;
    return RunCommandLine(args, nothing, out, err);
}

int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation();
    // The workbook filters, once for the program's life, before a document opens.
    static const bool filtersInstalled = (VRN::XlsFilter::InstallWorkbookFilter(), true);
    (void)filtersInstalled;
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "open") return Open(args, in, out, err);
    err << "lumora: unknown command '" << command << "'\n" << kUsage;
    return 2;
}

}  // namespace lumora::app
