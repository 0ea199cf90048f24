// The workbook's OfficeArt reader on the drawings of a LibreOffice workbook: each
// sheet drawing read across its OBJ records, the cell anchors and client data on
// their shapes, the later-record mark on child headers, and refused calls.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlEshBinaryReader.h"
#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"
#include "RXF_officecommon/src/officeart/EshRecordTypes.h"
#include "base/core/CsException.h"
#include "XlTestStreams.h"

namespace {

int32_t Code(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return -1;
}

// A worksheet's drawing: the position of its first MSODRAWING record and the
// number of OBJ records the worksheet holds outside its embedded charts.
struct SheetDrawing {
    uint32_t start;
    int objects;
};

std::vector<SheetDrawing> SheetDrawings(const std::vector<uint8_t>& stream) {
    std::vector<SheetDrawing> out;
    int depth = 0;
    for (const RecordSpan& r : RecordSpans(stream)) {
        if (r.number == 0x0809) {
            ++depth;
            if (depth == 1) out.push_back({0, 0});
        } else if (r.number == 0x000A) {
            --depth;
        } else if (depth == 1 && !out.empty()) {
            if (r.number == 0x00EC && out.back().start == 0) out.back().start = r.start;
            if (r.number == 0x005D) ++out.back().objects;
        }
    }
    std::vector<SheetDrawing> drawn;
    for (const SheetDrawing& d : out)
        if (d.start) drawn.push_back(d);
    return drawn;
}

}  // namespace

TEST(XlEshBinaryReader, SheetDrawingsReadWithAnchorsOnTheirShapes) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_charts_images.xls");
    const auto drawings = SheetDrawings(stream);
    ASSERT_FALSE(drawings.empty());
    TestInput in(stream);
    XlEshObjectFactory factory;
    XlEshBinaryReader reader;
    reader.SetObjectFactory(&factory);
    bool sawMark = false;
    for (const SheetDrawing& d : drawings) {
        SCOPED_TRACE(d.start);
        in->Seek(int32_t(d.start), 0);
        reader.Attach(in.get());
        XlEshDrawingRoot root;
        root.drawingKind = 3;
        reader.ReadDrawing(root);
        ASSERT_EQ(root.GetChildCount(), 1u);
        EXPECT_EQ(root.GetChildHeader(0)->type, EshRecordType::DgContainer);
        EXPECT_EQ(root.firstRecordPosition, d.start);
        // The size is what the first drawing record maps, up to its OBJ record.
        EXPECT_EQ(root.drawingSize, reader.Limit() - (d.start + 4));
        EXPECT_LT(root.drawingSize, root.GetChildHeader(0)->length + 8);

        EshContainer dg(EshRecordType::DgContainer);
        reader.ReadObject(dg);
        EshContainer spgr(EshRecordType::SpgrContainer);
        reader.ReadObject(spgr);
        // The shapes after the first lie in later drawing records, past the OBJ
        // records, and their headers carry the mark.
        ASSERT_GE(spgr.GetChildCount(), 2u);
        EXPECT_EQ(spgr.GetChildType(0), EshObjectKind::Patriarch);
        for (uint32_t i = 0; i < spgr.GetChildCount(); ++i) {
            const EshHeader* h = spgr.GetChildHeader(i);
            const bool marked = (h->instance & XlEshBinaryReader::LaterRecordMark) != 0;
            EXPECT_EQ(marked, h->position >= reader.Limit()) << i;
            sawMark = sawMark || marked;
        }

        EshPatriarch patriarch;
        reader.ReadObject(patriarch);
        EXPECT_TRUE(reader.PatriarchRead());
        int shapes = 0;
        for (;;) {
            EshShape shape;
            const int32_t code = Code([&] { reader.ReadObject(shape); });
            if (code == 7000) break;
            ASSERT_EQ(code, -1);
            ++shapes;
            auto* anchor = dynamic_cast<XlEshClientAnchor*>(shape.GetClientAnchor());
            ASSERT_NE(anchor, nullptr);
            EXPECT_EQ(anchor->GetHeader().length, 18u);
            EXPECT_LE(anchor->cells[0], anchor->cells[2]);
            EXPECT_LE(anchor->cells[1], anchor->cells[3]);
            EXPECT_NE(dynamic_cast<XlEshClientData*>(shape.GetClientData()), nullptr);
            // The shape's own records carry their real instance, not the mark.
            EXPECT_EQ(shape.GetRecords().shape.GetHeader().instance & XlEshBinaryReader::LaterRecordMark, 0);
        }
        EXPECT_EQ(shapes, d.objects);
    }
    EXPECT_TRUE(sawMark);
}

TEST(XlEshBinaryReader, RefusedCalls) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_charts_images.xls");
    const auto drawings = SheetDrawings(stream);
    ASSERT_FALSE(drawings.empty());
    TestInput in(stream);
    XlEshObjectFactory factory;
    XlEshBinaryReader reader;
    reader.SetObjectFactory(&factory);
    XlEshDrawingRoot root;
    root.drawingKind = 3;
    EXPECT_EQ(Code([&] { reader.ReadDrawing(root); }), 7012);  // never attached

    in->Seek(int32_t(drawings[0].start), 0);
    reader.Attach(in.get());
    root.drawingKind = 0;
    EXPECT_EQ(Code([&] { reader.ReadDrawing(root); }), 7012);
    root.drawingKind = 3;
    reader.ReadDrawing(root);
    EshContainer dg(EshRecordType::DgContainer);
    reader.ReadObject(dg);
    EXPECT_EQ(Code([&] { reader.ReadDrawing(root); }), 7010);  // no longer at the start

    // Client atoms belong to shapes and groups only.
    EshPatriarch patriarch;
    const EshHeader anchor(0, 0, 0xF010, 18, 0);
    EXPECT_EQ(Code([&] { reader.ReadClientAnchor(patriarch, anchor); }), 0);
    EXPECT_EQ(Code([&] { reader.ReadClientData(patriarch, anchor); }), 0);
}

// A drawing whose container announces children that no further drawing record
// holds: reading them fails with 7000 and the reader stays attached.
TEST(XlEshBinaryReader, ChildrenBeyondTheLastDrawingRecord) {
    std::vector<uint8_t> bytes;
    auto put16 = [&](uint32_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0x00EC);  // MSODRAWING: the drawing container and its group's header only
    put16(16);
    put16(0x000F);
    put16(EshRecordType::DgContainer);
    put32(40);
    put16(0x000F);
    put16(EshRecordType::SpgrContainer);
    put32(32);
    put16(0x000A);  // EOF, padded so that the stream is long enough
    put16(40);
    bytes.resize(bytes.size() + 40);

    TestInput in(bytes);
    XlEshObjectFactory factory;
    XlEshBinaryReader reader;
    reader.SetObjectFactory(&factory);
    reader.Attach(in.get());
    XlEshDrawingRoot root;
    root.drawingKind = 3;
    reader.ReadDrawing(root);
    EXPECT_EQ(root.drawingSize, 16u);
    EshContainer dg(EshRecordType::DgContainer);
    reader.ReadObject(dg);
    ASSERT_EQ(dg.GetChildCount(), 1u);
    EshContainer spgr(EshRecordType::SpgrContainer);
    EXPECT_EQ(Code([&] { reader.ReadObject(spgr); }), 7000);
    EXPECT_TRUE(reader.IsAttached());
}

// Cell notes in a LibreOffice workbook: each note's shape gets an empty client
// text box (the text is in the TXO record) beside its anchor and client data.
TEST(XlEshBinaryReader, NoteShapesGetEmptyClientTextBoxes) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_formatting.xls");
    const auto drawings = SheetDrawings(stream);
    ASSERT_FALSE(drawings.empty());
    TestInput in(stream);
    XlEshObjectFactory factory;
    XlEshBinaryReader reader;
    reader.SetObjectFactory(&factory);
    int boxes = 0;
    for (const SheetDrawing& d : drawings) {
        in->Seek(int32_t(d.start), 0);
        reader.Attach(in.get());
        XlEshDrawingRoot root;
        root.drawingKind = 3;
        reader.ReadDrawing(root);
        EshPatriarch patriarch;
        reader.ReadObject(patriarch);
        int shapes = 0;
        for (;;) {
            EshShape shape;
            const int32_t code = Code([&] { reader.ReadObject(shape); });
            if (code == 7000) break;
            ASSERT_EQ(code, -1);
            ++shapes;
            EXPECT_NE(shape.GetClientAnchor(), nullptr);
            if (!shape.GetClientTextBox()) continue;
            auto* box = dynamic_cast<XlEshClientTextBox*>(shape.GetClientTextBox());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetHeader().type, 0xF00D);
            EXPECT_EQ(box->GetHeader().length, 0u);
            EXPECT_EQ(box->GetHeader().instance, 0);
            ++boxes;
        }
        EXPECT_EQ(shapes, d.objects);
    }
    // One per TXO record of the workbook.
    int txo = 0;
    for (const RecordSpan& r : RecordSpans(stream)) txo += r.number == 0x01B6;
    EXPECT_EQ(boxes, txo);
    EXPECT_EQ(boxes, 3);

    // Only a shape takes one.
    EshGroup group;
    EshPatriarch patriarch;
    EXPECT_EQ(Code([&] { reader.CreateClientTextBox(group); }), 0);
    EXPECT_EQ(Code([&] { reader.CreateClientTextBox(patriarch); }), 0);
}

// Headers read by position: the drawing container's own header unchanged, its
// patriarch group's shape container classified, a header past the last drawing
// record refused; a record read into an object of another type refused.
TEST(XlEshBinaryReader, HeadersAndRecordsReadByPosition) {
    auto stream = WorkbookStream("fixtures/sheet/sheet_charts_images.xls");
    const auto drawings = SheetDrawings(stream);
    ASSERT_FALSE(drawings.empty());
    TestInput in(stream);
    XlEshObjectFactory factory;
    XlEshBinaryReader reader;
    reader.SetObjectFactory(&factory);
    in->Seek(int32_t(drawings[0].start), 0);
    reader.Attach(in.get());
    XlEshDrawingRoot root;
    root.drawingKind = 3;
    reader.ReadDrawing(root);
    const uint32_t start = drawings[0].start + 4;

    EshHeader dg;
    reader.ReadObjectHeader(start, dg);
    EXPECT_EQ(dg.type, EshRecordType::DgContainer);
    EXPECT_EQ(dg.version, 15);
    EXPECT_EQ(dg.position, start);

    EshContainer dgContainer(EshRecordType::DgContainer);
    reader.ReadObject(dgContainer);
    EshContainer spgr(EshRecordType::SpgrContainer);
    reader.ReadObject(spgr);
    // The group's first shape container is the patriarch: the kind replaces the
    // type, version and instance are cleared.
    const EshHeader* first = spgr.GetChildHeader(0);
    EXPECT_EQ(first->type, EshObjectKind::Patriarch);
    EXPECT_EQ(first->version, 0);

    // A shape container read as a record: its child headers, not visited.
    EshHeader raw = *first;
    raw.type = EshRecordType::SpContainer;
    EshContainer sp(EshRecordType::SpContainer);
    reader.ReadRecord(sp, raw);
    ASSERT_GE(sp.GetChildCount(), 2u);
    EXPECT_EQ(sp.GetChildHeader(0)->type, EshRecordType::Spgr);
    EXPECT_EQ(sp.GetChildHeader(1)->type, EshRecordType::Sp);
    EXPECT_EQ(in->Tell(), first->RecordEnd());

    EshContainer wrong(EshRecordType::DgContainer);
    EXPECT_EQ(Code([&] { reader.ReadRecord(wrong, raw); }), 1005);
    EshHeader beyond;
    EXPECT_EQ(Code([&] { reader.ReadObjectHeader(uint32_t(stream.size()) + 100, beyond); }), 7000);
    EXPECT_TRUE(reader.IsAttached());
}
