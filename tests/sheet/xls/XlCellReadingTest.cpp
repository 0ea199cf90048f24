// Reading the cells of a sheet record by record: every value of the sample
// workbooks against the values table that another program made of them, runs
// of cells, formulas with their companions, and cells ahead of their rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

// The rows and cells of the selected sheet, read with the reader's row and cell
// operations from its first row block on.
std::unique_ptr<XlRowBlock> ReadSheet(XlBinaryReader& reader) {
    auto block = std::make_unique<XlRowBlock>();
    if (!reader.HasRowBlock()) return block;
    XlParserVisitor* parser = reader.Parser();
    reader.Stream()->Seek(reader.RowBlockPosition(), 0);
    for (;;) {
        XlHeader h;
        parser->PeekHeader(h, 9);
        while (h.recordNumber == 0x0208) {
            auto row = std::make_unique<XlCellRow>();
            row->CreateProperties();
            reader.ReadRow(row->Properties());
            EXPECT_TRUE(row->Properties()->defined);
            block->AddRow(row.release());
            parser->PeekHeader(h, 9);
        }
        parser->ReadHeader(h, 9);
        reader.ReadCellsToNextRow(h);
        if (h.recordNumber != 0x0208) break;
        reader.Stream()->Seek(-int32_t(parser->HeaderSize()), 1);
    }
    if (block->RowCount()) reader.MovePendingCells(block.get(), false);
    EXPECT_EQ(reader.PendingCellCount(), 0u);
    return block;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string s = all.str();
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') field += s[++i];
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

std::string Utf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) out += char(c);
        else if (c < 0x800) out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            out += char(0xE0 | c >> 12), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        else
            out += char(0xF0 | c >> 18), out += char(0x80 | ((c >> 12) & 0x3F)), out += char(0x80 | ((c >> 6) & 0x3F)),
                out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Address(uint16_t row, uint16_t column) {
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// Every cell of the values table is found with its value: numbers exactly,
// texts through the shared strings, cached formula results, errors.
// The sheet's cells read with the block reader, each block at most 32 rows.
std::unique_ptr<XlRowBlock> ReadSheetInBlocks(XlBinaryReader& reader) {
    auto all = std::make_unique<XlRowBlock>();
    while (reader.HasRowBlock()) {
        XlRowBlock block;
        reader.ReadRowBlock(&block);
        if (!block.RowCount()) break;
        EXPECT_LT(block.LastRow() - block.FirstRow(), 32);
        // Move the rows over, cells and all.
        for (uint32_t r = 0; r < block.RowCount(); ++r) {
            XlCellRow* from = block.Row(r);
            auto row = std::make_unique<XlCellRow>();
            row->CreateProperties();
            *row->Properties() = *from->Properties();
            row->Properties()->columnAfterLast = 0;
            for (uint32_t c = 0; c < from->CellCount(); ++c) {
                const XlCell* cell = from->Cell(c);
                auto copy = std::make_unique<XlCell>();
                copy->row = cell->row;
                copy->column = cell->column;
                copy->xf = cell->xf;
                switch (cell->Kind()) {
                    case XlCellKind::Number: copy->SetNumber(cell->Number()); break;
                    case XlCellKind::Boolean: copy->SetBoolean(cell->Boolean()); break;
                    case XlCellKind::Error: copy->SetError(cell->ErrorCode()); break;
                    case XlCellKind::String: copy->SetString(new XlString(*cell->String())); break;
                    case XlCellKind::Blank: copy->SetBlank(); break;
                    default: break;
                }
                if (cell->FormulaInfo()) copy->SetFormulaInfo(new XlFormulaInfo());
                row->AddCell(copy.release());
            }
            all->AddRow(row.release());
        }
    }
    return all;
}

void CheckAgainstValues(const char* workbook, const char* values, const std::u16string& password,
                        bool inBlocks = false) {
    SCOPED_TRACE(workbook);
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(workbook, password), 0);
    std::vector<std::string> names;
    {
        ChVector<OcText*> list;
        reader.SheetNames(list);
        for (OcText* t : list) {
            std::u16string u;
            for (uint32_t i = 0; i < t->length; ++i) u += char16_t(t->UnitAt(i));
            names.push_back(Utf8(u));
            delete t;
        }
    }
    std::map<std::string, const XlCell*> cells;
    std::vector<std::unique_ptr<XlRowBlock>> blocks;
    for (uint32_t i = 0; i < reader.SheetCount(); ++i) {
        reader.SelectSubstream(int32_t(i));
        blocks.push_back(inBlocks ? ReadSheetInBlocks(reader) : ReadSheet(reader));
        const XlRowBlock& b = *blocks.back();
        for (uint32_t r = 0; r < b.RowCount(); ++r)
            for (uint32_t c = 0; c < b.Row(r)->CellCount(); ++c) {
                const XlCell* cell = b.Row(r)->Cell(c);
                cells[names[i] + "!" + Address(cell->row, cell->column)] = cell;
            }
    }
    std::vector<std::vector<std::string>> rows = ReadCsv(values);
    ASSERT_GT(rows.size(), 10u);
    size_t checked = 0;
    for (size_t k = 1; k < rows.size(); ++k) {
        const std::vector<std::string>& f = rows[k];
        ASSERT_GE(f.size(), 5u) << k;
        const std::string key = f[0] + "!" + f[1];
        SCOPED_TRACE(key);
        auto it = cells.find(key);
        ASSERT_NE(it, cells.end());
        const XlCell* cell = it->second;
        const std::string& type = f[2];
        // NOW, TODAY and RAND were computed at another time than the file's cache.
        if (f[0] == "Volatile" && type.rfind("formula", 0) == 0) {
            ++checked;
            continue;
        }
        if (type == "number" || type == "formula-number") {
            const double want = std::strtod(f[3].c_str(), nullptr);
            if (cell->Kind() == XlCellKind::Boolean) {
                // The table shows a Boolean as 1 or 0 with the text TRUE or FALSE.
                EXPECT_EQ(cell->Boolean() != 0, want != 0);
                EXPECT_TRUE(f[4] == "TRUE" || f[4] == "FALSE");
            } else {
                ASSERT_EQ(cell->Kind(), XlCellKind::Number);
                // The table holds 15 significant digits.
                EXPECT_NEAR(cell->Number(), want, std::abs(want) * 1e-14);
            }
        } else if (type == "text" || type == "formula-text") {
            ASSERT_EQ(cell->Kind(), XlCellKind::String);
            XlString text;
            const XlString* s = cell->String();
            if (s->SstIndex() >= 0) {
                reader.StringExtractor()->GetString(s->SstIndex(), &text);
                s = &text;
            }
            EXPECT_EQ(Utf8(s->ToU16()), f[3]);
        } else if (type == "formula-error") {
            EXPECT_EQ(cell->Kind(), XlCellKind::Error);
        }
        if (type.rfind("formula", 0) == 0) EXPECT_NE(cell->FormulaInfo(), nullptr);
        ++checked;
    }
    EXPECT_EQ(checked, rows.size() - 1);
}

TEST(XlCellReading, NumberFormatWorkbooksMatchTheirValues) {
    CheckAgainstValues("fixtures/sheet/sheet_numfmt.xls", "fixtures/sheet/sheet_numfmt.values.csv", u"");
    CheckAgainstValues("fixtures/sheet/sheet_numfmt.gnumeric.xls", "fixtures/sheet/sheet_numfmt.values.csv", u"");
    CheckAgainstValues("fixtures/encrypted/enc_xor_sheet_numfmt.xls", "fixtures/sheet/sheet_numfmt.values.csv",
                       u"secret");
}

TEST(XlCellReading, RowBlocksMatchTheValues) {
    CheckAgainstValues("fixtures/sheet/sheet_numfmt.xls", "fixtures/sheet/sheet_numfmt.values.csv", u"", true);
    CheckAgainstValues("fixtures/sheet/sheet_numfmt.gnumeric.xls", "fixtures/sheet/sheet_numfmt.values.csv", u"", true);
    CheckAgainstValues("fixtures/encrypted/enc_xor_sheet_formulas.xls", "fixtures/sheet/sheet_formulas.values.csv",
                       u"Lumora1", true);
}

// The block reader, the row reader and the cell reader see the same cells.
TEST(XlCellReading, BlocksRowsAndSingleCellsAgree) {
    InstallDefaultFileOps();
    for (const char* file : {"fixtures/sheet/sheet_large.xls", "fixtures/sheet/sheet_formatting.xls"}) {
        SCOPED_TRACE(file);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(file, u""), 0);
        for (uint32_t i = 0; i < reader.SheetCount(); ++i) {
            SCOPED_TRACE(i);
            reader.SelectSubstream(int32_t(i));
            size_t inBlocks = 0, blocks = 0;
            while (reader.HasRowBlock()) {
                XlRowBlock block;
                reader.ReadRowBlock(&block);
                if (!block.RowCount()) break;
                ++blocks;
                for (uint32_t r = 0; r < block.RowCount(); ++r) inBlocks += block.Row(r)->CellCount();
            }
            reader.SelectSubstream(int32_t((i + 1) % reader.SheetCount()));
            reader.SelectSubstream(int32_t(i));
            size_t inRows = 0;
            for (;;) {
                XlCellRow row;
                reader.ReadNextCellRow(&row);
                if (!row.Properties() || !row.Properties()->defined) break;
                inRows += row.CellCount();
            }
            reader.SelectSubstream(int32_t((i + 1) % reader.SheetCount()));
            reader.SelectSubstream(int32_t(i));
            size_t single = 0;
            for (;;) {
                XlCell cell;
                reader.ReadNextCell(&cell);
                if (cell.Kind() == XlCellKind::None) break;
                ++single;
            }
            EXPECT_EQ(inBlocks, inRows);
            EXPECT_EQ(inBlocks, single);
            if (std::string(file).find("large") != std::string::npos && i == 0) {
                EXPECT_GT(inBlocks, 100000u - 100);
                EXPECT_GE(blocks, 10000u / 32);
            }
        }
    }
}

TEST(XlCellReading, FormulaWorkbooksMatchTheirValues) {
    CheckAgainstValues("fixtures/sheet/sheet_formulas.xls", "fixtures/sheet/sheet_formulas.values.csv", u"");
    CheckAgainstValues("fixtures/encrypted/enc_capi_sheet_formulas.xls", "fixtures/sheet/sheet_formulas.values.csv",
                       u"Lumora1");
}

}  // namespace

namespace {

// A workbook of one worksheet whose cell records are the test's own.
std::string OneSheetBook(const TempFolder& tmp, const Bytes& cells, bool excel9 = false) {
    Bytes s;
    s.record(0x0809, Biff8Bof());
    if (excel9) s.record(0x01C0, Bytes());
    const size_t at = s.b.size() + 4;
    s.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("S"));
    s.record(0x000A, Bytes());
    const uint32_t sheet = uint32_t(s.b.size());
    s.b[at] = uint8_t(sheet);
    s.b[at + 1] = uint8_t(sheet >> 8);
    s.record(0x0809, Biff8Bof(0x0010));
    s.raw(cells.b);
    s.record(0x000A, Bytes());
    const std::string path = tmp / "book.xls";
    WriteCompoundFile(path, s.b);
    return path;
}

Bytes Row(uint16_t r) { return Bytes().u16(r).u16(0).u16(8).u16(255).u16(0).u16(0).u16(0x100).u16(15); }

TEST(XlCellReading, RunsFormulasAndCellsAheadOfTheirRows) {
    TempFolder tmp;
    Bytes cells;
    cells.record(0x0208, Row(7));
    cells.record(0x00BD, Bytes().u16(7).u16(2).u16(15).u32(0x3FF00000).u16(16).u32(2 << 2 | 2).u16(17)
                             .u32(0x40000000).u16(18).u32(0x3FF00001).u16(5));
    cells.record(0x00BE, Bytes().u16(7).u16(6).u16(21).u16(6));
    // A shared formula with a text result: tExp, then ShrFmla, then String.
    cells.record(0x0006, Bytes().u16(7).u16(7).u16(15).u32(0xFFFF0000).u32(0xFFFF0000).u16(0x0008).u32(0).u16(5)
                             .u8(0x01).u16(7).u16(7));
    cells.record(0x04BC, Bytes().u16(7).u16(8).u8(7).u8(7).u8(0).u8(1).u16(3).u8(0x1E).u16(42));
    cells.record(0x0207, Bytes().u16(2).u8(0).str8("ok"));
    // A formula without tokens followed by a String: the String is not its.
    cells.record(0x0006, Bytes().u16(7).u16(8).u16(15).u32(0).u32(0x40080000).u16(0).u32(0).u16(0));
    cells.record(0x0207, Bytes().u16(2).u8(0).str8("no"));
    // Cells of rows 40 and 90 ahead of any Row record for them.
    cells.record(0x0203, Bytes().u16(40).u16(0).u16(15).u32(0).u32(0x40140000));
    cells.record(0x0203, Bytes().u16(90).u16(1).u16(15).u32(0).u32(0x40180000));
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(OneSheetBook(tmp, cells), u""), 0);
    reader.SelectSubstream(0);
    XlParserVisitor* parser = reader.Parser();
    reader.Stream()->Seek(reader.RowBlockPosition(), 0);
    XlCellRow* row7 = nullptr;
    auto block = std::make_unique<XlRowBlock>();
    {
        auto row = std::make_unique<XlCellRow>();
        row->CreateProperties();
        reader.ReadRow(row->Properties());
        ASSERT_TRUE(row->Properties()->defined);
        EXPECT_EQ(row->Properties()->row, 7);
        row7 = row.get();
        block->AddRow(row.release());
    }
    std::vector<std::unique_ptr<XlCell>> read;
    for (int i = 0; i < 3; ++i) {
        read.push_back(std::make_unique<XlCell>());
        reader.ReadCell(read.back().get());
        while (reader.HasPendingMultiCell()) {
            read.push_back(std::make_unique<XlCell>());
            reader.NextMultiCell(read.back().get());
        }
    }
    ASSERT_EQ(read.size(), 6u);
    const double numbers[4] = {1.0, 2.0, 2.0, 0.01};  // the last one divided by 100
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(read[k]->row, 7);
        EXPECT_EQ(read[k]->column, 2 + k);
        EXPECT_EQ(read[k]->xf, 15 + k);
        ASSERT_EQ(read[k]->Kind(), XlCellKind::Number);
        EXPECT_NEAR(read[k]->Number(), numbers[k], 1e-12);
    }
    EXPECT_EQ(read[4]->Kind(), XlCellKind::Blank);
    EXPECT_EQ(read[4]->column, 6);
    const XlCell& shared = *read[5];
    ASSERT_EQ(shared.Kind(), XlCellKind::String);
    EXPECT_EQ(shared.String()->ToU16(), u"ok");
    ASSERT_NE(shared.FormulaInfo(), nullptr);
    EXPECT_EQ(shared.FormulaInfo()->state, XlFormulaState::SharedOrArray);
    EXPECT_NE(shared.FormulaInfo()->SharedFormula(), nullptr);
    EXPECT_EQ(shared.FormulaInfo()->Bytes().Size(), 5u);
    // Without an Excel9File record the bit-1 flag is set.
    EXPECT_EQ(shared.FormulaInfo()->calcOnOpen, 1);
    XlCell empty;
    reader.ReadCell(&empty);
    EXPECT_EQ(empty.Kind(), XlCellKind::Number);
    EXPECT_EQ(empty.FormulaInfo(), nullptr);
    XlCell skipped;
    reader.ReadCell(&skipped);  // the String is not a cell
    EXPECT_EQ(skipped.Kind(), XlCellKind::None);
    XlHeader h;
    parser->ReadHeader(h, 9);
    reader.ReadCellsToNextRow(h);
    EXPECT_EQ(h.recordNumber, 0x000A);
    EXPECT_EQ(reader.PendingCellCount(), 2u);
    reader.MovePendingCells(block.get(), true);
    EXPECT_EQ(reader.PendingCellCount(), 0u);
    // Each keeps its own row, in a row of default height made for it.
    ASSERT_EQ(block->RowCount(), 3u);
    const uint16_t rows[2] = {40, 90};
    for (uint32_t k = 0; k < 2; ++k) {
        const XlCellRow& made = *block->Row(1 + k);
        EXPECT_EQ(made.Properties()->row, rows[k]);
        EXPECT_EQ(made.Properties()->height, 255);
        ASSERT_EQ(made.CellCount(), 1u);
        EXPECT_EQ(made.Cell(0)->row, rows[k]);
        EXPECT_EQ(made.Cell(0)->column, k);
    }
    (void)row7;
}

}  // namespace
