// The sheet's shared-feature groups as the reader reads them from hand-made
// sheets: the protected-range features (Feat) and the table features (Feature11),
// their fields, the record that ends each group left unread, and repeated calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RXF_Excel/src/XlObjectModel/XlTableFeatures.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "base/cfb/SsrwOO.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

constexpr uint16_t kFeat = 0x0868;
constexpr uint16_t kFeature11 = 0x0872;
constexpr uint16_t kFeature12 = 0x0878;
constexpr uint16_t kWindow2 = 0x023E;

Bytes& Text(Bytes& b, const std::string& s) { return b.u16(uint32_t(s.size())).u8(0).str8(s); }

// A protected-range feature over the given ranges (rows and columns of each).
Bytes ProtectedRange(const std::string& title, std::initializer_list<uint16_t> ranges, uint16_t hash) {
    Bytes b;
    b.u32(kFeat).u32(0).u32(0).u32(2).u16(0).u8(0).u16(uint32_t(ranges.size() / 4)).u32(0).u16(0);
    for (uint16_t v : ranges) b.u16(v);
    b.u32(0).u32(hash).u16(uint32_t(title.size())).u8(0).str8(title);
    return b;
}

// A table over rows first..last of columns 0 to 1, with one column named column.
Bytes Table(uint16_t number, const std::string& name, uint16_t first, uint16_t last, bool totals,
            const std::string& column) {
    Bytes b;
    b.u16(number).u16(0).u16(first).u16(last).u16(0).u16(1);
    for (int i = 0; i < 31; ++i) b.u8(0);
    b.u32(1).u32(totals ? 1 : 0);
    for (int i = 0; i < 48; ++i) b.u8(0);
    Text(b, name).u16(1);
    Text(b, "");
    b.u16(0).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    Text(b, column);
    Text(b, column);
    return b;
}

struct SheetFile {
    explicit SheetFile(const Bytes& sheet) {
        path = tmp / "features.xls";
        WriteCompoundFile(path, OneSheetWorkbook(sheet));
        InstallDefaultFileOps();
    }
    TempFolder tmp;
    std::string path;
};

TEST(XlFeatureGroupReading, ProtectedRangesUpToTheNextRecord) {
    Bytes sheet;
    sheet.record(kWindow2, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    sheet.record(kFeat, ProtectedRange("Inputs", {1, 4, 0, 2, 10, 12, 3, 3}, 0xCBEB));
    Bytes other;  // a feature of another kind: carried as its bytes
    other.u32(kFeat).u32(0).u32(0).u32(3).u16(0).u8(0).u16(1).u32(0).u16(0).raw(std::vector<uint8_t>(12, 0x5A));
    sheet.record(kFeat, other);
    sheet.record(kFeat, ProtectedRange("", {7, 7, 5, 5}, 0));
    sheet.record(0x00E5, Bytes().u16(1).u16(0).u16(0).u16(0).u16(1));  // MergeCells ends the group
    sheet.record(kFeat, ProtectedRange("Later", {9, 9, 9, 9}, 1));  // a second run, not part of the group
    SheetFile file(sheet);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), u""), 0);

    XlRangeProtectionTable table;
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        reader.ReadFeatures(&table);
        ASSERT_EQ(table.Count(), 3u);
        auto* first = dynamic_cast<XlRangeProtection*>(table.Record(0));
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->decoded);
        ASSERT_EQ(first->RefCount(), 2u);
        EXPECT_EQ(first->GetRef(0)->firstRow, 1);
        EXPECT_EQ(first->GetRef(0)->lastRow, 4);
        EXPECT_EQ(first->GetRef(0)->lastColumn, 2);
        EXPECT_EQ(first->GetRef(1)->firstRow, 10);
        EXPECT_EQ(first->GetRef(1)->lastColumn, 3);
        EXPECT_EQ(first->passwordHash, 0xCBEB);
        ASSERT_NE(first->Title(), nullptr);
        EXPECT_EQ(first->Title()->ToU16(), u"Inputs");
        auto* second = dynamic_cast<XlRangeProtection*>(table.Record(1));
        ASSERT_NE(second, nullptr);
        EXPECT_FALSE(second->decoded);
        EXPECT_EQ(second->RecordNumber(), kFeat);
        auto* third = dynamic_cast<XlRangeProtection*>(table.Record(2));
        ASSERT_NE(third, nullptr);
        ASSERT_EQ(third->RefCount(), 1u);
        EXPECT_EQ(third->GetRef(0)->firstRow, 7);
        EXPECT_EQ(third->Title(), nullptr);
        // The record that ended the group is the next to be read.
        EXPECT_EQ(NextRecordNumber(reader), 0x00E5);
    }
}

TEST(XlFeatureGroupReading, TableFeaturesUpToTheNextRecord) {
    Bytes sheet;
    sheet.record(kWindow2, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    sheet.record(kFeature11, Table(kFeature11, "Sales", 0, 9, false, "Region"));
    sheet.record(kFeature11, Table(kFeature11, "Costs", 20, 30, true, "Item"));
    sheet.record(kFeature12, Table(kFeature12, "Later", 40, 41, false, "X"));  // not read with the group
    SheetFile file(sheet);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), u""), 0);

    XlCollection tables;
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        reader.ReadTableFeatures(&tables);
        ASSERT_EQ(tables.Count(), 2u);
        auto* sales = dynamic_cast<XlList*>(tables.Record(0));
        auto* costs = dynamic_cast<XlList*>(tables.Record(1));
        ASSERT_NE(sales, nullptr);
        ASSERT_NE(costs, nullptr);
        EXPECT_EQ(sales->name.ToU16(), u"Sales");
        EXPECT_EQ(sales->range.firstRow, 0);
        EXPECT_EQ(sales->range.lastRow, 9);
        EXPECT_EQ(sales->range.lastColumn, 1);
        EXPECT_EQ(sales->hasHeaderRow, 1);
        EXPECT_EQ(sales->hasTotalsRow, 0);
        ASSERT_EQ(sales->ColumnCount(), 1u);
        EXPECT_EQ(sales->GetColumn(0)->fieldName.ToU16(), u"Region");
        EXPECT_EQ(sales->GetColumn(0)->caption.ToU16(), u"Region");
        EXPECT_EQ(costs->name.ToU16(), u"Costs");
        EXPECT_EQ(costs->range.firstRow, 20);
        EXPECT_EQ(costs->hasTotalsRow, 1);
        ASSERT_EQ(costs->ColumnCount(), 1u);
        EXPECT_EQ(costs->GetColumn(0)->fieldName.ToU16(), u"Item");
        EXPECT_EQ(NextRecordNumber(reader), kFeature12);
    }
}

// A sheet without either group leaves both destinations empty, even when they
// held records before.
TEST(XlFeatureGroupReading, SheetWithoutTheGroups) {
    Bytes sheet;
    sheet.record(kWindow2, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    SheetFile withTables(Bytes(sheet).record(kFeature11, Table(kFeature11, "T", 0, 1, false, "C"))
                             .record(kFeat, ProtectedRange("R", {0, 0, 0, 0}, 0)));
    XlCollection tables;
    XlRangeProtectionTable ranges;
    {
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(withTables.path.c_str(), u""), 0);
        reader.ReadTableFeatures(&tables);
        reader.ReadFeatures(&ranges);
        ASSERT_EQ(tables.Count(), 1u);
        ASSERT_EQ(ranges.Count(), 1u);
    }
    SheetFile without(sheet);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(without.path.c_str(), u""), 0);
    reader.ReadTableFeatures(&tables);
    reader.ReadFeatures(&ranges);
    EXPECT_EQ(tables.Count(), 0u);
    EXPECT_EQ(ranges.Count(), 0u);
}

}  // namespace
