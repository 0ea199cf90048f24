// Record groups of one hand-made sheet that follow each other directly: each
// group reader takes its own records in stream order (a tool tip with the link
// before it, consolidation records in any order, filters without a filter-mode
// marker) and leaves the stream at the first record of the next group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlWorkbookStream.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

const uint8_t kHyperlinkClsid[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                     0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};

// A link to a place in the workbook from the cell in row.
Bytes Link(uint16_t row, const std::u16string& place) {
    Bytes b;
    b.u16(row).u16(row).u16(0).u16(0).raw(std::vector<uint8_t>(kHyperlinkClsid, kHyperlinkClsid + 16)).u32(2).u32(0x08);
    b.u32(uint32_t(place.size() + 1));
    for (char16_t c : place) b.u16(c);
    return b.u16(0);
}

Bytes ToolTip(uint16_t row, const std::u16string& text) {
    Bytes b;
    b.u16(0x0800).u16(row).u16(row).u16(0).u16(0);
    for (char16_t c : text) b.u16(c);
    return b.u16(0);
}

Bytes Filter(uint16_t column) {
    Bytes b;
    b.u16(column).u16(0);
    for (int i = 0; i < 20; ++i) b.u8(0);
    return b;
}

Bytes Scenario(const std::string& name) {
    return Bytes().u16(0).u8(0).u8(0).u8(uint32_t(name.size())).u8(0).u8(0).u8(0).str8(name);
}

std::vector<uint16_t> Numbers(const XlCollection& records) {
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < records.Count(); ++i) out.push_back(records.Record(i)->RecordNumber());
    return out;
}

TEST(XlRecordGroupRuns, EachGroupTakesItsRecordsAndStopsAtTheNext) {
    Bytes sheet;
    sheet.record(0x01B8, Link(1, u"A1"));
    sheet.record(0x01B8, Link(2, u"B2"));
    sheet.record(0x0800, ToolTip(2, u"tip"));
    sheet.record(0x009D, Bytes().u16(2));  // no filter-mode marker before it
    sheet.record(0x009E, Filter(0));
    sheet.record(0x009E, Filter(1));
    sheet.record(0x0050, Bytes().u16(9).u16(1).u16(0).u16(1));
    sheet.record(0x0052, Bytes().u16(1).u8(0).str8("N").u16(0));
    sheet.record(0x0051, Bytes().u16(0).u16(4).u8(0).u8(1).u16(0));
    sheet.record(0x0052, Bytes().u16(1).u8(0).str8("M").u16(0));
    sheet.record(0x00AE, Bytes().u16(2).u16(0).u16(0xFFFF).u16(0));
    sheet.record(0x00AF, Scenario("Best"));
    sheet.record(0x00AF, Scenario("Worst"));
    sheet.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    TempFolder tmp;
    const std::string path = tmp / "runs.xls";
    WriteCompoundFile(path, OneSheetWorkbook(sheet));
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path.c_str(), u""), 0);

    XlHyperlinkTable links;
    reader.ReadHyperlinks(&links);
    EXPECT_EQ(Numbers(links), (std::vector<uint16_t>{0x01B8, 0x01B8, 0x0800}));
    ASSERT_EQ(links.Count(), 3u);
    EXPECT_EQ(static_cast<XlHLink*>(links.Record(1))->Location()->ToU16(), u"B2");
    ASSERT_NE(static_cast<XlHLinkToolTip*>(links.Record(2))->Text(), nullptr);
    EXPECT_EQ(NextRecordNumber(reader), 0x009D);

    XlAutoFilterTable filters;
    reader.ReadAutoFilters(&filters);
    EXPECT_EQ(filters.filterMode, 0);
    EXPECT_EQ(filters.arrowCount, 2);
    ASSERT_EQ(filters.AutoFilterCount(), 2u);
    EXPECT_EQ(filters.GetAutoFilter(1)->column, 1);
    EXPECT_EQ(NextRecordNumber(reader), 0x0050);

    XlDataConsolidationInfo consolidation;
    reader.ReadDataConsolidation(&consolidation);
    EXPECT_EQ(Numbers(consolidation), (std::vector<uint16_t>{0x0050, 0x0052, 0x0051, 0x0052}));
    EXPECT_EQ(NextRecordNumber(reader), 0x00AE);

    XlScenarioTable scenarios;
    reader.ReadScenarios(&scenarios);
    EXPECT_EQ(Numbers(scenarios), (std::vector<uint16_t>{0x00AE, 0x00AF, 0x00AF}));
    ASSERT_EQ(scenarios.Count(), 3u);
    EXPECT_EQ(static_cast<XlScenario*>(scenarios.Record(2))->Name()->ToU16(), u"Worst");
    EXPECT_EQ(NextRecordNumber(reader), 0x023E);

    // A second call reads the same group again.
    reader.ReadHyperlinks(&links);
    EXPECT_EQ(links.Count(), 3u);
    EXPECT_EQ(NextRecordNumber(reader), 0x009D);
}

}  // namespace
