// Copying raw records from a source workbook into a new one: the drawing group,
// a sheet's drawing objects with their pictures, text boxes and embedded charts,
// the sheet background and a whole chart sheet, compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "sheet/xls/XlBinaryCopying.h"
#include "tests/sheet/xls/XlWriterTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;
using VRN::XlsFilter::XlBinaryCopyingReader;
using VRN::XlsFilter::XlBinaryCopyingWriter;

namespace {

std::vector<uint8_t> Slice(const std::vector<uint8_t>& s, size_t from, size_t to) {
    return std::vector<uint8_t>(s.begin() + long(from), s.begin() + long(to));
}

// Where needle lies in hay, or npos.
size_t Find(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? std::string::npos : size_t(it - hay.begin());
}

XlBoundSheet* Sheet(const char* name, int32_t type) {
    auto* sheet = new XlBoundSheet();
    auto* s = new XlString();
    s->SetAnsiText(name);
    sheet->SetName(s);
    sheet->sheetType = type;
    return sheet;
}

Bytes Obj(uint16_t type, uint16_t id) {
    return Bytes().u16(0x15).u16(18).u16(type).u16(id).u16(0x6011).raw(std::vector<uint8_t>(12, 0)).u16(0).u16(0);
}

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 13);
    return v;
}

// Source: a drawing group over two records; a worksheet whose drawing holds a
// picture with its IMDATA, a text box with its TXO text and an embedded chart,
// then a background picture; a chart sheet; and a last empty worksheet.
struct SourceBook {
    Bytes s;
    uint32_t group = 0, groupEnd = 0, drawings = 0, drawingsEnd = 0, background = 0, backgroundEnd = 0,
             chartSheet = 0, chartSheetEnd = 0;

    SourceBook() {
        s.record(0x0809, Biff8Bof());
        size_t at[3];
        at[0] = s.b.size() + 4;
        s.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("A"));
        at[1] = s.b.size() + 4;
        s.record(0x0085, Bytes().u32(0).u8(0).u8(2).u8(1).u8(0).str8("C"));
        at[2] = s.b.size() + 4;
        s.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("D"));
        group = uint32_t(s.b.size());
        s.record(0x00EB, Pattern(120, 1));
        s.record(0x003C, Pattern(30, 2));
        groupEnd = uint32_t(s.b.size());
        s.record(0x000A, Bytes());
        uint32_t sheets[3];
        sheets[0] = uint32_t(s.b.size());
        s.record(0x0809, Biff8Bof(0x0010));
        s.record(0x0208, Bytes().u16(0).u16(0).u16(1).u16(255).u16(0).u16(0).u16(0x100).u16(15));
        drawings = uint32_t(s.b.size());
        s.record(0x00EC, Pattern(40, 3));
        s.record(0x005D, Obj(8, 1));
        s.record(0x007F, Bytes().u16(9).u16(1).u32(30).raw(Pattern(30, 4)));
        s.record(0x00EC, Pattern(36, 5));
        s.record(0x005D, Obj(6, 2));
        s.record(0x00EC, Pattern(8, 6));
        s.record(0x01B6, Bytes().u16(0x0012).u16(0).u16(0).u32(0).u16(3).u16(16).u16(0).u16(0));
        s.record(0x003C, Bytes().u8(0).str8("Hi!"));
        s.record(0x003C, Bytes().u16(0).u16(5).u32(0).u16(3).u16(0).u32(0));
        s.record(0x00EC, Pattern(24, 7));
        s.record(0x005D, Obj(5, 3));
        s.record(0x0809, Biff8Bof(0x0020));
        s.record(0x1002, Bytes().u32(0).u32(0).u32(100).u32(50));
        s.record(0x000A, Bytes());
        drawingsEnd = uint32_t(s.b.size());
        background = uint32_t(s.b.size());
        s.record(0x00E9, Bytes().u16(9).u16(1).u32(50).raw(Pattern(30, 8)));
        s.record(0x003C, Pattern(20, 9));
        backgroundEnd = uint32_t(s.b.size());
        s.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0));
        s.record(0x000A, Bytes());
        sheets[1] = chartSheet = uint32_t(s.b.size());
        s.record(0x0809, Biff8Bof(0x0020));
        s.record(0x1002, Bytes().u32(0).u32(0).u32(200).u32(100));
        s.record(0x1033, Bytes());
        s.record(0x1034, Bytes());
        s.record(0x000A, Bytes());
        chartSheetEnd = uint32_t(s.b.size());
        sheets[2] = uint32_t(s.b.size());
        s.record(0x0809, Biff8Bof(0x0010));
        s.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0));
        s.record(0x000A, Bytes());
        for (int i = 0; i < 3; ++i) std::memcpy(&s.b[at[i]], &sheets[i], 4);
    }
};

TEST(XlBinaryCopying, DrawingsBackgroundAndChartSheetArriveUnchanged) {
    TempFolder tmp;
    SourceBook book;
    const std::string source = tmp / "source.xls";
    const std::string target = tmp / "target.xls";
    WriteCompoundFile(source, book.s.b);

    XlBinaryCopyingReader reader;
    ASSERT_EQ(reader.Open(source, u""), 0);
    {
        XlBinaryCopyingWriter writer;
        writer.Create(target);
        XlSheetInfoTable sheets;
        sheets.Add(Sheet("A", 0));
        sheets.Add(Sheet("C", 2));
        sheets.Add(Sheet("D", 0));
        writer.WriteSheetInfoTable(&sheets);
        writer.AdvanceToGroup(XlWriteGroup::DrawingGroup);
        CopyDrawingRecords(writer, reader);  // no sheet selected: the drawing group
        EXPECT_EQ(writer.GroupCursor(), XlWriteGroup::DrawingGroup);

        reader.SelectSubstream(0);
        CopySheetInfo(writer, reader);
        writer.AdvanceToGroup(XlWriteGroup::GraphicsObjects);
        CopyDrawingRecords(writer, reader);
        EXPECT_EQ(writer.GroupCursor(), XlWriteGroup::GraphicsObjects);
        EXPECT_EQ(reader.NextObjectPosition(), -1);
        // Taken already: a second call copies nothing.
        CopyDrawingRecords(writer, reader);
        CopySheetBackground(writer, reader);

        reader.SelectSubstream(1);
        CopySheetSubstream(writer, reader);
        EXPECT_EQ(writer.GroupCursor(), XlWriteGroup::SheetEnd);

        reader.SelectSubstream(2);
        CopySheetInfo(writer, reader);
        writer.Close();
    }

    const std::vector<uint8_t> out = ReadCompoundStream(target);
    const auto records = RawRecords(target);
    // The drawing group and the drawing records, each once.
    for (auto [from, to] : {std::pair{book.group, book.groupEnd}, std::pair{book.drawings, book.drawingsEnd}}) {
        const std::vector<uint8_t> part = Slice(book.s.b, from, to);
        const size_t at = Find(out, part);
        ASSERT_NE(at, std::string::npos) << from;
        EXPECT_EQ(Find(Slice(out, at + 1, out.size()), part), std::string::npos);
    }
    // The background picture through its class: its bytes joined into one record.
    {
        std::vector<uint8_t> picture = Pattern(30, 8);
        const std::vector<uint8_t> tail = Pattern(20, 9);
        picture.insert(picture.end(), tail.begin(), tail.end());
        const std::vector<uint8_t> part = Bytes().record(0x00E9, Bytes().u16(9).u16(1).u32(50).raw(picture)).b;
        const size_t at = Find(out, part);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(Find(Slice(out, at + 1, out.size()), part), std::string::npos);
    }
    // The chart sheet: a BOF of the writer's, then the source's records after its
    // BOF through its EOF, then directly the next sheet's BOF.
    std::vector<size_t> bofs;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].number == 0x0809) bofs.push_back(i);
    ASSERT_EQ(bofs.size(), 5u);  // globals, A, A's embedded chart, C, D
    const RawRecord& chartBof = records[bofs[3]];
    EXPECT_EQ(U16(chartBof.payload, 2), 0x0020);
    const std::vector<uint8_t> body = Slice(book.s.b, book.chartSheet + 20, book.chartSheetEnd);
    EXPECT_EQ(Slice(out, chartBof.position + 20, chartBof.position + 20 + body.size()), body);
    EXPECT_EQ(records[bofs[4]].position, chartBof.position + 20 + body.size());
    // The BoundSheet8 records point at the new BOFs.
    std::vector<uint32_t> positions;
    for (const RawRecord& r : records)
        if (r.number == 0x0085) positions.push_back(U32(r.payload, 0));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[1], chartBof.position);
    EXPECT_EQ(positions[2], records[bofs[4]].position);

    // The copied objects read back as the source's.
    XlBinaryReader check;
    ASSERT_EQ(check.Open(target, u""), 0);
    XlGraphicsInfo info;
    check.ReadGraphicsInfo(&info);
    EXPECT_EQ(info.objectType, 8);
    EXPECT_TRUE(info.hasPicture);
    check.ReadGraphicsInfo(&info);
    EXPECT_EQ(info.objectType, 6);
    ASSERT_NE(info.Text(), nullptr);
    EXPECT_EQ(info.Text()->ToU16(), u"Hi!");
    check.ReadGraphicsInfo(&info);
    EXPECT_EQ(info.objectType, 5);
    EXPECT_EQ(info.chartLength, 20 + 20 + 4);
    XlSheetBackgroundInfo background;
    check.ReadSheetBackground(&background);
    EXPECT_EQ(background.size, 50u);
    EXPECT_EQ(check.SheetType(1), 2);
}

TEST(XlBinaryCopying, DrawingGroupWithASheetSelected) {
    TempFolder tmp;
    SourceBook book;
    const std::string source = tmp / "source.xls";
    WriteCompoundFile(source, book.s.b);
    XlBinaryCopyingReader reader;
    ASSERT_EQ(reader.Open(source, u""), 0);
    reader.SelectSubstream(2);
    {
        XlBinaryCopyingWriter writer;
        writer.Create(tmp / "target.xls");
        XlSheetInfoTable sheets;
        sheets.Add(Sheet("A", 0));
        writer.WriteSheetInfoTable(&sheets);
        writer.AdvanceToGroup(XlWriteGroup::DrawingGroup);
        CopyDrawingGroup(writer, reader);
        writer.Close();
    }
    const std::vector<uint8_t> out = ReadCompoundStream(tmp / "target.xls");
    EXPECT_NE(Find(out, Slice(book.s.b, book.group, book.groupEnd)), std::string::npos);
    EXPECT_EQ(reader.SelectedSubstream(), 2);
}

// The drawing records of every sheet of a fixture, and its drawing group, copied
// into a new file: the same bytes arrive in the same order.
TEST(XlBinaryCopying, FixtureDrawingsCopiedByteForByte) {
    InstallDefaultFileOps();
    TempFolder tmp;
    for (const char* file : {"fixtures/sheet/sheet_charts_images.xls", "fixtures/sheet/sheet_formatting.xls",
                             "fixtures/sheet/sheet_formatting.gnumeric.xls"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> source = ReadCompoundStream(file);
        XlBinaryCopyingReader reader;
        ASSERT_EQ(reader.Open(file, u""), 0);
        const std::string target = tmp / "copy.xls";
        std::vector<std::vector<uint8_t>> expected;
        auto spanFrom = [&](int32_t start, bool sheet) {
            // Drawing, OBJ, TXO, IMDATA and CONTINUE records and embedded charts.
            size_t p = size_t(start);
            int depth = 0;
            while (p + 4 <= source.size()) {
                const uint16_t n = U16(source, p);
                if (n == 0x0809) ++depth;
                const bool drawing = n == 0x00EC || n == 0x003C || n == 0x005D || n == 0x01B6 || n == 0x007F ||
                                     (!sheet && n == 0x00EB);
                if (!depth && !drawing) break;
                if (n == 0x000A) --depth;
                p += 4 + U16(source, p + 2);
            }
            return Slice(source, size_t(start), p);
        };
        {
            XlBinaryCopyingWriter writer;
            writer.Create(target);
            XlSheetInfoTable sheets;
            reader.GetSheetInfos(&sheets);
            writer.WriteSheetInfoTable(&sheets);
            writer.AdvanceToGroup(XlWriteGroup::DrawingGroup);
            if (reader.Positions().drawingGroup >= 0) expected.push_back(spanFrom(reader.Positions().drawingGroup, false));
            CopyDrawingRecords(writer, reader);
            for (uint32_t i = 0; i < reader.SheetCount(); ++i) {
                reader.SelectSubstream(int32_t(i));
                CopySheetInfo(writer, reader);
                writer.AdvanceToGroup(XlWriteGroup::GraphicsObjects);
                if (reader.NextObjectPosition() >= 0) expected.push_back(spanFrom(reader.NextObjectPosition(), true));
                CopyDrawingRecords(writer, reader);
            }
            writer.Close();
        }
        ASSERT_FALSE(expected.empty());
        const std::vector<uint8_t> out = ReadCompoundStream(target);
        size_t from = 0;
        for (const std::vector<uint8_t>& part : expected) {
            const size_t at = Find(Slice(out, from, out.size()), part);
            ASSERT_NE(at, std::string::npos) << part.size();
            from += at + part.size();
        }
        RawRecords(target);  // a well-formed record chain
    }
}

// Builds a compound file with a workbook stream and the given extra entries:
// streams at the root and one stream inside a storage.
void WriteSourceFile(const std::string& path, const std::vector<uint8_t>& workbook, bool extras) {
    InstallDefaultFileOps();
    void* h = FileOps_fopen(path.c_str(), "w+b");
    ASSERT_NE(h, nullptr);
    {
        SsrwOORootStorage root;
        root.Create(h);
        uint32_t n = uint32_t(workbook.size());
        root.PutStream(u"Workbook", workbook.data(), n);
        if (extras) {
            const std::vector<uint8_t> summary = Pattern(700, 1), extra = Pattern(5000, 2), vba = Pattern(300, 3);
            n = uint32_t(summary.size());
            root.PutStream(u"\005SummaryInformation", summary.data(), n);
            n = uint32_t(extra.size());
            root.PutStream(u"Extra", extra.data(), n);
            std::unique_ptr<SsrwOOStorage> macros(root.CreateStorage(u"_VBA_PROJECT_CUR"));
            n = uint32_t(vba.size());
            macros->PutStream(u"VBA", vba.data(), n);
            macros->Close(false);
        }
        root.Close(false);
    }
    FileOps_fclose(h);
}

std::vector<std::u16string> EntryNames(SsrwOOStorage& storage) {
    int32_t count = 0;
    std::unique_ptr<SsrwOOStatInfo[]> list(storage.Enumerate(count));
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < count; ++i) names.push_back(list[i].GetNameUtf16());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(XlBinaryCopying, StorageEntriesExceptTheWorkbookStream) {
    TempFolder tmp;
    SourceBook book;
    for (bool extras : {true, false}) {
        SCOPED_TRACE(extras);
        const std::string source = tmp / "source.xls";
        const std::string target = tmp / "target.xls";
        WriteSourceFile(source, book.s.b, extras);
        {
            XlBinaryCopyingReader from;
            ASSERT_EQ(from.Open(source, u""), 0);
            XlBinaryCopyingWriter writer;
            writer.Create(target);
            writer.CopyStorageExceptWorkbook(from);
            writer.Close();
            from.Close();
        }

        void* out = FileOps_fopen(target.c_str(), "rb");
        ASSERT_NE(out, nullptr);
        {
            SsrwOORootStorage root;
            root.Open(out, SSRW_READ);
            const std::vector<std::u16string> names = EntryNames(root);
            if (extras) {
                EXPECT_EQ(names, (std::vector<std::u16string>{u"\005SummaryInformation", u"Extra", u"Workbook",
                                                              u"_VBA_PROJECT_CUR"}));
                std::unique_ptr<SsrwOOStorageStream> extra(root.OpenStream(u"Extra"));
                std::vector<uint8_t> bytes(extra->Remaining());
                uint32_t n = uint32_t(bytes.size());
                extra->Read(bytes.data(), n);
                EXPECT_EQ(bytes, Pattern(5000, 2));
                extra.reset();
                std::unique_ptr<SsrwOOStorage> macros(root.OpenStorage(u"_VBA_PROJECT_CUR"));
                EXPECT_EQ(EntryNames(*macros), std::vector<std::u16string>{u"VBA"});
                macros->Close(true);
            } else {
                EXPECT_EQ(names, std::vector<std::u16string>{u"Workbook"});
            }
            root.Close(true);
        }
        FileOps_fclose(out);
        // The workbook stream is the writer's own, not the source's.
        EXPECT_NE(ReadCompoundStream(target), book.s.b);
    }
    // A writer without a file, and a source reader that is not open.
    XlBinaryCopyingReader opened;
    ASSERT_EQ(opened.Open(tmp / "source.xls", u""), 0);
    XlBinaryCopyingWriter unopened;
    XlBinaryCopyingReader closed;
    XlBinaryCopyingWriter created;
    created.Create(tmp / "other.xls");
    for (auto [writer, reader] : {std::pair{&unopened, &opened}, std::pair{&created, &closed}}) {
        try {
            writer->CopyStorageExceptWorkbook(*reader);
            ADD_FAILURE();
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 1003);
        }
    }
    created.Close();
}

// A chart object whose substream never comes, and a source cut inside its drawing
// records: the Part's codes, no crash, nothing of other sheets copied.
// A sheet's pictures and objects pass through their classes: an IMDATA whose
// bytes run over a CONTINUE at a boundary of another writer's choosing comes out
// split at the record size; one continued in a further IMDATA keeps that record;
// a list box whose data claims more than its OBJ holds comes out as it was.
TEST(XlBinaryCopying, PicturesAndObjectsGoThroughTheirClasses) {
    TempFolder tmp;
    const std::vector<uint8_t> big = Pattern(9000, 11), small = Pattern(100, 12);
    const Bytes listBox = Bytes()
                              .u16(0x15).u16(18).u16(0x14).u16(4).u16(0x2101).raw(std::vector<uint8_t>(12, 0))
                              .u16(0x13).u16(0x1FEE).raw({0, 0, 3, 0, 0, 0, 1, 3, 0, 0, 2, 0, 8, 0, 0x40, 0})
                              .u32(0);
    Bytes s;
    s.record(0x0809, Biff8Bof());
    const size_t at = s.b.size() + 4;
    s.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("A"));
    s.record(0x000A, Bytes());
    const uint32_t sheet = uint32_t(s.b.size());
    std::memcpy(&s.b[at], &sheet, 4);
    s.record(0x0809, Biff8Bof(0x0010));
    const size_t drawings = s.b.size();
    s.record(0x00EC, Pattern(40, 3));
    s.record(0x005D, Obj(8, 1));
    s.record(0x007F, Bytes().u16(9).u16(1).u32(9000).raw(Slice(big, 0, 100)));
    s.record(0x003C, Slice(big, 100, 8324));
    s.record(0x003C, Slice(big, 8324, 9000));
    s.record(0x00EC, Pattern(30, 4));
    const size_t secondPicture = s.b.size();
    s.record(0x005D, Obj(8, 2));
    s.record(0x007F, Bytes().u16(9).u16(1).u32(100).raw(Slice(small, 0, 60)));
    s.record(0x007F, Slice(small, 60, 100));
    const size_t secondPictureEnd = s.b.size();
    s.record(0x00EC, Pattern(30, 5));
    const size_t list = s.b.size();
    s.record(0x005D, listBox);
    const size_t listEnd = s.b.size();
    s.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0));
    s.record(0x000A, Bytes());
    const std::string source = tmp / "pictures.xls";
    const std::string target = tmp / "copy.xls";
    WriteCompoundFile(source, s.b);

    XlBinaryCopyingReader reader;
    ASSERT_EQ(reader.Open(source, u""), 0);
    {
        XlBinaryCopyingWriter writer;
        writer.Create(target);
        XlSheetInfoTable sheets;
        sheets.Add(Sheet("A", 0));
        writer.WriteSheetInfoTable(&sheets);
        reader.SelectSubstream(0);
        CopySheetInfo(writer, reader);
        writer.AdvanceToGroup(XlWriteGroup::GraphicsObjects);
        CopyDrawingRecords(writer, reader);
        writer.Close();
    }
    const std::vector<uint8_t> out = ReadCompoundStream(target);
    // Up to the first picture's IMDATA, and from the second picture to the list
    // box's end, the bytes are the source's.
    const size_t head = Find(out, Slice(s.b, drawings, drawings + 44 + 30));
    ASSERT_NE(head, std::string::npos);
    EXPECT_NE(Find(out, Slice(s.b, secondPicture, secondPictureEnd)), std::string::npos);
    EXPECT_NE(Find(out, Slice(s.b, list, listEnd)), std::string::npos);
    // The first picture: 8216 bytes in the IMDATA, the rest in one CONTINUE.
    const size_t image = head + 44 + 30;
    ASSERT_EQ(U16(out, image), 0x007F);
    ASSERT_EQ(U16(out, image + 2), 8224);
    EXPECT_EQ(U32(out, image + 8), 9000u);
    EXPECT_EQ(Slice(out, image + 12, image + 4 + 8224), Slice(big, 0, 8216));
    const size_t next = image + 4 + 8224;
    ASSERT_EQ(U16(out, next), 0x003C);
    ASSERT_EQ(U16(out, next + 2), 9000 - 8216);
    EXPECT_EQ(Slice(out, next + 4, next + 4 + 784), Slice(big, 8216, 9000));
    EXPECT_EQ(Slice(out, next + 4 + 784, next + 4 + 784 + 34), Slice(s.b, secondPicture - 34, secondPicture));

    // Read back: three objects, the pictures whole.
    XlBinaryReader check;
    ASSERT_EQ(check.Open(target, u""), 0);
    XlGraphicsInfo info;
    for (int32_t type : {8, 8, 0x14}) {
        check.ReadGraphicsInfo(&info);
        EXPECT_EQ(info.objectType, type);
    }
}

TEST(XlBinaryCopying, BrokenDrawingsStopWithTheirCodes) {
    TempFolder tmp;
    struct Case {
        const char* name;
        uint32_t cut;      // 0: the whole stream
        bool dropChart;    // the embedded chart's BOF made a plain record
        int32_t code;
    };
    SourceBook book;
    // The chart BOF is the first BOF after the drawings' start.
    size_t chartBof = book.drawings;
    while (U16(book.s.b, chartBof) != 0x0809) chartBof += 4 + U16(book.s.b, chartBof + 2);
    for (const Case& c : {Case{"no chart", 0, true, 3002}, Case{"cut in picture", book.drawings + 50, false, 15},
                          Case{"cut in chart", book.drawingsEnd - 10, false, 15}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = book.s.b;
        if (c.dropChart) {
            bytes[chartBof] = 0x99;  // the BOF and EOF of the chart become unknown records
            bytes[chartBof + 1] = 0x00;
            size_t eof = chartBof;
            while (U16(bytes, eof) != 0x000A) eof += 4 + U16(bytes, eof + 2);
            bytes[eof] = 0x98;
        }
        if (c.cut) bytes.resize(c.cut);
        const std::string source = tmp / "broken.xls";
        WriteCompoundFile(source, bytes);
        XlBinaryCopyingReader reader;
        ASSERT_EQ(reader.Open(source, u""), 0);
        XlBinaryCopyingWriter writer;
        writer.Create(tmp / "out.xls");
        XlSheetInfoTable sheets;
        sheets.Add(Sheet("A", 0));
        writer.WriteSheetInfoTable(&sheets);
        try {
            // A cut sheet already fails while it is selected.
            reader.SelectSubstream(0);
            CopySheetInfo(writer, reader);
            writer.AdvanceToGroup(XlWriteGroup::GraphicsObjects);
            CopyDrawingRecords(writer, reader);
            ADD_FAILURE();
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, c.code);
        }
    }
}

}  // namespace
