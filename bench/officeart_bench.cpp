// OfficeArt drawing records read whole and written back, against a plain memcpy
// of the same bytes: a large drawing group and drawing made with the drawing
// writer (thousands of shapes with property tables and custom outlines, and a
// picture store of embedded pictures), in MB/s. The independent Python walker
// (tools/officeart_walk.py) walking the same records is the peer.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RXF_officecommon/src/officeart/EshBinaryWriter.h"
#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshRecordTree.h"
#include "base/cfb/SsrwOO.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace {

constexpr int kShapes = 20000;
constexpr int kPictures = 200;
constexpr uint32_t kPictureBytes = 40000;

struct Memory {
    explicit Memory(std::vector<uint8_t>& bytes)
        : data(bytes.data()), stream(SsrwOOMemoryStream::Create(data, static_cast<uint32_t>(bytes.size()))) {}
    uint8_t* data;
    std::unique_ptr<SsrwOOStream> stream;
};

// The drawing group with its picture store, then one drawing of many shapes.
std::vector<uint8_t> LargeDrawing() {
    std::vector<uint8_t> bytes(64u << 20, 0);
    Memory out(bytes);
    EshBinaryWriter writer;
    writer.Attach(out.stream.get());

    writer.BeginContainer(EshRecordType::DggContainer, 0, 2);
    EshDgg dgg;
    writer.WriteObject(dgg);
    writer.BeginContainer(EshRecordType::BStoreContainer, kPictures, kPictures);
    for (int i = 0; i < kPictures; ++i) {
        EshBSE entry;
        entry.SetInstance(6);
        entry.SetWin32BlipType(6);
        entry.SetMacBlipType(6);
        entry.SetRefCount(1);
        auto* picture = new EshBitmapBlip(EshRecordType::BlipPng);
        picture->SetInstance(0x6E0);
        picture->uid[0] = static_cast<uint8_t>(i);
        OcBinaryData& data = picture->GetInfo().data;
        data.Allocate(kPictureBytes);
        data.size = kPictureBytes;
        for (uint32_t k = 0; k < kPictureBytes; ++k) data.bytes[k] = static_cast<uint8_t>(k * 31 + i);
        entry.SetBlip(picture);
        writer.WriteObject(entry);
    }
    writer.EndContainer();

    writer.BeginContainer(EshRecordType::DgContainer, 0x001, 2);
    EshDg dg;
    dg.shapeCount = kShapes;
    writer.WriteObject(dg);
    writer.BeginContainer(EshRecordType::SpgrContainer, 0, kShapes + 1);
    EshPatriarch patriarch;
    patriarch.shapeId = 1024;
    writer.WriteObject(patriarch);
    for (int i = 0; i < kShapes; ++i) {
        EshShape shape;
        shape.GetProperties().SetShapeType(i % 4 == 0 ? 0 : 1 + i % 3);
        shape.GetProperties().SetShapeId(1025 + i);
        EshColor colour;
        colour.SetRGB(static_cast<uint8_t>(i), 40, 200);
        shape.GetFill().SetFillColor(colour);
        shape.GetStroke().SetLineWidth(12700 + i);
        if (i % 5 == 0) shape.GetFill().SetFillBlip(static_cast<uint16_t>(1 + i % kPictures));
        if (i % 4 == 0) {
            auto* vertices = new EshPathParamTable();
            for (int k = 0; k < 64; ++k) {
                EshComputedValue v;
                v.value = (k * 337 + i) % 21600;
                vertices->Append(v);
            }
            shape.GetRecords().primary.SetPropVal(0x0145, vertices);
        }
        writer.WriteObject(shape);
    }
    writer.EndContainer();
    const uint32_t end = out.stream->Tell();
    writer.Reset();
    bytes.resize(end);
    return bytes;
}

const std::vector<uint8_t>& Drawing() {
    static const std::vector<uint8_t> bytes = LargeDrawing();
    return bytes;
}

// The two top-level records: the drawing group, then the drawing.
void ReadAll(std::vector<uint8_t>& bytes, EshRecordTree& group, EshRecordTree& drawing) {
    EshObjectFactory factory;
    factory.SetCreateGenericAtoms(true);
    Memory in(bytes);
    group.Read(*in.stream, factory);
    drawing.Read(*in.stream, factory);
}

double ReadCount(std::vector<uint8_t>& bytes) {
    EshRecordTree group, drawing;
    ReadAll(bytes, group, drawing);
    return group.GetCount() + drawing.GetCount();
}

void BM_OfficeArtRead(benchmark::State& state) {
    std::vector<uint8_t> bytes = Drawing();
    for (auto _ : state) {
        EshRecordTree group, drawing;
        ReadAll(bytes, group, drawing);
        benchmark::DoNotOptimize(drawing.GetCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.counters["records"] = ReadCount(bytes);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_OfficeArtWrite(benchmark::State& state) {
    std::vector<uint8_t> bytes = Drawing();
    EshRecordTree group, drawing;
    ReadAll(bytes, group, drawing);
    std::vector<uint8_t> target(bytes.size() * 2, 0);
    for (auto _ : state) {
        Memory out(target);
        group.Write(*out.stream);
        drawing.Write(*out.stream);
        benchmark::DoNotOptimize(out.stream->Tell());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

void BM_MemcpySameBytes(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Drawing();
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

// The walker reads drawings out of office files: the drawing group and drawing
// become the records of a PowerPoint document stream in a compound file, written
// once.
const std::string& DrawingFile() {
    static std::string path;
    if (!path.empty()) return path;
    LMInitializerFileOperation init;
    const std::string target = FileOps_PathToUtf8(FileOps_TemporaryFileNamed(lmstring("lumora_officeart_bench.ppt")));
    void* h = FileOps_fopen(target.c_str(), "w+b");
    if (!h) return path;
    try {
        SsrwOORootStorage root;
        root.Create(h);
        const std::vector<uint8_t>& bytes = Drawing();
        uint32_t n = static_cast<uint32_t>(bytes.size());
        root.PutStream(u"PowerPoint Document", bytes.data(), n);
        root.Close(false);
        if (n == bytes.size()) path = target;
    } catch (const CsException&) {
    }
    FileOps_fclose(h);
    return path;
}

// The walker beside this source, or under LUMORA_SOURCE_DIR.
std::string Walker() {
    const char* root = std::getenv("LUMORA_SOURCE_DIR");
    const std::filesystem::path source =
        root ? std::filesystem::path(root) : std::filesystem::path(__FILE__).parent_path().parent_path();
    return (source / "tools" / "officeart_walk.py").string();
}

// The peer: Debian's python3 with olefile runs the walker over the file, which
// prints one line per record. Timed from outside (the interpreter's start-up and
// the reading of its output included); a walk that does not list every record
// our reader found is an error, not a time.
void BM_PythonWalkerPeer(benchmark::State& state) {
    const std::string walker = Walker();
    if (access("/usr/bin/python3", X_OK) != 0 || access(walker.c_str(), R_OK) != 0 ||
        std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") != 0) {
        state.SkipWithError("no /usr/bin/python3 with olefile, or no walker");
        return;
    }
    const std::string& path = DrawingFile();
    if (path.empty()) {
        state.SkipWithError("could not write the compound file");
        return;
    }
    std::vector<uint8_t> bytes = Drawing();
    const double expected = ReadCount(bytes);
    const std::string command = "/usr/bin/python3 '" + walker + "' '" + path + "'";
    std::vector<char> block(1 << 16);
    double records = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FILE* p = popen(command.c_str(), "r");
        if (!p) {
            state.SkipWithError("could not start the walker");
            break;
        }
        // Lines of the tree, less the one heading each drawing.
        size_t lines = 0, n;
        bool lineStart = true;
        size_t headings = 0;
        while ((n = std::fread(block.data(), 1, block.size(), p)) > 0) {
            for (size_t i = 0; i < n; ++i) {
                if (lineStart && block[i] == 'd') ++headings;
                lineStart = block[i] == '\n';
                lines += lineStart;
            }
        }
        const int status = pclose(p);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        records = static_cast<double>(lines - headings);
        if (status != 0 || headings != 2 || records != expected) {
            state.SkipWithError("the walker's tree is not our reader's");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.counters["records"] = records;
}

}  // namespace

BENCHMARK(BM_OfficeArtRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfficeArtWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonWalkerPeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
