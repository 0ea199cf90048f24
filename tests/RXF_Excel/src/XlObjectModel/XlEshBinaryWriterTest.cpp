// The workbook's OfficeArt writer: the sheet drawings of a LibreOffice workbook
// read through the workbook's reader and written back piece by piece around the
// original OBJ, TXO and chart records, as the record writer lays them out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlEshBinaryReader.h"
#include "RXF_Excel/src/XlObjectModel/XlEshBinaryWriter.h"
#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecordTypes.h"
#include "base/core/CsException.h"
#include "XlTestStreams.h"

namespace {

// A record stream that, like a file, may be positioned past its end; the
// property table writer places complex data ahead of its entries that way.
class SparseOutput : public TestOutput {
public:
    void Seek(int32_t offset, int origin) override {
        const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(Tell()) : int64_t(bytes.size());
        const int64_t p = base + offset;
        if (p > int64_t(bytes.size())) bytes.resize(size_t(p));
        TestOutput::Seek(int32_t(p), 0);
    }
};

bool IsTextBoxPiece(const std::vector<uint8_t>& s, const RecordSpan& r) {
    return r.number == 0x00EC && r.length == 8 && s[r.start + 6] == 0x0D && s[r.start + 7] == 0xF0;
}

}  // namespace

TEST(XlEshBinaryWriter, SheetDrawingsWriteBackPieceByPiece) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_charts_images.xls");
    const auto spans = RecordSpans(stream);
    TestInput in(stream);
    XlEshObjectFactory factory;
    int drawings = 0;
    int depth = 0;
    bool sheetDone = false;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].number == 0x0809 && ++depth == 1) sheetDone = false;
        if (spans[i].number == 0x000A) --depth;
        if (depth != 1 || sheetDone || spans[i].number != 0x00EC) continue;
        sheetDone = true;
        const uint32_t start = spans[i].start;
        SCOPED_TRACE(start);
        XlEshBinaryReader reader;
        reader.SetObjectFactory(&factory);
        in->Seek(int32_t(start), 0);
        reader.Attach(in.get());
        XlEshDrawingRoot root;
        root.drawingKind = 3;
        reader.ReadDrawing(root);
        EshContainer dg(EshRecordType::DgContainer);
        reader.ReadObject(dg);
        ASSERT_EQ(dg.GetChildCount(), 2u);
        EshDg dgAtom;
        reader.ReadObject(dgAtom);
        EshContainer spgr(EshRecordType::SpgrContainer);
        reader.ReadObject(spgr);
        EshPatriarch patriarch;
        reader.ReadObject(patriarch);
        std::vector<std::unique_ptr<EshShape>> shapes;
        for (;;) {
            auto shape = std::make_unique<EshShape>();
            try {
                reader.ReadObject(*shape);
            } catch (const CsException& e) {
                ASSERT_EQ(e.code, 7000);
                break;
            }
            shapes.push_back(std::move(shape));
        }
        ASSERT_EQ(spgr.GetChildCount(), shapes.size() + 1);

        // Write it back: each drawing piece begun as the record writer does, the
        // records between pieces copied as they stand.
        SparseOutput out;
        XlEshBinaryWriter writer;
        writer.ResetDrawing();
        size_t j = i;
        size_t pieceAt = 0;
        // The record writer sizes each piece by what it holds (all pieces here
        // fit in one record).
        auto endPiece = [&] {
            const size_t n = out.bytes.size() - pieceAt - 4;
            out.bytes[pieceAt + 2] = uint8_t(n);
            out.bytes[pieceAt + 3] = uint8_t(n >> 8);
        };
        auto beginPiece = [&] {
            pieceAt = out.bytes.size();
            out.WriteUInt16(0x00EC);
            out.WriteUInt16(spans[j].length);
            writer.BeginDrawing(&out, 0x00EC);
        };
        auto copyToNextPiece = [&] {
            endPiece();
            ++j;
            while (j < spans.size() && spans[j].number == 0x003C) ++j;  // the piece's own continuations
            int inner = 0;
            for (; j < spans.size(); ++j) {
                const RecordSpan& r = spans[j];
                if (r.number == 0x0809) ++inner;
                if (inner == 0 && r.number == 0x00EC && !IsTextBoxPiece(stream, r)) return true;
                if (inner == 0 && r.number == 0x000A) return false;
                out.Write(stream.data() + r.start, *std::make_unique<uint32_t>(r.length + 4u));
                if (r.number == 0x000A) --inner;
            }
            return false;
        };
        beginPiece();
        writer.WriteObject(dg);
        writer.WriteObject(dgAtom);
        writer.WriteObject(spgr);
        writer.WriteObject(patriarch);
        for (size_t k = 0; k < shapes.size(); ++k) {
            if (k > 0) {
                ASSERT_TRUE(copyToNextPiece());
                beginPiece();
            }
            writer.WriteObject(*shapes[k]);
        }
        EXPECT_EQ(writer.GetOpenContainerCount(), 0u);
        copyToNextPiece();  // the last shape's object records

        // The drawing went on after object records, so more than the first piece.
        EXPECT_GT(shapes.size(), 1u);
        EXPECT_GT(out.bytes.size(), root.drawingSize + 4);
        ASSERT_LE(out.bytes.size() + start, stream.size());
        // Read back, the same shapes land with the same anchors.
        int stage = 0;
        try {
            TestInput back(out.bytes);
            XlEshBinaryReader again;
            again.SetObjectFactory(&factory);
            again.Attach(back.get());
            XlEshDrawingRoot againRoot;
            againRoot.drawingKind = 3;
            stage = 1;
            again.ReadDrawing(againRoot);
            stage = 2;
            EshPatriarch p2;
            again.ReadObject(p2);
            for (const auto& original : shapes) {
                EshShape shape;
                again.ReadObject(shape);
                auto* a = dynamic_cast<XlEshClientAnchor*>(shape.GetClientAnchor());
                auto* b = dynamic_cast<XlEshClientAnchor*>(original->GetClientAnchor());
                ASSERT_TRUE(a && b);
                EXPECT_EQ(a->flags, b->flags);
                for (int v = 0; v < 4; ++v) {
                    EXPECT_EQ(a->cells[v], b->cells[v]);
                    EXPECT_EQ(a->offsets[v], b->offsets[v]);
                }
                EXPECT_EQ(shape.GetRecords().shape.shapeId, original->GetRecords().shape.shapeId);
                ++stage;
            }
        } catch (const CsException& e) {
            ADD_FAILURE() << "read back: " << e.code << " at stage " << stage << " drawing " << drawings << " size " << out.bytes.size();
        }
        // Both come back byte for byte.
        {
            size_t differ = 0;
            for (size_t b = 0; b < out.bytes.size(); ++b) differ += out.bytes[b] != stream[start + b];
            EXPECT_EQ(differ, 0u);
        }
        ++drawings;
    }
    EXPECT_EQ(drawings, 2);
}

// A group container whose header straddles the end of the drawing record gets its
// final length written after the CONTINUE header, which stays as it was.
TEST(XlEshBinaryWriter, ContainerHeaderAcrossAContinueRecord) {
    SparseOutput out;
    out.WriteUInt16(0x00EC);
    out.WriteUInt16(8224);
    XlEshBinaryWriter writer;
    writer.BeginDrawing(&out, 0x00EC);
    EshContainer dg(EshRecordType::DgContainer);
    dg.AddChildHeader(EshHeader());
    dg.AddChildHeader(EshHeader());
    writer.WriteObject(dg);
    EshRawAtom filler(0xF11E, 0);
    std::vector<uint8_t> fill(8224 - 8 - 8 - 4, 0xAB);
    filler.GetData().Assign(fill.data(), uint32_t(fill.size()));
    writer.WriteObject(filler);
    EshContainer spgr(EshRecordType::SpgrContainer);
    spgr.AddChildHeader(EshHeader());
    writer.WriteObject(spgr);
    EXPECT_EQ(writer.GetOpenContainerCount(), 2u);
    EshRawAtom child(0xF11E, 0);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    child.GetData().Assign(ten, 10);
    writer.WriteObject(child);
    EXPECT_EQ(writer.GetOpenContainerCount(), 0u);  // both closed after their last child

    auto u16 = [&](size_t at) { return unsigned(out.bytes[at] | out.bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    ASSERT_EQ(out.bytes.size(), 4u + 8224 + 4 + 4 + 18);
    EXPECT_EQ(u32(8), 8u + 8204 + 8 + 18);           // the drawing container
    EXPECT_EQ(u16(4 + 8220), 0x000Fu);               // the group's header, first half
    EXPECT_EQ(u16(4 + 8222), unsigned(EshRecordType::SpgrContainer));
    EXPECT_EQ(u16(4 + 8224), 0x003Cu);               // the CONTINUE header, untouched
    EXPECT_EQ(u16(4 + 8226), 8224u);
    EXPECT_EQ(u32(4 + 8228), 18u);                   // the group's length after it
}

// The same in a header/footer picture: the group's length lands after the next
// HFPicture record's header and its 14-byte prefix, both left as written.
TEST(XlEshBinaryWriter, ContainerHeaderAcrossAHeaderFooterPictureRecord) {
    SparseOutput out;
    out.WriteUInt16(0x0866);
    out.WriteUInt16(8224);
    for (int i = 0; i < 14; ++i) out.WriteUInt8(0);
    XlEshBinaryWriter writer;
    writer.BeginDrawing(&out, 0x0866);
    EshContainer dg(EshRecordType::DgContainer);
    dg.AddChildHeader(EshHeader());
    dg.AddChildHeader(EshHeader());
    writer.WriteObject(dg);
    EshRawAtom filler(0xF11E, 0);
    std::vector<uint8_t> fill(8210 - 8 - 8 - 4, 0xAB);
    filler.GetData().Assign(fill.data(), uint32_t(fill.size()));
    writer.WriteObject(filler);
    EshContainer spgr(EshRecordType::SpgrContainer);
    spgr.AddChildHeader(EshHeader());
    writer.WriteObject(spgr);
    EshRawAtom child(0xF11E, 0);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    child.GetData().Assign(ten, 10);
    writer.WriteObject(child);
    EXPECT_EQ(writer.GetOpenContainerCount(), 0u);

    auto u16 = [&](size_t at) { return unsigned(out.bytes[at] | out.bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const size_t second = 18 + 8210;
    ASSERT_EQ(out.bytes.size(), second + 18 + 4 + 18);
    EXPECT_EQ(u32(22), 8u + 8190 + 8 + 18);  // the drawing container
    EXPECT_EQ(u16(second - 4), 0x000Fu);     // the group's header, first half
    EXPECT_EQ(u16(second - 2), unsigned(EshRecordType::SpgrContainer));
    EXPECT_EQ(u16(second), 0x0866u);         // the next record's header and prefix, untouched
    EXPECT_EQ(u16(second + 2), 8224u);
    EXPECT_EQ(u32(second + 4), 0x0866u);
    EXPECT_EQ(u16(second + 16), 6u);
    EXPECT_EQ(u32(second + 18), 18u);        // the group's length after them
}
