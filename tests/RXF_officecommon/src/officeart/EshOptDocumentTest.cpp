// Property tables of a real document: every table in the drawing records of a
// Word file written by another program reads, writes back with all its entries
// and the same size, and what is written reads back as the same table.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include <set>
#include "EshTestStream.h"
#include "base/cfb/SsrwOO.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

namespace {

std::vector<uint8_t> ReadStream(SsrwOORootStorage& root, const char* name) {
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
}

// The drawing records of a Word file: the table stream's range that the file
// information block gives for them.
std::vector<uint8_t> DrawingRecords(const char* path) {
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
    void* file = FileOps_fopen(path, "rb");
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    SsrwOORootStorage root;
    root.Open(file, SSRW_READ);
    const std::vector<uint8_t> fib = ReadStream(root, "WordDocument");
    EXPECT_GE(fib.size(), 0x232u);
    const bool table1 = (Get16(fib, 0x0A) & 0x0200) != 0;
    const uint32_t fc = Get32(fib, 0x22A), lcb = Get32(fib, 0x22E);
    const std::vector<uint8_t> table = ReadStream(root, table1 ? "1Table" : "0Table");
    root.Close(true);
    FileOps_fclose(file);
    EXPECT_LE(static_cast<uint64_t>(fc) + lcb, table.size());
    return std::vector<uint8_t>(table.begin() + fc, table.begin() + fc + lcb);
}

// The payload a table writes, from the start of a stream.
std::vector<uint8_t> Write(EshOpt& t) {
    EshTestStream out(t.GetLength() * 2 + 4096);
    t.WritePayload(*out);
    return out.Bytes(out->Tell());
}

struct Range {
    uint32_t start, end;
    bool topLevel;
};

}  // namespace

TEST(EshOptDocument, WordDrawingTablesWriteBackUnchanged) {
    const std::vector<uint8_t> records = DrawingRecords("fixtures/word/word_drawing.doc");
    ASSERT_FALSE(records.empty());
    EshTestStream in(records);
    int tables = 0, withGeometry = 0;
    std::vector<Range> pending = {{0, static_cast<uint32_t>(records.size()), true}};
    while (!pending.empty()) {
        Range r = pending.back();
        pending.pop_back();
        uint32_t pos = r.start;
        while (pos + 8 <= r.end) {
            EshHeader h;
            h.SetVersionInstanceWord(Get16(records, pos));
            h.type = Get16(records, pos + 2);
            h.length = Get32(records, pos + 4);
            h.position = pos;
            if (!IsEsherRecordType(h.type)) {
                ASSERT_TRUE(r.topLevel) << "stray bytes at " << pos;
                ++pos;  // the drawing's one-byte label before its container
                continue;
            }
            ASSERT_LE(h.RecordEnd(), r.end);
            if (h.version == 15) {
                pending.push_back({pos + 8, static_cast<uint32_t>(h.RecordEnd()), false});
            } else if (h.type == 0xF00B || h.type == 0xF122) {
                EshOpt t(h.type);
                t.SetHeader(h);
                in->Seek(static_cast<int32_t>(pos + 8), 0);
                t.ReadPayload(*in);
                EXPECT_EQ(in->Tell(), h.RecordEnd());
                const std::vector<uint8_t> written = Write(t);
                // Every entry of the file is written again (none dropped, none added).
                EXPECT_EQ(t.GetInstance(), static_cast<int16_t>(h.instance)) << "table at " << pos;
                EXPECT_EQ(written.size(), h.length) << "table at " << pos;
                // What was written reads back as the same table.
                EshOpt back(h.type);
                back.SetHeader(EshHeader(3, t.GetInstance(), h.type, t.GetLength(), 0));
                EshTestStream again(written);
                back.ReadPayload(*again);
                EXPECT_EQ(Write(back), written) << "table at " << pos;
                ASSERT_EQ(back.GetPropertyCount(), t.GetPropertyCount());
                auto a = t.GetProperties().Begin();
                auto b = back.GetProperties().Begin();
                for (; a != t.GetProperties().End(); ++a, ++b) {
                    EXPECT_EQ(a->first, b->first);
                    EXPECT_EQ(a->second.first, b->second.first) << std::hex << a->first;
                    EXPECT_EQ(a->second.second, b->second.second) << std::hex << a->first;
                    EXPECT_EQ(a->second.object == nullptr, b->second.object == nullptr) << std::hex << a->first;
                }
                ++tables;
                if (t.GetPropVal(0x145)) ++withGeometry;
            }
            pos = static_cast<uint32_t>(h.RecordEnd());
        }
    }
    EXPECT_GE(tables, 9);
    EXPECT_GE(withGeometry, 1);
}

// Every other record of the same drawings: read through the parser visitor into
// the factory's object and written back by the record writer, byte for byte.
TEST(EshOptDocument, WordDrawingRecordsWriteBackUnchanged) {
    const std::vector<uint8_t> records = DrawingRecords("fixtures/word/word_drawing.doc");
    ASSERT_FALSE(records.empty());
    EshTestStream in(records);
    EshObjectFactory factory;
    factory.SetCreateGenericAtoms(true);
    EshParserVisitor parser(*in, &factory);
    std::set<uint16_t> types;
    std::vector<Range> pending = {{0, static_cast<uint32_t>(records.size()), true}};
    while (!pending.empty()) {
        Range r = pending.back();
        pending.pop_back();
        uint32_t pos = r.start;
        while (pos + 8 <= r.end) {
            EshHeader h;
            parser.ReadHeader(h, pos);
            if (!IsEsherRecordType(h.type)) {
                ++pos;
                continue;
            }
            std::unique_ptr<EshObject> object(factory.Create(h.type, h.version));
            auto* record = dynamic_cast<EshRecord*>(object.get());
            ASSERT_NE(record, nullptr) << std::hex << h.type;
            record->SetHeader(h);
            ASSERT_TRUE(record->Accept(parser));
            EXPECT_EQ(in->Tell(), h.RecordEnd()) << std::hex << h.type << " at " << std::dec << pos;
            if (h.version == 15) {
                pending.push_back({pos + 8, static_cast<uint32_t>(h.RecordEnd()), false});
                uint64_t child = pos + 8;
                for (uint32_t i = 0; i < record->GetChildCount(); ++i) {
                    EXPECT_EQ(record->GetChildHeader(i)->position, child);
                    child += record->GetChildHeader(i)->length + 8ull;
                }
                EXPECT_EQ(child, h.RecordEnd());
            } else if (h.type != 0xF00B && h.type != 0xF122) {
                EshTestStream out(h.length + 4096);
                EshRecordWriterVisitor writer(&*out);
                writer.WriteRecord(*record);
                EXPECT_EQ(out.Bytes(out->Tell()),
                          std::vector<uint8_t>(records.begin() + pos, records.begin() + h.RecordEnd()))
                    << std::hex << h.type << " at " << std::dec << pos;
                types.insert(h.type);
            }
            pos = static_cast<uint32_t>(h.RecordEnd());
        }
    }
    // The drawing group, drawings, shapes, anchors and client records all took part.
    for (uint16_t t : {0xF006, 0xF008, 0xF009, 0xF00A, 0xF00F, 0xF010, 0xF011})
        EXPECT_TRUE(types.count(t)) << std::hex << t;
}
