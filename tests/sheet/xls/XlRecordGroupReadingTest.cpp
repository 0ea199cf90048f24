// The reader's record groups kept as records: notes, validation, hyperlinks and
// filters of LibreOffice and gnumeric workbooks, pivot tables with their line
// items, the interface group, the property sets and the reset on Close.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlCustomViews.h"
#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlPhoneticTable.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRevisions.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "RXF_Excel/src/XlObjectModel/XlWorksheetSettings.h"
#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"
#include "base/oc/OcMacros.h"
#include "base/oc/OcSummary.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

int32_t Code(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return -1;
}

void OpenFixture(XlBinaryReader& reader, const char* path) {
    InstallDefaultFileOps();
    ASSERT_EQ(reader.Open(path, u""), 0);
}

std::string TextOf(const OcText& t) {
    std::string out;
    for (uint32_t i = 0; i < t.length; ++i) out += char(t.UnitAt(i));
    return out;
}

// A pivot table view: location, the counts of row and column fields, no names.
Bytes SxView(uint16_t rowFields, uint16_t columnFields) {
    Bytes b;
    b.u16(2).u16(9).u16(0).u16(3);  // location
    b.u16(2).u16(3).u16(1).u16(0).u16(0).u16(1).u16(0xFFFF);
    b.u16(rowFields + columnFields).u16(rowFields).u16(columnFields).u16(0).u16(1);
    b.u16(4).u16(2).u16(0).u16(0).u16(0).u16(0);
    return b;
}

// One line item with n field indexes.
Bytes LineItems(uint16_t n, uint16_t firstIndex) {
    Bytes b;
    b.u16(0).u16(0).u16(n ? n - 1 : 0).u16(0);
    for (uint16_t i = 0; i < n; ++i) b.u16(firstIndex + i);
    return b;
}

}  // namespace

TEST(XlRecordGroupReading, NotesValidationHyperlinksAndFiltersOfRealWorkbooks) {
    struct Case {
        const char* path;
        uint32_t validations;
        uint8_t filterMode;
    };
    const Case cases[] = {{"fixtures/sheet/sheet_formatting.xls", 7, 0},
                          {"fixtures/sheet/sheet_formatting.gnumeric.xls", 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        XlBinaryReader reader;
        OpenFixture(reader, c.path);

        reader.SelectSubstream(2);
        XlDataValidityTable validity;
        reader.ReadDataValidations(&validity);
        ASSERT_NE(validity.DVal(), nullptr);
        EXPECT_EQ(validity.Count(), c.validations);
        for (uint32_t i = 0; i < validity.Count(); ++i)
            EXPECT_NE(dynamic_cast<XlDV*>(validity.Record(i)), nullptr);
        XlNoteTable none;
        reader.ReadNoteTable(&none);
        EXPECT_EQ(none.Count(), 0u);

        reader.SelectSubstream(3);
        XlNoteTable notes;
        reader.ReadNoteTable(&notes);
        ASSERT_EQ(notes.Count(), 3u);
        for (uint32_t i = 0; i < notes.Count(); ++i) EXPECT_NE(dynamic_cast<XlNote*>(notes.Record(i)), nullptr);
        XlHyperlinkTable links;
        reader.ReadHyperlinks(&links);
        ASSERT_EQ(links.Count(), 4u);
        for (uint32_t i = 0; i < links.Count(); ++i) EXPECT_NE(dynamic_cast<XlHLink*>(links.Record(i)), nullptr);
        // Read again, the same records.
        reader.ReadHyperlinks(&links);
        EXPECT_EQ(links.Count(), 4u);
        XlAutoFilterTable filters;
        reader.ReadAutoFilters(&filters);
        EXPECT_EQ(filters.filterMode, c.filterMode);
        EXPECT_EQ(filters.arrowCount, 3);
        EXPECT_EQ(filters.AutoFilterCount(), 0u);

        // Groups this sheet lacks stay empty.
        XlScenarioTable scenarios;
        reader.ReadScenarios(&scenarios);
        EXPECT_EQ(scenarios.Count(), 0u);
        XlCustomViewTable views;
        reader.ReadCustomViews(&views);
        EXPECT_EQ(views.ViewCount(), 0u);
        XlPivotTable pivot;
        reader.ReadPivotTable(&pivot);
        EXPECT_EQ(pivot.Count(), 0u);
        XlDataConsolidationInfo consolidation;
        reader.ReadDataConsolidation(&consolidation);
        EXPECT_EQ(consolidation.Count(), 0u);
        XlRangeProtectionTable features;
        reader.ReadFeatures(&features);
        EXPECT_EQ(features.Count(), 0u);
        XlPhoneticTable phonetic;
        reader.ReadPhoneticTable(&phonetic);
        EXPECT_EQ(phonetic.RangeCount(), 0u);
        EXPECT_EQ(phonetic.phoneticType, 3);

        XlSheetInfo info;
        reader.GetSheetInfo(&info);
        EXPECT_EQ(info.substreamType, 0x0010);
        EXPECT_EQ(info.streamPosition, int32_t(reader.SheetTable()->GetSheetPosition(3)));

        // The interface group of the globals: header, menus, end.
        XlInterfaceTable face;
        reader.ReadInterfaceTable(&face);
        ASSERT_EQ(face.Count(), 3u);
        EXPECT_EQ(face.Record(0)->RecordNumber(), 0x00E1);
        EXPECT_EQ(face.Record(2)->RecordNumber(), 0x00E2);
        XlPivotInfoTable caches;
        reader.ReadPivotInfos(&caches);
        EXPECT_EQ(caches.PivotInfoCount(), 0u);
        XlRouting routing;
        reader.ReadRouting(&routing);
        EXPECT_EQ(routing.Count(), 0u);
        XlChangeHistory history;
        reader.ReadChangeHistory(&history);
        EXPECT_EQ(history.Count(), 0u);
    }
}

// Two pivot tables: each call reads the next, and every line-item record is
// read with its field count, the first with the row fields, later ones with the
// column fields.
TEST(XlRecordGroupReading, PivotTablesOneByOneWithTheirLineItems) {
    Bytes sheet;
    sheet.record(0x00B0, SxView(1, 2));
    sheet.record(0x00B5, LineItems(1, 7).raw(LineItems(1, 8).b));
    sheet.record(0x00B5, LineItems(2, 4));
    sheet.record(0x00B0, SxView(2, 0));
    sheet.record(0x00B5, LineItems(2, 1));
    sheet.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    TempFolder tmp;
    const std::string path = tmp / "pivot.xls";
    WriteCompoundFile(path, OneSheetWorkbook(sheet));
    XlBinaryReader reader;
    OpenFixture(reader, path.c_str());

    XlPivotTable first;
    reader.ReadPivotTable(&first);
    ASSERT_EQ(first.Count(), 3u);
    auto* view = dynamic_cast<XlSxView*>(first.Record(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->rowFields, 1);
    auto* rows = dynamic_cast<XlSxLi*>(first.Record(1));
    auto* columns = dynamic_cast<XlSxLi*>(first.Record(2));
    ASSERT_TRUE(rows && columns);
    EXPECT_EQ(rows->indexCount, 1);
    ASSERT_EQ(rows->LineItemCount(), 2u);
    EXPECT_EQ(columns->indexCount, 2);
    ASSERT_EQ(columns->LineItemCount(), 1u);

    XlPivotTable second;
    reader.ReadPivotTable(&second);
    ASSERT_EQ(second.Count(), 2u);
    auto* lines = dynamic_cast<XlSxLi*>(second.Record(1));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->indexCount, 2);
    EXPECT_EQ(lines->LineItemCount(), 1u);

    XlPivotTable third;
    reader.ReadPivotTable(&third);
    EXPECT_EQ(third.Count(), 0u);
}

// The summary and user-defined properties come from the open compound file; a
// closed reader has none to give.
TEST(XlRecordGroupReading, PropertySetsOfTheOpenWorkbook) {
    XlBinaryReader reader;
    OcSummary closed;
    EXPECT_EQ(Code([&] { reader.ReadSummary(&closed); }), 1003);
    EXPECT_EQ(reader.GetRootStorage(), nullptr);
    OpenFixture(reader, "fixtures/sheet/sheet_formatting.xls");
    const XlBinaryReader& view = reader;
    EXPECT_NE(view.GetRootStorage(), nullptr);
    OcSummary summary;
    reader.ReadSummary(&summary);
    EXPECT_EQ(TextOf(summary.author), "openpyxl");
    OcCustomPropertyList custom;
    reader.ReadCustomProperties(&custom);
    ASSERT_EQ(custom.properties.GetCount(), 1u);
    EXPECT_STREQ(custom.properties.At(0)->name, "AppVersion");
    reader.Close();
    EXPECT_EQ(reader.GetRootStorage(), nullptr);
    EXPECT_EQ(Code([&] { reader.ReadSummary(&summary); }), 1003);
}

// Close lets go of the drawing it was reading: after a new Open, the drawing
// reader is not attached to anything until a drawing is read again.
TEST(XlRecordGroupReading, CloseResetsTheDrawingReader) {
    XlEshObjectFactory factory;
    XlBinaryReader reader;
    reader.SetDrawingObjectFactory(&factory);
    OpenFixture(reader, "fixtures/sheet/sheet_charts_images.xls");
    XlEshDrawingRoot root;
    root.drawingKind = 1;
    reader.ReadDrawingGroup(&root);
    ASSERT_TRUE(root.found);
    EXPECT_TRUE(reader.GetDrawingReader()->IsAttached());
    reader.Close();
    EXPECT_FALSE(reader.GetDrawingReader()->IsAttached());
    EXPECT_EQ(reader.GetDrawingReader()->AttachedStream(), nullptr);
    OpenFixture(reader, "fixtures/sheet/sheet_charts_images.xls");
    EshContainer next(0xF000);
    EXPECT_EQ(Code([&] { reader.ReadDrawingObject(&next); }), 1003);
}

// A mark brings the workbook stream back to where it was taken.
TEST(XlRecordGroupReading, MarksReturnToTheirPosition) {
    XlBinaryReader reader;
    OpenFixture(reader, "fixtures/sheet/sheet_formatting.xls");
    reader.SelectSubstream(3);
    XlNoteTable notes;
    reader.ReadNoteTable(&notes);
    std::unique_ptr<OcMark> mark(reader.CreateMark());
    const uint32_t here = reader.Stream()->Tell();
    XlHyperlinkTable links;
    reader.ReadHyperlinks(&links);
    EXPECT_NE(reader.Stream()->Tell(), here);
    reader.GoToMark(mark.get());
    EXPECT_EQ(reader.Stream()->Tell(), here);
    EXPECT_EQ(Code([&] { reader.GoToMark(nullptr); }), 1005);
    EXPECT_EQ(Code([&] { reader.SetMark(nullptr); }), 1005);
}

// The sheet's drawing selection is read with its windows; a sheet without one
// leaves the table without it.
TEST(XlRecordGroupReading, SheetWindowsKeepTheDrawingSelection) {
    const Bytes window2 = Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0);
    const Bytes selection = Bytes().u16(0x0000).u16(0xF119).u32(0);  // an empty selection atom
    TempFolder tmp;
    const std::string path = tmp / "selection.xls";
    for (bool withSelection : {true, false}) {
        SCOPED_TRACE(withSelection);
        Bytes sheet;
        if (withSelection) sheet.record(0x00ED, selection);
        sheet.record(0x023E, window2);
        WriteCompoundFile(path, OneSheetWorkbook(sheet));
        XlBinaryReader reader;
        OpenFixture(reader, path.c_str());
        reader.SelectSubstream(0);
        XlSheetPresentationTable table;
        reader.ReadSheetPresentations(&table);
        EXPECT_EQ(table.PresentationCount(), 1u);
        auto* drawing = dynamic_cast<XlMsoDrawingSelection*>(table.DrawingSelection());
        if (!withSelection) {
            EXPECT_EQ(table.DrawingSelection(), nullptr);
            continue;
        }
        ASSERT_NE(drawing, nullptr);
        ASSERT_EQ(drawing->DataLength(), 8u);
        EXPECT_EQ(drawing->Data()[2], 0x19);
        EXPECT_EQ(drawing->Data()[3], 0xF1);
    }
}

// The same reader through the record model's interfaces: the groups, the
// property sets, the drawing group by kind, Close and Open.
TEST(XlRecordGroupReading, ThroughTheReaderInterfaces) {
    XlEshObjectFactory factory;
    XlBinaryReader reader;
    reader.SetDrawingObjectFactory(&factory);
    XlReader& model = reader;
    OcReader& base = reader;
    InstallDefaultFileOps();
    void* file = FileOps_fopen("fixtures/sheet/sheet_formatting.xls", "rb");
    ASSERT_NE(file, nullptr);
    base.Open(file);
    ASSERT_TRUE(reader.IsOpen());
    OcSummary summary;
    base.ReadSummary(&summary);
    EXPECT_EQ(TextOf(summary.author), "openpyxl");
    OcCustomPropertyList custom;
    base.ReadCustomProperties(&custom);
    EXPECT_EQ(custom.properties.GetCount(), 1u);
    base.FormatHook(nullptr);
    OcMacros::OcStorage* macros = nullptr;
    base.ReadMacros(&macros);
    EXPECT_EQ(macros, nullptr);  // the workbook has no macro project

    reader.SelectSubstream(3);
    XlNoteTable notes;
    model.ReadNoteTable(&notes);
    EXPECT_EQ(notes.Count(), 3u);
    XlDocumentProperties properties;
    model.GetDocumentProperties(&properties);
    EXPECT_EQ(properties.codePage, reader.DocumentProperties().codePage);

    EshRoot plain;
    EXPECT_EQ(Code([&] { model.ReadDrawingGroup(&plain, 1); }), 1005);
    EXPECT_EQ(Code([&] { model.ReadDrawingGroup(nullptr, 1); }), 1003);
    XlEshDrawingRoot root;
    model.ReadDrawingGroup(&root, 1);
    EXPECT_EQ(root.drawingKind, 1);
    EXPECT_TRUE(root.found);

    base.Close();
    EXPECT_FALSE(reader.IsOpen());
    FileOps_fclose(file);
}

// Hand-made groups no fixture holds: pivot caches up to the record that ends
// them, an external cache read whole and in chunks, consolidation records in
// stream order, a scenario manager and phonetic settings with their range.
TEST(XlRecordGroupReading, HandMadeGroupsOfGlobalsAndSheet) {
    Bytes sheet;
    sheet.record(0x00EF, Bytes().u16(3).u16(0x0031).u16(1).u16(2).u16(4).u16(1).u16(5));
    sheet.record(0x0050, Bytes().u16(9).u16(1).u16(0).u16(1));
    sheet.record(0x0050, Bytes().u16(1).u16(0).u16(1).u16(0));
    sheet.record(0x00AE, Bytes().u16(0).u16(0xFFFF).u16(0xFFFF).u16(0));
    sheet.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));

    Bytes globals;
    globals.record(0x00D5, Bytes().u16(1));
    globals.record(0x00E3, Bytes().u16(1));
    globals.record(0x00D5, Bytes().u16(2));
    globals.record(0x0160, Bytes().u16(0));
    globals.record(0x01AE, Bytes().u16(1).u16(0x0401));
    globals.record(0x0059, Bytes().u16(1).u16(0));
    globals.record(0x005A, Bytes().u8(0).u8(0).u16(0).u8(1).u32(0).u32(0x40450000));  // 42
    globals.record(0x0017, Bytes().u16(1).u16(0).u16(0).u16(0));
    TempFolder tmp;
    const std::string path = tmp / "groups.xls";
    WriteCompoundFile(path, OneSheetWorkbook(sheet, globals));
    XlBinaryReader reader;
    OpenFixture(reader, path.c_str());

    XlPivotInfoTable caches;
    reader.ReadPivotInfos(&caches);
    ASSERT_EQ(caches.PivotInfoCount(), 2u);
    EXPECT_EQ(caches.GetPivotInfo(0)->Count(), 2u);  // SXStreamID and SXVS
    EXPECT_EQ(caches.GetPivotInfo(1)->Count(), 1u);  // stopped by UsesELFs
    EXPECT_EQ(caches.GetPivotInfo(1)->Record(0)->RecordNumber(), 0x00D5);

    XlLinkTable links;
    reader.ReadLinkTable(&links);
    XlLinkOperandTable cache;
    reader.ReadExternalCache(&cache);
    ASSERT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Record(0)->RecordNumber(), 0x0059);
    EXPECT_EQ(cache.Record(1)->RecordNumber(), 0x005A);
    reader.ReadExternalCache(&cache);  // the cursor was used up
    EXPECT_EQ(cache.Count(), 0u);
    reader.ReadLinkTable(&links);
    XlLinkOperandTable chunk;
    chunk.first = 1;
    chunk.second = 1;
    reader.ReadExternalCache(&chunk);
    ASSERT_EQ(chunk.Count(), 1u);
    EXPECT_EQ(chunk.Record(0)->RecordNumber(), 0x0059);
    reader.ReadExternalCache(&chunk);
    ASSERT_EQ(chunk.Count(), 1u);
    EXPECT_EQ(chunk.Record(0)->RecordNumber(), 0x005A);
    reader.ReadExternalCache(&chunk);
    EXPECT_EQ(chunk.Count(), 0u);

    reader.SelectSubstream(0);
    XlPhoneticTable phonetic;
    reader.ReadPhoneticTable(&phonetic);
    EXPECT_EQ(phonetic.font, 3);
    EXPECT_EQ(phonetic.phoneticType, 1);
    EXPECT_EQ(phonetic.alignment, 0);
    EXPECT_EQ(phonetic.flagBit4, 1);
    EXPECT_EQ(phonetic.flagBit5, 1);
    ASSERT_EQ(phonetic.RangeCount(), 1u);
    EXPECT_EQ(phonetic.GetRange(0)->firstRow, 2);
    EXPECT_EQ(phonetic.GetRange(0)->lastColumn, 5);

    XlDataConsolidationInfo consolidation;
    reader.ReadDataConsolidation(&consolidation);
    ASSERT_EQ(consolidation.Count(), 2u);
    auto* first = dynamic_cast<XlDCon*>(consolidation.Record(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->function, 9);
    EXPECT_TRUE(first->leftLabels);

    XlScenarioTable scenarios;
    reader.ReadScenarios(&scenarios);
    ASSERT_EQ(scenarios.Count(), 1u);
    EXPECT_NE(dynamic_cast<XlScenMan*>(scenarios.Record(0)), nullptr);
}

namespace {

// A workbook file whose root holds the workbook stream, a revision log and a
// macro project storage with one stream.
void WriteSharedWorkbook(const std::string& path, const std::vector<uint8_t>& workbook,
                         const std::vector<uint8_t>& revisionLog) {
    InstallDefaultFileOps();
    void* h = FileOps_fopen(path.c_str(), "w+b");
    ASSERT_NE(h, nullptr);
    {
        SsrwOORootStorage root;
        root.Create(h);
        auto put = [](SsrwOOStorage& into, const char16_t* name, const std::vector<uint8_t>& bytes) {
            std::unique_ptr<SsrwOOStorageStream> s(into.CreateStream(name));
            uint32_t n = uint32_t(bytes.size());
            if (n) s->Write(bytes.data(), n);
        };
        put(root, u"Workbook", workbook);
        put(root, u"Revision Log", revisionLog);
        std::unique_ptr<SsrwOOStorage> project(root.CreateStorage(u"_VBA_PROJECT_CUR"));
        put(*project, u"PROJECT", {'I', 'D', '=', '1'});
        project->Close(false);
        project.reset();
        root.Close(false);
    }
    FileOps_fclose(h);
}

}  // namespace

// The revision log is read up to its EOF into the change history, with the
// revision records' own classes, and the workbook stream reads on afterwards;
// the macro project storage is copied with its stream.
TEST(XlRecordGroupReading, RevisionLogAndMacroProject) {
    Bytes sheet;
    sheet.record(0x001C, Bytes().u16(1).u16(2).u16(0).u16(1).u16(1).u8(0).str8("A").u8(0));
    Bytes log;
    log.record(0x0139, Bytes().u32(0x01020304));  // a number without a class of its own
    log.record(0x013D, Bytes().u16(1).u16(2).u16(3));
    log.record(0x000A, Bytes());
    log.record(0x013D, Bytes().u16(9));  // after the EOF: not read
    TempFolder tmp;
    const std::string path = tmp / "shared.xls";
    WriteSharedWorkbook(path, OneSheetWorkbook(sheet), log.b);
    XlBinaryReader reader;
    OpenFixture(reader, path.c_str());

    XlChangeHistory history;
    reader.ReadChangeHistory(&history);
    ASSERT_EQ(history.Count(), 2u);
    EXPECT_NE(dynamic_cast<XlRevisionLogEntry*>(history.Record(0)), nullptr);
    auto* tabs = dynamic_cast<XlRevisionTabId*>(history.Record(1));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->Count(), 3u);
    EXPECT_EQ(tabs->Ids()[2], 3);

    // The parser reads the workbook stream again.
    XlNoteTable notes;
    reader.ReadNoteTable(&notes);
    EXPECT_EQ(notes.Count(), 1u);

    OcMacros::OcStorage* project = nullptr;
    reader.ReadMacroProject(&project);
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->children.GetCount(), 1u);
    auto* stream = dynamic_cast<OcMacros::OcStream*>(project->children.At(0));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->data.size, 4u);
    delete project;
}

// Custom views: each view from its begin record to its end record whatever lies
// between; the sheet's own windows stop where the first view begins. The
// workbook's custom view windows are read from the globals.
TEST(XlRecordGroupReading, CustomViewsAndTheirWindows) {
    Bytes begin;
    for (int i = 0; i < 16; ++i) begin.u8(uint8_t(i + 1));
    begin.u32(1).u32(100).u32(64).u32(3).u32(0).u16(0).u16(0).u16(0).u16(0);
    begin.u32(0).u32(0).u32(0).u32(0).u16(0).u16(0);
    const Bytes selection = Bytes().u8(3).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0);
    const Bytes inView = Bytes().u8(0).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0);
    Bytes sheet;
    sheet.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
    sheet.record(0x001D, selection);
    sheet.record(0x01AA, begin);
    sheet.record(0x001D, inView);
    sheet.record(0x01AB, Bytes().u16(1));
    sheet.record(0x01AA, begin);
    sheet.record(0x01AB, Bytes().u16(0));

    std::vector<uint8_t> workbook = OneSheetWorkbook(sheet);
    // Two workbook custom view windows before the globals' BoundSheet8.
    Bytes window;
    window.u32(0).u32(0);
    for (int i = 0; i < 16; ++i) window.u8(uint8_t(i + 1));
    window.u32(10).u32(20).u32(300).u32(200).u16(600).u16(0).u16(0).u16(0).u16(0);
    window.u16(1).u8(0).str8("V");
    Bytes views;
    views.record(0x01A9, window).record(0x01A9, window);
    const size_t globalsBof = 4 + 16;
    workbook.insert(workbook.begin() + globalsBof, views.b.begin(), views.b.end());
    // The sheet moved down by what was inserted.
    const size_t boundSheet = globalsBof + views.b.size() + 4;
    uint32_t at = 0;
    for (int i = 0; i < 4; ++i) at |= uint32_t(workbook[boundSheet + i]) << (8 * i);
    at += uint32_t(views.b.size());
    for (int i = 0; i < 4; ++i) workbook[boundSheet + i] = uint8_t(at >> (8 * i));
    TempFolder tmp;
    const std::string path = tmp / "views.xls";
    WriteCompoundFile(path, workbook);
    XlBinaryReader reader;
    OpenFixture(reader, path.c_str());

    XlCustomViewInfoTable windows;
    reader.ReadCustomViewInfos(&windows);
    ASSERT_EQ(windows.Count(), 2u);
    auto* first = dynamic_cast<XlUserBView*>(windows.Record(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 300);

    reader.SelectSubstream(0);
    XlCustomViewTable table;
    reader.ReadCustomViews(&table);
    ASSERT_EQ(table.ViewCount(), 2u);
    ASSERT_EQ(table.GetView(0)->Count(), 3u);
    EXPECT_EQ(table.GetView(0)->Record(1)->RecordNumber(), 0x001D);
    EXPECT_EQ(table.GetView(0)->Record(2)->RecordNumber(), 0x01AB);
    EXPECT_EQ(table.GetView(1)->Count(), 2u);

    XlSheetPresentationTable presentations;
    reader.ReadSheetPresentations(&presentations);
    ASSERT_EQ(presentations.PresentationCount(), 1u);
    EXPECT_NE(presentations.GetPresentation(0)->GetSelection(3), nullptr);
    EXPECT_EQ(presentations.GetPresentation(0)->GetSelection(0), nullptr);  // the view's own
}

// The routing slip: DocRoute and the RecipName records after it, and nothing
// when the record at the routing position is no DocRoute.
TEST(XlRecordGroupReading, RoutingSlipWithItsRecipients) {
    Bytes route = Bytes().u16(2).u16(0).u16(0).u16(0x0003);
    for (int i = 0; i < 6; ++i) route.u16(0);
    route.u32(0);
    Bytes s;
    s.record(0x0809, Biff8Bof());
    s.record(0x00B8, route);
    s.record(0x00B9, Bytes().u16(1).u32(0).u8(0).str8("a"));
    s.record(0x00B9, Bytes().u16(1).u32(0).u8(0).str8("b"));
    s.record(0x0042, Bytes().u16(1252));
    s.record(0x000A, Bytes());
    TempFolder tmp;
    const std::string path = tmp / "route.xls";
    WriteCompoundFile(path, s.b);
    XlBinaryReader reader;
    OpenFixture(reader, path.c_str());
    EXPECT_NE(reader.GetStorage(), nullptr);
    XlRouting routing;
    reader.ReadRouting(&routing);
    ASSERT_EQ(routing.Count(), 3u);
    auto* slip = dynamic_cast<XlDocRoute*>(routing.Record(0));
    ASSERT_NE(slip, nullptr);
    EXPECT_EQ(slip->recipients, 2);
    EXPECT_TRUE(slip->routed);
    EXPECT_EQ(routing.Record(2)->RecordNumber(), 0x00B9);
    // The stream stands at the record after the group.
    XlHeader next;
    reader.Parser()->PeekHeader(next, 9);
    EXPECT_EQ(next.recordNumber, 0x0042);
}

// A reader made with the record model's object factory draws with that
// factory's drawing object factory and names it as its target.
TEST(XlRecordGroupReading, ReaderMadeWithTheObjectFactory) {
    XlObjectFactory factory;
    XlBinaryReader reader(&factory);
    EXPECT_EQ(reader.GetObjectFactory(), &factory);
    EXPECT_EQ(reader.GetTarget(), static_cast<void*>(factory.GetEshObjectFactory()));
    OpenFixture(reader, "fixtures/sheet/sheet_charts_images.xls");
    XlEshDrawingRoot root;
    root.drawingKind = 1;
    reader.ReadDrawingGroup(&root);
    ASSERT_TRUE(root.found);
    EXPECT_EQ(root.GetChildHeader(0)->type, 0xF000);
    EXPECT_EQ(Code([] { XlBinaryReader none(nullptr); }), 1003);
}

// The last pivot cache ends where a routing slip or a custom view window
// begins, and the last pivot table where a data consolidation begins: each of
// those is read as its own group, not carried inside the one before it.
TEST(XlRecordGroupReading, PivotGroupsEndWhereTheNextGroupBegins) {
    Bytes route = Bytes().u16(1).u16(0).u16(0).u16(0x0003);
    for (int i = 0; i < 6; ++i) route.u16(0);
    route.u32(0);
    Bytes window;
    window.u32(0).u32(0);
    for (int i = 0; i < 16; ++i) window.u8(uint8_t(i + 1));
    window.u32(10).u32(20).u32(300).u32(200).u16(600).u16(0).u16(0).u16(0).u16(0);
    window.u16(1).u8(0).str8("V");
    const struct {
        const char* name;
        uint16_t follower;
        Bytes body;
    } cases[] = {{"route", 0x00B8, route}, {"window", 0x01A9, window}};
    for (const auto& c : cases) {
        Bytes sheet;
        sheet.record(0x00B0, SxView(1, 0));
        sheet.record(0x00B5, LineItems(1, 0));
        sheet.record(0x0050, Bytes().u16(9).u16(1).u16(0).u16(1));
        sheet.record(0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u32(64).u16(0).u16(0).u32(0));
        Bytes globals;
        globals.record(0x00D5, Bytes().u16(1));
        globals.record(0x00E3, Bytes().u16(1));
        globals.record(c.follower, c.body);
        if (c.follower == 0x00B8) globals.record(0x00B9, Bytes().u16(1).u32(0).u8(0).str8("a"));
        TempFolder tmp;
        const std::string path = tmp / "follow.xls";
        WriteCompoundFile(path, OneSheetWorkbook(sheet, globals));
        XlBinaryReader reader;
        OpenFixture(reader, path.c_str());

        XlPivotInfoTable caches;
        reader.ReadPivotInfos(&caches);
        ASSERT_EQ(caches.PivotInfoCount(), 1u) << c.name;
        EXPECT_EQ(caches.GetPivotInfo(0)->Count(), 2u) << c.name;
        if (c.follower == 0x00B8) {
            XlRouting routing;
            reader.ReadRouting(&routing);
            EXPECT_EQ(routing.Count(), 2u);
        } else {
            XlCustomViewInfoTable windows;
            reader.ReadCustomViewInfos(&windows);
            EXPECT_EQ(windows.Count(), 1u);
        }

        reader.SelectSubstream(0);
        XlPivotTable table;
        reader.ReadPivotTable(&table);
        ASSERT_EQ(table.Count(), 2u) << c.name;
        EXPECT_EQ(table.Record(1)->RecordNumber(), 0x00B5);
        XlDataConsolidationInfo consolidation;
        reader.ReadDataConsolidation(&consolidation);
        ASSERT_EQ(consolidation.Count(), 1u) << c.name;
        EXPECT_NE(dynamic_cast<XlDCon*>(consolidation.Record(0)), nullptr);
    }
}
