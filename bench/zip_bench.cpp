// Package rewrite speed: a ~200 MB package rewritten with one part replaced,
// against copying the same file (the floor: the rewrite copies every other
// entry in its compressed form, so it cannot beat a plain copy).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <minizip/zip.h>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "ooxml/zip/ZipArchiveRewrite.h"
#include "ooxml/zip/ZipFileFunctions.h"

namespace {

namespace fs = std::filesystem;

constexpr int kParts = 50;
constexpr size_t kPartBytes = 4u << 20;  // 50 x 4 MiB of stored noise: ~200 MB

struct Package {
    fs::path dir;
    fs::path original;
    fs::path work;
    Package() {
        LMInitializerFileOperation install;
        dir = fs::temp_directory_path() / "lumora-zip-bench";
        fs::create_directories(dir / "work" / "word");
        original = dir / "original.docx";
        work = dir / "package.docx";
        std::FILE* staged = std::fopen((dir / "work" / "word" / "document.xml").c_str(), "wb");
        std::string document = "<w:document>" + std::string(64 * 1024, 'x') + "</w:document>";
        std::fwrite(document.data(), 1, document.size(), staged);
        std::fclose(staged);
        if (fs::exists(original) && fs::file_size(original) > kParts * kPartBytes) return;

        zlib_filefunc64_def table;
        FillEngineFileFunctions(&table);
        zipFile zip = zipOpen2_64(original.c_str(), APPEND_STATUS_CREATE, nullptr, &table);
        std::mt19937_64 random(42);
        std::vector<uint64_t> noise(kPartBytes / 8);
        auto add = [&](const std::string& name, const void* data, size_t size, int method) {
            zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                                method ? Z_DEFAULT_COMPRESSION : 0);
            zipWriteInFileInZip(zip, data, unsigned(size));
            zipCloseFileInZip(zip);
        };
        std::string types = "<Types/>";
        add("[Content_Types].xml", types.data(), types.size(), Z_DEFLATED);
        add("word/document.xml", document.data(), document.size(), Z_DEFLATED);
        for (int i = 0; i < kParts; ++i) {
            for (auto& v : noise) v = random();
            add("word/media/image" + std::to_string(i) + ".png", noise.data(), kPartBytes, 0);
        }
        zipClose(zip, nullptr);
    }
};

Package& ThePackage() {
    static Package package;
    return package;
}

void BM_RewriteOnePartReplaced(benchmark::State& state) {
    Package& p = ThePackage();
    LMInitializerFileOperation install;
    fs::copy_file(p.original, p.work, fs::copy_options::overwrite_existing);
    lmstring archive = FileOps_PathFromUtf8(p.work.c_str());
    lmstring folder = FileOps_PathFromUtf8((p.dir / "work").c_str()) + u"/";
    for (auto _ : state) RewriteZipArchive(archive, folder, {folder + u"word/document.xml"}, false);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(p.work)));
}
BENCHMARK(BM_RewriteOnePartReplaced)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainFileCopy(benchmark::State& state) {
    Package& p = ThePackage();
    LMInitializerFileOperation install;
    lmstring from = FileOps_PathFromUtf8(p.original.c_str());
    lmstring to = FileOps_PathFromUtf8(p.work.c_str());
    for (auto _ : state) {
        FileOps_DeleteFile(to);
        FileOps_CopyFile(from, to);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(p.original)));
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
