// Reading every stream of a ~100 MB compound file through the compound-file
// library, against reading the same file plainly in 64 KiB pieces (the floor).
#include <benchmark/benchmark.h>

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

}  // namespace
