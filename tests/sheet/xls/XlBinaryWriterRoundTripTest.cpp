// Round trips through the record stream writer and the reader: the globals
// groups (fonts, formats, XFs, styles, names, the shared strings crossing
// Continue records with their ExtSST), and sheets with rows, cells, formulas,
// merged areas and windows; the record structure checked on the bytes and, where
// python3-xlrd and LibreOffice are installed, by those peers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "tests/sheet/xls/XlWriterTestSupport.h"
#include "tests/support/OfficePeer.h"
#include "tests/support/TempFolder.h"

using xlstest::RawRecord;
using xlstest::RawRecords;

namespace {

const bool kFileOps = (xlstest::InstallDefaultFileOps(), true);

int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return -12345;
}

std::vector<RawRecord> Only(const std::vector<RawRecord>& records, uint16_t number) {
    std::vector<RawRecord> out;
    for (const RawRecord& r : records)
        if (r.number == number) out.push_back(r);
    return out;
}

size_t IndexOf(const std::vector<RawRecord>& records, uint16_t number, size_t from = 0) {
    for (size_t i = from; i < records.size(); ++i)
        if (records[i].number == number) return i;
    return records.size();
}

// The i-th shared string of the tests: mostly 8-bit, every seventh with
// characters beyond Latin-1, every 50th long enough to cross records itself.
std::u16string TestString(uint32_t i) {
    std::u16string s = u"text " + std::u16string(1, char16_t(u'A' + i % 26));
    for (uint32_t n = i; n; n /= 10) s += char16_t(u'0' + n % 10);
    if (i % 7 == 3) s += u" \u20AC\u00E4\u4E2D";
    if (i % 50 == 49) s += std::u16string(9000 + i % 13, char16_t(i % 7 == 3 ? 0x4E00 + i % 100 : u'x'));
    return s;
}

XlStringTable* MakeStrings(uint32_t count, uint32_t first = 0) {
    auto* table = new XlStringTable();
    for (uint32_t i = first; i < first + count; ++i) {
        const std::u16string text = TestString(i);
        bool wide = false;
        for (char16_t c : text) wide |= c > 0xFF;
        if (wide) {
            table->Add(xlstest::Wide(text));
        } else {
            std::string narrow(text.begin(), text.end());
            table->Add(xlstest::Narrow(narrow.c_str()));
        }
    }
    return table;
}

std::string Utf8Of(const std::u16string& s) {
    XlString* w = xlstest::Wide(s);
    std::string out = xlstest::Utf8(*w);
    delete w;
    return out;
}

XlFont* MakeFont(const char* name, int16_t height, uint16_t weight) {
    auto* font = new XlFont();
    font->SetName(xlstest::Narrow(name));
    font->height = height;
    font->weight = weight;
    return font;
}

// A cell of the tests' sheet.
XlCell* NumberCell(uint16_t row, uint16_t column, double value) {
    auto* c = new XlCell();
    c->row = row;
    c->column = column;
    c->xf = 15;
    c->SetNumber(value);
    return c;
}

// =A(row+1)+1 in a cell: a relative reference, an integer and an addition.
XlFormulaInfo* FormulaAPlusOne(uint16_t row) {
    auto* info = new XlFormulaInfo();
    const uint8_t tokens[] = {0x44, uint8_t(row), uint8_t(row >> 8), 0x00, 0xC0, 0x1E, 1, 0, 0x03};
    auto* bytes = new uint8_t[sizeof tokens];
    std::memcpy(bytes, tokens, sizeof tokens);
    info->SetBytes(bytes, sizeof tokens, sizeof tokens);
    return info;
}

// ="ab"&"cd": a formula with a text result.
XlFormulaInfo* FormulaConcat() {
    auto* info = new XlFormulaInfo();
    const uint8_t tokens[] = {0x17, 2, 0, 'a', 'b', 0x17, 2, 0, 'c', 'd', 0x08};
    auto* bytes = new uint8_t[sizeof tokens];
    std::memcpy(bytes, tokens, sizeof tokens);
    info->SetBytes(bytes, sizeof tokens, sizeof tokens);
    return info;
}

XlCellRow* MakeRow(uint16_t row) {
    auto* r = new XlCellRow();
    r->CreateProperties();
    r->Properties()->row = row;
    r->Properties()->defined = 1;
    return r;
}

struct SheetContent {
    uint32_t rows = 0;
};

// Rows 0 .. rowCount-1 in blocks of 32: column 0 the row number, column 1 a
// shared string, column 2 text of its own, column 3 alternately a boolean, an
// error and a blank, column 4 a formula =A(row)+1, in row 0 also a text formula.
void WriteCellTable(XlBinaryWriter& writer, uint32_t rowCount, uint32_t strings) {
    for (uint32_t first = 0; first < rowCount; first += 32) {
        XlRowBlock block;
        for (uint32_t r = first; r < std::min(rowCount, first + 32); ++r) {
            XlCellRow* row = MakeRow(uint16_t(r));
            block.AddRow(row);
            row->AddCell(NumberCell(uint16_t(r), 0, r * 1.5));
            auto* shared = new XlCell();
            shared->row = uint16_t(r);
            shared->column = 1;
            shared->xf = 15;
            XlString* ref = new XlString();
            ref->SetSstIndex(int32_t(r % strings));
            shared->SetString(ref);
            row->AddCell(shared);
            auto* label = new XlCell();
            label->row = uint16_t(r);
            label->column = 2;
            label->xf = 15;
            label->SetString(xlstest::Narrow(("own " + std::to_string(r)).c_str()));
            row->AddCell(label);
            auto* other = new XlCell();
            other->row = uint16_t(r);
            other->column = 3;
            other->xf = 15;
            if (r % 3 == 0) other->SetBoolean(r % 2);
            else if (r % 3 == 1) other->SetError(0x07);
            else other->SetBlank();
            row->AddCell(other);
            XlCell* formula = NumberCell(uint16_t(r), 4, r * 1.5 + 1);
            formula->SetFormulaInfo(FormulaAPlusOne(uint16_t(r)));
            row->AddCell(formula);
            if (r == 0) {
                auto* text = new XlCell();
                text->row = 0;
                text->column = 5;
                text->xf = 15;
                text->SetString(xlstest::Narrow("abcd"));
                text->SetFormulaInfo(FormulaConcat());
                row->AddCell(text);
            }
            row->Properties()->firstColumn = 0;
            row->Properties()->columnAfterLast = r == 0 ? 6 : 5;
        }
        writer.WriteRowBlock(&block);
    }
}

// A workbook of one worksheet holding the tests' cell table.
void WriteCellWorkbook(const std::string& path, uint32_t rowCount, int32_t announced) {
    XlBinaryWriter writer;
    writer.Create(path);
    std::unique_ptr<XlStringTable> strings(MakeStrings(40));
    writer.WriteStrings(strings.get());
    XlSheetInfo info;
    writer.WriteSheetInfo(&info, announced);
    XlCellTableInfo extent;
    extent.Set(0, rowCount, 0, 6);
    writer.WriteCellTableInfo(&extent);
    WriteCellTable(writer, rowCount, 40);
    writer.Close();
}

}  // namespace

TEST(XlBinaryWriterRoundTrip, FontsFormatsCellFormatsStylesAndNames) {
    TempFolder dir;
    const std::string path = dir / "globals.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlFontTable fonts;
        const char* names[] = {"Arial", "Arial", "Arial", "Arial", "Courier New", "Times New Roman"};
        for (int i = 0; i < 6; ++i) fonts.Add(MakeFont(names[i], int16_t(200 + 20 * i), i == 5 ? 700 : 400));
        writer.WriteFonts(&fonts);
        EXPECT_EQ(writer.Fonts().StoredCount(), 6u);
        XlContentFormatTable formats;
        formats.ResetToDefaults();
        auto* custom = new XlFormat();
        custom->formatIndex = 164;
        custom->SetFormatString(xlstest::Wide(u"0.000 \"\u20AC\""));
        formats.Add(custom);
        writer.WriteFormats(&formats);
        XlCellFormatTable xfs;
        xfs.ResetToDefaults();
        auto* xf = new XlXf();
        xf->font = 6;
        xf->format = 164;
        xf->parent = 0;
        xf->style = 0;
        xf->horizontalAlignment = 2;
        xf->borderStyle[2] = 1;
        xf->fillPattern = 1;
        xf->foreColor = 10;
        xfs.Add(xf);
        writer.WriteCellFormats(&xfs);
        XlStyleTable styles;
        styles.ResetToDefaults();
        auto* own = new XlStyle();
        own->builtin = 0;
        own->xf = 21;
        own->SetName(xlstest::Narrow("Mine"));
        styles.Add(own);
        writer.WriteStyles(&styles);
        XlNameTable namesTable;
        auto* name = new XlName(XlHeader(XlName::kRecordNumber, 0, 9));
        name->SetName(xlstest::Narrow("Total"));
        // Sheet1!$A$1:$A$3 as a 3-D area.
        const uint8_t tokens[] = {0x3B, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
        auto* bytes = new uint8_t[sizeof tokens];
        std::memcpy(bytes, tokens, sizeof tokens);
        name->SetFormula(bytes, sizeof tokens);
        name->expressionSize = sizeof tokens;
        namesTable.Add(name);
        writer.WriteNames(&namesTable);
        writer.Close();
    }
    const auto records = RawRecords(path);
    // Six fonts go out as six records; the file numbers them 0-3, 5, 6.
    EXPECT_EQ(Only(records, 0x0031).size(), 6u);
    // The 50 built-in formats, then only the custom one: the table's built-in
    // records are not written twice.
    const auto formats = Only(records, 0x041E);
    ASSERT_EQ(formats.size(), 51u);
    for (uint16_t i = 0; i < 50; ++i) EXPECT_EQ(xlstest::U16(formats[i].payload, 0), i);
    EXPECT_EQ(xlstest::U16(formats[50].payload, 0), 164);

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    XlFontTable fonts;
    reader.ReadFontTable(&fonts);
    ASSERT_EQ(fonts.StoredCount(), 6u);
    EXPECT_EQ(fonts.GetFontCount(), 7u);
    EXPECT_EQ(xlstest::Utf8(*fonts.GetFontName(5)), "Courier New");
    EXPECT_EQ(xlstest::Utf8(*fonts.GetFontName(6)), "Times New Roman");
    EXPECT_TRUE(fonts.IsBold(6));
    EXPECT_EQ(fonts.GetHeight(6), 300);
    XlContentFormatTable formatTable;
    reader.ReadFormatTable(&formatTable);
    EXPECT_EQ(xlstest::Utf8(formatTable.GetFormatString(164)), "0.000 \"\xE2\x82\xAC\"");
    EXPECT_EQ(xlstest::Utf8(formatTable.GetFormatString(0)), "General");
    XlCellFormatTable xfs;
    reader.ReadCellFormatTable(&xfs);
    ASSERT_EQ(xfs.Count(), 22u);
    EXPECT_EQ(xfs.GetFontIndex(21), 6);
    EXPECT_EQ(xfs.GetFormatIndex(21), 164);
    EXPECT_EQ(xfs.GetHorizontalAlignment(21), 2);
    EXPECT_EQ(xfs.Get(21)->borderStyle[2], 1);
    EXPECT_EQ(xfs.GetPatternForeColor(21), 10);
    XlStyleTable styles;
    reader.ReadStyleTable(&styles);
    ASSERT_EQ(styles.Count(), 7u);
    EXPECT_EQ(xlstest::Utf8(*static_cast<XlStyle*>(styles.Record(6))->Name()), "Mine");
    XlNameTable names;
    reader.ReadNameTable(&names);
    ASSERT_EQ(names.Count(), 1u);
    EXPECT_EQ(xlstest::Utf8(names.GetName(1)), "Total");
    EXPECT_EQ(names.GetFormulaLength(1), 11);
}

TEST(XlBinaryWriterRoundTrip, SharedStringsCrossContinueRecordsAndKeepTheirBuckets) {
    TempFolder dir;
    const std::string path = dir / "sst.xls";
    const uint32_t count = 1000;
    {
        XlBinaryWriter writer;
        writer.Create(path);
        std::unique_ptr<XlStringTable> strings(MakeStrings(count));
        writer.WriteStrings(strings.get());
        writer.Close();
    }
    const auto records = RawRecords(path);
    for (const RawRecord& r : records) EXPECT_LE(r.payload.size(), 8224u) << std::hex << r.number;
    const size_t sst = IndexOf(records, 0x00FC);
    ASSERT_LT(sst, records.size());
    EXPECT_GT(IndexOf(records, 0x00FF) - sst, 10u) << "the strings should need Continue records";
    const RawRecord& ext = records[IndexOf(records, 0x00FF)];
    EXPECT_EQ(xlstest::U16(ext.payload, 0), 8);
    EXPECT_EQ(ext.payload.size(), 2u + 8 * 125);
    // Bucket 0 points at the first string, 12 bytes into the SST record.
    EXPECT_EQ(xlstest::U32(ext.payload, 2), records[sst].position + 12);
    EXPECT_EQ(xlstest::U16(ext.payload, 6), 12);

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    ASSERT_NE(reader.StringExtractor(), nullptr);
    EXPECT_EQ(reader.StringExtractor()->UniqueCount(), int32_t(count));
    // Read out of order: every string found through its bucket.
    for (uint32_t i : {999u, 0u, 349u, 3u, 500u, 49u, 50u, 998u}) {
        XlString s;
        s.SetSstIndex(int32_t(i));
        reader.ReadString(&s);
        EXPECT_EQ(xlstest::Utf8(s), Utf8Of(TestString(i))) << i;
    }
    EXPECT_TRUE(reader.StringExtractor()->UsesBuckets());
    XlStringTable all;
    reader.ReadStringTable(&all);
    ASSERT_EQ(all.HeldCount(), count);
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(xlstest::Utf8(*all.Get(i)), Utf8Of(TestString(i))) << i;

    if (!xlstest::PythonHas("olefile")) GTEST_SKIP() << "python3-olefile is not installed";
    std::string out;
    EXPECT_TRUE(xlstest::RunPeerScript("walk", path, out)) << out;
}

TEST(XlBinaryWriterRoundTrip, StringTableInTwoSlicesEqualsOneCall) {
    TempFolder dir;
    auto write = [&](const std::string& path, bool slices) {
        XlBinaryWriter writer;
        writer.Create(path);
        if (!slices) {
            std::unique_ptr<XlStringTable> all(MakeStrings(1000));
            writer.WriteStrings(all.get());
        } else {
            for (uint32_t first : {0u, 500u}) {
                std::unique_ptr<XlStringTable> part(MakeStrings(500, first));
                part->windowed = 1;
                part->windowStart = first;
                part->windowSize = 500;
                part->declaredCount = 1000;
                writer.WriteStrings(part.get());
            }
        }
        writer.Close();
    };
    write(dir / "one.xls", false);
    write(dir / "two.xls", true);
    EXPECT_EQ(xlstest::ReadCompoundStream(dir / "one.xls"), xlstest::ReadCompoundStream(dir / "two.xls"));

    XlBinaryWriter writer;
    writer.Create(dir / "bad.xls");
    std::unique_ptr<XlStringTable> part(MakeStrings(500));
    part->windowed = 1;
    part->windowSize = 500;
    part->declaredCount = 1000;
    writer.WriteStrings(part.get());
    part->windowStart = 400;
    EXPECT_EQ(CodeOf([&] { writer.WriteStrings(part.get()); }), XlError::MalformedRecord);
    // The globals cannot end while the table is still open.
    XlSheetInfo info;
    EXPECT_EQ(CodeOf([&] { writer.WriteSheetInfo(&info); }), XlError::MalformedRecord);
}

TEST(XlBinaryWriterRoundTrip, BucketSizeKeepsExtSstInOneRecord) {
    struct Case {
        uint32_t strings;
        uint16_t perBucket;
        uint32_t entries;
    };
    // One entry per bucket holding a string.
    for (const Case& c : {Case{8215, 8, 1027}, Case{8216, 9, 913}, Case{10000, 10, 1000}, Case{0, 8, 0}}) {
        TempFolder dir;
        const std::string path = dir / "buckets.xls";
        {
            XlBinaryWriter writer;
            writer.Create(path);
            XlStringTable table;
            for (uint32_t i = 0; i < c.strings; ++i) table.Add(xlstest::Narrow(std::to_string(i).c_str()));
            writer.WriteStrings(&table);
            writer.Close();
        }
        const auto records = RawRecords(path);
        const RawRecord& ext = records[IndexOf(records, 0x00FF)];
        EXPECT_EQ(xlstest::U16(ext.payload, 0), c.perBucket) << c.strings;
        EXPECT_EQ((ext.payload.size() - 2) / 8, c.entries) << c.strings;
        const RawRecord& sst = records[IndexOf(records, 0x00FC)];
        EXPECT_EQ(xlstest::U32(sst.payload, 0), c.strings);
        EXPECT_EQ(xlstest::U32(sst.payload, 4), c.strings);
        if (c.strings && xlstest::PythonHas("olefile")) {
            std::string out;
            EXPECT_TRUE(xlstest::RunPeerScript("walk", path, out)) << out;
        }
    }
}

TEST(XlBinaryWriterRoundTrip, CellTableReadsBackWithItsIndexAndDbCells) {
    TempFolder dir;
    const std::string path = dir / "cells.xls";
    const uint32_t rows = 80;  // blocks of 32, 32 and 16
    WriteCellWorkbook(path, rows, 3);

    const auto records = RawRecords(path);
    for (const RawRecord& r : records) EXPECT_LE(r.payload.size(), 8224u);
    const auto index = Only(records, 0x020B);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(xlstest::U32(index[0].payload, 4), 0u);
    EXPECT_EQ(xlstest::U32(index[0].payload, 8), rows);
    const auto dbcells = Only(records, 0x00D7);
    ASSERT_EQ(dbcells.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(xlstest::U32(index[0].payload, 16 + 4 * k), dbcells[k].position);
    // The first DBCell: its first field reaches back to the block's first Row;
    // entry 0 runs from the second Row record to the first cell of row 0.
    const size_t firstRow = IndexOf(records, 0x0208);
    EXPECT_EQ(dbcells[0].position - xlstest::U32(dbcells[0].payload, 0), records[firstRow].position);
    const size_t firstCell = IndexOf(records, 0x0203);
    EXPECT_EQ(xlstest::U16(dbcells[0].payload, 4), records[firstCell].position - records[firstRow + 1].position);
    // A formula with a text result is followed by its String record.
    const size_t concat = IndexOf(records, 0x0207);
    ASSERT_LT(concat, records.size());
    EXPECT_EQ(records[concat - 1].number, 0x0006);

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    reader.SelectSubstream(0);
    XlCellTableInfo extent;
    reader.GetCellTableInfo(&extent);
    EXPECT_EQ(extent.rowAfterLast, rows);
    EXPECT_EQ(extent.columnAfterLast, 6u);
    uint32_t seenRows = 0;
    while (reader.HasRowBlock()) {
        XlRowBlock block;
        reader.ReadRowBlock(&block);
        if (block.RowCount() == 0) break;
        for (uint32_t i = 0; i < block.RowCount(); ++i) {
            const XlCellRow* row = block.Row(i);
            const uint16_t r = row->Properties()->row;
            EXPECT_EQ(r, seenRows);
            ++seenRows;
            ASSERT_EQ(row->CellCount(), r == 0 ? 6u : 5u) << r;
            EXPECT_EQ(row->Cell(0)->Kind(), XlCellKind::Number);
            EXPECT_DOUBLE_EQ(row->Cell(0)->Number(), r * 1.5);
            ASSERT_EQ(row->Cell(1)->Kind(), XlCellKind::String);
            EXPECT_EQ(row->Cell(1)->String()->SstIndex(), int32_t(r % 40));
            ASSERT_EQ(row->Cell(2)->Kind(), XlCellKind::String);
            EXPECT_EQ(xlstest::Utf8(*row->Cell(2)->String()), "own " + std::to_string(r));
            const XlCell* other = row->Cell(3);
            if (r % 3 == 0) {
                EXPECT_EQ(other->Kind(), XlCellKind::Boolean);
                EXPECT_EQ(other->Boolean(), r % 2);
            } else if (r % 3 == 1) {
                EXPECT_EQ(other->Kind(), XlCellKind::Error);
                EXPECT_EQ(other->ErrorCode(), 0x07);
            } else {
                EXPECT_EQ(other->Kind(), XlCellKind::Blank);
            }
            const XlCell* formula = row->Cell(4);
            ASSERT_NE(formula->FormulaInfo(), nullptr);
            EXPECT_EQ(formula->Kind(), XlCellKind::Number);
            EXPECT_DOUBLE_EQ(formula->Number(), r * 1.5 + 1);
            EXPECT_EQ(formula->FormulaInfo()->Bytes().TokenLength(), 9);
            if (r == 0) {
                const XlCell* text = row->Cell(5);
                ASSERT_NE(text->FormulaInfo(), nullptr);
                ASSERT_EQ(text->Kind(), XlCellKind::String);
                EXPECT_EQ(xlstest::Utf8(*text->String()), "abcd");
            }
        }
    }
    EXPECT_EQ(seenRows, rows);
    reader.Close();

    if (!xlstest::PythonHas("olefile")) GTEST_SKIP() << "python3-olefile is not installed";
    std::string out;
    EXPECT_TRUE(xlstest::RunPeerScript("walk", path, out)) << out;
    EXPECT_NE(out.find("blocks 3"), std::string::npos) << out;
}

TEST(XlBinaryWriterRoundTrip, BlocksBeyondTheAnnouncedCountGetNoDbCell) {
    TempFolder dir;
    struct Case {
        uint32_t rows;
        int32_t announced;
        size_t dbcells;
        size_t indexes;
    };
    // Four blocks against three announced; no Index at all for -1.
    for (const Case& c : {Case{128, 3, 3, 1}, Case{64, -1, 0, 0}, Case{40, 3, 2, 1}}) {
        const std::string path = dir / ("blocks" + std::to_string(c.rows) + ".xls");
        WriteCellWorkbook(path, c.rows, c.announced);
        const auto records = RawRecords(path);
        EXPECT_EQ(Only(records, 0x00D7).size(), c.dbcells) << c.rows;
        const auto index = Only(records, 0x020B);
        ASSERT_EQ(index.size(), c.indexes) << c.rows;
        if (c.indexes) {
            const auto dbcells = Only(records, 0x00D7);
            // Fields stop moving with the last block that has a DBCell.
            EXPECT_EQ(xlstest::U32(index[0].payload, 8), std::min<uint32_t>(c.rows, 96));
            // The last entry always points at the latest DBCell.
            EXPECT_EQ(xlstest::U32(index[0].payload, 16 + 4 * 2), dbcells.back().position);
        }
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, u""), 0);
        reader.SelectSubstream(0);
        uint32_t seen = 0;
        while (reader.HasRowBlock()) {
            XlRowBlock block;
            reader.ReadRowBlock(&block);
            if (!block.RowCount()) break;
            seen += block.RowCount();
        }
        EXPECT_EQ(seen, c.rows);
    }
}

TEST(XlBinaryWriterRoundTrip, RowBlockWithoutRowsIsRefused) {
    TempFolder dir;
    XlBinaryWriter writer;
    writer.Create(dir / "empty-block.xls");
    XlRowBlock block;
    EXPECT_EQ(CodeOf([&] { writer.WriteRowBlock(&block); }), XlError::MalformedRecord);
}

TEST(XlBinaryWriterRoundTrip, MergedAreasInRecordsOf1024AndWholeRowsAsTheLastColumn) {
    TempFolder dir;
    const std::string path = dir / "merged.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlMergeTable merges;
        for (int i = 0; i < 2499; ++i) merges.AddSheetArea(2 * i, 0, 2 * i, 1);
        // A whole row and a whole column in the engine's coordinates.
        merges.AddSheetArea(6000, 0, 6000, XlRef::kEngineLastColumn);
        auto* raw = new XlRef();
        raw->firstRow = 0;
        raw->lastRow = 65535;
        raw->firstColumn = 7;
        raw->lastColumn = 7;
        merges.AddRef(raw);
        auto* wide = new XlRef();
        wide->firstRow = 7000;
        wide->lastRow = 7000;
        wide->firstColumn = 2;
        wide->lastColumn = 0x3FFF;
        merges.AddRef(wide);
        writer.WriteMergedCells(&merges);
        writer.Close();
    }
    const auto records = RawRecords(path);
    const auto merged = Only(records, 0x00E5);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(xlstest::U16(merged[0].payload, 0), 1024);
    EXPECT_EQ(xlstest::U16(merged[1].payload, 0), 1024);
    EXPECT_EQ(xlstest::U16(merged[2].payload, 0), 454);

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    reader.SelectSubstream(0);
    XlMergeTable read;
    reader.ReadMergeTable(&read);
    // The reader keeps the last run of MergeCells records, which is all three here.
    ASSERT_EQ(read.RefCount(), 2502u);
    const XlRef* row = read.GetRef(2499);
    EXPECT_EQ(row->firstRow, 6000);
    EXPECT_EQ(row->lastColumn, 255);
    EXPECT_EQ(read.GetRef(2500)->lastRow, 65535);
    EXPECT_EQ(read.GetRef(2501)->lastColumn, 255);
    EXPECT_EQ(read.GetRef(2501)->firstColumn, 2);
}

TEST(XlBinaryWriterRoundTrip, SheetWindowsWithPaneSelectionsAndZoom) {
    TempFolder dir;
    const std::string path = dir / "windows.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlSheetPresentationTable table;
        auto* view = new XlSheetPresentation();
        auto* window = new XlWindow2();
        window->frozen = 1;
        window->showGridlines = 0;
        view->SetWindow2(window);
        auto* zoom = new XlScl(XlHeader(0x00A0, 4, 9));
        zoom->SetNumerator(3);
        zoom->SetDenominator(2);
        view->SetScl(zoom);
        auto* pane = new XlPane();
        pane->horizontalSplit = 2;
        pane->verticalSplit = 1;
        pane->topRow = 1;
        pane->leftColumn = 2;
        pane->activePane = XlPaneId::BottomRight;
        view->SetPane(pane);
        for (int32_t p : {XlPaneId::TopLeft, XlPaneId::BottomRight}) {
            auto* s = new XlSelection();
            s->pane = p;
            s->activeRow = uint16_t(4 + p);
            s->activeColumn = 3;
            auto* ref = new XlRef(true);
            ref->firstRow = ref->lastRow = uint16_t(4 + p);
            ref->firstColumn = 3;
            ref->lastColumn = uint16_t(XlRef::kEngineLastColumn);
            s->AddRef(ref);
            view->SetSelection(p, s);
        }
        table.AddPresentation(view);
        writer.WriteSheetPresentation(&table);
        writer.Close();
    }
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    reader.SelectSubstream(0);
    XlSheetPresentationTable read;
    reader.ReadSheetPresentations(&read);
    ASSERT_EQ(read.PresentationCount(), 1u);
    const XlSheetPresentation* view = read.GetPresentation(0);
    ASSERT_NE(view->Window2(), nullptr);
    EXPECT_EQ(view->Window2()->frozen, 1);
    EXPECT_EQ(view->Window2()->showGridlines, 0);
    ASSERT_NE(view->Scl(), nullptr);
    EXPECT_EQ(view->Scl()->GetNumerator(), 3);
    // The pane as written (the reader's pane object skips its own visit while it
    // still holds the values of a pane without a split).
    const auto panes = Only(RawRecords(path), 0x0041);
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_EQ(panes[0].payload, (std::vector<uint8_t>{2, 0, 1, 0, 1, 0, 2, 0, 0, 0}));
    const XlSelection* bottomRight = view->GetSelection(XlPaneId::BottomRight);
    ASSERT_NE(bottomRight, nullptr);
    EXPECT_EQ(bottomRight->activeRow, 4);
    ASSERT_EQ(bottomRight->RefCount(), 1u);
    EXPECT_EQ(bottomRight->GetRef(0)->lastColumn, 255);
    ASSERT_NE(view->GetSelection(XlPaneId::TopLeft), nullptr);
    EXPECT_EQ(view->GetSelection(XlPaneId::TopLeft)->activeRow, 7);
}

TEST(XlBinaryWriterRoundTrip, ChartSheetFromDefaultsAndDefaultMargins) {
    TempFolder dir;
    const std::string path = dir / "chart.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfoTable sheets;
        sheets.SetDefault();
        auto* chart = new XlBoundSheet();
        chart->sheetType = 2;
        chart->SetName(xlstest::Narrow("Chart1"));
        sheets.Add(chart);
        writer.WriteSheetInfoTable(&sheets);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info, 1);
        XlPageProperties page;
        page.bottomMargin = 1.0;
        page.topMargin = 1.0;
        page.leftMargin = 0.75;
        page.rightMargin = 0.5;
        writer.WritePageProperties(&page);
        XlSheetInfo chartInfo;
        chartInfo.substreamType = XlSubstreamType::Chart;
        writer.WriteSheetInfo(&chartInfo, 4);
        writer.Close();
    }
    const auto records = RawRecords(path);
    const size_t first = IndexOf(records, 0x0809, 1);
    const size_t second = IndexOf(records, 0x0809, first + 1);
    ASSERT_LT(second, records.size());
    std::vector<uint16_t> worksheet, chart;
    for (size_t i = first; i < second; ++i) worksheet.push_back(records[i].number);
    for (size_t i = second; i < records.size(); ++i) chart.push_back(records[i].number);
    auto has = [](const std::vector<uint16_t>& v, uint16_t n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    // Only the right margin differs from its default.
    EXPECT_TRUE(has(worksheet, 0x0027));
    EXPECT_FALSE(has(worksheet, 0x0026));
    EXPECT_FALSE(has(worksheet, 0x0028));
    EXPECT_FALSE(has(worksheet, 0x0029));
    EXPECT_TRUE(has(worksheet, 0x020B));
    EXPECT_TRUE(has(worksheet, 0x000D));
    // The chart: no Index, calculation or worksheet settings, but its page setup
    // and Dimensions.
    for (uint16_t absent : {0x020B, 0x000D, 0x000C, 0x002A, 0x0081, 0x0055})
        EXPECT_FALSE(has(chart, absent)) << std::hex << absent;
    for (uint16_t present : {0x0014, 0x0015, 0x0083, 0x0084, 0x00A1, 0x0200, 0x023E, 0x000A})
        EXPECT_TRUE(has(chart, present)) << std::hex << present;
}

// A new workbook with values, written without any source, as the peers read it.
TEST(XlBinaryWriterRoundTrip, NewWorkbookOpensInXlrdAndLibreOfficeWithItsValues) {
    TempFolder dir;
    const std::string path = dir / "new.xls";
    WriteCellWorkbook(path, 40, 2);
    if (!xlstest::PythonHas("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
    std::string out;
    ASSERT_TRUE(xlstest::RunPeerScript("xlrd", path, out)) << out;
    std::map<std::string, std::string> cells;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::stringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '\t')) f.push_back(part);
        if (f.size() >= 6 && f[0] == "cell") cells[f[2] + "," + f[3]] = f[4] + ":" + f[5];
    }
    EXPECT_NE(out.find("sheet\tSheet1\t40\t6"), std::string::npos) << out;
    EXPECT_EQ(cells["7,0"], "2:10.5");
    EXPECT_EQ(cells["7,1"], "1:" + Utf8Of(TestString(7)));
    EXPECT_EQ(cells["3,1"], "1:" + Utf8Of(TestString(3)));
    EXPECT_EQ(cells["7,2"], "1:own 7");
    EXPECT_EQ(cells["6,3"], "4:0");
    EXPECT_EQ(cells["7,3"], "5:7");
    EXPECT_EQ(cells["7,4"], "2:11.5");
    EXPECT_EQ(cells["0,5"], "1:abcd");

    // gnumeric's converter, where installed.
    if (access("/usr/bin/ssconvert", X_OK) == 0) {
        const std::string gnumericCsv = dir / "new.gnumeric.csv";
        const std::string command =
            "/usr/bin/timeout 120 /usr/bin/ssconvert '" + path + "' '" + gnumericCsv + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string text = officepeer::ReadWhole(gnumericCsv);
        EXPECT_NE(text.find("10.5,"), std::string::npos) << text.substr(0, 400);
        EXPECT_NE(text.find("own 7"), std::string::npos) << text.substr(0, 400);
        EXPECT_NE(text.find("abcd"), std::string::npos) << text.substr(0, 400);
    }

    if (!officepeer::Available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempFolder scratch;
    officepeer::Conversion csv = officepeer::Convert(path, "csv", scratch);
    ASSERT_TRUE(csv.produced) << csv.log;
    std::istringstream rows(csv.text);
    std::vector<std::string> csvLines;
    while (std::getline(rows, line)) csvLines.push_back(line);
    ASSERT_EQ(csvLines.size(), 40u) << csv.text;
    EXPECT_EQ(csvLines[0].substr(0, 2), "0,");
    EXPECT_NE(csvLines[0].find("abcd"), std::string::npos) << csvLines[0];
    EXPECT_NE(csvLines[7].find("10.5"), std::string::npos) << csvLines[7];
    EXPECT_NE(csvLines[7].find("own 7"), std::string::npos) << csvLines[7];
    EXPECT_NE(csvLines[7].find("11.5"), std::string::npos) << csvLines[7];
}

// The engine marks whole rows and columns with row 1048575 and column 16383;
// every write path turns them into BIFF8's last row and column.
TEST(XlBinaryWriterRoundTrip, WholeRowAndColumnMarksBecomeTheSheetsLast) {
    TempFolder dir;
    const std::string path = dir / "marks.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlColumnTable columns;
        struct Span {
            int16_t first, last;
        };
        for (const Span& s : {Span{0, 16383}, Span{3, 256}}) {
            auto* c = new XlColInfo(XlHeader(XlColInfo::kRecordNumber, 12, 9));
            c->SetFirstColumn(s.first);
            c->SetLastColumn(s.last);
            c->SetWidth(3000);
            columns.Add(c);
        }
        writer.WriteColumns(&columns);
        XlCellTableInfo extent;
        extent.Set(0, 1048576, 0, 16384);
        writer.WriteCellTableInfo(&extent);
        XlSheetPresentationTable windows;
        auto* view = new XlSheetPresentation();
        view->SetWindow2(new XlWindow2());
        auto* s = new XlSelection();
        s->activeRow = 0;
        s->activeColumn = 16383;
        auto* whole = new XlRef(true);
        whole->firstRow = 0;
        whole->lastRow = 65535;
        whole->firstColumn = 0;
        whole->lastColumn = 16383;
        s->AddRef(whole);
        view->SetSelection(XlPaneId::TopLeft, s);
        windows.AddPresentation(view);
        writer.WriteSheetPresentation(&windows);
        writer.Close();
    }
    const auto records = RawRecords(path);
    const auto columns = Only(records, 0x007D);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(xlstest::U16(columns[0].payload, 2), 255);
    EXPECT_EQ(xlstest::U16(columns[1].payload, 2), 256) << "256, as other programs write it, stays";
    const auto dimensions = Only(records, 0x0200);
    ASSERT_EQ(dimensions.size(), 1u);
    EXPECT_EQ(xlstest::U32(dimensions[0].payload, 4), 65536u);
    EXPECT_EQ(xlstest::U16(dimensions[0].payload, 10), 256);
    const auto selections = Only(records, 0x001D);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(xlstest::U16(selections[0].payload, 3), 255);
    EXPECT_EQ(selections[0].payload[14], 255);
    EXPECT_EQ(xlstest::U16(selections[0].payload, 11), 65535);
}

TEST(XlBinaryWriterRoundTrip, SheetProtectionRecordsInTheirOrder) {
    TempFolder dir;
    const std::string path = dir / "protected.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlSheetInfo info;
        writer.WriteSheetInfo(&info);
        XlWorksheetProtection protection;
        protection.sheetProtected = 1;
        protection.scenariosProtected = 1;
        protection.passwordHash = 0xCC3D;
        protection.allow[XlAllow::SelectUnlocked] = 0;
        writer.WriteWorksheetProtection(&protection);
        writer.Close();
    }
    const auto records = RawRecords(path);
    const size_t protect = IndexOf(records, 0x0012, IndexOf(records, 0x0809, 1));
    ASSERT_LT(protect + 4, records.size());
    EXPECT_EQ(records[protect + 1].number, 0x0063);
    EXPECT_EQ(records[protect + 2].number, 0x00DD);
    EXPECT_EQ(records[protect + 2].payload, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(records[protect + 3].number, 0x0013);
    EXPECT_EQ(records[protect + 4].number, 0x0867);
    EXPECT_EQ(records[protect + 4].payload.size(), 23u);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    reader.SelectSubstream(0);
    XlWorksheetProtection read;
    reader.GetWorksheetProtection(&read);
    EXPECT_EQ(read.sheetProtected, 1);
    EXPECT_EQ(read.passwordHash, 0xCC3D);
    EXPECT_EQ(read.allow[XlAllow::SelectLocked], 1);
    EXPECT_EQ(read.allow[XlAllow::SelectUnlocked], 0);
}

// A palette always holds the 56 colours BIFF8 readers expect; an empty or
// default table writes none.
TEST(XlBinaryWriterRoundTrip, PaletteHoldsFiftySixColours) {
    struct Case {
        uint16_t colors;
        bool useDefault;
        size_t palettes;
    };
    for (const Case& c : {Case{3, false, 1}, Case{56, false, 1}, Case{0, false, 0}, Case{56, true, 0}}) {
        TempFolder dir;
        const std::string path = dir / "palette.xls";
        {
            XlBinaryWriter writer;
            writer.Create(path);
            XlColorTable table;
            if (c.useDefault) {
                table.ResetToDefaultPalette();
            } else if (c.colors) {
                auto* colors = new uint32_t[c.colors];
                for (uint16_t i = 0; i < c.colors; ++i) colors[i] = 0x00102030u + i;
                table.SetPalette(colors, c.colors);
            }
            writer.WriteColors(&table);
            writer.Close();
        }
        const auto palettes = Only(RawRecords(path), 0x0092);
        ASSERT_EQ(palettes.size(), c.palettes) << c.colors;
        if (!c.palettes) continue;
        EXPECT_EQ(xlstest::U16(palettes[0].payload, 0), 56);
        EXPECT_EQ(palettes[0].payload.size(), 2u + 4 * 56);
        EXPECT_EQ(xlstest::U32(palettes[0].payload, 2), 0x00102030u);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, u""), 0);
        XlColorTable read;
        reader.ReadColorTable(&read);
        EXPECT_EQ(read.GetColor(8), 0x00102030);
        EXPECT_EQ(read.GetColor(8 + c.colors - 1), int32_t(0x00102030u + c.colors - 1));
        if (xlstest::PythonHas("xlrd")) {
            std::string out;
            EXPECT_TRUE(xlstest::RunPeerScript("xlrd", path, out)) << out;
        }
    }
}
