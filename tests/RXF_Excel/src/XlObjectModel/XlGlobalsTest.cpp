// Workbook settings, page setup and the substream frame: defaults, ownership, and
// the BIFF version code that real workbooks' BOF records give.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "XlTestStreams.h"

TEST(XlBof, DefaultsAndVersionCodes) {
    XlBof bof;
    EXPECT_EQ(bof.RecordNumber(), 0x0809);
    EXPECT_EQ(bof.Length(), 0);
    EXPECT_EQ(bof.biffVersion, 0x0600);
    EXPECT_EQ(bof.substreamType, 5);
    EXPECT_EQ(bof.build, 7902);
    EXPECT_EQ(bof.year, 1997);
    EXPECT_EQ(bof.flags, 1u);
    EXPECT_EQ(bof.lowestVersion, 0x0206u);
    struct Case {
        uint16_t number;
        int32_t length;
        uint8_t code;
        int32_t lengthForCode;
    } cases[] = {
        {0x0809, 16, 9, 16}, {0x0809, 12, 0, 4}, {0x0809, 8, 8, 8}, {0x0409, 6, 4, 6},
        {0x0409, 8, 0, 4},   {0x0209, 6, 2, 6},  {0x0009, 4, 0, 4}, {0x0009, 99, 0, 4},
    };
    for (const Case& c : cases) {
        XlBof b(XlHeader(c.number, c.length, 7));
        EXPECT_EQ(b.DetectVersion(), c.code) << std::hex << c.number << " " << c.length;
        EXPECT_EQ(b.Version(), c.code);
        EXPECT_EQ(b.LengthForVersion(), c.lengthForCode);
    }
    XlBof five(XlHeader(0x0809, 16, 5));
    EXPECT_EQ(five.LengthForVersion(), 16);
}

// The first record of every sheet's substream is a BOF that names the file's version.
TEST(XlBof, RealWorkbooksAreBiff8AndGnumericsOlderFileBiff5) {
    struct Case {
        const char* path;
        const char* stream;
        uint8_t code;
    } cases[] = {
        {"fixtures/sheet/sheet_numfmt.xls", "Workbook", 9},
        {"fixtures/sheet/sheet_formulas.gnumeric.xls", "Workbook", 9},
        {"fixtures/sheet/sheet_numfmt.gnumeric-biff5.xls", "Book", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto stream = WorkbookStream(c.path, c.stream);
        int bofs = 0;
        for (const RecordSpan& s : RecordSpans(stream)) {
            if (s.number != 0x0809) continue;
            XlBof bof(XlHeader(s.number, s.length, 0));
            EXPECT_EQ(bof.DetectVersion(), c.code);
            ++bofs;
        }
        EXPECT_GE(bofs, 2);
    }
}

TEST(XlContinue, BorrowedBytesStayTheCallers) {
    uint8_t bytes[3] = {1, 2, 3};
    {
        XlContinue c;
        c.SetOwnedData(new uint8_t[4](), 4);
        c.SetBorrowedData(bytes, 3);  // frees the owned block
        EXPECT_FALSE(c.OwnsData());
    }
    EXPECT_EQ(bytes[2], 3);
}

TEST(XlSubstreamProperties, ResetState) {
    XlSubstreamProperties p;
    EXPECT_EQ(p.sheetInfo.substreamType, 0x0020);
    EXPECT_EQ(p.sheetInfo.streamPosition, -1);
    EXPECT_EQ(p.cellTableInfo.rowAfterLast, 0u);
    EXPECT_EQ(p.firstDrawingPosition, -1);
    EXPECT_EQ(p.drawingHeaderPosition, -1);
    p.pageProperties.topMargin = 2;
    p.firstDrawingPosition = 100;
    p.Reset();
    EXPECT_EQ(p.pageProperties.topMargin, 1.0);
    EXPECT_EQ(p.firstDrawingPosition, -1);
}

TEST(XlDocumentProperties, ResetGivesOneSheetIdAndCopiesAreDeep) {
    XlDocumentProperties p;
    EXPECT_EQ(p.SheetIdCount(), 0);
    EXPECT_EQ(p.SheetIds(), nullptr);
    EXPECT_EQ(p.dateBase, 1900);
    EXPECT_EQ(p.codePage, 1200);
    p.Reset();
    ASSERT_EQ(p.SheetIdCount(), 1);
    EXPECT_EQ(p.SheetIds()[0], 1);
    XlDocumentProperties copy;
    copy = p;
    ASSERT_EQ(copy.SheetIdCount(), 1);
    EXPECT_NE(copy.SheetIds(), p.SheetIds());
    XlDocumentProperties none;
    copy = none;
    EXPECT_EQ(copy.SheetIdCount(), 0);
    EXPECT_EQ(copy.SheetIds(), nullptr);
    copy = copy;
    EXPECT_EQ(copy.codePage, 1200);
}

TEST(XlSheetInfoTable, DefaultSheetAndIndexErrors) {
    XlSheetInfoTable t;
    for (int i = 0; i < 3; ++i) {
        auto* s = new XlBoundSheet();
        s->sheetType = 2;
        s->streamPosition = 100 * i;
        t.Add(s);
    }
    EXPECT_EQ(t.Sheet(2)->ComputeLength(), 7u);
    try {
        t.GetSheetName(0);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1003);
    }
    t.SetDefault();
    ASSERT_EQ(t.Count(), 1u);
    EXPECT_EQ(t.GetSheetPosition(0), 0);
    EXPECT_EQ(t.GetSheetType(0), 0);
    EXPECT_EQ(t.GetSheetVisibility(0), 0);
    EXPECT_EQ(t.Sheet(0)->ComputeLength(), 6u + 3 + 5);
    ChVector<OcText*> names;
    t.GetSheetNames(names);
    ASSERT_EQ(names.GetCount(), 1u);
    EXPECT_EQ(names[0]->length, 6u);
    EXPECT_EQ(names[0]->UnitAt(5), '1');
    for (OcText* n : names) delete n;
    try {
        t.GetSheetType(1);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
}

TEST(XlWorkbookRecords, WindowDefaultsAndPresentationCopies) {
    XlWindow1 w;
    EXPECT_EQ(w.Length(), 18);
    EXPECT_EQ(w.GetY(), 45);
    EXPECT_EQ(w.GetWidth(), 15960);
    EXPECT_EQ(w.GetHeight(), 14310);
    EXPECT_TRUE(w.GetHorizontalScroll() && w.GetVerticalScroll() && w.GetTabsShown());
    EXPECT_EQ(w.GetSelectedCount(), 1);
    EXPECT_EQ(w.GetTabRatio(), 600);
    w.SetActiveSheet(2);
    w.SetHidden(true);
    XlDocumentPresentation p;
    p.SetFromWindow(w);
    XlWindow1 back;
    p.CopyToWindow(back);
    EXPECT_EQ(back.GetActiveSheet(), 2);
    EXPECT_TRUE(back.GetHidden());
    XlDocumentPresentationTable table;
    table.AddPresentation(new XlDocumentPresentation(p));
    table.AddPresentation(new XlDocumentPresentation());
    table.SetDefault();
    ASSERT_EQ(table.Count(), 1u);
    EXPECT_EQ(table.GetPresentation(0)->activeSheet, 0);
    EXPECT_THROW(table.GetPresentation(1), CsException);
    EXPECT_THROW(table.AddPresentation(nullptr), CsException);
    EXPECT_EQ(XlRecalcID().GetEngineId(), 0x58787858u);
    EXPECT_EQ(XlDelta().GetMaxChange(), 0.001);
    EXPECT_EQ(XlCodePage().GetCodePage(), 1200);
    EXPECT_TRUE(XlSaveRecalc().GetRecalcBeforeSave());
}

TEST(XlTabId, ArrayIsFreedOnlyWhileOwned) {
    uint16_t lent[2] = {1, 2};
    {
        XlTabId t;
        t.SetIds(new uint16_t[3]{1, 2, 3}, 3);
        EXPECT_EQ(t.Count(), 3);
    }
    {
        XlTabId t;
        t.SetIds(lent, 2);
        t.owns = false;
    }
    EXPECT_EQ(lent[1], 2);
}

TEST(XlPageProperties, DefaultsTextsAndCopies) {
    XlPageProperties p;
    EXPECT_EQ(p.bottomMargin, 1.0);
    EXPECT_EQ(p.topMargin, 1.0);
    EXPECT_EQ(p.leftMargin, 0.75);
    EXPECT_EQ(p.rightMargin, 0.75);
    EXPECT_EQ(p.headerMargin, 0.5);
    EXPECT_EQ(p.noPls, 1);
    EXPECT_EQ(p.scale, 255);
    EXPECT_EQ(XlSetup().GetScale(), 315);
    EXPECT_FALSE(p.HasHeader());
    EXPECT_EQ(p.GetHeader().length, 0u);
    EXPECT_TRUE(p.HasHeader());
    XlString h;
    h.SetAnsiText("&CPage");
    p.SetHeader(h.Text());
    EXPECT_EQ(p.GetHeader().length, 6u);
    XlPageProperties q;
    q.Assign(p);
    EXPECT_EQ(q.GetHeader().length, 6u);
    p.Reset();
    EXPECT_TRUE(p.HasHeader());
    EXPECT_EQ(p.GetHeader().length, 0u);
}

TEST(XlPageSetupRecords, HeaderSizesAndLentBreaks) {
    XlHdr hdr;
    EXPECT_EQ(hdr.RecordNumber(), 0x0014);
    EXPECT_EQ(hdr.GetTextSize(), 0);
    auto* s = new XlString();
    s->SetAnsiText("abc");
    hdr.SetText(s);
    EXPECT_EQ(hdr.GetTextSize(), 6);
    XlBrk kept;
    {
        XlHorizPageBreaks breaks;
        breaks.AddBreak(&kept);
        breaks.owns = 0;
        EXPECT_THROW(breaks.GetBreak(1), CsException);
        EXPECT_THROW(breaks.AddBreak(nullptr), CsException);
    }
    EXPECT_EQ(kept.position, 0xFFFF);
    XlVerticalPageBreaks owned;
    owned.AddBreak(new XlBrk());
    EXPECT_EQ(owned.RecordNumber(), 0x001A);
}
