// RK number packing, cell values, and rows and row blocks keeping their order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "base/core/CsException.h"

TEST(XlRk, DoubleToRkPicksTheFirstExactForm) {
    struct Case {
        double x;
        uint32_t rk;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0x80000000u},
        {1.0, 0x3FF00000u},
        {3.0, 0x40080000u},
        {123456789.0, (123456789u << 2) | 2},
        {536870912.0, 0x41C00000u},  // 2^29: float form
        {536870913.0, 1},
        {1.23, 0x405EC001u},
        {0.0125, 0x3FF40001u},
        {12345.67, 0x004B5A1Fu},
        {1.234, 1},
        {0.29, 1},
        {-5.0, 0xC0140000u},
        {-7.5e-7, 1},
        {INFINITY, 0x7FF00000u},
    };
    for (const Case& c : cases) EXPECT_EQ(uint32_t(DoubleToRk(c.x)), c.rk) << c.x;
}

TEST(XlRk, RkToDoubleDecodesAllFourForms) {
    EXPECT_EQ(RkToDouble(0x3FF00000), 1.0);
    EXPECT_EQ(RkToDouble(0x3FF00001), 0.01);
    EXPECT_EQ(RkToDouble(6), 1.0);
    EXPECT_EQ(RkToDouble(int32_t(0xFFFFFFFE)), -1.0);
    EXPECT_EQ(RkToDouble(7), 0.01);
    // Whatever DoubleToRk packs comes back exactly.
    for (double x : {1.23, 0.0125, 12345.67, 123456789.0, -3.0, 0.5, 1e300}) {
        if (DoubleToRk(x) != 1) {
            EXPECT_EQ(RkToDouble(DoubleToRk(x)), x) << x;
        }
    }
}

TEST(XlCell, DefaultsAndValueSetters) {
    XlCell c;
    EXPECT_EQ(c.Kind(), XlCellKind::None);
    EXPECT_EQ(c.row, 255);
    EXPECT_EQ(c.column, 0xFFFF);
    EXPECT_EQ(c.xf, 0xFFFF);
    EXPECT_EQ(c.ErrorCode(), 255);
    c.SetNumber(2.5);
    c.SetString(new XlString());
    EXPECT_EQ(c.Kind(), XlCellKind::String);
    EXPECT_TRUE(c.OwnsString());
    c.SetNumber(4.0);  // deletes the string (the sanitizer sees a leak otherwise)
    EXPECT_EQ(c.String(), nullptr);
    EXPECT_EQ(c.Number(), 4.0);
    c.SetError(0x2A);
    EXPECT_EQ(c.Kind(), XlCellKind::Error);
    EXPECT_EQ(c.ErrorCode(), 0x2A);
    c.SetFormulaInfo(new XlFormulaInfo());
    c.SetBoolean(1);
    EXPECT_EQ(c.Kind(), XlCellKind::Boolean);
    EXPECT_NE(c.FormulaInfo(), nullptr);  // a value setter leaves the formula
    c.Reset();
    EXPECT_EQ(c.FormulaInfo(), nullptr);
    EXPECT_EQ(c.Kind(), XlCellKind::None);
}

TEST(XlCellRecords, LabelLengthAndOwnedArrays) {
    XlLabel label;
    EXPECT_EQ(label.ComputeLength(), 8);
    auto* s = new XlString();
    s->SetAnsiText("abc");
    label.SetString(s);
    EXPECT_EQ(label.ComputeLength(), 12);
    label.SetString(nullptr);
    XlMulRk mul(XlHeader(0x00BD, 0, 9));
    mul.SetCells(new int32_t[3]{6, 10, 0x3FF00000}, new uint16_t[3]{15, 16, 17}, 3);
    mul.SetCells(new int32_t[1]{2}, new uint16_t[1]{15}, 1);
    EXPECT_EQ(mul.Count(), 1u);
    XlFormula f;
    EXPECT_FALSE(f.HoldsNumber());
    EXPECT_EQ(f.formula.TokenLength(), 0);
    f.formula.SetBytes(new uint8_t[3]{0x1E, 1, 0}, 3, 3);
    delete[] f.formula.DetachBytes();
    EXPECT_EQ(f.formula.TokenLength(), 0xFFFF);
}

namespace {
XlCell* CellAt(uint16_t row, uint16_t column) {
    auto* c = new XlCell();
    c->row = row;
    c->column = column;
    return c;
}

XlCellRow* RowNumbered(uint16_t number) {
    auto* r = new XlCellRow();
    r->CreateProperties();
    r->Properties()->row = number;
    r->Properties()->defined = 1;
    return r;
}

std::vector<uint16_t> Columns(const XlCellRow& r) {
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < r.CellCount(); ++i) out.push_back(r.Cell(i)->column);
    return out;
}
}  // namespace

TEST(XlCellRow, AColumnPastTheSignedRangeOnAnEmptyRowIsKept) {
    // A damaged record can carry a column of 0x8000 or more; the row owns the
    // cell either way, so nothing leaks and nothing is lost.
    std::unique_ptr<XlCellRow> row(RowNumbered(4));
    row->AddCell(CellAt(4, 0x8001));
    ASSERT_EQ(row->CellCount(), 1u);
    EXPECT_EQ(row->Cell(0)->column, 0x8001);
}

TEST(XlCellRow, CellsStayInColumnOrderAndDuplicatesAreDropped) {
    std::unique_ptr<XlCellRow> row(RowNumbered(4));
    EXPECT_EQ(row->LastColumn(), -1);
    for (uint16_t c : {5, 2, 7, 5}) row->AddCell(CellAt(4, c));
    EXPECT_EQ(Columns(*row), (std::vector<uint16_t>{2, 5, 7}));
    EXPECT_EQ(row->Properties()->firstColumn, 2);
    EXPECT_EQ(row->Properties()->columnAfterLast, 8);
    std::unique_ptr<XlCell> other(CellAt(3, 1));
    try {
        row->AddCell(other.get());
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1005);
    }
    row->Clear();
    std::unique_ptr<XlCell> later(CellAt(4, 1));
    try {
        row->AddCell(later.get());
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1003);
    }
    EXPECT_THROW(row->LastColumn(), CsException);
    XlRowProperties fresh;
    EXPECT_EQ(fresh.xf, 15);
    EXPECT_EQ(fresh.defaultHeight, 1);
}

TEST(XlRowBlock, RowsInOrderAndCellsFindTheirRow) {
    XlRowBlock block;
    EXPECT_THROW(block.FirstRow(), CsException);
    for (uint16_t r : {10, 5, 7, 7}) block.AddRow(RowNumbered(r));
    ASSERT_EQ(block.RowCount(), 3u);
    EXPECT_EQ(block.FirstRow(), 5);
    EXPECT_EQ(block.LastRow(), 10);

    XlRowBlock b;
    for (uint16_t r : {3, 4, 9}) b.AddRow(RowNumbered(r));
    EXPECT_TRUE(b.AddCell(CellAt(3, 0)));
    EXPECT_TRUE(b.AddCell(CellAt(4, 0)));  // the cursor's next row
    EXPECT_EQ(b.lookupRow, 4);
    EXPECT_TRUE(b.AddCell(CellAt(9, 1)));  // found by the full search
    EXPECT_EQ(b.lookupRow, 9);
    EXPECT_TRUE(b.AddCell(CellAt(6, 0)));  // no such row: deleted
    std::unique_ptr<XlCell> outside(CellAt(12, 0));
    EXPECT_FALSE(b.AddCell(outside.get()));
    EXPECT_EQ(b.Row(0)->CellCount(), 1u);
    EXPECT_EQ(b.Row(1)->CellCount(), 1u);
    EXPECT_EQ(b.Row(2)->CellCount(), 1u);
}

TEST(XlRowRecords, RowPropertiesFromARowRecordAndOffsetArrays) {
    XlRow r;
    r.SetRow(7);
    r.SetHeight(300);
    r.SetXf(20);
    r.SetUnsynced(1);
    XlRowProperties p;
    p.SetFromRow(r);
    EXPECT_EQ(p.defined, 1);
    EXPECT_EQ(p.height, 300);
    EXPECT_EQ(p.customHeight, 1);
    XlDbCell db;
    ChVector<uint16_t> offsets;
    for (uint16_t v : {20, 14, 14}) offsets.Append(v);
    db.SetOffsetsFrom(offsets);
    ASSERT_EQ(db.Count(), 3u);
    EXPECT_EQ(db.Offsets()[1], 14);
    XlCellTableInfo a, b;
    a.Set(0, 10, 0, 3);
    b = a;
    EXPECT_EQ(b.rowAfterLast, 10u);
    b.Clear();
    EXPECT_EQ(b.columnAfterLast, 0u);
}
