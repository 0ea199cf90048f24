// The record groups a save carries over, written through the writer interface
// (XlWriter, and the format-neutral OcWriter for the macro project) and read back
// with the reader's group readers: routing, pivot caches and views, custom views,
// protected ranges, scenarios, notes, consolidation, phonetic settings and
// autofilters, each checked on the file's bytes, through the reader and against
// the independent Python walker.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlRows.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlPhoneticTable.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "RXF_Excel/src/XlObjectModel/XlWriter.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "base/oc/OcMacros.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlBinaryWriter.h"
#include "tests/sheet/xls/BiffWalk.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"
#include "tests/sheet/xls/XlWriterTestSupport.h"
#include "tests/support/TempFolder.h"

using xlstest::Bytes;

namespace {

// A whole record: header and payload.
using Whole = std::vector<uint8_t>;
using Records = std::vector<std::unique_ptr<XlRecord>>;

Whole R(uint16_t number, const Bytes& payload) { return Bytes().record(number, payload).b; }

// A record of the model read from its bytes, of the class the record factory
// gives its number; a line-item record gets its field count first.
std::unique_ptr<XlRecord> ReadRecord(const Whole& whole, int16_t lineFields = -1) {
    TempFolder tmp;
    const std::string path = tmp / "record.cfb";
    xlstest::WriteCompoundFile(path, whole);
    void* file = FileOps_fopen(path.c_str(), "rb");
    std::unique_ptr<XlRecord> record;
    {
        SsrwOORootStorage root;
        root.Open(file, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
        XlParserVisitor parser(in.get());
        parser.SetSkipGeneric(false);
        XlHeader header;
        parser.ReadHeader(header, XlVersion::Biff8);
        record.reset(createRecordForHeader(header));
        if (auto* lines = dynamic_cast<XlSxLi*>(record.get()); lines && lineFields >= 0)
            lines->SetIndexCount(lineFields);
        record->Accept(parser);
        in.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    return record;
}

Records ReadRecords(const std::vector<Whole>& wholes) {
    Records out;
    for (const Whole& w : wholes) out.push_back(ReadRecord(w));
    return out;
}

template <class C>
void Fill(C& collection, Records records) {
    for (auto& r : records) collection.Add(r.release());
}

std::vector<Whole> Rewritten(const XlCollection& records) {
    std::vector<Whole> out;
    for (uint32_t i = 0; i < records.Count(); ++i) out.push_back(xlspayload::Write(*records.Record(i)));
    return out;
}

void Append(std::vector<Whole>& to, const std::vector<Whole>& more) { to.insert(to.end(), more.begin(), more.end()); }

// --- the records of the cases -------------------------------------------------------------------

Bytes DocRoute() {
    Bytes route = Bytes().u16(2).u16(0).u16(0).u16(0x0003);
    for (int i = 0; i < 6; ++i) route.u16(0);
    return route.u32(0);
}

Bytes UserBView(uint32_t width, const char* name) {
    Bytes window;
    window.u32(0).u32(0);
    for (int i = 0; i < 16; ++i) window.u8(uint8_t(i + 1));
    window.u32(10).u32(20).u32(width).u32(200).u16(600).u16(0).u16(0x3F3F).u16(0).u16(0);
    return window.u16(uint16_t(std::string(name).size())).u8(0).str8(name);
}

Bytes UserSViewBegin(uint8_t id) {
    Bytes begin;
    for (int i = 0; i < 16; ++i) begin.u8(uint8_t(i + id));
    begin.u32(1).u32(100).u32(64).u32(3).u32(0).u16(0).u16(0).u16(0).u16(0);
    return begin.u32(0).u32(0).u32(0).u32(0).u16(0).u16(0);
}

// A protected range A3:F11 with the title "Pw".
Bytes Feature() {
    Bytes b = Bytes().u32(0x0868).u32(0).u32(0).u32(2).u16(0).u8(0).u16(1).u32(0).u16(0);
    return b.u16(2).u16(10).u16(0).u16(5).u32(0).u32(0x83AF).u16(2).u8(0).str8("Pw");
}

Bytes ScenarioManager() { return Bytes().u16(1).u16(0).u16(0xFFFF).u16(1).u16(4).u16(4).u16(1).u16(1); }

Bytes Scenario() {
    return Bytes()
        .u16(2).u8(1).u8(0).u8(4).u8(2).u8(3)
        .u8(0).str8("Best")
        .u16(3).u8(0).str8("Bob")
        .u16(2).u8(0).str8("ok")
        .u16(1).u16(1).u16(2).u16(1)
        .u16(2).u8(0).str8("10").u16(1).u8(0).str8("5")
        .u16(0).u16(9);
}

Bytes Note(uint16_t row, uint16_t id, const char* author) {
    return Bytes().u16(row).u16(2).u16(2).u16(id).u16(uint16_t(std::string(author).size())).u8(0).str8(author);
}

// A pivot table view at C3:J4 with its counts of row and column fields.
Bytes SxView(uint16_t rowFields, uint16_t columnFields) {
    Bytes b;
    b.u16(2).u16(9).u16(0).u16(3);
    b.u16(2).u16(3).u16(1).u16(0).u16(0).u16(1).u16(0xFFFF);
    b.u16(rowFields + columnFields).u16(rowFields).u16(columnFields).u16(0).u16(1);
    b.u16(4).u16(2).u16(0).u16(0).u16(0).u16(0);
    return b;
}

Bytes LineItem(uint16_t n, uint16_t firstIndex) {
    Bytes b;
    b.u16(0).u16(0).u16(n ? n - 1 : 0).u16(0);
    for (uint16_t i = 0; i < n; ++i) b.u16(firstIndex + i);
    return b;
}

// One condition "= 1.5" on the filter range's second column.
Bytes AutoFilter() {
    return Bytes().u16(1).u16(0).u8(4).u8(2).u32(0).u32(0x3FF80000).u8(0).u8(0).u32(0).u32(0);
}

// --- the cases ----------------------------------------------------------------------------------

struct GroupCase {
    const char* name;
    bool sheet;                  // a group of the sheet substream, else of the globals
    std::vector<Whole> records;  // what the file holds for the group, in order
    // Hands the group to the writer; the sheet's BOF is written already.
    std::function<void(XlWriter&, const GroupCase&)> write;
    // Reads the group back and gives its records as the writer visitor writes them.
    std::function<std::vector<Whole>(XlBinaryReader&)> read;
    std::vector<uint16_t> absent;  // numbers the file must not hold
};

std::vector<GroupCase> Cases() {
    std::vector<GroupCase> cases;

    cases.push_back({"routing slip and its recipients", false,
                     {R(0x00B8, DocRoute()), R(0x00B9, Bytes().u16(4).u32(2).str8("Ann").u8(0).u8(1).u8(2)),
                      R(0x00B9, Bytes().u16(0).u32(0))},
                     [](XlWriter& w, const GroupCase& c) {
                         XlRouting routing;
                         Fill(routing, ReadRecords(c.records));
                         w.WriteRouting(&routing);
                     },
                     [](XlBinaryReader& r) {
                         XlRouting routing;
                         r.ReadRouting(&routing);
                         return Rewritten(routing);
                     }});

    cases.push_back({"two pivot cache descriptions", false,
                     {R(0x00D5, Bytes().u16(1)), R(0x00E3, Bytes().u16(2)), R(0x00D5, Bytes().u16(2))},
                     [](XlWriter& w, const GroupCase& c) {
                         XlPivotInfoTable caches;
                         auto* first = new XlPivotInfo();
                         caches.AppendPivotInfo(first);
                         first->Add(ReadRecord(c.records[0]).release());
                         first->Add(ReadRecord(c.records[1]).release());
                         auto* second = new XlPivotInfo();
                         caches.AppendPivotInfo(second);
                         second->Add(ReadRecord(c.records[2]).release());
                         w.WritePivotInfo(&caches);
                     },
                     [](XlBinaryReader& r) {
                         XlPivotInfoTable caches;
                         r.ReadPivotInfos(&caches);
                         std::vector<Whole> out;
                         EXPECT_EQ(caches.PivotInfoCount(), 2u);
                         for (uint32_t i = 0; i < caches.PivotInfoCount(); ++i)
                             Append(out, Rewritten(*caches.GetPivotInfo(i)));
                         return out;
                     }});

    cases.push_back({"workbook custom view windows", false,
                     {R(0x01A9, UserBView(300, "V")), R(0x01A9, UserBView(400, "Wide"))},
                     [](XlWriter& w, const GroupCase& c) {
                         XlCustomViewInfoTable views;
                         Fill(views, ReadRecords(c.records));
                         w.WriteCustomViewInfo(&views);
                     },
                     [](XlBinaryReader& r) {
                         XlCustomViewInfoTable views;
                         r.ReadCustomViewInfos(&views);
                         return Rewritten(views);
                     }});

    cases.push_back({"protected range", true,
                     {R(0x0868, Feature())},
                     [](XlWriter& w, const GroupCase& c) {
                         XlRangeProtectionTable ranges;
                         Fill(ranges, ReadRecords(c.records));
                         w.WriteRangeProtection(&ranges);
                     },
                     [](XlBinaryReader& r) {
                         XlRangeProtectionTable ranges;
                         r.ReadFeatures(&ranges);
                         return Rewritten(ranges);
                     }});

    cases.push_back({"scenario manager and its scenario", true,
                     {R(0x00AE, ScenarioManager()), R(0x00AF, Scenario())},
                     [](XlWriter& w, const GroupCase& c) {
                         XlScenarioTable scenarios;
                         Fill(scenarios, ReadRecords(c.records));
                         w.WriteScenarios(&scenarios);
                     },
                     [](XlBinaryReader& r) {
                         XlScenarioTable scenarios;
                         r.ReadScenarios(&scenarios);
                         return Rewritten(scenarios);
                     }});

    cases.push_back({"two notes", true,
                     {R(0x001C, Note(1, 1, "Ann")), R(0x001C, Note(5, 2, "Bo"))},
                     [](XlWriter& w, const GroupCase& c) {
                         XlNoteTable notes;
                         Fill(notes, ReadRecords(c.records));
                         w.WriteNotes(&notes);
                     },
                     [](XlBinaryReader& r) {
                         XlNoteTable notes;
                         r.ReadNoteTable(&notes);
                         return Rewritten(notes);
                     }});

    // The pivot table group may be written once per table.
    cases.push_back({"two pivot tables with their line items", true,
                     {R(0x00B0, SxView(1, 2)), R(0x00B5, Bytes().raw(LineItem(1, 7).b).raw(LineItem(1, 8).b)),
                      R(0x00B5, LineItem(2, 4)), R(0x00B0, SxView(2, 0)), R(0x00B5, LineItem(2, 1))},
                     [](XlWriter& w, const GroupCase& c) {
                         XlPivotTable first;
                         first.Add(ReadRecord(c.records[0]).release());
                         first.Add(ReadRecord(c.records[1], 1).release());
                         first.Add(ReadRecord(c.records[2], 2).release());
                         w.WritePivotTables(&first);
                         XlPivotTable second;
                         second.Add(ReadRecord(c.records[3]).release());
                         second.Add(ReadRecord(c.records[4], 2).release());
                         w.WritePivotTables(&second);
                     },
                     [](XlBinaryReader& r) {
                         std::vector<Whole> out;
                         for (int i = 0; i < 2; ++i) {
                             XlPivotTable table;
                             r.ReadPivotTable(&table);
                             Append(out, Rewritten(table));
                         }
                         return out;
                     }});

    cases.push_back({"data consolidation with its sources", true,
                     {R(0x0050, Bytes().u16(4).u16(1).u16(0).u16(1)),
                      R(0x0051, Bytes().u16(0).u16(9).u8(0).u8(2).u16(2).u8(0).str8("ab").u8(0)),
                      R(0x0052, Bytes().u16(3).u8(0).str8("Tot").u16(0))},
                     [](XlWriter& w, const GroupCase& c) {
                         XlDataConsolidationInfo consolidation;
                         Fill(consolidation, ReadRecords(c.records));
                         w.WriteDataConsolidation(&consolidation);
                     },
                     [](XlBinaryReader& r) {
                         XlDataConsolidationInfo consolidation;
                         r.ReadDataConsolidation(&consolidation);
                         return Rewritten(consolidation);
                     }});

    cases.push_back({"two custom views of the sheet", true,
                     {R(0x01AA, UserSViewBegin(1)),
                      R(0x001D, Bytes().u8(0).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0)),
                      R(0x01AB, Bytes().u16(1)), R(0x01AA, UserSViewBegin(7)), R(0x01AB, Bytes().u16(0))},
                     [](XlWriter& w, const GroupCase& c) {
                         XlCustomViewTable views;
                         auto* first = new XlCustomView();
                         views.AddView(first);
                         for (int i = 0; i < 3; ++i) first->Add(ReadRecord(c.records[size_t(i)]).release());
                         auto* second = new XlCustomView();
                         views.AddView(second);
                         for (int i = 3; i < 5; ++i) second->Add(ReadRecord(c.records[size_t(i)]).release());
                         w.WriteCustomViews(&views);
                     },
                     [](XlBinaryReader& r) {
                         XlCustomViewTable views;
                         r.ReadCustomViews(&views);
                         std::vector<Whole> out;
                         EXPECT_EQ(views.ViewCount(), 2u);
                         for (uint32_t i = 0; i < views.ViewCount(); ++i) Append(out, Rewritten(*views.GetView(i)));
                         return out;
                     }});

    // Font 3, type 1, alignment 0, the flags of bits 4 and 5; B3:F5 and H1:H1.
    cases.push_back({"phonetic settings with two ranges", true,
                     {R(0x00EF, Bytes().u16(3).u16(0x0031).u16(2).u16(2).u16(4).u16(1).u16(5).u16(0).u16(0).u16(7).u16(7))},
                     [](XlWriter& w, const GroupCase&) {
                         XlPhoneticTable table;
                         table.font = 3;
                         table.phoneticType = 1;
                         table.alignment = 0;
                         table.flagBit4 = 1;
                         table.flagBit5 = 1;
                         table.flagBit6 = 0;
                         auto* first = new XlRef();
                         first->firstRow = 2;
                         first->lastRow = 4;
                         first->firstColumn = 1;
                         first->lastColumn = 5;
                         table.AddRange(first);
                         auto* second = new XlRef();
                         second->firstRow = second->lastRow = 0;
                         second->firstColumn = second->lastColumn = 7;
                         table.AddRange(second);
                         w.WritePhonetic(&table);
                     },
                     [](XlBinaryReader& r) {
                         r.SelectSubstream(0);
                         XlPhoneticTable table;
                         r.ReadPhoneticTable(&table);
                         XlRubi record;
                         record.font = table.font;
                         record.phoneticType = table.phoneticType;
                         record.alignment = table.alignment;
                         record.flagBit4 = table.flagBit4;
                         record.flagBit5 = table.flagBit5;
                         record.flagBit6 = table.flagBit6;
                         record.ownsRanges = 0;
                         for (uint32_t i = 0; i < table.RangeCount(); ++i) record.AddRange(table.GetRange(i));
                         return std::vector<Whole>{xlspayload::Write(record)};
                     }});

    // Autofilters are placed by the caller: here after the scenarios.
    auto writeFilters = [](uint8_t filterMode, int16_t arrows) {
        return [filterMode, arrows](XlWriter& w, const GroupCase& c) {
            XlScenarioTable none;
            w.WriteScenarios(&none);
            XlAutoFilterTable filters;
            filters.filterMode = filterMode;
            filters.arrowCount = arrows;
            for (const Whole& whole : c.records) {
                if (whole[0] != 0x9E) continue;
                auto record = ReadRecord(whole);
                filters.AddAutoFilter(static_cast<XlAutoFilter*>(record.release()));
            }
            w.WriteAutoFilters(&filters);
        };
    };
    auto readFilters = [](XlBinaryReader& r) {
        XlAutoFilterTable filters;
        r.ReadAutoFilters(&filters);
        std::vector<Whole> out;
        if (filters.filterMode) out.push_back(R(0x009B, Bytes()));
        if (filters.arrowCount) out.push_back(R(0x009D, Bytes().u16(uint16_t(filters.arrowCount))));
        for (uint32_t i = 0; i < filters.AutoFilterCount(); ++i)
            out.push_back(xlspayload::Write(*filters.GetAutoFilter(i)));
        return out;
    };
    cases.push_back({"filtered range with one condition", true,
                     {R(0x009B, Bytes()), R(0x009D, Bytes().u16(3)), R(0x009E, AutoFilter())}, writeFilters(1, 3),
                     readFilters});
    // Drop-down arrows with no condition set yet keep their AutoFilterInfo.
    cases.push_back({"filter arrows without conditions", true, {R(0x009D, Bytes().u16(2))}, writeFilters(0, 2),
                     readFilters, {0x009B, 0x009E}});
    cases.push_back({"filter mode without arrows writes nothing", true, {}, writeFilters(1, 0), readFilters,
                     {0x009B, 0x009D, 0x009E}});
    return cases;
}

// Where the records of the group start in the file's records, or the count.
size_t FindGroup(const std::vector<xlstest::RawRecord>& file, const std::vector<Whole>& group) {
    for (size_t i = 0; i + group.size() <= file.size(); ++i) {
        bool all = true;
        for (size_t k = 0; k < group.size() && all; ++k)
            all = file[i + k].number == uint16_t(group[k][0] | group[k][1] << 8) &&
                  file[i + k].payload == xlspayload::Payload(group[k]);
        if (all) return i;
    }
    return file.size();
}

// The file's records of the group's numbers, for a failure message.
std::string Listing(const std::vector<xlstest::RawRecord>& file, const std::vector<Whole>& group) {
    std::string out;
    char buffer[8];
    for (const auto& r : file) {
        bool wanted = false;
        for (const Whole& w : group) wanted |= r.number == uint16_t(w[0] | w[1] << 8);
        if (!wanted) continue;
        std::snprintf(buffer, sizeof buffer, "%04X:", r.number);
        out += buffer;
        for (uint8_t b : r.payload) {
            std::snprintf(buffer, sizeof buffer, " %02X", b);
            out += buffer;
        }
        out += "\n";
    }
    return out;
}

TEST(XlWriterInterfaceGroups, CarriedGroupsWrittenThroughTheInterfaceReadBackUnchanged) {
    xlstest::InstallDefaultFileOps();
    for (const GroupCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = dir / "groups.xls";
        {
            XlBinaryWriter writer;
            writer.Create(path);
            XlWriter& w = writer;
            if (c.sheet) {
                XlSheetInfo info;
                w.WriteSheetInfo(&info, -1);
            }
            c.write(w, c);
            writer.Close();
        }

        // The file holds the group's records in their order, in the right substream.
        const auto file = xlstest::RawRecords(path);
        size_t secondBof = 1;
        while (secondBof < file.size() && file[secondBof].number != 0x0809) ++secondBof;
        ASSERT_LT(secondBof, file.size());
        if (!c.records.empty()) {
            const size_t at = FindGroup(file, c.records);
            EXPECT_LT(at, file.size()) << "the group's records are not in the file in their order:\n"
                                       << Listing(file, c.records);
            if (at < file.size()) EXPECT_EQ(at > secondBof, c.sheet);
        }
        for (const auto& r : file)
            for (uint16_t number : c.absent) EXPECT_NE(r.number, number) << "record at " << r.position;

        // The group reader gives back what was written.
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(path, u""), 0);
        if (c.sheet) reader.SelectSubstream(0);
        EXPECT_EQ(c.read(reader), c.records);
        reader.Close();

        // The independent walker sees a sound stream with the group's records.
        if (!biffwalk::Available()) continue;
        const biffwalk::Walk walk = biffwalk::Run(path);
        ASSERT_TRUE(walk.ran);
        EXPECT_TRUE(walk.errors.empty()) << walk.errors.front();
        size_t k = 0;
        for (const biffwalk::Record& r : walk.records) {
            if (k == c.records.size()) break;
            const Whole& want = c.records[k];
            if (r.number == uint16_t(want[0] | want[1] << 8) && r.length == want.size() - 4) ++k;
        }
        EXPECT_EQ(k, c.records.size());
    }
}

// All the sheet groups in one substream: each lands in its place of the group
// order whatever else the sheet holds, and each reader finds its own.
TEST(XlWriterInterfaceGroups, SheetGroupsTogetherKeepTheirOrder) {
    xlstest::InstallDefaultFileOps();
    const std::vector<GroupCase> cases = Cases();
    // In the file's group order; the autofilter goes after the scenarios. The
    // pivot table reader takes every record up to the sheet's window, so the
    // consolidation group, which lies between them, is left out here.
    const char* order[] = {"protected range",
                           "scenario manager and its scenario",
                           "two notes",
                           "two pivot tables with their line items",
                           "two custom views of the sheet",
                           "phonetic settings with two ranges"};
    auto find = [&](const std::string& name) -> const GroupCase& {
        for (const GroupCase& c : cases)
            if (name == c.name) return c;
        throw std::runtime_error(name);
    };
    TempFolder dir;
    const std::string path = dir / "sheet.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlWriter& w = writer;
        XlSheetInfo info;
        w.WriteSheetInfo(&info, -1);
        find(order[0]).write(w, find(order[0]));
        const GroupCase& scenarios = find(order[1]);
        scenarios.write(w, scenarios);
        XlAutoFilterTable filters;
        filters.arrowCount = 4;
        w.WriteAutoFilters(&filters);
        for (size_t i = 2; i < std::size(order); ++i) find(order[i]).write(w, find(order[i]));
        writer.Close();
    }
    const auto file = xlstest::RawRecords(path);
    size_t last = 0;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        const size_t at = FindGroup(file, find(name).records);
        ASSERT_LT(at, file.size());
        EXPECT_GT(at, last);
        last = at;
    }
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    reader.SelectSubstream(0);
    for (const char* name : order) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find(name).read(reader), find(name).records);
    }
    XlAutoFilterTable filters;
    reader.ReadAutoFilters(&filters);
    EXPECT_EQ(filters.arrowCount, 4);
}

// The sort settings: one Sort record of the flags and the key texts, its
// length from the keys; read back into the same settings.
TEST(XlWriterInterfaceGroups, SortSettingsWithTwoKeys) {
    xlstest::InstallDefaultFileOps();
    TempFolder dir;
    const std::string path = dir / "sort.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlWriter& w = writer;
        XlSheetInfo info;
        w.WriteSheetInfo(&info, -1);
        XlSortInfo sort;
        sort.byColumns = 1;
        sort.key2Descending = 1;
        std::unique_ptr<XlString> a(xlstest::Narrow("A")), bc(xlstest::Narrow("Bc"));
        sort.key1 = a->Text();
        sort.key2 = bc->Text();
        w.WriteSortInfo(&sort);
        writer.Close();
    }
    const auto file = xlstest::RawRecords(path);
    std::vector<std::vector<uint8_t>> sorts;
    for (const auto& r : file)
        if (r.number == 0x0090) sorts.push_back(r.payload);
    ASSERT_EQ(sorts.size(), 1u);
    // Flags, the three key lengths, each key as flags byte and characters, and
    // the byte that stands for a missing third key.
    EXPECT_EQ(sorts[0], Bytes().u16(0x0005).u8(1).u8(2).u8(0).u8(0).str8("A").u8(0).str8("Bc").u8(0x3F).b);

    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    reader.SelectSubstream(0);
    XlSortInfo back;
    reader.GetSortInfo(&back);
    EXPECT_EQ(back.byColumns, 1);
    EXPECT_EQ(back.key1Descending, 0);
    EXPECT_EQ(back.key2Descending, 1);
    EXPECT_EQ(xlstest::Utf8(back.key1), "A");
    EXPECT_EQ(xlstest::Utf8(back.key2), "Bc");
    EXPECT_EQ(back.key3.length, 0u);
}

// A writer with no file open refuses every operation of the interface with 3002
// and writes nothing anywhere, whatever the operation would write first.
TEST(XlWriterInterfaceGroups, EveryOperationRefusedWithoutAFile) {
    XlBinaryWriter closed;
    XlWriter& w = closed;
    XlFileProtection reserved;
    reserved.Reset();
    reserved.writeProtected = true;
    XlDocumentInfo info;
    XlDocumentProperties properties;
    XlDocumentPresentationTable windows;
    XlFontTable fonts;
    XlContentFormatTable formats;
    XlNameTable names;
    XlCellFormatTable cellFormats;
    XlSheetInfoTable sheets;
    XlStyleTable styles;
    XlStringTable strings;
    XlColorTable colors;
    XlLink link;
    XlXtiList xtis;
    XlLinkOperandTable operands;
    XlLinkTable links;
    XlDocumentProtection protection;
    XlPivotInfoTable caches;
    XlCustomViewInfoTable viewInfos;
    XlRouting routing;
    XlWorksheetProperties sheetProperties;
    XlSheetPresentationTable presentations;
    XlCell cell;
    XlRowProperties row;
    XlColumnTable columns;
    XlNoteTable notes;
    XlGraphicsInfo object;
    XlPivotTable pivot;
    XlImData image;
    XlConditionalFormatTable conditional;
    XlDataValidityTable validity;
    XlHyperlinkTable hyperlinks;
    XlScenarioTable scenarios;
    XlCalculationProperties calculation;
    XlCellTableInfo extent;
    XlPageProperties page;
    XlWorksheetProtection sheetProtection;
    XlSheetInfo sheet;
    XlSortInfo sort;
    XlCustomViewTable views;
    XlMergeTable merges;
    XlPhoneticTable phonetic;
    XlAutoFilterTable filters;
    filters.arrowCount = 2;
    XlDataConsolidationInfo consolidation;
    XlRangeProtectionTable ranges;
    XlDrawingChunk chunk;
    const uint8_t data[4] = {1, 2, 3, 4};
    chunk.data = data;
    chunk.size = chunk.total = 4;
    chunk.recordNumber = 0x00EC;
    EshRawAtom drawing(0xF11E, 0);
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"BeginDrawingRecord", [&] { w.BeginDrawingRecord(XlDrawingKind::Drawing, 8); }},
        {"WriteDrawingData", [&] { w.WriteDrawingData(chunk); }},
        {"WriteDrawingObject", [&] { w.WriteDrawingObject(&drawing); }},
        {"WriteDocumentProperties", [&] { w.WriteDocumentProperties(&properties); }},
        {"WriteDocumentPresentation", [&] { w.WriteDocumentPresentation(&windows); }},
        {"WriteFonts", [&] { w.WriteFonts(&fonts); }},
        {"WriteFormats", [&] { w.WriteFormats(&formats); }},
        {"WriteNames", [&] { w.WriteNames(&names); }},
        {"WriteCellFormats", [&] { w.WriteCellFormats(&cellFormats); }},
        {"WriteSheetInfoTable", [&] { w.WriteSheetInfoTable(&sheets); }},
        {"WriteStyles", [&] { w.WriteStyles(&styles); }},
        {"WriteStrings", [&] { w.WriteStrings(&strings); }},
        {"WriteColors", [&] { w.WriteColors(&colors); }},
        {"WriteLink", [&] { w.WriteLink(&link); }},
        {"WriteExternSheet", [&] { w.WriteExternSheet(&xtis); }},
        {"WriteLinkOperands", [&] { w.WriteLinkOperands(&operands); }},
        {"WriteLinks", [&] { w.WriteLinks(&links); }},
        {"WriteDocumentInfo", [&] { w.WriteDocumentInfo(&info); }},
        {"WriteFileProtection", [&] { w.WriteFileProtection(&reserved); }},
        {"WriteDocumentProtection", [&] { w.WriteDocumentProtection(&protection); }},
        {"WritePivotInfo", [&] { w.WritePivotInfo(&caches); }},
        {"WriteCustomViewInfo", [&] { w.WriteCustomViewInfo(&viewInfos); }},
        {"WriteRouting", [&] { w.WriteRouting(&routing); }},
        {"WriteWorksheetProperties", [&] { w.WriteWorksheetProperties(&sheetProperties); }},
        {"WriteSheetPresentation", [&] { w.WriteSheetPresentation(&presentations); }},
        {"WriteCell", [&] { w.WriteCell(&cell); }},
        {"WriteRow", [&] { w.WriteRow(&row); }},
        {"WriteColumns", [&] { w.WriteColumns(&columns); }},
        {"WriteNotes", [&] { w.WriteNotes(&notes); }},
        {"WriteGraphicsObject", [&] { w.WriteGraphicsObject(&object); }},
        {"WritePivotTables", [&] { w.WritePivotTables(&pivot); }},
        {"WriteImageData", [&] { w.WriteImageData(&image); }},
        {"WriteConditionalFormats", [&] { w.WriteConditionalFormats(&conditional); }},
        {"WriteDataValidity", [&] { w.WriteDataValidity(&validity); }},
        {"WriteHyperlinks", [&] { w.WriteHyperlinks(&hyperlinks); }},
        {"WriteScenarios", [&] { w.WriteScenarios(&scenarios); }},
        {"WriteCalculationProperties", [&] { w.WriteCalculationProperties(&calculation); }},
        {"WriteCellTableInfo", [&] { w.WriteCellTableInfo(&extent); }},
        {"WritePageProperties", [&] { w.WritePageProperties(&page); }},
        {"WriteWorksheetProtection", [&] { w.WriteWorksheetProtection(&sheetProtection); }},
        {"WriteSheetInfo", [&] { w.WriteSheetInfo(&sheet, 2); }},
        {"WriteSortInfo", [&] { w.WriteSortInfo(&sort); }},
        {"WriteCustomViews", [&] { w.WriteCustomViews(&views); }},
        {"WriteMergedCells", [&] { w.WriteMergedCells(&merges); }},
        {"WritePhonetic", [&] { w.WritePhonetic(&phonetic); }},
        {"WriteAutoFilters", [&] { w.WriteAutoFilters(&filters); }},
        {"WriteDataConsolidation", [&] { w.WriteDataConsolidation(&consolidation); }},
        {"WriteRangeProtection", [&] { w.WriteRangeProtection(&ranges); }},
    };
    for (const auto& [name, call] : operations) {
        SCOPED_TRACE(name);
        int32_t code = 0;
        try {
            call();
        } catch (const CsException& e) {
            code = e.code;
        }
        EXPECT_EQ(code, XlError::MalformedRecord);
    }
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_NO_THROW(closed.Close());
}

// A sheet announcing more row blocks than one Index record can list gets the
// most that fit; its record stays within one record and its last entry points
// at the block written.
TEST(XlWriterInterfaceGroups, IndexOfTooManyAnnouncedBlocksFitsInOneRecord) {
    xlstest::InstallDefaultFileOps();
    TempFolder dir;
    const std::string path = dir / "index.xls";
    {
        XlBinaryWriter writer;
        writer.Create(path);
        XlWriter& w = writer;
        XlSheetInfo info;
        w.WriteSheetInfo(&info, 5000);
        XlRowBlock block;
        auto* row = new XlCellRow();
        row->CreateProperties();
        row->Properties()->row = 3;
        block.AddRow(row);
        w.WriteRowBlock(&block);
        writer.Close();
    }
    const auto file = xlstest::RawRecords(path);
    uint32_t dbCell = 0;
    const xlstest::RawRecord* index = nullptr;
    for (const auto& r : file) {
        if (r.number == 0x020B) index = &r;
        if (r.number == 0x00D7) dbCell = r.position;
    }
    ASSERT_NE(index, nullptr);
    ASSERT_NE(dbCell, 0u);
    EXPECT_LE(index->payload.size(), 8224u);
    const size_t entries = (index->payload.size() - 16) / 4;
    EXPECT_EQ(entries, (8224u - 16) / 4);
    EXPECT_EQ(xlstest::U32(index->payload, 16), dbCell);
    EXPECT_EQ(xlstest::U32(index->payload, 16 + 4 * (entries - 1)), dbCell);
}

// The macro project handed over through the format-neutral writer interface
// becomes the storage beside the workbook stream that the reader takes it from.
TEST(XlWriterInterfaceGroups, MacroProjectThroughTheFormatNeutralInterface) {
    xlstest::InstallDefaultFileOps();
    TempFolder dir;
    const std::string path = dir / "macros.xls";
    {
        OcMacros::OcStorage project;
        auto* stream = new OcMacros::OcStream();
        stream->name = CsString(u"PROJECT");
        stream->data.Assign(reinterpret_cast<const uint8_t*>("ID=1"), 4);
        project.children.Append(stream);
        XlBinaryWriter writer;
        writer.Create(path);
        OcWriter& oc = writer;
        oc.WriteMacros(&project);
        writer.Close();
    }
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    OcMacros::OcStorage* project = nullptr;
    reader.ReadMacroProject(&project);
    ASSERT_NE(project, nullptr);
    std::unique_ptr<OcMacros::OcStorage> owner(project);
    ASSERT_EQ(project->children.GetCount(), 1u);
    auto* stream = dynamic_cast<OcMacros::OcStream*>(project->children.At(0));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->data.bytes), stream->data.size), "ID=1");
}

}  // namespace
