// Our record tree of real drawings (Word, Excel and PowerPoint files written by
// other programs) against an independent walk in Python (tools/officeart_walk.py,
// olefile and struct): the same records, instances, versions, lengths and nesting.
// The walk's output is committed beside the drawings it extracted (the record
// reader's fuzz seeds); both are made again here when the interpreter and olefile
// exist.
// Each drawing is then written back and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "RXF_officecommon/src/officeart/EshObject.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshRecordTree.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "EshTestStream.h"
#include "tests/support/TempFolder.h"

namespace {

const std::filesystem::path kSource = LUMORA_SOURCE_DIR;
const char* kFixtures[] = {"fixtures/word/word_drawing.doc", "fixtures/word/word_images.doc",
                           "fixtures/sheet/sheet_charts_images.xls", "fixtures/slides/slides_deck.ppt"};

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    const std::string s = ReadText(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// One drawing of the walk: its file, number and lines.
struct Drawing {
    std::string file;
    int number = 0;
    size_t size = 0;
    std::vector<std::string> lines;
};

std::vector<Drawing> ParseWalk(const std::string& text) {
    std::vector<Drawing> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("drawing ", 0) == 0) {
            Drawing d;
            std::istringstream fields(line.substr(8));
            fields >> d.file >> d.number >> d.size;
            out.push_back(d);
        } else if (!out.empty()) {
            out.back().lines.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> OurTree(const EshRecordTree& tree) {
    std::vector<std::string> lines;
    char buffer[64];
    for (uint32_t i = 0; i < tree.GetCount(); ++i) {
        const EshRecordNode& n = tree.At(i);
        std::snprintf(buffer, sizeof buffer, "%u %04X %03X %X %u", n.depth, n.header.type, n.header.instance,
                      n.header.version, n.header.length);
        lines.push_back(buffer);
    }
    return lines;
}

std::vector<uint8_t> Seed(const Drawing& d) {
    return ReadBytes(kSource / "fuzz" / "corpus" / "officeart_reader" / (d.file + "." + std::to_string(d.number) + ".bin"));
}

}  // namespace

TEST(EshPeerWalk, CommittedWalkMatchesOurTree) {
    const std::vector<Drawing> drawings = ParseWalk(ReadText(kSource / "data" / "officeart" / "peer-trees.txt"));
    ASSERT_GE(drawings.size(), 30u);
    size_t pictures = 0, embedded = 0;
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.file + " drawing " + std::to_string(d.number));
        const std::vector<uint8_t> bytes = Seed(d);
        ASSERT_EQ(bytes.size(), d.size);
        EshTestStream in(bytes);
        EshObjectFactory factory;
        factory.SetCreateGenericAtoms(true);
        EshRecordTree tree;
        tree.Read(*in, factory);
        EXPECT_EQ(OurTree(tree), d.lines);
        for (uint32_t i = 0; i < tree.GetCount(); ++i) {
            auto* entry = dynamic_cast<EshBSE*>(tree.At(i).record);
            pictures += entry != nullptr;
            embedded += entry && entry->GetBlip();
        }
    }
    // Picture-store entries: in Excel with their pictures, in Word and PowerPoint
    // pointing into another stream.
    EXPECT_GT(pictures, embedded);
    EXPECT_GT(embedded, 0u);
}

TEST(EshPeerWalk, PythonWalkOfTheFixturesIsTheCommittedOne) {
    if (!std::filesystem::exists("/usr/bin/python3") ||
        std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no /usr/bin/python3 with olefile";
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string command = "/usr/bin/python3 " + (kSource / "tools" / "officeart_walk.py").string() + " --extract " +
                          folder.path();
    for (const char* f : kFixtures) command += std::string(" ") + f;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, pipe)) > 0) output.append(block, n);
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(output, ReadText(kSource / "data" / "officeart" / "peer-trees.txt"));
    // The drawings it saves are the committed seeds, byte for byte.
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(ReadBytes(entry.path()),
                  ReadBytes(kSource / "fuzz" / "corpus" / "officeart_reader" / entry.path().filename()));
        ++seeds;
    }
    EXPECT_EQ(seeds, ParseWalk(output).size());
}

// Writing a drawing back changes only what the record layouts normalise: property
// tables come out in ascending identifier order, without properties of unknown
// kind, with both flag bits on complex entries and complex data in the writer's
// layout; a picture-store entry records where its picture was written. Every other
// record is written as it was read, and the tree keeps its shape.
TEST(EshPeerWalk, DrawingsWriteBackExceptNormalisedRecords) {
    const std::vector<Drawing> drawings = ParseWalk(ReadText(kSource / "data" / "officeart" / "peer-trees.txt"));
    size_t atoms = 0, tables = 0;
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.file + " drawing " + std::to_string(d.number));
        const std::vector<uint8_t> bytes = Seed(d);
        EshTestStream in(bytes);
        EshObjectFactory factory;
        factory.SetCreateGenericAtoms(true);
        EshRecordTree tree;
        tree.Read(*in, factory);
        EshTestStream out(static_cast<uint32_t>(bytes.size() * 2 + 4096));
        tree.Write(*out);
        const std::vector<uint8_t> written = out.Bytes(out->Tell());
        EshTestStream again(written);
        EshRecordTree back;
        back.Read(*again, factory);
        ASSERT_EQ(back.GetCount(), tree.GetCount());
        for (uint32_t i = 0; i < tree.GetCount(); ++i) {
            const EshHeader& a = tree.At(i).header;
            const EshHeader& b = back.At(i).header;
            SCOPED_TRACE("record " + std::to_string(i) + " type " + std::to_string(a.type));
            ASSERT_EQ(a.type, b.type);
            ASSERT_EQ(a.version, b.version);
            ASSERT_EQ(tree.At(i).depth, back.At(i).depth);
            if (a.version == 15) continue;
            std::vector<uint8_t> was(bytes.begin() + a.position, bytes.begin() + a.RecordEnd());
            std::vector<uint8_t> now(written.begin() + b.position, written.begin() + b.RecordEnd());
            if (a.type == 0xF00B || a.type == 0xF122) {
                // Normalised once, a table stays as it is.
                EshTestStream rewritten(static_cast<uint32_t>(now.size() * 2 + 4096));
                EshRecordWriterVisitor writer(&*rewritten);
                writer.WriteRecord(*back.At(i).record);
                EXPECT_EQ(rewritten.Bytes(rewritten->Tell()), now);
                EXPECT_LE(b.instance, a.instance);  // properties of unknown kind are dropped, none added
                ++tables;
                continue;
            }
            if (a.type == 0xF007 && was.size() >= 40 && now.size() == was.size())
                for (size_t k = 36; k < 40; ++k) now[k] = was[k];  // where the picture was written
            EXPECT_EQ(now, was);
            EXPECT_EQ(a.instance, b.instance);
            ++atoms;
        }
    }
    EXPECT_GT(atoms, 500u);
    EXPECT_GT(tables, 100u);
}
