// The phonetic settings of a sheet, the drawing selection record and the pointer
// arrays they keep their items in.
#include <gtest/gtest.h>

#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlPhoneticTable.h"
#include "base/core/CsException.h"

namespace {

XlRef* Range(uint16_t row) {
    auto* r = new XlRef(true);
    r->firstRow = r->lastRow = row;
    r->firstColumn = r->lastColumn = 0;
    return r;
}

TEST(XlPhoneticTable, DefaultsBeforeAndAfterReset) {
    XlObjectFactory factory;
    std::unique_ptr<XlObject> made(factory.CreateObject(37));
    auto* table = dynamic_cast<XlPhoneticTable*>(made.get());
    ASSERT_NE(table, nullptr);
    auto check = [](const XlPhoneticTable& t) {
        EXPECT_EQ(t.font, 0);
        EXPECT_EQ(t.phoneticType, 3);
        EXPECT_EQ(t.alignment, 1);
        EXPECT_EQ(t.flagBit4, 1);
        EXPECT_EQ(t.flagBit5, 1);
        EXPECT_EQ(t.flagBit6, 0);
        EXPECT_EQ(t.RangeCount(), 0u);
    };
    check(*table);
    table->font = 7;
    table->phoneticType = 1;
    table->alignment = 2;
    table->flagBit4 = table->flagBit5 = 0;
    table->flagBit6 = 1;
    table->AddRange(Range(1));
    table->Reset();
    check(*table);
}

TEST(XlPhoneticTable, RangesKeepOrderAcrossGrowthAndCheckTheirIndex) {
    XlPhoneticTable table;
    for (uint16_t i = 0; i < 11; ++i) table.AddRange(Range(i));
    ASSERT_EQ(table.RangeCount(), 11u);
    for (uint16_t i = 0; i < 11; ++i) EXPECT_EQ(table.GetRange(i)->firstRow, i);
    try {
        table.GetRange(11);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
    try {
        table.AddRange(nullptr);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1003);
    }
    table.ClearRanges();
    EXPECT_EQ(table.RangeCount(), 0u);
}

TEST(XlPhoneticTable, PointerArrayGrowsByItsStep) {
    ChVector<XlRef*> refs(10);
    XlRef items[11];
    for (int i = 0; i < 10; ++i) refs.Append(&items[i]);
    EXPECT_EQ(refs.GetCapacity(), 10u);
    refs.Append(&items[10]);
    EXPECT_EQ(refs.GetCapacity(), 20u);
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(refs.At(i), &items[i]);
}

TEST(XlMsoDrawingSelection, DefaultRecordCarriesNoBytesUntilGiven) {
    XlMsoDrawingSelection selection;
    EXPECT_EQ(selection.RecordNumber(), 0x00ED);
    EXPECT_EQ(selection.Length(), 0);
    EXPECT_EQ(selection.Version(), 9);
    EXPECT_EQ(selection.Data(), nullptr);
    EXPECT_EQ(selection.DataLength(), 0u);
    selection.SetData(new uint8_t[3]{1, 2, 3}, 3);
    EXPECT_EQ(selection.DataLength(), 3u);
    selection.SetData(new uint8_t[1]{9}, 1);
    ASSERT_EQ(selection.DataLength(), 1u);
    EXPECT_EQ(selection.Data()[0], 9);
}

}  // namespace
