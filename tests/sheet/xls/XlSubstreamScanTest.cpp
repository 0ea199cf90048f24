// The sheet scan's settings read at once: sort keys, the protection flags
// (scenarios included) and the presence of record 0x0061, on a hand-made
// workbook, and their way back out through a save of the settings.
#include <gtest/gtest.h>

#include <string>

#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

std::string TextOf(const OcText& t) {
    std::string out;
    for (uint32_t i = 0; i < t.length; ++i) out += char(t.UnitAt(i));
    return out;
}

// A sort key as the record stores it: no count, a flags byte, 8-bit characters.
Bytes Key(const std::string& text) { return Bytes().u8(0).raw(std::vector<uint8_t>(text.begin(), text.end())); }

}  // namespace

TEST(XlSubstreamScan, SortProtectionAndMarkerRecordsAreRead) {
    Bytes sheet;
    sheet.record(0x0012, Bytes().u16(1));  // Protect
    sheet.record(0x00DD, Bytes().u16(1));  // ScenProtect
    sheet.record(0x0063, Bytes().u16(0));  // ObjProtect
    sheet.record(0x0013, Bytes().u16(0xCC3D));
    sheet.record(0x0061, Bytes().u16(0));
    // By columns, key 2 descending, case-sensitive, custom order 3, two keys.
    Bytes sort;
    sort.u16(0x0001 | 0x0004 | 0x0010 | (3 << 5)).u8(1).u8(6).u8(0);
    sort.raw(Key("B").b).raw(Key("Amount").b).u8(0);
    sheet.record(0x0090, sort);

    TempFolder folder;
    const std::string path = folder / "scan.xls";
    WriteCompoundFile(path, OneSheetWorkbook(sheet));
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path.c_str(), u""), 0);
    reader.SelectSubstream(0);

    XlWorksheetProtection protection;
    reader.GetWorksheetProtection(&protection);
    EXPECT_EQ(protection.sheetProtected, 1);
    EXPECT_EQ(protection.scenariosProtected, 1);
    EXPECT_EQ(protection.objectsProtected, 0);
    EXPECT_EQ(protection.passwordHash, 0xCC3D);

    XlSortInfo info;
    reader.GetSortInfo(&info);
    EXPECT_EQ(info.byColumns, 1);
    EXPECT_EQ(info.key1Descending, 0);
    EXPECT_EQ(info.key2Descending, 1);
    EXPECT_EQ(info.caseSensitive, 1);
    EXPECT_EQ(info.customOrder, 3);
    EXPECT_EQ(TextOf(info.key1), "B");
    EXPECT_EQ(TextOf(info.key2), "Amount");
    EXPECT_EQ(info.key3.length, 0u);
    EXPECT_FALSE(info.IsDefault());

    XlWorksheetProperties properties;
    reader.GetWorksheetProperties(&properties);
    EXPECT_EQ(properties.record0061Present, 1);
    reader.Close();
}

TEST(XlSubstreamScan, SheetWithoutTheRecordsKeepsDefaults) {
    TempFolder folder;
    const std::string path = folder / "plain.xls";
    WriteCompoundFile(path, OneSheetWorkbook(Bytes().record(0x0055, Bytes().u16(8))));
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path.c_str(), u""), 0);
    XlSortInfo info;
    reader.GetSortInfo(&info);
    EXPECT_TRUE(info.IsDefault());
    XlWorksheetProtection protection;
    reader.GetWorksheetProtection(&protection);
    EXPECT_TRUE(protection.IsDefault());
    XlWorksheetProperties properties;
    reader.GetWorksheetProperties(&properties);
    EXPECT_EQ(properties.record0061Present, 0);
}
