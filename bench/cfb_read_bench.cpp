// Reading every stream of a ~100 MB compound file through the compound-file
// library, against reading the same file plainly in 64 KiB pieces (the floor)
// and against olefile reading every stream of it (the peer, when installed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cfb/SsrwLib.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace {

constexpr int kLargeStreams = 96;
constexpr uint32_t kLargeSize = 1u << 20;
constexpr int kSmallStreams = 2000;

// Writes the test file once: 96 streams of 1 MiB in storages, and 2000 small
// streams that live in the mini stream.
const std::string& LargeFile() {
    static std::string path;
    if (!path.empty()) return path;
    LMInitializerFileOperation init;
    path = FileOps_PathToUtf8(FileOps_TemporaryFileNamed(lmstring("lumora_cfb_read_bench.cfb")));
    void* h = FileOps_fopen(path.c_str(), "w+b");
    SsrwFile* file = nullptr;
    SsrwCreateFile(h, SSRW_WRITE, 0, &file);
    SsrwStorage* root = nullptr;
    SsrwGetRootStorage(file, &root);
    std::vector<uint8_t> data(kLargeSize);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 31 + 7);
    for (int s = 0; s < kLargeStreams; ++s) {
        SsrwStorage* storage = nullptr;
        std::wstring name = L"Storage" + std::to_wstring(s);
        SsrwCreateStorage(root, name.c_str(), &storage);
        uint32_t n = kLargeSize;
        SsrwPutStream(storage, L"Contents", data.data(), &n);
    }
    for (int s = 0; s < kSmallStreams; ++s) {
        std::wstring name = L"Small" + std::to_wstring(s);
        uint32_t n = 100 + uint32_t(s % 3000);
        SsrwPutStream(root, name.c_str(), data.data(), &n);
    }
    SsrwCloseFile(&file);
    FileOps_fclose(h);
    return path;
}

uint64_t ReadStorage(SsrwStorage* storage, std::vector<uint8_t>& buffer) {
    uint64_t total = 0;
    SsrwStat* list = nullptr;
    int32_t count = 0;
    if (SsrwStorageEnumerate(storage, &list, &count)) return 0;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].isStream) {
            SsrwStream* st = nullptr;
            if (SsrwOpenStream(storage, list[i].name, &st)) continue;
            uint32_t n;
            do {
                n = uint32_t(buffer.size());
                if (SsrwStreamRead(st, buffer.data(), &n)) break;
                total += n;
            } while (n == buffer.size());
            SsrwCloseStream(&st);
        } else {
            SsrwStorage* child = nullptr;
            if (SsrwOpenStorage(storage, list[i].name, &child) == 0) {
                total += ReadStorage(child, buffer);
                SsrwCloseStorage(&child);
            }
        }
    }
    if (list) SsrwFreeStatArray(&list, count);
    return total;
}

void BM_CfbReadEveryStream(benchmark::State& state) {
    const std::string& path = LargeFile();
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t bytes = 0;
    for (auto _ : state) {
        void* h = FileOps_fopen(path.c_str(), "rb");
        SsrwFile* file = nullptr;
        if (SsrwOpenFile(h, SSRW_READ, &file)) state.SkipWithError("open failed");
        SsrwStorage* root = nullptr;
        SsrwGetRootStorage(file, &root);
        bytes = ReadStorage(root, buffer);
        SsrwCloseFile(&file);
        FileOps_fclose(h);
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_CfbReadEveryStream)->Unit(benchmark::kMillisecond);

void BM_PlainFileRead(benchmark::State& state) {
    const std::string& path = LargeFile();
    std::vector<uint8_t> buffer(1 << 16);
    uint64_t bytes = 0;
    for (auto _ : state) {
        void* h = FileOps_fopen(path.c_str(), "rb");
        bytes = 0;
        size_t n;
        while ((n = FileOps_fread(buffer.data(), 1, buffer.size(), h)) > 0) bytes += n;
        FileOps_fclose(h);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);

// The peer: Debian's python3 with olefile opens the same file and reads every
// stream. (Its directory walk recurses along sibling links, which this writer
// leaves unbalanced as it inserts them, hence the raised recursion limit.) Timed from outside, so the interpreter's start-up is included; the
// second figure it prints (its own timing of the reads) is reported as a counter.
void BM_OlefileReadEveryStream(benchmark::State& state) {
    const std::string& path = LargeFile();
    if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0) {
        state.SkipWithError("python3-olefile not installed");
        return;
    }
    std::string command =
        "/usr/bin/python3 -c \"import olefile,sys,time\n"
        "sys.setrecursionlimit(100000)\n"
        "t=time.perf_counter();o=olefile.OleFileIO(sys.argv[1]);n=0\n"
        "for e in o.listdir():\n  n+=len(o.openstream(e).read())\n"
        "print(n, time.perf_counter()-t)\" '" + path + "'";
    double inner = 0;
    long long bytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FILE* p = popen(command.c_str(), "r");
        if (!p || std::fscanf(p, "%lld %lf", &bytes, &inner) != 2) state.SkipWithError("olefile run failed");
        if (p) pclose(p);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["olefile_read_s"] = inner;
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_OlefileReadEveryStream)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
