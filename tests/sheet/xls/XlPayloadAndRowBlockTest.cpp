// Cell formats of both record layouts read to the same sides, and cells whose
// rows have no Row record placed on their own rows when a sheet's last row
// block is read.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

// A parser over bytes held by the test.
struct MemoryParser {
    explicit MemoryParser(const std::vector<uint8_t>& bytes) : data(bytes) {
        buffer = data.data();
        stream.reset(SsrwOOMemoryStream::Create(buffer, uint32_t(data.size())));
        parser = std::make_unique<XlParserVisitor>(stream.get());
    }
    template <class T>
    std::unique_ptr<T> Next(uint8_t version) {
        XlHeader h;
        parser->ReadHeader(h, version);
        auto record = std::make_unique<T>(h);
        record->Accept(*parser);
        return record;
    }
    std::vector<uint8_t> data;
    uint8_t* buffer = nullptr;
    std::unique_ptr<SsrwOOMemoryStream> stream;
    std::unique_ptr<XlParserVisitor> parser;
};

// The four sides of a cell format: line style and colour of each.
struct Sides {
    uint8_t leftStyle, rightStyle, topStyle, bottomStyle;
    uint8_t leftColor, rightColor, topColor, bottomColor;
};

// The 20-byte layout of the current format.
Bytes Biff8Xf(const Sides& s) {
    return Bytes()
        .u16(0)
        .u16(0)
        .u16(0x0001)
        .u16(0x0020)
        .u16(0)
        .u16(s.leftStyle | s.rightStyle << 4 | s.topStyle << 8 | s.bottomStyle << 12)
        .u16(s.leftColor | s.rightColor << 7)
        .u32(uint32_t(s.topColor) | uint32_t(s.bottomColor) << 7 | 1u << 26)
        .u16(64 | 65 << 7);
}

// The 16-byte layout of the older format, with the same sides.
Bytes Biff5Xf(const Sides& s) {
    return Bytes()
        .u16(0)
        .u16(0)
        .u16(0x0001)
        .u16(0x0020)
        .u16(64 | 65 << 7)
        .u16(1 | s.bottomStyle << 6 | s.bottomColor << 9)
        .u16(s.topStyle | s.leftStyle << 3 | s.rightStyle << 6 | s.topColor << 9)
        .u16(s.leftColor | s.rightColor << 7);
}

TEST(XlCellFormatLayouts, BothLayoutsGiveEachSideItsOwnLine) {
    // Styles of the older layout take three bits, so every case stays below 8.
    const Sides cases[] = {
        {1, 0, 0, 0, 8, 0, 0, 0},   // left only
        {0, 2, 0, 0, 0, 9, 0, 0},   // right only
        {0, 0, 5, 0, 0, 0, 10, 0},  // top only
        {0, 0, 0, 6, 0, 0, 0, 12},  // bottom only
        {1, 2, 3, 7, 8, 9, 10, 12}, // all four, all different
    };
    for (const Sides& s : cases) {
        MemoryParser m(Bytes().record(0x00E0, Biff8Xf(s)).record(0x00E0, Biff5Xf(s)).b);
        const auto current = m.Next<XlXf>(9);
        const auto older = m.Next<XlXf>(8);
        // The record model's sides: 0 left, 1 right, 2 bottom, 3 top.
        const int styles[4] = {s.leftStyle, s.rightStyle, s.bottomStyle, s.topStyle};
        const int colors[4] = {s.leftColor, s.rightColor, s.bottomColor, s.topColor};
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(side);
            EXPECT_EQ(current->borderStyle[side], styles[side]);
            EXPECT_EQ(current->borderColor[side], colors[side]);
            EXPECT_EQ(older->borderStyle[side], styles[side]);
            EXPECT_EQ(older->borderColor[side], colors[side]);
        }
        EXPECT_EQ(older->fillPattern, 1);
        EXPECT_EQ(older->foreColor, 64);
        EXPECT_EQ(older->backColor, 65);
    }
}

TEST(XlNameLayouts, OlderNamesStartRightAfterTheFormulaLength) {
    // The same name "Ab" with a 3-byte formula in the BIFF4 and in the BIFF5 layout.
    const Bytes tokens = Bytes().u8(0x1E).u16(7);
    Bytes older = Bytes().u16(0).u8(0).u8(2).u16(3).str8("Ab").raw(tokens.b);
    Bytes biff5 = Bytes().u16(0).u8(0).u8(2).u16(3).u16(0).u16(2).u32(0).str8("Ab").raw(tokens.b);
    struct Case {
        const Bytes* payload;
        uint8_t version;
        uint16_t sheet;
        uint16_t formulaBytes;
    } cases[] = {{&older, 4, 0, 0}, {&biff5, 8, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        MemoryParser m(Bytes().record(0x0218, *c.payload).b);
        const auto name = m.Next<XlName>(c.version);
        ASSERT_NE(name->Name(), nullptr);
        EXPECT_EQ(name->Name()->ToU16(), u"Ab");
        EXPECT_EQ(name->sheetIndex, c.sheet);
        EXPECT_EQ(name->FormulaStoredLength(), c.formulaBytes);
        EXPECT_EQ(name->Description(), nullptr);
    }
}

// A workbook of one worksheet whose cell table is the test's own.
std::string OneSheetBook(const TempFolder& tmp, const Bytes& cells) {
    Bytes s;
    s.record(0x0809, Biff8Bof());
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

Bytes Row(uint16_t r) { return Bytes().u16(r).u16(0).u16(1).u16(255).u16(0).u16(0).u16(0x100).u16(15); }
Bytes Number(uint16_t r, uint16_t c, uint32_t high) { return Bytes().u16(r).u16(c).u16(15).u32(0).u32(high); }

struct Placed {
    uint16_t row, column;
    double value;
};

std::vector<Placed> CellsOf(const XlRowBlock& block) {
    std::vector<Placed> out;
    for (uint32_t r = 0; r < block.RowCount(); ++r) {
        const XlCellRow& row = *block.Row(r);
        for (uint32_t c = 0; c < row.CellCount(); ++c) {
            const XlCell& cell = *row.Cell(c);
            EXPECT_EQ(cell.row, row.Properties()->row);
            out.push_back({cell.row, cell.column, cell.Number()});
        }
    }
    return out;
}

TEST(XlRowBlockReading, CellsWithoutRowRecordsAfterTheLastBlockKeepTheirRows) {
    // Row 0 with its cell, then cells of rows 40 and 41 in the same column and
    // one of row 90, none of them with a Row record.
    TempFolder tmp;
    Bytes cells;
    cells.record(0x0208, Row(0));
    cells.record(0x0203, Number(0, 0, 0x3FF00000));   // 1
    cells.record(0x00D7, Bytes().u32(20).u16(0));
    cells.record(0x0203, Number(40, 0, 0x40000000));  // 2
    cells.record(0x0203, Number(41, 0, 0x40080000));  // 3
    cells.record(0x0203, Number(90, 3, 0x40100000));  // 4
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(OneSheetBook(tmp, cells), u""), 0);
    XlRowBlock block;
    reader.ReadRowBlock(&block);
    EXPECT_FALSE(reader.HasRowBlock());
    const std::vector<Placed> got = CellsOf(block);
    const Placed expected[] = {{0, 0, 1.0}, {40, 0, 2.0}, {41, 0, 3.0}, {90, 3, 4.0}};
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].row, expected[i].row) << i;
        EXPECT_EQ(got[i].column, expected[i].column) << i;
        EXPECT_EQ(got[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(block.Row(1)->Properties()->height, 255);
    EXPECT_EQ(reader.PendingCellCount(), 0u);
}


TEST(XlRowBlockReading, ARowOfTheBlockMetAmongItsCellsJoinsIt) {
    // Rows 0 and 1, then Row 50, which no longer fits the block and so starts
    // the next one; Row 2 only comes between the cells, and still belongs here.
    TempFolder tmp;
    Bytes cells;
    cells.record(0x0208, Row(0));
    cells.record(0x0208, Row(1));
    cells.record(0x0208, Row(50));
    cells.record(0x0203, Number(0, 0, 0x3FF00000));   // 1
    cells.record(0x0203, Number(1, 0, 0x40000000));   // 2
    cells.record(0x0208, Bytes().u16(2).u16(0).u16(1).u16(600).u16(0).u16(0).u16(0x140).u16(15));
    cells.record(0x0203, Number(2, 0, 0x40080000));   // 3
    cells.record(0x0203, Number(50, 1, 0x40100000));  // 4
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(OneSheetBook(tmp, cells), u""), 0);
    XlRowBlock first;
    reader.ReadRowBlock(&first);
    ASSERT_EQ(first.RowCount(), 3u);
    const XlRowProperties& row2 = *first.Row(2)->Properties();
    EXPECT_EQ(row2.row, 2);
    EXPECT_EQ(row2.height, 600);
    EXPECT_EQ(row2.customHeight, 1);
    const std::vector<Placed> got = CellsOf(first);
    ASSERT_EQ(got.size(), 3u);
    for (uint16_t r = 0; r < 3; ++r) {
        EXPECT_EQ(got[r].row, r);
        EXPECT_EQ(got[r].value, r + 1.0);
    }
    // The next block is Row 50 with its cell.
    ASSERT_TRUE(reader.HasRowBlock());
    XlRowBlock next;
    reader.ReadRowBlock(&next);
    bool found = false;
    for (const Placed& p : CellsOf(next)) {
        if (p.row == 50 && p.column == 1) found = p.value == 4.0;
    }
    EXPECT_TRUE(found);
}


// What the three readers of a sheet's cell table give: the rows each block
// read from Row records, the value of every place a block holds a cell for,
// the rows one by one with their cells, and the cells one by one.
using Places = std::map<std::pair<uint16_t, uint16_t>, double>;

struct SheetReadings {
    std::vector<std::vector<uint16_t>> blockRows;
    Places blockCells;
    bool blockCellsAgree = true;  // a place met twice holds the same value each time
    std::vector<uint16_t> rowByRow;
    std::vector<Placed> cellsOfRows;
    std::vector<Placed> cellByCell;
};

constexpr uint16_t kRecordHeight = 300;

Bytes TallRow(uint16_t r) {
    return Bytes().u16(r).u16(0).u16(1).u16(kRecordHeight).u16(0).u16(0).u16(0x140).u16(15);
}

SheetReadings ReadAllWays(const std::string& path) {
    SheetReadings out;
    {
        XlBinaryReader reader;
        EXPECT_EQ(reader.Open(path, u""), 0);
        for (int guard = 0; guard < 100; ++guard) {
            XlRowBlock block;
            reader.ReadRowBlock(&block);
            if (block.RowCount() == 0) break;
            std::vector<uint16_t> rows;
            for (uint32_t r = 0; r < block.RowCount(); ++r)
                if (block.Row(r)->Properties()->height == kRecordHeight) rows.push_back(block.Row(r)->Properties()->row);
            out.blockRows.push_back(rows);
            for (const Placed& p : CellsOf(block)) {
                auto [at, added] = out.blockCells.emplace(std::make_pair(p.row, p.column), p.value);
                if (!added && at->second != p.value) out.blockCellsAgree = false;
            }
            if (!reader.HasRowBlock()) break;
        }
    }
    {
        XlBinaryReader reader;
        EXPECT_EQ(reader.Open(path, u""), 0);
        for (int guard = 0; guard < 100; ++guard) {
            XlCellRow row;
            reader.ReadNextCellRow(&row);
            if (!row.Properties() || !row.Properties()->defined) break;
            out.rowByRow.push_back(row.Properties()->row);
            for (uint32_t c = 0; c < row.CellCount(); ++c)
                out.cellsOfRows.push_back({row.Cell(c)->row, row.Cell(c)->column, row.Cell(c)->Number()});
            if (!reader.HasRowBlock()) break;
        }
    }
    {
        XlBinaryReader reader;
        EXPECT_EQ(reader.Open(path, u""), 0);
        for (int guard = 0; guard < 200; ++guard) {
            XlCell cell;
            reader.ReadNextCell(&cell);
            if (cell.Kind() == XlCellKind::None) break;
            out.cellByCell.push_back({cell.row, cell.column, cell.Number()});
        }
    }
    return out;
}

void ExpectCells(const std::vector<Placed>& got, const std::vector<Placed>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].row, expected[i].row) << i;
        EXPECT_EQ(got[i].column, expected[i].column) << i;
        EXPECT_EQ(got[i].value, expected[i].value) << i;
    }
}

uint32_t High(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return uint32_t(bits >> 32);
}

TEST(XlRowBlockReading, BlockBoundariesRowsAndCellsAgree) {
    struct Case {
        const char* name;
        Bytes cells;
        std::vector<std::vector<uint16_t>> blocks;
        std::vector<Placed> byRow;     // the cells kept, in the order the row reader gives them
        std::vector<Placed> oneByOne;  // every cell record, in stream order
        bool rowRecords = true;        // the row reader walks Row records; cells without one are not its
    };
    std::vector<Case> cases;
    {
        // Rows 0 to 40 in one run, then one cell each: 32 minus 0 is not below 32.
        Case c{"41 rows in one run", Bytes(), {{}, {}}, {}, {}};
        for (uint16_t r = 0; r <= 40; ++r) c.cells.record(0x0208, TallRow(r));
        for (uint16_t r = 0; r <= 40; ++r) {
            c.cells.record(0x0203, Number(r, r % 3, High(r + 1.0)));
            (r < 32 ? c.blocks[0] : c.blocks[1]).push_back(r);
            c.byRow.push_back({r, uint16_t(r % 3), r + 1.0});
        }
        c.oneByOne = c.byRow;
        cases.push_back(c);
    }
    {
        // A row whose index is not above the one before starts a new block.
        Case c{"row 5 after row 7", Bytes(), {{7}, {5}}, {{7, 0, 1.0}, {5, 1, 2.0}}, {}};
        c.cells.record(0x0208, TallRow(7));
        c.cells.record(0x0203, Number(7, 0, High(1.0)));
        c.cells.record(0x0208, TallRow(5));
        c.cells.record(0x0203, Number(5, 1, High(2.0)));
        c.oneByOne = c.byRow;
        cases.push_back(c);
    }
    {
        // Rows and cells interleaved: one block; a second cell in the same place is dropped.
        Case c{"interleaved", Bytes(), {{0, 1}}, {{0, 0, 1.0}, {1, 2, 2.0}}, {{0, 0, 1.0}, {1, 2, 2.0}, {1, 2, 9.0}}};
        c.cells.record(0x0208, TallRow(0));
        c.cells.record(0x0203, Number(0, 0, High(1.0)));
        c.cells.record(0x0208, TallRow(1));
        c.cells.record(0x0203, Number(1, 2, High(2.0)));
        c.cells.record(0x0203, Number(1, 2, High(9.0)));
        cases.push_back(c);
    }
    {
        // A MulRk over columns 2 to 6, as the last cell record of the sheet.
        Case c{"MulRk", Bytes(), {{3}}, {}, {}};
        c.cells.record(0x0208, TallRow(3));
        Bytes mulrk = Bytes().u16(3).u16(2);
        for (uint16_t k = 0; k < 5; ++k) {
            mulrk.u16(15).u32(uint32_t(k + 1) << 2 | 2);
            c.byRow.push_back({3, uint16_t(2 + k), k + 1.0});
        }
        c.cells.record(0x00BD, mulrk.u16(6));
        c.oneByOne = c.byRow;
        cases.push_back(c);
    }
    {
        // Cells without Row records keep their own rows.
        Case c{"no Row records", Bytes(), {{}}, {{0, 0, 1.0}, {4, 1, 2.0}}, {}, false};
        c.cells.record(0x0203, Number(0, 0, High(1.0)));
        c.cells.record(0x0203, Number(4, 1, High(2.0)));
        c.oneByOne = c.byRow;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const SheetReadings got = ReadAllWays(OneSheetBook(tmp, c.cells));
        EXPECT_EQ(got.blockRows, c.blocks);
        std::vector<uint16_t> rows;
        for (const auto& b : c.blocks) rows.insert(rows.end(), b.begin(), b.end());
        EXPECT_EQ(got.rowByRow, rows);
        // Blocks may meet a cell again ahead of a later block; it stays on its own place.
        Places expected;
        for (const Placed& p : c.byRow) expected[{p.row, p.column}] = p.value;
        EXPECT_EQ(got.blockCells, expected);
        EXPECT_TRUE(got.blockCellsAgree);
        ExpectCells(got.cellsOfRows, c.rowRecords ? c.byRow : std::vector<Placed>{});
        ExpectCells(got.cellByCell, c.oneByOne);
    }
}
}  // namespace
