// Damaged drawing records: every truncation of each record of a real drawing,
// and the same records with bytes changed by a fixed-seed generator, are read
// and written back. Reading may stop with an exception; it never reads outside
// the stream, allocates for counts the stream cannot hold, or leaks.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include "EshTestStream.h"
#include "base/cfb/SsrwOO.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

namespace {

std::vector<uint8_t> TableDrawingRecords() {
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
    void* file = FileOps_fopen("fixtures/word/word_drawing.doc", "rb");
    if (!file) return {};
    SsrwOORootStorage root;
    root.Open(file, SSRW_READ);
    auto read = [&](const char* name) {
        std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream(name));
        std::vector<uint8_t> bytes;
        uint8_t block[4096];
        for (;;) {
            uint32_t n = sizeof block;
            s->Read(block, n);
            bytes.insert(bytes.end(), block, block + n);
            if (n < sizeof block) break;
        }
        return bytes;
    };
    const std::vector<uint8_t> fib = read("WordDocument");
    const uint32_t fc = Get32(fib, 0x22A), lcb = Get32(fib, 0x22E);
    const std::vector<uint8_t> table = read((Get16(fib, 0x0A) & 0x0200) ? "1Table" : "0Table");
    root.Close(true);
    FileOps_fclose(file);
    return std::vector<uint8_t>(table.begin() + fc, table.begin() + fc + lcb);
}

// The atoms of the drawing records, each as its own bytes.
std::vector<std::vector<uint8_t>> Atoms(const std::vector<uint8_t>& records) {
    std::vector<std::vector<uint8_t>> atoms;
    std::vector<std::pair<uint32_t, uint32_t>> pending = {{0, static_cast<uint32_t>(records.size())}};
    while (!pending.empty()) {
        auto [pos, end] = pending.back();
        pending.pop_back();
        while (pos + 8 <= end) {
            const uint16_t type = Get16(records, pos + 2);
            const uint32_t length = Get32(records, pos + 4);
            if (type < 0xF000 || type > 0xF122 || pos + 8ull + length > end) {
                ++pos;
                continue;
            }
            if ((Get16(records, pos) & 0xF) == 0xF) pending.push_back({pos + 8, pos + 8 + length});
            else atoms.emplace_back(records.begin() + pos, records.begin() + pos + 8 + length);
            pos += 8 + length;
        }
    }
    return atoms;
}

// Reads the record at the stream's start and writes it back; false when reading
// stopped with an exception.
bool ReadAndWrite(const std::vector<uint8_t>& bytes) {
    EshTestStream in(bytes);
    EshObjectFactory factory;
    factory.SetCreateGenericAtoms(true);
    EshParserVisitor parser(*in, &factory);
    try {
        EshHeader h;
        parser.ReadHeader(h, 0);
        std::unique_ptr<EshObject> object(factory.Create(h.type, h.version));
        auto* record = dynamic_cast<EshRecord*>(object.get());
        if (!record) return true;
        record->SetHeader(h);
        record->Accept(parser);
        EshTestStream out(static_cast<uint32_t>(bytes.size() * 3 + 4096));
        EshRecordWriterVisitor writer(&*out);
        writer.WriteRecord(*record);
        return true;
    } catch (const CsException& e) {
        EXPECT_TRUE(e.code == 15 || e.code == CsError::ShortWrite || e.code == EshError::StructuralError) << e.code;
        return false;
    }
}

}  // namespace

TEST(EshDamagedRecords, EveryTruncation) {
    const auto atoms = Atoms(TableDrawingRecords());
    ASSERT_GT(atoms.size(), 20u);
    size_t stopped = 0;
    for (const auto& atom : atoms) {
        for (size_t cut = 0; cut < atom.size(); ++cut) {
            std::vector<uint8_t> bytes(atom.begin(), atom.begin() + cut);
            if (!ReadAndWrite(bytes)) ++stopped;
        }
    }
    EXPECT_GT(stopped, 0u);
}

TEST(EshDamagedRecords, ChangedBytes) {
    const auto atoms = Atoms(TableDrawingRecords());
    std::mt19937 random(12345);
    for (const auto& atom : atoms) {
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> bytes = atom;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            ReadAndWrite(bytes);
        }
    }
}
