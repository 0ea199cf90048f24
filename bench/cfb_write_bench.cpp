// Writing 100 MiB of streams into a new compound file through the compound-file
// library, against writing the same bytes to a plain file in the same pieces (the
// floor), and rewriting the small streams of an existing file in place.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "base/cfb/SsrwLib.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace {

constexpr int kStreams = 100;
constexpr uint32_t kStreamSize = 1u << 20;
constexpr uint32_t kPiece = 1u << 16;
// Small streams that go to the mini stream: up to 25600 of 4 KiB less one byte.
constexpr uint32_t kSmallSize = 4095;

const std::vector<uint8_t>& Data() {
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(kStreamSize);
        for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(i * 31 + 7);
        return d;
    }();
    return data;
}

std::string TargetPath(const char* name) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
    return FileOps_PathToUtf8(FileOps_TemporaryFileNamed(lmstring(name)));
}

struct NewFile {
    void* handle = nullptr;
    SsrwFile* file = nullptr;
    SsrwStorage* root = nullptr;

    explicit NewFile(benchmark::State& state) {
        handle = FileOps_fopen(TargetPath("cfb_write_bench.cfb").c_str(), "w+b");
        if (!handle || SsrwCreateFile(handle, SSRW_WRITE, 0, &file) || SsrwGetRootStorage(file, &root))
            state.SkipWithError("cannot create the compound file");
    }
    void Close(benchmark::State& state) {
        if (file && SsrwCloseFile(&file)) state.SkipWithError("close failed");
        if (handle) FileOps_fclose(handle);
        handle = nullptr;
    }
};

// 100 streams of 1 MiB, each in its own storage, written in 64 KiB pieces.
void BM_CfbWriteStreams(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state) {
        NewFile f(state);
        for (int s = 0; s < kStreams && f.root; ++s) {
            std::wstring name = L"Storage" + std::to_wstring(s);
            SsrwStorage* storage = nullptr;
            SsrwStream* stream = nullptr;
            if (SsrwCreateStorage(f.root, name.c_str(), &storage) ||
                SsrwCreateStream(storage, L"Contents", &stream)) {
                state.SkipWithError("create failed");
                break;
            }
            for (uint32_t done = 0; done < kStreamSize; done += kPiece) {
                uint32_t n = kPiece;
                if (SsrwStreamWrite(stream, data.data() + done, &n) || n != kPiece) state.SkipWithError("write failed");
            }
            SsrwCloseStream(&stream);
            SsrwCloseStorage(&storage);
        }
        f.Close(state);
    }
    state.SetBytesProcessed(int64_t(kStreams) * kStreamSize * state.iterations());
}
BENCHMARK(BM_CfbWriteStreams)->Unit(benchmark::kMillisecond);

// The same 100 streams, each handed over whole.
void BM_CfbPutStreams(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state) {
        NewFile f(state);
        for (int s = 0; s < kStreams && f.root; ++s) {
            std::wstring name = L"Stream" + std::to_wstring(s);
            uint32_t n = kStreamSize;
            if (SsrwPutStream(f.root, name.c_str(), data.data(), &n) || n != kStreamSize) {
                state.SkipWithError("put failed");
                break;
            }
        }
        f.Close(state);
    }
    state.SetBytesProcessed(int64_t(kStreams) * kStreamSize * state.iterations());
}
BENCHMARK(BM_CfbPutStreams)->Unit(benchmark::kMillisecond);

// Streams below the mini-stream cutoff (25600 of them make 100 MiB); the time
// per stream should not grow with the number of streams already written.
void BM_CfbWriteSmallStreams(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data();
    const int kSmallStreams = int(state.range(0));
    for (auto _ : state) {
        NewFile f(state);
        SsrwStorage* storage = nullptr;
        for (int s = 0; s < kSmallStreams && f.root; ++s) {
            // 256 streams to a storage keeps each storage's tree of names small.
            if (s % 256 == 0) {
                if (storage) SsrwCloseStorage(&storage);
                std::wstring dir = L"Dir" + std::to_wstring(s / 256);
                if (SsrwCreateStorage(f.root, dir.c_str(), &storage)) {
                    state.SkipWithError("create failed");
                    break;
                }
            }
            std::wstring name = L"S" + std::to_wstring(s);
            uint32_t n = kSmallSize;
            if (SsrwPutStream(storage, name.c_str(), data.data() + (s % 200) * 17, &n) || n != kSmallSize) {
                state.SkipWithError("put failed");
                break;
            }
        }
        if (storage) SsrwCloseStorage(&storage);
        f.Close(state);
    }
    state.SetBytesProcessed(int64_t(kSmallStreams) * kSmallSize * state.iterations());
}
BENCHMARK(BM_CfbWriteSmallStreams)->Arg(6400)->Arg(25600)->Unit(benchmark::kMillisecond);

// Rewrites every small stream of an existing file in place: each one leaves the
// mini stream when opened for writing and goes back into the mini sectors it freed.
void BM_CfbRewriteSmallStreams(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data();
    const int count = int(state.range(0));
    TargetPath("cfb_rewrite_source.cfb");  // installs the file operations
    const lmstring source = FileOps_TemporaryFileNamed(lmstring("cfb_rewrite_source.cfb"));
    const lmstring target = FileOps_TemporaryFileNamed(lmstring("cfb_rewrite_bench.cfb"));
    {
        NewFile f(state);
        SsrwStorage* storage = nullptr;
        for (int s = 0; s < count && f.root; ++s) {
            if (s % 256 == 0) {
                if (storage) SsrwCloseStorage(&storage);
                std::wstring dir = L"Dir" + std::to_wstring(s / 256);
                if (SsrwCreateStorage(f.root, dir.c_str(), &storage)) state.SkipWithError("create failed");
            }
            std::wstring name = L"S" + std::to_wstring(s);
            uint32_t n = kSmallSize;
            if (SsrwPutStream(storage, name.c_str(), data.data(), &n)) state.SkipWithError("put failed");
        }
        if (storage) SsrwCloseStorage(&storage);
        f.Close(state);
        FileOps_DeleteFile(source);
        if (!FileOps_MoveFile(FileOps_TemporaryFileNamed(lmstring("cfb_write_bench.cfb")), source))
            state.SkipWithError("cannot keep the source file");
    }
    for (auto _ : state) {
        state.PauseTiming();
        FileOps_DeleteFile(target);
        if (!FileOps_CopyFile(source, target)) state.SkipWithError("cannot copy the source file");
        state.ResumeTiming();
        void* handle = FileOps_fopen(FileOps_PathToUtf8(target).c_str(), "r+b");
        SsrwFile* file = nullptr;
        SsrwStorage* root = nullptr;
        if (!handle || SsrwOpenFile(handle, SSRW_READWRITE, &file) || SsrwGetRootStorage(file, &root)) {
            state.SkipWithError("cannot open the compound file");
            break;
        }
        SsrwStorage* storage = nullptr;
        for (int s = 0; s < count; ++s) {
            if (s % 256 == 0) {
                if (storage) SsrwCloseStorage(&storage);
                std::wstring dir = L"Dir" + std::to_wstring(s / 256);
                if (SsrwOpenStorage(root, dir.c_str(), &storage)) {
                    state.SkipWithError("open failed");
                    break;
                }
            }
            std::wstring name = L"S" + std::to_wstring(s);
            SsrwStream* stream = nullptr;
            uint32_t n = kSmallSize;
            if (SsrwOpenStream(storage, name.c_str(), &stream) ||
                SsrwStreamWrite(stream, data.data() + (s % 300) * 11, &n) || SsrwCloseStream(&stream)) {
                state.SkipWithError("rewrite failed");
                break;
            }
        }
        if (storage) SsrwCloseStorage(&storage);
        if (SsrwCloseFile(&file)) state.SkipWithError("close failed");
        FileOps_fclose(handle);
    }
    state.SetBytesProcessed(int64_t(count) * kSmallSize * state.iterations());
}
BENCHMARK(BM_CfbRewriteSmallStreams)->Arg(640)->Arg(2560)->Unit(benchmark::kMillisecond);

// The floor: the same 100 MiB written to a plain file in 64 KiB pieces.
void BM_PlainFileWrite(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state) {
        void* h = FileOps_fopen(TargetPath("plain_write_bench.bin").c_str(), "wb");
        if (!h) {
            state.SkipWithError("cannot create the file");
            break;
        }
        for (int s = 0; s < kStreams; ++s)
            for (uint32_t done = 0; done < kStreamSize; done += kPiece)
                if (FileOps_fwrite(data.data() + done, 1, kPiece, h) != kPiece) state.SkipWithError("write failed");
        FileOps_fclose(h);
    }
    state.SetBytesProcessed(int64_t(kStreams) * kStreamSize * state.iterations());
}
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);

}  // namespace
