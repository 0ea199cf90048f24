// Tests of the record stream writer's file and group order: a workbook written
// from defaults only, the order checks, the defaults written for skipped groups,
// sheets started from the middle of the previous one, and drawing data split
// over continuation records; each file is read back with the reader.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "base/oc/OcMacros.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "sheet/xls/XlWriterVisitor.h"
#include "tests/sheet/xls/XlWriterTestSupport.h"
#include "tests/support/TempFolder.h"

using xlstest::RawRecord;
using xlstest::RawRecords;

namespace {

const bool kFileOps = (xlstest::InstallDefaultFileOps(), true);

std::vector<uint16_t> Numbers(const std::vector<RawRecord>& records) {
    std::vector<uint16_t> out;
    for (const RawRecord& r : records) out.push_back(r.number);
    return out;
}

int CountOf(const std::vector<RawRecord>& records, uint16_t number) {
    int n = 0;
    for (const RawRecord& r : records) n += r.number == number;
    return n;
}

size_t IndexOf(const std::vector<RawRecord>& records, uint16_t number, size_t from = 0) {
    for (size_t i = from; i < records.size(); ++i)
        if (records[i].number == number) return i;
    return records.size();
}

int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return -12345;
}

}  // namespace

TEST(XlBinaryWriter, WorkbookFromDefaultsOnlyIsCompleteAndReadsBack) {
    TempFolder dir;
    const std::string path = dir / "empty.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        EXPECT_EQ(writer.GroupCursor(), 0);
        writer.Close();
        EXPECT_EQ(writer.GroupCursor(), XlWriteGroup::Closed);
    }
    const auto records = RawRecords(path);
    ASSERT_FALSE(records.empty());
    // Globals: BOF, the interface records, WriteAccess, document settings, one
    // window, fonts, formats, XFs, styles, one sheet, an empty SST, EOF.
    EXPECT_EQ(records[0].number, 0x0809);
    EXPECT_EQ(records[1].number, 0x00E1);
    EXPECT_EQ(records[2].number, 0x00C1);
    EXPECT_EQ(records[3].number, 0x00E2);
    EXPECT_EQ(records[4].number, 0x005C);
    EXPECT_EQ(records[4].payload.size(), 112u);
    EXPECT_EQ(CountOf(records, 0x003D), 1);
    EXPECT_EQ(CountOf(records, 0x0031), 4);
    EXPECT_EQ(CountOf(records, 0x041E), 50);
    EXPECT_EQ(CountOf(records, 0x00E0), 21);
    EXPECT_EQ(CountOf(records, 0x0085), 1);
    EXPECT_EQ(CountOf(records, 0x00FC), 1);
    EXPECT_EQ(CountOf(records, 0x00FF), 1);
    EXPECT_EQ(CountOf(records, 0x0809), 2);
    EXPECT_EQ(CountOf(records, 0x000A), 2);
    EXPECT_EQ(CountOf(records, 0x0092), 0);
    const size_t sst = IndexOf(records, 0x00FC);
    EXPECT_EQ(records[sst + 1].number, 0x00FF);
    EXPECT_EQ(records[sst + 2].number, 0x000A);
    // The sheet's BOF is where its BoundSheet8 says.
    const RawRecord& bound = records[IndexOf(records, 0x0085)];
    const size_t sheetBof = IndexOf(records, 0x0809, 1);
    EXPECT_EQ(xlstest::U32(bound.payload, 0), records[sheetBof].position);
    EXPECT_EQ(xlstest::U16(records[sheetBof].payload, 2), 0x0010);
    // A worksheet written from defaults announces no row blocks: an empty Index.
    EXPECT_EQ(records[sheetBof + 1].number, 0x020B);
    EXPECT_EQ(records[sheetBof + 1].payload.size(), 16u);
    EXPECT_EQ(records.back().number, 0x000A);

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    EXPECT_EQ(reader.SheetCount(), 1u);
    ChVector<OcText*> names;
    reader.SheetNames(names);
    ASSERT_EQ(names.GetCount(), 1u);
    EXPECT_EQ(xlstest::Utf8(*names.At(0)), "Sheet1");
    for (OcText* t : names) delete t;
    XlFontTable fonts;
    reader.ReadFontTable(&fonts);
    EXPECT_EQ(fonts.StoredCount(), 4u);
    XlCellFormatTable xfs;
    reader.ReadCellFormatTable(&xfs);
    EXPECT_EQ(xfs.Count(), 21u);
    EXPECT_EQ(reader.DocumentProperties().codePage, 1200);
    reader.SelectSubstream(0);
    XlSheetPresentationTable windows;
    reader.ReadSheetPresentations(&windows);
    EXPECT_EQ(windows.PresentationCount(), 1u);
    reader.Close();
}

TEST(XlBinaryWriter, GroupOrderErrorsAndRepeats) {
    TempFolder dir;
    XlBinaryWriter writer;
    writer.Create(dir / "order.xls");
    XlStyleTable styles;
    styles.ResetToDefaults();
    XlSheetInfoTable sheets;
    sheets.SetDefault();
    writer.WriteSheetInfoTable(&sheets);
    // Everything before the sheet table came from defaults.
    EXPECT_EQ(writer.GroupCursor(), XlWriteGroup::SheetInfoTable);
    EXPECT_EQ(CodeOf([&] { writer.WriteStyles(&styles); }), XlError::MalformedRecord);
    EXPECT_EQ(CodeOf([&] { writer.WriteSheetInfoTable(&sheets); }), XlError::MalformedRecord);
    XlLink link;
    link.type = XlLinkType::Internal;
    link.sheetCount = 1;
    writer.WriteLink(&link);
    writer.WriteLink(&link);
    EXPECT_EQ(writer.GroupCursor(), XlWriteGroup::Links);
    XlSheetInfo info;
    writer.WriteSheetInfo(&info);
    EXPECT_EQ(CodeOf([&] { writer.WriteSheetInfo(&info); }), XlError::MalformedRecord);
    writer.Close();

    const auto records = RawRecords(dir / "order.xls");
    EXPECT_EQ(CountOf(records, 0x01AE), 2);
    EXPECT_EQ(CountOf(records, 0x0809), 2);
}

TEST(XlBinaryWriter, HeaderWithNumberZeroIsRefused) {
    TempFolder dir;
    XlBinaryWriter writer;
    writer.Create(dir / "zero.xls");
    XlHeader header;
    EXPECT_EQ(CodeOf([&] { writer.Visitor()->WriteHeader(header); }), XlError::EndOfStream);
}

TEST(XlBinaryWriter, FirstGroupCallWritesTheGroupsBeforeItFromDefaults) {
    TempFolder dir;
    const std::string path = dir / "xf.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlCellFormatTable xfs;
        xfs.ResetToDefaults();
        xfs.Add(new XlXf());
        writer.WriteCellFormats(&xfs);
        EXPECT_EQ(writer.GroupCursor(), XlWriteGroup::CellFormats);
        writer.Close();
    }
    const auto records = RawRecords(path);
    EXPECT_EQ(CountOf(records, 0x00E0), 22);
    EXPECT_LT(IndexOf(records, 0x0031), IndexOf(records, 0x00E0));
    EXPECT_LT(IndexOf(records, 0x041E), IndexOf(records, 0x00E0));
    EXPECT_EQ(records[0].number, 0x0809);
}

TEST(XlBinaryWriter, ClosingAfterTheGlobalsWritesEveryAnnouncedSheet) {
    TempFolder dir;
    const std::string path = dir / "three.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfoTable sheets;
        for (const char* name : {"One", "Two", "Three"}) {
            auto* sheet = new XlBoundSheet();
            auto* s = new XlString();
            s->SetAnsiText(name);
            sheet->SetName(s);
            sheets.Add(sheet);
        }
        writer.WriteSheetInfoTable(&sheets);
        writer.Close();
    }
    const auto records = RawRecords(path);
    EXPECT_EQ(CountOf(records, 0x0809), 4);
    EXPECT_EQ(CountOf(records, 0x000A), 4);
    size_t bof = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].number != 0x0085) continue;
        bof = IndexOf(records, 0x0809, bof + 1);
        ASSERT_LT(bof, records.size());
        EXPECT_EQ(xlstest::U32(records[i].payload, 0), records[bof].position);
    }
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    ChVector<OcText*> names;
    reader.SheetNames(names);
    ASSERT_EQ(names.GetCount(), 3u);
    EXPECT_EQ(xlstest::Utf8(*names.At(2)), "Three");
    for (OcText* t : names) delete t;
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(reader.SelectSubstream(i));
}

TEST(XlBinaryWriter, NextSheetFromTheMiddleOfTheFirstEndsTheFirstWithDefaults) {
    TempFolder dir;
    const std::string path = dir / "middle.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfoTable sheets;
        sheets.SetDefault();
        auto* second = new XlBoundSheet();
        auto* s = new XlString();
        s->SetAnsiText("Second");
        second->SetName(s);
        sheets.Add(second);
        writer.WriteSheetInfoTable(&sheets);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlNoteTable notes;
        writer.WriteNotes(&notes);
        EXPECT_EQ(writer.GroupCursor(), XlWriteGroup::Notes);
        writer.WriteSheetInfo(&info);
        EXPECT_EQ(writer.CurrentSheet(), 1);
        writer.Close();
    }
    const auto records = RawRecords(path);
    const size_t first = IndexOf(records, 0x0809, 1);
    const size_t second = IndexOf(records, 0x0809, first + 1);
    ASSERT_LT(second, records.size());
    // The first sheet ends with its window and its EOF right before the next BOF.
    EXPECT_EQ(records[second - 1].number, 0x000A);
    EXPECT_LT(IndexOf(records, 0x023E, first), second);
}

TEST(XlBinaryWriter, WriteProtectFollowsTheBofAheadOfTheInterfaceRecords) {
    TempFolder dir;
    const std::string path = dir / "reserved.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlFileProtection protection;
        protection.Reset();
        protection.verifier = 0xCE4B;
        protection.reservingUser = xlstest::WideText(u"Owner");
        writer.WriteFileProtection(&protection);
        writer.Close();
    }
    const auto records = RawRecords(path);
    ASSERT_GE(records.size(), 7u);
    const std::vector<uint16_t> all = Numbers(records);
    const std::vector<uint16_t> head(all.begin(), all.begin() + 7);
    EXPECT_EQ(head, (std::vector<uint16_t>{0x0809, 0x0086, 0x00E1, 0x00C1, 0x00E2, 0x005C, 0x005B}));
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    EXPECT_EQ(reader.FileProtection().verifier, 0xCE4B);
    EXPECT_TRUE(reader.FileProtection().writeProtected);
    EXPECT_EQ(xlstest::Utf8(reader.FileProtection().reservingUser), "Owner");
}

TEST(XlBinaryWriter, DrawingDataIsSplitOverContinuationRecords) {
    TempFolder dir;
    const std::string path = dir / "hf.xls";
    std::vector<uint8_t> data(20000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlDocumentInfo info;
        writer.WriteDocumentInfo(&info);
        // A HFPicture of 20000 bytes: 8210, then 8210 and 3580 with flags 6.
        SsrwOOStream* s = writer.OutputStream();
        s->WriteUInt16(0x0866);
        s->WriteUInt16(8210 + 14);
        for (int i = 0; i < 6; ++i) s->WriteUInt16(i == 0 ? 0x0866 : 0);
        s->WriteUInt16(2);
        XlDrawingChunk chunk;
        chunk.recordNumber = 0x0866;
        chunk.total = uint32_t(data.size());
        chunk.data = data.data();
        chunk.size = 5000;
        writer.WriteDrawingData(chunk);
        chunk.written = 5000;
        chunk.data = data.data() + 5000;
        chunk.size = 15000;
        writer.WriteDrawingData(chunk);
        // An ImData whose piece starts exactly at the first record's end.
        std::vector<uint8_t> image(9000, 0xAB);
        s->WriteUInt16(0x007F);
        s->WriteUInt16(8224);
        s->WriteUInt16(9);
        s->WriteUInt16(1);
        s->WriteUInt32(9000);
        chunk = XlDrawingChunk();
        chunk.recordNumber = 0x007F;
        chunk.total = 9000;
        chunk.data = image.data();
        chunk.size = 8216;
        writer.WriteDrawingData(chunk);
        chunk.written = 8216;
        chunk.data = image.data() + 8216;
        chunk.size = 784;
        writer.WriteDrawingData(chunk);
        writer.Close();
    }
    const auto records = RawRecords(path);
    std::vector<RawRecord> pictures;
    for (const RawRecord& r : records)
        if (r.number == 0x0866) pictures.push_back(r);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].payload.size(), 8210u + 14);
    EXPECT_EQ(pictures[1].payload.size(), 8210u + 14);
    EXPECT_EQ(pictures[2].payload.size(), 3580u + 14);
    EXPECT_EQ(xlstest::U16(pictures[1].payload, 12), 6);
    EXPECT_EQ(xlstest::U16(pictures[2].payload, 12), 6);
    std::vector<uint8_t> joined;
    for (const RawRecord& r : pictures) joined.insert(joined.end(), r.payload.begin() + 14, r.payload.end());
    EXPECT_EQ(joined, data);
    const size_t im = IndexOf(records, 0x007F);
    ASSERT_LT(im + 1, records.size());
    EXPECT_EQ(records[im].payload.size(), 8224u);
    EXPECT_EQ(records[im + 1].number, 0x003C);
    EXPECT_EQ(records[im + 1].payload.size(), 784u);
}

TEST(XlBinaryWriter, DrawingRecordOfUnknownKindIsRefused) {
    TempFolder dir;
    XlBinaryWriter writer;
    writer.Create(dir / "kind.xls");
    EXPECT_EQ(CodeOf([&] { writer.BeginDrawingRecord(7, 10); }), XlError::MalformedRecord);
}

// After each block the last Index entry points at the latest DBCell, so a sheet
// that ends early still leads a reader to its last block.
TEST(XlBinaryWriter, IndexEntriesAfterEachBlock) {
    TempFolder dir;
    for (int blocks = 1; blocks <= 3; ++blocks) {
        const std::string path = dir / ("index" + std::to_string(blocks) + ".xls");
        {
            XlBinaryWriter writer;
            writer.Create(path);
            XlSheetInfo info;
            writer.WriteSheetInfo(&info, 3);
            for (int b = 0; b < blocks; ++b) {
                XlRowBlock block;
                for (int r = 0; r < 2; ++r) {
                    auto* row = new XlCellRow();
                    row->CreateProperties();
                    row->Properties()->row = uint16_t(40 * b + r);
                    row->Properties()->defined = 1;
                    auto* cell = new XlCell();
                    cell->row = row->Properties()->row;
                    cell->column = 0;
                    cell->xf = 15;
                    cell->SetNumber(r);
                    row->AddCell(cell);
                    block.AddRow(row);
                }
                writer.WriteRowBlock(&block);
            }
            writer.Close();
        }
        const auto records = RawRecords(path);
        std::vector<uint32_t> dbcells;
        for (const RawRecord& r : records)
            if (r.number == 0x00D7) dbcells.push_back(r.position);
        ASSERT_EQ(dbcells.size(), size_t(blocks));
        const RawRecord& index = records[IndexOf(records, 0x020B)];
        EXPECT_EQ(xlstest::U32(index.payload, 4), 0u) << "first row, written once";
        EXPECT_EQ(xlstest::U32(index.payload, 8), uint32_t(40 * (blocks - 1) + 2)) << "last row plus one";
        std::vector<uint32_t> entries;
        for (int k = 0; k < 3; ++k) entries.push_back(xlstest::U32(index.payload, 16 + 4 * k));
        std::vector<uint32_t> expected = {dbcells[0], blocks > 1 ? dbcells[1] : 0u, dbcells.back()};
        EXPECT_EQ(entries, expected) << blocks;
        // The DBCell of a block of two rows: back to the first Row, then from the
        // second Row to row 0's cell, then from that cell to row 1's.
        const size_t row0 = IndexOf(records, 0x0208);
        const size_t cell0 = IndexOf(records, 0x0203);
        const RawRecord& db = records[IndexOf(records, 0x00D7)];
        EXPECT_EQ(db.position - xlstest::U32(db.payload, 0), records[row0].position);
        EXPECT_EQ(xlstest::U16(db.payload, 4), records[cell0].position - records[row0 + 1].position);
        EXPECT_EQ(xlstest::U16(db.payload, 6), records[cell0 + 1].position - records[cell0].position);
    }
}

TEST(XlBinaryWriter, MacroStorageIsWrittenBesideTheWorkbook) {
    TempFolder dir;
    const std::string path = dir / "macros.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        OcMacros::OcStorage root;
        auto* stream = new OcMacros::OcStream();
        stream->name = CsString(u"PROJECT");
        stream->data.Adopt(new uint8_t[3]{'a', 'b', 'c'}, 3);
        root.children.Append(stream);
        writer.WriteMacroStorage(&root);
        writer.WriteMacroStorage(nullptr);
        writer.Close();
    }
    EXPECT_EQ(xlstest::ReadCompoundStream(path, u"Workbook").empty(), false);
    void* h = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    {
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        EXPECT_TRUE(root.Contains(u"_VBA_PROJECT_CUR"));
        std::unique_ptr<SsrwOOStorage> macros(root.OpenStorage(u"_VBA_PROJECT_CUR"));
        EXPECT_TRUE(macros->Contains(u"PROJECT"));
        macros.reset();
        root.Close(true);
    }
    FileOps_fclose(h);
}

TEST(XlBinaryWriter, GroupsRefusedWithoutAFileOrTooLate) {
    XlBinaryWriter closed;
    XlDocumentInfo info;
    EXPECT_EQ(CodeOf([&] { closed.WriteDocumentInfo(&info); }), XlError::MalformedRecord);
    EXPECT_NO_THROW(closed.Close());

    TempFolder dir;
    const std::string path = dir / "late.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlDocumentProperties properties;
        properties.Reset();
        writer.WriteDocumentProperties(&properties);
        XlFileProtection protection;
        protection.Reset();
        protection.writeProtected = true;
        // Refused before anything of it is written.
        EXPECT_EQ(CodeOf([&] { writer.WriteFileProtection(&protection); }), XlError::MalformedRecord);
        EXPECT_EQ(CodeOf([&] { writer.WriteDocumentInfo(nullptr); }), CsError::MissingObject);
        writer.Close();
    }
    const auto records = RawRecords(path);
    EXPECT_EQ(CountOf(records, 0x0086), 0);
    EXPECT_EQ(CountOf(records, 0x005C), 1);
}
