// The package layer on a ~30 MB workbook package made here: opening it with its
// content types and relationships and listing its parts; a save with one part
// replaced (load, commit, save beside the original), against a plain file copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <minizip/zip.h>

#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "ooxml/package/PackageArchive.h"
#include "ooxml/package/PackageListing.h"
#include "platform/foundation/Paths.h"

namespace fs = std::filesystem;
using namespace VRN::OfficeOpenXML;

namespace {

constexpr int kSheets = 12;
constexpr int kRowsPerSheet = 60000;

void Add(zipFile z, const std::string& name, const std::string& data) {
    zipOpenNewFileInZip64(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
    zipWriteInFileInZip(z, data.data(), unsigned(data.size()));
    zipCloseFileInZip(z);
}

// A workbook of kSheets sheets of random numbers: about 30 MB once deflated.
struct Workbook {
    fs::path folder;
    fs::path package;

    Workbook() {
        VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
        folder = fs::temp_directory_path() / ("lumora-package-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        platform::foundation::Paths::setRoot((folder / "home").string());
        package = folder / "big.xlsx";

        const std::string main = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
        std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Types xmlns=\"http://"
                            "schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
                            "Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
                            "ContentType=\"" + main + "sheet.main+xml\"/>";
        std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"http://"
                           "schemas.openxmlformats.org/package/2006/relationships\">";
        std::string sheets;
        for (int s = 1; s <= kSheets; ++s) {
            std::string n = std::to_string(s);
            types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"" + main +
                     "worksheet+xml\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
            sheets += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        }
        types += "</Types>";
        rels += "</Relationships>";

        zipFile z = zipOpen64(package.string().c_str(), APPEND_STATUS_CREATE);
        Add(z, "[Content_Types].xml", types);
        Add(z, "_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"http://schemas."
            "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
            "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>");
        Add(z, "xl/workbook.xml",
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas."
            "openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + sheets + "</sheets></workbook>");
        Add(z, "xl/_rels/workbook.xml.rels", rels);
        std::mt19937 random(7);
        for (int s = 1; s <= kSheets; ++s) {
            std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
            for (int r = 1; r <= kRowsPerSheet; ++r) {
                xml += "<row r=\"" + std::to_string(r) + "\">";
                for (char c = 'A'; c <= 'D'; ++c)
                    xml += std::string("<c r=\"") + c + std::to_string(r) + "\"><v>" + std::to_string(random()) +
                           "</v></c>";
                xml += "</row>";
            }
            xml += "</sheetData></worksheet>";
            Add(z, "xl/worksheets/sheet" + std::to_string(s) + ".xml", xml);
        }
        zipClose(z, nullptr);
    }
    ~Workbook() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Workbook& Shared() {
    static Workbook workbook;
    return workbook;
}

void BM_OpenAndListParts(benchmark::State& state) {
    Workbook& w = Shared();
    for (auto _ : state) {
        void* file = FileOps_fopen(w.package.string().c_str(), "rb");
        PackageListing listing = ListPackage(file);
        benchmark::DoNotOptimize(listing.parts.data());
        FileOps_fclose(file);
    }
    state.counters["MB"] = double(fs::file_size(w.package)) / 1e6;
}
BENCHMARK(BM_OpenAndListParts)->Unit(benchmark::kMillisecond);

void BM_SaveWithOnePartReplaced(benchmark::State& state) {
    Workbook& w = Shared();
    fs::path saved = w.folder / "saved.xlsx";
    fs::path part = w.folder / "part.xml";
    std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/>"
                      "</worksheet>";
    for (auto _ : state) {
        FILE* f = std::fopen(part.string().c_str(), "wb");
        std::fwrite(xml.data(), 1, xml.size(), f);
        std::fclose(f);
        void* file = FileOps_fopen(w.package.string().c_str(), "rb");
        {
            MsXmlArchive archive;
            archive.LoadFromStream(file);
            archive.Open(file);
            archive.ReplacePart(u"xl/worksheets/sheet3.xml", FileOps_PathFromUtf8(part.string().c_str()));
            archive.Commit();
            archive.SaveToFile(FileOps_PathFromUtf8(saved.string().c_str()));
        }
        FileOps_fclose(file);
    }
}
BENCHMARK(BM_SaveWithOnePartReplaced)->Unit(benchmark::kMillisecond);

// The floor: one copy of the package through the same file operations.
void BM_PlainFileCopy(benchmark::State& state) {
    Workbook& w = Shared();
    fs::path copy = w.folder / "copy.xlsx";
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        void* in = FileOps_fopen(w.package.string().c_str(), "rb");
        void* out = FileOps_fopen(copy.string().c_str(), "wb");
        size_t got;
        while ((got = FileOps_fread(buffer.data(), 1, buffer.size(), in)) > 0) FileOps_fwrite(buffer.data(), 1, got, out);
        FileOps_fclose(out);
        FileOps_fclose(in);
    }
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond);

}  // namespace
