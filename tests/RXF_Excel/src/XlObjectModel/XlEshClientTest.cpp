// The spreadsheet's OfficeArt client atoms: read through the drawing streams of a
// workbook written by another program, written back byte for byte, the two anchor
// forms, bad payload lengths, the visitor dispatch and the kept drawing factory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDrawingStreams.h"
#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "base/core/CsException.h"
#include "XlTestStreams.h"

namespace {

int Code(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return -1;
}

std::unique_ptr<EshAtom> ClientAtom(uint16_t type) {
    if (type == 0xF010) return std::make_unique<XlEshClientAnchor>();
    if (type == 0xF011) return std::make_unique<XlEshClientData>();
    return std::make_unique<XlEshClientTextBox>();
}

// Reads one client atom whose header is at the stream's position.
std::unique_ptr<EshAtom> ReadAtom(SsrwOOStream& in, uint32_t position) {
    EshParserVisitor parser(in, nullptr);
    parser.SetClientVisitor(new XlEshParserVisitor(in));
    EshHeader h;
    parser.ReadHeader(h, position);
    auto atom = ClientAtom(h.type);
    atom->SetHeader(h);
    parser.SeekPayload(*atom);
    EXPECT_TRUE(atom->Accept(parser));
    EXPECT_EQ(in.Tell(), h.RecordEnd());
    return atom;
}

std::vector<uint8_t> WriteAtom(EshAtom& atom) {
    TestOutput out;
    EshRecordWriterVisitor writer(&out);
    writer.SetClientVisitor(new XlEshWriterVisitor(out));
    writer.WriteRecord(atom);
    return out.bytes;
}

std::vector<uint8_t> Bytes(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> b;
    for (uint16_t w : words) {
        b.push_back(uint8_t(w));
        b.push_back(uint8_t(w >> 8));
    }
    return b;
}

}  // namespace

// Every client atom of every worksheet drawing of a LibreOffice workbook with
// charts and pictures, found by walking the drawing's containers across the OBJ
// records between its pieces, reads into its class and writes back unchanged.
TEST(XlEshClient, WorkbookDrawingsClientAtomsRoundTrip) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_charts_images.xls");
    const auto spans = RecordSpans(stream);
    TestInput in(stream);
    int anchors = 0, data = 0, drawings = 0;
    bool inDrawing = false;
    for (const RecordSpan& r : spans) {
        if (r.number == 0x0809) inDrawing = (stream[r.start + 6] | stream[r.start + 7] << 8) != 0x0010;
        if (r.number != 0x00EC || inDrawing) continue;
        inDrawing = true;
        ++drawings;
        in->Seek(int32_t(r.start), 0);
        XlReadStgStream s;
        s.Attach(in.get());
        while (s.NextDrawingRecord()) {
        }
        // Explicit stack of container ends; atoms are stepped over.
        std::vector<uint32_t> ends{s.End()};
        uint32_t pos = s.Start();
        while (!ends.empty()) {
            if (pos + 8 > ends.back()) {
                pos = ends.back();
                ends.pop_back();
                continue;
            }
            s.Seek(int32_t(pos), 0);
            const uint16_t verInst = s.ReadUInt16();
            const uint16_t type = s.ReadUInt16();
            const uint32_t length = s.ReadUInt32();
            ASSERT_LE(uint64_t(pos) + 8 + length, ends.back()) << pos;
            if ((verInst & 0x0F) == 0x0F) {
                ends.push_back(pos + 8 + length);
                pos += 8;
                continue;
            }
            if (type == 0xF010 || type == 0xF011 || type == 0xF00D) {
                SCOPED_TRACE(pos);
                std::vector<uint8_t> original(8 + length);
                s.Seek(int32_t(pos), 0);
                uint32_t n = uint32_t(original.size());
                s.Read(original.data(), n);
                ASSERT_EQ(n, original.size());
                auto atom = ReadAtom(s, pos);
                if (type == 0xF010) {
                    ++anchors;
                    auto& a = static_cast<XlEshClientAnchor&>(*atom);
                    EXPECT_LE(a.cells[0], a.cells[2]);
                    EXPECT_LE(a.cells[1], a.cells[3]);
                }
                if (type == 0xF011) ++data;
                EXPECT_EQ(WriteAtom(*atom), original);
            }
            pos += 8 + length;
        }
    }
    EXPECT_GE(drawings, 1);
    EXPECT_GE(anchors, 2);  // the workbook holds charts and pictures
    EXPECT_EQ(anchors, data);
}

// The 18-byte anchor keeps flags and offsets in their interleaved order; the
// 8-byte one holds the four cells and is written back as 8 bytes.
TEST(XlEshClient, AnchorFormsReadAndWriteBack) {
    struct Case {
        std::vector<uint8_t> payload;
        uint16_t flags;
        int32_t cells[4];
        int32_t offsets[4];
    };
    const Case cases[] = {
        {Bytes({0x0002, 1, 0x40, 2, 0x20, 5, 0x3FF, 9, 0xFF}), 2, {1, 2, 5, 9}, {0x40, 0x20, 0x3FF, 0xFF}},
        {Bytes({3, 4, 7, 0xFFFF}), 0, {3, 4, 7, 0xFFFF}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> record = Bytes({0x0000, 0xF010});
        const uint32_t len = uint32_t(c.payload.size());
        for (int i = 0; i < 4; ++i) record.push_back(uint8_t(len >> (8 * i)));
        record.insert(record.end(), c.payload.begin(), c.payload.end());
        TestInput in(record);
        auto atom = ReadAtom(*in.get(), 0);
        auto& a = static_cast<XlEshClientAnchor&>(*atom);
        EXPECT_EQ(a.flags, c.flags);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(a.cells[i], c.cells[i]) << i;
            EXPECT_EQ(a.offsets[i], c.offsets[i]) << i;
        }
        EXPECT_EQ(WriteAtom(a), record);
    }
}

TEST(XlEshClient, PayloadLengthsOutsideTheLayoutsFail) {
    struct Case {
        uint16_t type;
        uint32_t length;
    };
    for (const Case& c : {Case{0xF010, 10}, Case{0xF010, 0}, Case{0xF011, 2}, Case{0xF00D, 4}}) {
        std::vector<uint8_t> record = Bytes({0x0000, c.type, uint16_t(c.length), 0});
        record.resize(8 + c.length, 0);
        TestInput in(record);
        EXPECT_EQ(Code([&] { ReadAtom(*in.get(), 0); }), 3002) << std::hex << c.type << " " << c.length;
    }
}

// Each atom reaches its own visit in a spreadsheet visitor; a plain visitor sees
// an atom.
TEST(XlEshClient, AtomsDispatchToTheirOwnVisits) {
    class Recorder : public XlEshDataModelVisitor {
    public:
        using XlEshDataModelVisitor::Visit;
        std::vector<int> seen;
        bool Visit(XlEshClientAnchor&) override { return seen.push_back(1), true; }
        bool Visit(XlEshClientData&) override { return seen.push_back(2), true; }
        bool Visit(XlEshClientTextBox&) override { return seen.push_back(3), true; }
        bool VisitAtom(EshAtom&) override { return seen.push_back(0), true; }
    };
    class Plain : public EshVisitor {
    public:
        int atoms = 0;
        bool VisitAtom(EshAtom&) override { return ++atoms, true; }
    };
    XlEshClientAnchor anchor;
    XlEshClientData data;
    XlEshClientTextBox box;
    Recorder r;
    Plain p;
    for (EshAtom* a : std::initializer_list<EshAtom*>{&box, &anchor, &data}) {
        EXPECT_TRUE(a->Accept(r));
        EXPECT_TRUE(a->Accept(p));
    }
    EXPECT_EQ(r.seen, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(p.atoms, 3);
    EXPECT_EQ(anchor.GetType(), 0xF010);
    EXPECT_EQ(data.GetType(), 0xF011);
    EXPECT_EQ(box.GetType(), 0xF00D);
}

TEST(XlEshClient, WorkbookFactoryKeepsOneDrawingFactory) {
    XlObjectFactory factory;
    XlEshObjectFactory* esh = factory.GetEshObjectFactory();
    ASSERT_NE(esh, nullptr);
    EXPECT_EQ(factory.GetEshObjectFactory(), esh);
    std::unique_ptr<EshObject> dg(esh->Create(0xF008, 0));
    ASSERT_NE(dg, nullptr);
    EXPECT_NE(dynamic_cast<EshDg*>(dg.get()), nullptr);
}
