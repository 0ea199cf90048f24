// XLS filter benchmarks: the 100,000-cell workbook (30,000 formulas) opened into
// the engine through the spreadsheet document, with the process's peak resident
// memory, and saved back over its source; xlrd's load of the same file is the
// peer (LibreOffice's CSV conversion is measured by hand, its start-up dominates).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/app/TallyraDocument.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/TLhFilter.h"

namespace {

// The fixture beside this source, or under LUMORA_SOURCE_DIR.
std::string LargeWorkbook() {
    const char* root = std::getenv("LUMORA_SOURCE_DIR");
    const std::filesystem::path source =
        root ? std::filesystem::path(root) : std::filesystem::path(__FILE__).parent_path().parent_path();
    return (source / "tests" / "fixtures" / "sheet" / "sheet_large.xls").string();
}

void Prepare() {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation();
    static bool installed = (VRN::XlsFilter::InstallWorkbookFilter(), true);
    (void)installed;
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

size_t CellCount(VRN::TL_Engine::CWorkbook& workbook) {
    size_t n = 0;
    for (int i = 0; i < workbook.GetSheetCount(); ++i) n += workbook.GetSheet(i)->GetCellCount();
    return n;
}

// Open and load, recalculation included (what the document does before it
// shows the workbook). The peak resident size is the process's high-water mark.
void BM_OpenLargeXls(benchmark::State& state) {
    Prepare();
    const lmstring path = FileOps_PathFromUtf8(LargeWorkbook().c_str());
    const long before = PeakResidentKiB();
    size_t cells = 0;
    for (auto _ : state) {
        try {
            VRN::TL_App::TallyraDocument doc(path);
            doc.load(nullptr);
            cells = CellCount(*doc.getWorkbook());
        } catch (const CsException& e) {
            state.SkipWithError(("load failed with code " + std::to_string(e.code)).c_str());
            return;
        }
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["peak_rss_KiB"] = static_cast<double>(PeakResidentKiB());
    state.counters["peak_rss_before_KiB"] = static_cast<double>(before);
}
BENCHMARK(BM_OpenLargeXls)->Unit(benchmark::kMillisecond)->Iterations(5);

// Saving the loaded workbook over a copy of its source (the copying save).
void BM_SaveLargeXls(benchmark::State& state) {
    Prepare();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lumora-xls-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path source = dir / "source.xls", target = dir / "saved.xls";
    std::filesystem::copy_file(LargeWorkbook(), source, std::filesystem::copy_options::overwrite_existing);
    {
        try {
            VRN::TL_App::TallyraDocument loaded(FileOps_PathFromUtf8(source.c_str()));
            loaded.load(nullptr);
            for (auto _ : state) {
                std::string error;
                if (!loaded.saveToPath(FileOps_PathFromUtf8(target.c_str()), FileOps_PathFromUtf8(source.c_str()),
                                       nullptr, &error)) {
                    state.SkipWithError(error.empty() ? "the save failed (is saving built yet?)"
                                                      : ("the save failed: " + error).c_str());
                    break;
                }
            }
        } catch (const CsException& e) {
            state.SkipWithError(("load failed with code " + std::to_string(e.code)).c_str());
        }
    }
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(target, ec));
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveLargeXls)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: Debian's python3 with xlrd opens the workbook and touches every
// cell of every sheet. Timed from outside, the interpreter's start-up included.
void BM_XlrdLoadPeer(benchmark::State& state) {
    if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1") != 0) {
        state.SkipWithError("no /usr/bin/python3 with xlrd");
        return;
    }
    const std::string command = "/usr/bin/python3 -c 'import sys, xlrd; b = xlrd.open_workbook(sys.argv[1]); "
                                "n = sum(len(s.row(r)) for s in b.sheets() for r in range(s.nrows)); "
                                "sys.exit(0 if n else 1)' '" +
                                LargeWorkbook() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("xlrd did not read the workbook");
            return;
        }
    }
}
BENCHMARK(BM_XlrdLoadPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
