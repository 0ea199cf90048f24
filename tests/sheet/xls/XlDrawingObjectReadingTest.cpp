// The reader's drawing operations: drawing containers, the walk over a sheet's
// drawing objects, the sheet background and byte blocks across continuations,
// held against the bytes of the files they come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlEshBinaryReader.h"
#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"
#include "RXF_officecommon/src/officeart/EshRecordTypes.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

struct RawRecord {
    uint16_t number = 0;
    uint32_t position = 0;
    uint32_t length = 0;
};

std::vector<RawRecord> RawRecords(const std::vector<uint8_t>& s) {
    std::vector<RawRecord> out;
    for (size_t p = 0; p + 4 <= s.size();) {
        RawRecord r;
        r.number = uint16_t(s[p] | s[p + 1] << 8);
        r.length = uint32_t(s[p + 2] | s[p + 3] << 8);
        r.position = uint32_t(p);
        out.push_back(r);
        p += 4 + r.length;
    }
    return out;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& s, size_t from, size_t n) {
    return std::vector<uint8_t>(s.begin() + long(from), s.begin() + long(from + n));
}

// A block read through ReadBinaryData.
std::vector<uint8_t> Block(XlBinaryReader& reader, uint32_t start, uint32_t offset, uint32_t wanted) {
    XlBinaryData data;
    data.value1 = start;
    data.value2 = offset;
    data.data.Allocate(wanted);
    reader.ReadBinaryData(&data);
    return std::vector<uint8_t>(data.data.bytes, data.data.bytes + data.data.size);
}

uint16_t U16(const std::vector<uint8_t>& s, size_t p) { return uint16_t(s[p] | s[p + 1] << 8); }

// The OBJ records of the sheet whose BOF is at sheetStart, with what follows each.
std::vector<size_t> ObjIndexes(const std::vector<RawRecord>& records, uint32_t sheetStart) {
    std::vector<size_t> out;
    size_t i = 0;
    while (records[i].position != sheetStart) ++i;
    int depth = 0;
    for (; i < records.size(); ++i) {
        if (records[i].number == 0x0809) ++depth;
        if (records[i].number == 0x000A && --depth == 0) break;
        if (records[i].number == 0x005D && depth == 1) out.push_back(i);
    }
    return out;
}

TEST(XlDrawingObjectReading, FixtureObjectsMatchTheirRecords) {
    InstallDefaultFileOps();
    for (const char* file : {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formatting.gnumeric.xls",
                             "fixtures/sheet/sheet_charts_images.xls"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> raw = ReadCompoundStream(file);
        const std::vector<RawRecord> records = RawRecords(raw);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(file, u""), 0);
        size_t objects = 0, texts = 0, charts = 0;
        for (uint32_t sheet = 0; sheet < reader.SheetCount(); ++sheet) {
            SCOPED_TRACE(sheet);
            reader.SelectSubstream(int32_t(sheet));
            const std::vector<size_t> objs = ObjIndexes(records, uint32_t(reader.SheetTable()->GetSheetPosition(sheet)));
            XlGraphicsInfo info;
            for (size_t k = 0; k < objs.size(); ++k) {
                const RawRecord& obj = records[objs[k]];
                reader.ReadGraphicsInfo(&info);
                ++objects;
                // The drawing record in front of the OBJ is the object's own.
                size_t d = objs[k] - 1;
                while (records[d].number == 0x003C) --d;
                EXPECT_EQ(reader.CurrentObjectPosition(), int32_t(records[d].position));
                EXPECT_EQ(Block(reader, records[d].position, 0, records[d].length),
                          Slice(raw, records[d].position + 4, records[d].length));
                // Sub-records: type, size and bytes as stored.
                EXPECT_EQ(info.objectType, U16(raw, obj.position + 8));
                EXPECT_EQ(info.objectId, U16(raw, obj.position + 10));
                size_t p = obj.position + 4;
                uint32_t n = 0;
                while (p + 4 <= obj.position + 4 + obj.length) {
                    const uint16_t ft = U16(raw, p), cb = U16(raw, p + 2);
                    ASSERT_LT(n, info.ObjDataCount());
                    const XlGraphicsInfo::XlObjData* sub = info.GetObjData(n++);
                    EXPECT_EQ(sub->type, ft);
                    EXPECT_EQ(sub->size, cb);
                    if (ft == 0) break;
                    // A sub-record claiming more than its record holds keeps what
                    // there is up to the record's closing ftEnd (gnumeric's list
                    // boxes), or all of it followed by an end sub-record.
                    const uint32_t left = obj.position + 4 + obj.length - uint32_t(p + 4);
                    const bool closed = U16(raw, obj.position + obj.length) == 0 && U16(raw, obj.position + obj.length + 2) == 0;
                    uint32_t held = std::min<uint32_t>(cb, left);
                    if (cb > left && closed && left >= 4) {
                        held = left - 4;
                        ASSERT_EQ(sub->dataLength, held);
                        EXPECT_EQ(std::vector<uint8_t>(sub->data, sub->data + held), Slice(raw, p + 4, held));
                        p += 4 + held;
                        continue;
                    }
                    ASSERT_EQ(sub->dataLength, held);
                    EXPECT_EQ(std::vector<uint8_t>(sub->data, sub->data + held), Slice(raw, p + 4, held));
                    if (held < cb) {
                        ASSERT_LT(n, info.ObjDataCount());
                        EXPECT_EQ(info.GetObjData(n)->type, 0);
                        EXPECT_EQ(info.GetObjData(n++)->size, 0);
                        break;
                    }
                    p += 4 + cb;
                }
                EXPECT_EQ(info.ObjDataCount(), n);
                const RawRecord& after = records[objs[k] + 1];
                if (info.objectType == 5) {
                    ++charts;
                    EXPECT_EQ(info.chartPosition, int32_t(after.position));
                    size_t e = objs[k] + 1;
                    while (records[e].number != 0x000A) ++e;
                    const uint32_t end = records[e].position + 4;
                    EXPECT_EQ(info.chartLength, int32_t(end - after.position));
                    EXPECT_EQ(Block(reader, after.position, 0, uint32_t(info.chartLength)),
                              Slice(raw, after.position, end - after.position));
                }
                if (after.number == 0x00EC && after.length == 8 && records[objs[k] + 2].number == 0x01B6) {
                    ++texts;
                    const RawRecord& txo = records[objs[k] + 2];
                    const RawRecord& chars = records[objs[k] + 3];
                    ASSERT_TRUE(info.hasText);
                    ASSERT_NE(info.Text(), nullptr);
                    const uint16_t count = U16(raw, txo.position + 4 + 10);
                    ASSERT_EQ(info.Text()->CharCount(), count);
                    const bool wide = raw[chars.position + 4] & 1;
                    for (uint16_t c = 0; c < count; ++c) {
                        const size_t at = chars.position + 5 + (wide ? 2 * c : c);
                        EXPECT_EQ(info.Text()->CharAt(c), wide ? U16(raw, at) : raw[at]);
                    }
                    const RawRecord& runs = records[objs[k] + 4];
                    EXPECT_EQ(info.Text()->RunCount(), U16(raw, txo.position + 4 + 12) / 8u);
                    EXPECT_EQ(info.Text()->Run(0).font, U16(raw, runs.position + 6));
                }
                // The next object starts at the first drawing record after this one's records.
                if (k + 1 < objs.size()) {
                    size_t nd = objs[k + 1] - 1;
                    while (records[nd].number == 0x003C) --nd;
                    if (info.hasText || info.objectType == 5 || records[objs[k] + 1].number != 0x00EC)
                        EXPECT_EQ(reader.NextObjectPosition(), int32_t(records[nd].position));
                }
            }
            reader.ReadGraphicsInfo(&info);
            EXPECT_EQ(info.ObjDataCount(), 0u);
            EXPECT_EQ(info.objectType, kXlNoObject);
            EXPECT_EQ(reader.NextObjectPosition(), -1);
        }
        EXPECT_GT(objects, 0u);
        if (std::string(file).find("charts") != std::string::npos) EXPECT_EQ(charts, 6u);
        else EXPECT_EQ(texts, 3u);
    }
}

TEST(XlDrawingObjectReading, DrawingGroupAndSheetDrawingsAsContainersAndBytes) {
    InstallDefaultFileOps();
    const char* file = "fixtures/sheet/sheet_charts_images.xls";
    const std::vector<uint8_t> raw = ReadCompoundStream(file);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(file, u""), 0);
    XlObjectFactory factory;
    reader.SetDrawingObjectFactory(factory.GetEshObjectFactory());

    const int32_t group = reader.Positions().drawingGroup;
    ASSERT_NE(group, -1);
    const uint32_t groupLength = U16(raw, size_t(group) + 2);
    XlEshDrawingRoot root;
    root.drawingKind = 1;
    reader.ReadDrawingGroup(&root);
    EXPECT_TRUE(root.found);
    EXPECT_EQ(root.drawingSize, groupLength);
    ASSERT_EQ(root.GetChildCount(), 1u);
    EXPECT_EQ(root.GetChildType(0), 0xF000);  // the drawing group container
    EXPECT_EQ(Block(reader, uint32_t(group), 0, groupLength), Slice(raw, size_t(group) + 4, groupLength));
    // An offset inside the record, and a wanted length beyond it.
    EXPECT_EQ(Block(reader, uint32_t(group), 100, 50), Slice(raw, size_t(group) + 104, 50));
    EXPECT_EQ(Block(reader, uint32_t(group), groupLength - 10, 1000).size(), 10u);

    // The sheet's drawing: nothing before an object was read, its patriarch after.
    reader.SelectSubstream(1);
    XlEshDrawingRoot sheetRoot;
    sheetRoot.drawingKind = 3;
    reader.ReadDrawingGroup(&sheetRoot);
    EXPECT_FALSE(sheetRoot.found);
    XlGraphicsInfo info;
    reader.ReadGraphicsInfo(&info);
    EXPECT_EQ(info.objectType, 8);
    EXPECT_FALSE(info.hasPicture);  // the picture lies in the drawing group
    reader.ReadDrawingGroup(&sheetRoot);
    EXPECT_TRUE(sheetRoot.found);
    ASSERT_EQ(sheetRoot.GetChildCount(), 1u);
    EXPECT_EQ(sheetRoot.GetChildType(0), 0xF002);  // the drawing container
    EXPECT_EQ(sheetRoot.firstRecordPosition, uint32_t(reader.CurrentObjectPosition()));

    // Unknown kinds and kinds the workbook lacks read nothing.
    for (int32_t kind : {0, 2, 4, 9}) {
        XlEshDrawingRoot other;
        other.drawingKind = kind;
        reader.ReadDrawingGroup(&other);
        EXPECT_FALSE(other.found) << kind;
        EXPECT_EQ(other.GetChildCount(), 0u);
    }
}

// The OfficeArt objects of a sheet's drawing, read one by one through the reader
// once ReadDrawingGroup has attached the drawing of the object read last.
TEST(XlDrawingObjectReading, DrawingObjectsOfASheetThroughTheReader) {
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_charts_images.xls", u""), 0);
    XlObjectFactory factory;
    reader.SetDrawingObjectFactory(factory.GetEshObjectFactory());
    reader.SelectSubstream(1);
    XlGraphicsInfo info;
    reader.ReadGraphicsInfo(&info);
    XlEshDrawingRoot root;
    root.drawingKind = 3;
    reader.ReadDrawingGroup(&root);
    ASSERT_TRUE(root.found);
    EshContainer dg(EshRecordType::DgContainer);
    reader.ReadDrawingObject(&dg);
    EshContainer spgr(EshRecordType::SpgrContainer);
    reader.ReadDrawingObject(&spgr);
    EshPatriarch patriarch;
    reader.ReadDrawingObject(&patriarch);
    int shapes = 0;
    for (;;) {
        EshShape shape;
        try {
            reader.ReadDrawingObject(&shape);
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 7000);  // no shape left
            break;
        }
        ++shapes;
        EXPECT_NE(dynamic_cast<XlEshClientAnchor*>(shape.GetClientAnchor()), nullptr);
    }
    EXPECT_EQ(shapes, 3);  // the sheet's three pictures
    reader.Close();
    EshShape shape;
    try {
        reader.ReadDrawingObject(&shape);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1003);
    }
    // Opened again without attaching the drawing reader anew: it never reads the
    // freed stream of the first file (the address sanitizer watches this).
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_formatting.xls", u""), 0);
    try {
        reader.ReadDrawingObject(&shape);
    } catch (const CsException& e) {
        EXPECT_TRUE(e.code == 1003 || (e.code >= 7000 && e.code <= 7014)) << e.code;
    }
}

// Every object of every sheet with its drawing bytes, as one summary.
std::vector<int64_t> EveryObject(const char* file) {
    std::vector<int64_t> out;
    XlBinaryReader reader;
    if (reader.Open(file, u"") != 0) return out;
    for (uint32_t sheet = 0; sheet < reader.SheetCount(); ++sheet) {
        reader.SelectSubstream(int32_t(sheet));
        XlGraphicsInfo info;
        for (reader.ReadGraphicsInfo(&info); info.objectType != kXlNoObject; reader.ReadGraphicsInfo(&info)) {
            out.push_back(info.objectType);
            out.push_back(info.chartLength);
            XlBinaryData data;
            data.value1 = uint32_t(reader.CurrentObjectPosition());
            data.data.Allocate(64);
            reader.ReadBinaryData(&data);
            for (uint32_t i = 0; i < data.data.size; ++i) out.push_back(data.data.bytes[i]);
        }
        XlSheetBackgroundInfo background;
        reader.ReadSheetBackground(&background);
        out.push_back(background.position);
    }
    return out;
}

// Every file read and seek of the walk fails in turn: an error code comes out,
// or, when the failure changed nothing, the same objects.
TEST(XlDrawingObjectReading, FaultLoopGivesAnErrorOrTheSameObjects) {
    InstallDefaultFileOps();
    const char* file = "fixtures/sheet/sheet_formatting.xls";
    const std::vector<int64_t> expected = EveryObject(file);
    ASSERT_FALSE(expected.empty());
    const std::shared_ptr<VRN::LM_FileOperations> plain = VRN::LMInstalledFileOperations();
    for (uint64_t n = 1;; ++n) {
        auto fault = std::make_shared<VRN::LM_FaultFileOperations>(plain);
        VRN::LMInstallFileOperations(fault);
        fault->FailAt(VRN::LM_FaultFileOperations::OpRead | VRN::LM_FaultFileOperations::OpSeek, n);
        bool failed = false;
        std::vector<int64_t> got;
        try {
            got = EveryObject(file);
        } catch (const CsException&) {
            failed = true;
        }
        VRN::LMInstallFileOperations(plain);
        if (!failed && !got.empty()) EXPECT_EQ(got, expected) << "call " << n;
        if (!fault->Fired()) {
            EXPECT_FALSE(failed);
            EXPECT_GT(n, 3u);  // the walk did reach the file
            break;
        }
        ASSERT_LT(n, 5000u);
    }
}

// Every drawing, OBJ, TXO and CONTINUE record of the fixture's comment sheet with
// its length or its first payload bytes changed: the walk ends with an error code
// or reads on; it never crashes or reads outside the stream.
TEST(XlDrawingObjectReading, MutatedDrawingRecordsNeverCrash) {
    InstallDefaultFileOps();
    TempFolder tmp;
    const std::vector<uint8_t> raw = ReadCompoundStream("fixtures/sheet/sheet_formatting.xls");
    const std::vector<RawRecord> records = RawRecords(raw);
    const std::string path = tmp / "mutated.xls";
    size_t mutated = 0;
    for (const RawRecord& r : records) {
        if (r.position < 13947 || r.position >= 15585) continue;  // the comment sheet's drawing records
        for (int variant = 0; variant < 6; ++variant) {
            std::vector<uint8_t> bytes = raw;
            auto put16 = [&](size_t at, uint32_t v) {
                bytes[at] = uint8_t(v);
                bytes[at + 1] = uint8_t(v >> 8);
            };
            switch (variant) {
                case 0: put16(r.position + 2, 0); break;
                case 1: put16(r.position + 2, r.length + 1); break;
                case 2: put16(r.position + 2, r.length ? r.length - 1 : 1); break;
                case 3: put16(r.position + 2, 0xFFFF); break;
                case 4:
                    if (r.length >= 4) put16(r.position + 4, 0xFFFF), put16(r.position + 6, 0xFFFF);
                    break;
                case 5:
                    if (r.length >= 12) put16(r.position + 14, 0xFFFF);  // TXO text length, OBJ sub-record data
                    break;
            }
            if (bytes == raw) continue;
            ++mutated;
            WriteCompoundFile(path, bytes);
            try {
                XlBinaryReader reader;
                if (reader.Open(path, u"") != 0) continue;
                reader.SelectSubstream(3);
                XlGraphicsInfo info;
                for (int i = 0; i < 12; ++i) {
                    reader.ReadGraphicsInfo(&info);
                    XlBinaryData data;
                    data.value1 = uint32_t(std::max(reader.CurrentObjectPosition(), 0));
                    data.data.Allocate(300);
                    reader.ReadBinaryData(&data);
                    EXPECT_LE(data.data.size, 300u);
                }
            } catch (const CsException& e) {
                EXPECT_TRUE(e.code == 15 || e.code == 3002 || e.code == 3003 || e.code == 1010 || e.code == 1006 ||
                            (e.code >= 7000 && e.code <= 7014))
                    << r.position << " variant " << variant << " code " << e.code;
            }
        }
    }
    EXPECT_GT(mutated, 50u);
}

// A workbook of one worksheet holding a picture with its bytes over an IMDATA and
// two CONTINUE records, a text box, an embedded chart, a background picture and
// header and footer pictures, and an empty second sheet.
struct DrawingBook {
    Bytes s;
    uint32_t sheet = 0, picture = 0, textBox = 0, chartBof = 0, chartEnd = 0, afterChart = 0, background = 0,
             headerPictures = 0, row = 0;
    std::vector<uint8_t> pictureBytes, backgroundBytes, headerBytes;

    static std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
        return v;
    }
    static Bytes Obj(uint16_t type, uint16_t id) {
        return Bytes().u16(0x15).u16(18).u16(type).u16(id).u16(0x6011).raw(std::vector<uint8_t>(12, 0)).u16(0).u16(0);
    }

    explicit DrawingBook(bool withTextRuns = true, uint16_t formulaSize = 0) {
        s.record(0x0809, Biff8Bof());
        const size_t at1 = s.b.size() + 4;
        s.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("A"));
        const size_t at2 = s.b.size() + 4;
        s.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("B"));
        s.record(0x000A, Bytes());
        sheet = uint32_t(s.b.size());
        s.record(0x0809, Biff8Bof(0x0010));
        row = uint32_t(s.b.size());
        s.record(0x0208, Bytes().u16(0).u16(0).u16(1).u16(255).u16(0).u16(0).u16(0x100).u16(15));
        // Picture: 100 bytes in the IMDATA, 60 and 40 in two CONTINUE records.
        pictureBytes = Pattern(200, 3);
        picture = uint32_t(s.b.size());
        s.record(0x00EC, Pattern(24, 1));
        s.record(0x005D, Obj(8, 1));
        s.record(0x007F, Bytes().u16(9).u16(1).u32(200).raw(Slice(pictureBytes, 0, 100)));
        s.record(0x003C, Slice(pictureBytes, 100, 60));
        s.record(0x003C, Slice(pictureBytes, 160, 40));
        // Text box: "Hi!" with two runs.
        textBox = uint32_t(s.b.size());
        s.record(0x00EC, Pattern(30, 2));
        s.record(0x005D, Obj(6, 2));
        s.record(0x00EC, Pattern(8, 5));
        Bytes txo = Bytes().u16(0x0012).u16(0).u16(0).u32(0).u16(3).u16(withTextRuns ? 16 : 8).u16(0).u16(formulaSize);
        if (formulaSize) txo.u32(0xDDCCBBAA);  // four formula bytes, whatever the size field says
        s.record(0x01B6, txo);
        s.record(0x003C, Bytes().u8(0).str8("Hi!"));
        s.record(0x003C, Bytes().u16(0).u16(5).u32(0).u16(3).u16(0).u32(0));
        // Embedded chart.
        s.record(0x00EC, Pattern(20, 6));
        s.record(0x005D, Obj(5, 3));
        chartBof = uint32_t(s.b.size());
        s.record(0x0809, Biff8Bof(0x0020));
        s.record(0x1002, Bytes().u32(0).u32(0).u32(100).u32(50));
        s.record(0x000A, Bytes());
        chartEnd = uint32_t(s.b.size());
        // Background: 50 bytes, 30 in the BkHim, 20 in a CONTINUE.
        backgroundBytes = Pattern(50, 9);
        background = uint32_t(s.b.size());
        s.record(0x00E9, Bytes().u16(9).u16(1).u32(50).raw(Slice(backgroundBytes, 0, 30)));
        s.record(0x003C, Slice(backgroundBytes, 30, 20));
        // Header and footer pictures in two HFPicture records.
        headerBytes = Pattern(40, 11);
        headerPictures = uint32_t(s.b.size());
        const Bytes frt = Bytes().u16(0x0866).u16(0).u32(0).u32(0).u16(1);
        s.record(0x0866, Bytes().raw(frt.b).raw(Slice(headerBytes, 0, 25)));
        s.record(0x0866, Bytes().raw(frt.b).raw(Slice(headerBytes, 25, 15)));
        afterChart = uint32_t(s.b.size());
        s.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0));
        s.record(0x000A, Bytes());
        const uint32_t second = uint32_t(s.b.size());
        s.record(0x0809, Biff8Bof(0x0010));
        s.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0));
        s.record(0x000A, Bytes());
        std::memcpy(&s.b[at1], &sheet, 4);
        std::memcpy(&s.b[at2], &second, 4);
    }
};

TEST(XlDrawingObjectReading, PictureTextBoxAndChartObjectsOneByOne) {
    TempFolder tmp;
    DrawingBook book;
    const std::string path = tmp / "drawings.xls";
    WriteCompoundFile(path, book.s.b);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    XlGraphicsInfo info;
    // No sheet selected: the first one is.
    reader.ReadGraphicsInfo(&info);
    EXPECT_EQ(reader.SelectedSubstream(), 0);
    EXPECT_EQ(info.objectType, 8);
    EXPECT_EQ(info.objectId, 1);
    EXPECT_TRUE(info.locked);
    EXPECT_TRUE(info.print);
    EXPECT_TRUE(info.autoFill);
    EXPECT_TRUE(info.autoLine);
    ASSERT_TRUE(info.hasPicture);
    const int32_t imData = int32_t(book.picture + 28 + 4 + 26);
    EXPECT_EQ(info.picturePosition, imData);
    EXPECT_EQ(info.pictureFormat, 9);
    EXPECT_EQ(info.pictureEnvironment, 1);
    EXPECT_EQ(info.pictureLength, 200);
    EXPECT_EQ(reader.CurrentObjectPosition(), int32_t(book.picture));
    EXPECT_EQ(reader.NextObjectPosition(), int32_t(book.textBox));
    // The picture whole from its IMDATA, and from inside its second record.
    EXPECT_EQ(Block(reader, uint32_t(imData), 0, 200), book.pictureBytes);
    EXPECT_EQ(Block(reader, uint32_t(imData), 130, 50), Slice(book.pictureBytes, 130, 50));
    EXPECT_EQ(Block(reader, uint32_t(imData), 150, 500), Slice(book.pictureBytes, 150, 50));
    EXPECT_TRUE(Block(reader, uint32_t(imData), 200, 10).empty());

    reader.ReadGraphicsInfo(&info);
    EXPECT_EQ(info.objectType, 6);
    EXPECT_FALSE(info.hasPicture);
    ASSERT_TRUE(info.hasText);
    ASSERT_NE(info.Text(), nullptr);
    EXPECT_EQ(info.Text()->ToU16(), u"Hi!");
    ASSERT_EQ(info.Text()->RunCount(), 2u);
    EXPECT_EQ(info.Text()->Run(0).font, 5);
    EXPECT_EQ(info.Text()->Run(1).firstChar, 3);
    EXPECT_EQ(info.textHorizontal, 1);
    EXPECT_EQ(info.textVertical, 0);
    EXPECT_EQ(reader.CurrentObjectPosition(), int32_t(book.textBox));

    reader.ReadGraphicsInfo(&info);
    EXPECT_EQ(info.objectType, 5);
    EXPECT_EQ(info.chartPosition, int32_t(book.chartBof));
    EXPECT_EQ(info.chartLength, int32_t(book.chartEnd - book.chartBof));
    EXPECT_EQ(Block(reader, book.chartBof, 0, uint32_t(info.chartLength)),
              Slice(book.s.b, book.chartBof, book.chartEnd - book.chartBof));
    EXPECT_EQ(reader.NextObjectPosition(), -1);  // BkHim follows the chart

    for (int i = 0; i < 2; ++i) {
        reader.ReadGraphicsInfo(&info);
        EXPECT_EQ(info.objectType, kXlNoObject);
        EXPECT_EQ(info.ObjDataCount(), 0u);
    }

    XlSheetBackgroundInfo background;
    reader.ReadSheetBackground(&background);
    EXPECT_EQ(background.position, int32_t(book.background));
    EXPECT_EQ(background.size, 50u);
    EXPECT_EQ(background.format, 9u);
    EXPECT_EQ(Block(reader, book.background, 0, background.size), book.backgroundBytes);

    // Header and footer pictures: 14 bytes in front of the data of each record.
    EXPECT_EQ(Block(reader, book.headerPictures, 0, 40), book.headerBytes);
    EXPECT_EQ(Block(reader, book.headerPictures, 30, 10), Slice(book.headerBytes, 30, 10));

    // A record that carries no block.
    try {
        Block(reader, book.row, 0, 4);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1010);
    }

    // The second sheet has neither drawings nor a background.
    reader.SelectSubstream(1);
    reader.ReadGraphicsInfo(&info);
    EXPECT_EQ(info.ObjDataCount(), 0u);
    EXPECT_EQ(reader.NextObjectPosition(), -1);
    reader.ReadSheetBackground(&background);
    EXPECT_EQ(background.position, 0);
    EXPECT_EQ(background.size, 0u);
    EXPECT_EQ(background.environment, 1u);
}

TEST(XlDrawingObjectReading, MalformedTextBoxesAndCutStreamsFailWithTheirCodes) {
    TempFolder tmp;
    struct Case {
        const char* name;
        bool runs;
        uint16_t formula;
        int32_t code;
    };
    // Too few run bytes, and a formula size that does not fill the record.
    for (const Case& c : {Case{"runs", false, 0, 3002}, Case{"formula", true, 2, 3002}}) {
        SCOPED_TRACE(c.name);
        DrawingBook book(c.runs, c.formula);
        const std::string path = tmp / (std::string(c.name) + ".xls");
        WriteCompoundFile(path, book.s.b);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, u""), 0);
        XlGraphicsInfo info;
        reader.ReadGraphicsInfo(&info);
        try {
            reader.ReadGraphicsInfo(&info);
            ADD_FAILURE();
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, c.code);
        }
    }
    // A chart object whose substream is missing (its BOF and EOF made other
    // records): 3002 at the sheet's end, not the next sheet taken for the chart.
    {
        DrawingBook book;
        std::vector<uint8_t> bytes = book.s.b;
        bytes[book.chartBof] = 0x99;
        bytes[book.chartEnd - 4] = 0x98;
        const std::string path = tmp / "nochart.xls";
        WriteCompoundFile(path, bytes);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, u""), 0);
        XlGraphicsInfo info;
        reader.ReadGraphicsInfo(&info);
        reader.ReadGraphicsInfo(&info);
        EXPECT_EQ(info.objectType, 6);
        try {
            reader.ReadGraphicsInfo(&info);
            ADD_FAILURE() << info.chartLength;
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 3002);
        }
    }
    // Every cut of the stream inside the drawing records fails cleanly or reads less.
    DrawingBook book;
    for (uint32_t cut = book.picture + 2; cut < book.afterChart; cut += 7) {
        std::vector<uint8_t> bytes = book.s.b;
        bytes.resize(cut);
        const std::string path = tmp / "cut.xls";
        WriteCompoundFile(path, bytes);
        XlBinaryReader reader;
        try {
            if (reader.Open(path, u"") != 0) continue;
            XlGraphicsInfo info;
            for (int i = 0; i < 5; ++i) reader.ReadGraphicsInfo(&info);
            XlSheetBackgroundInfo background;
            reader.ReadSheetBackground(&background);
            Block(reader, book.picture + 58, 0, 200);
        } catch (const CsException& e) {
            EXPECT_TRUE(e.code == 15 || e.code == 3002 || e.code == 3003 || e.code == 1010) << cut << " " << e.code;
        }
    }
}

}  // namespace
