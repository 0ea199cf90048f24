// `lumora open FILE`: names the file's kind and prints what the engines built so
// far read of it; every failure is one line naming the file and the reason.
#include "shell/app/CommandLine.h"

#include <memory>
#include <ostream>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "shell/app/FileKind.h"

namespace lumora::app {
namespace {

const char* const kUsage =
    "usage: lumora <command> [options]\n"
    "\n"
    "commands:\n"
    "  open FILE        tell the kind of FILE (compound file, zip package, plain\n"
    "                   text or unknown) from its first bytes and print what the\n"
    "                   engines read of it\n"
    "  --help, help     show this text\n";

struct FileCloser {
    void operator()(void* h) const {
        if (h) FileOps_fclose(h);
    }
};

int Open(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string path;
    for (size_t i = 1; i < args.size(); ++i) {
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
    out << path << ": " << FileKindName(kind) << "\n";
    return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation();
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "open") return Open(args, out, err);
    err << "lumora: unknown command '" << command << "'\n" << kUsage;
    return 2;
}

}  // namespace lumora::app
