// Page setup, protection, workbook option and sheet option records: each read into
// the class the record factory gives its number and written back, compared byte
// for byte with what the record must become, and the fields it keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlDrawingRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using xlstest::Bytes;

namespace {

struct Read {
    std::unique_ptr<XlRecord> record;
    uint32_t end = 0;
};

// The first record of these bytes, in the class the workbook stream's factory gives it.
Read ReadFirst(const std::vector<uint8_t>& bytes) {
    TempFolder tmp;
    const std::string path = tmp / "in.cfb";
    xlstest::WriteCompoundFile(path, bytes);
    Read out;
    void* file = FileOps_fopen(path.c_str(), "rb");
    {
        SsrwOORootStorage root;
        root.Open(file, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
        XlParserVisitor parser(in.get());
        parser.SetSkipGeneric(false);
        XlHeader h;
        parser.ReadHeader(h, XlVersion::Biff8);
        out.record.reset(xlstest::MakeRecord(h));
        out.record->Accept(parser);
        out.end = in->Tell();
        in.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    return out;
}

uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

Bytes Double(double d) {
    const uint64_t b = Bits(d);
    return Bytes().u32(uint32_t(b)).u32(uint32_t(b >> 32));
}

Bytes Spaces(Bytes b, size_t size) {
    while (b.b.size() < size) b.u8(0x20);
    return b;
}

template <class T>
const T& Is(const XlRecord& r) {
    const T* t = dynamic_cast<const T*>(&r);
    if (!t) throw std::runtime_error("record of another class");
    return *t;
}

std::u16string U16(const XlString* s) { return s ? s->ToU16() : u"<none>"; }

struct Case {
    const char* name;
    uint16_t number;
    Bytes in;
    Bytes out;  // the payload written back
    std::function<void(const XlRecord&)> check;
};

void Nothing(const XlRecord&) {}

std::vector<Case> Cases() {
    std::vector<Case> c;
    // --- page setup and printing ---
    {
        Bytes wide = Bytes().u16(3).u8(1).u16('&').u16('P').u16(0x20AC);
        c.push_back({"header of wide characters", 0x0014, wide, wide,
                     [](const XlRecord& r) { EXPECT_EQ(U16(Is<XlHdr>(r).Text()), u"&P\u20AC"); }});
        c.push_back({"header of a negative count", 0x0014, Bytes().u16(0xFFFF).u8(0), Bytes(),
                     [](const XlRecord& r) { EXPECT_EQ(Is<XlHdr>(r).Text(), nullptr); }});
        c.push_back({"footer of length 0", 0x0015, Bytes(), Bytes(),
                     [](const XlRecord& r) { EXPECT_EQ(Is<XlFooter>(r).Text(), nullptr); }});
    }
    {
        Bytes v = Bytes().u16(2).u16(3).u16(0).u16(65535).u16(7).u16(10).u16(20);
        c.push_back({"vertical page breaks", 0x001A, v, v, [](const XlRecord& r) {
                         const auto& o = Is<XlVerticalPageBreaks>(r);
                         ASSERT_EQ(o.Count(), 2u);
                         EXPECT_EQ(o.GetBreak(0)->position, 3);
                         EXPECT_EQ(o.GetBreak(0)->last, 65535);
                         EXPECT_EQ(o.GetBreak(1)->position, 7);
                         EXPECT_EQ(o.GetBreak(1)->first, 10);
                     }});
        // A count beyond the record keeps the breaks it holds, never reading past the
        // record's end, and writes their number.
        Bytes cut = Bytes().u16(9).u16(3).u16(0).u16(255).u32(0xAAAAAAAA);
        c.push_back({"page breaks counted beyond the record", 0x001B, cut, Bytes().u16(1).u16(3).u16(0).u16(255),
                     Nothing});
    }
    c.push_back({"left margin", 0x0026, Double(0.7), Double(0.7),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlLeftMargin>(r).GetMargin(), 0.7); }});
    c.push_back({"right margin", 0x0027, Double(1.25), Double(1.25),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlRightMargin>(r).GetMargin(), 1.25); }});
    c.push_back({"top margin", 0x0028, Double(0.0), Double(0.0),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlTopMargin>(r).GetMargin(), 0.0); }});
    c.push_back({"bottom margin", 0x0029, Double(2.5), Double(2.5),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlBottomMargin>(r).GetMargin(), 2.5); }});
    c.push_back({"print headings", 0x002A, Bytes().u16(0xFFFF), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlPrintHeaders>(r).GetPrintHeaders()); }});
    c.push_back({"print gridlines", 0x002B, Bytes().u16(0x0002), Bytes().u16(0),
                 [](const XlRecord& r) { EXPECT_FALSE(Is<XlPrintGridlines>(r).GetPrintGridlines()); }});
    c.push_back({"gridlines set", 0x0082, Bytes().u16(1), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlGridSet>(r).GetGridSet()); }});
    c.push_back({"centred across", 0x0083, Bytes().u16(3), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlHCenter>(r).GetCentered()); }});
    c.push_back({"centred down", 0x0084, Bytes().u16(0), Bytes().u16(0),
                 [](const XlRecord& r) { EXPECT_FALSE(Is<XlVCenter>(r).GetCentered()); }});
    c.push_back({"chart print size", 0x0033, Bytes().u16(0xFFFD), Bytes().u16(0xFFFD),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlPrintSize>(r).GetPrintSize(), 0xFFFD); }});
    c.push_back({"printer settings of the word alone", 0x004D, Bytes().u16(0), Bytes().u16(0), [](const XlRecord& r) {
                     EXPECT_EQ(Is<XlPls>(r).DataSize(), 0u);
                 }});
    {
        Bytes named = Bytes().u16(0x0005).u16(1).u16(0xFFFF).u16(3).u16(4).u16(5).u16(4).u8(0).str8("Lp01");
        c.push_back({"printer with a name", 0x0098, named, named, [](const XlRecord& r) {
                         const auto& o = Is<XlLpr>(r);
                         EXPECT_EQ(o.flags[0], 1);
                         EXPECT_EQ(o.flags[1], 0);
                         EXPECT_EQ(o.flags[2], 1);
                         EXPECT_EQ(o.values[1], 0xFFFF);
                         EXPECT_EQ(U16(o.Text()), u"Lp01");
                     }});
    }
    {
        Bytes setup = Bytes().u16(9).u16(85).u16(3).u16(2).u16(4).u16(0x00A5).u16(300).u16(600);
        setup.raw(Double(0.3).b).raw(Double(0.4).b).u16(2);
        c.push_back({"page setup", 0x00A1, setup, setup, [](const XlRecord& r) {
                         const auto& o = Is<XlSetup>(r);
                         EXPECT_EQ(o.GetPaperSize(), 9);
                         EXPECT_EQ(o.GetScale(), 85);
                         EXPECT_EQ(o.GetPageStart(), 3);
                         EXPECT_EQ(o.GetFitWidth(), 2);
                         EXPECT_EQ(o.GetFitHeight(), 4);
                         // 0x00A5: left to right, no printer settings, notes, the first page number used.
                         EXPECT_EQ(o.GetLeftToRight(), 1);
                         EXPECT_EQ(o.GetPortrait(), 0);
                         EXPECT_EQ(o.GetNoPls(), 1);
                         EXPECT_EQ(o.GetNoColor(), 0);
                         EXPECT_EQ(o.GetDraft(), 0);
                         EXPECT_EQ(o.GetNotes(), 1);
                         EXPECT_EQ(o.GetNoOrient(), 0);
                         EXPECT_EQ(o.GetUsePage(), 1);
                         EXPECT_EQ(o.GetRes(), 300);
                         EXPECT_EQ(o.GetVRes(), 600);
                         EXPECT_EQ(o.GetHeaderMargin(), 0.3);
                         EXPECT_EQ(o.GetFooterMargin(), 0.4);
                         EXPECT_EQ(o.GetCopies(), 2);
                     }});
    }
    // --- protection, write reservation, sharing ---
    c.push_back({"window protection", 0x0019, Bytes().u16(0x0101), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlWindowProtect>(r).GetWindowsProtected()); }});
    c.push_back({"object protection", 0x0063, Bytes().u16(0x0100), Bytes().u16(0),
                 [](const XlRecord& r) { EXPECT_FALSE(Is<XlObjProtect>(r).GetObjectsProtected()); }});
    c.push_back({"revision log protection", 0x01AF, Bytes().u16(1), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlProt4Rev>(r).GetRevisionsProtected()); }});
    c.push_back({"revision log password", 0x01BC, Bytes().u16(0x8001), Bytes().u16(0x8001),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlProt4RevPass>(r).GetVerifier(), 0x8001); }});
    {
        Bytes shared = Bytes().u16(0).u16(0xA5A5).u16(2).u8(1).u16('J').u16(0x00F6);
        c.push_back({"write reservation, second form", 0x01A5, shared, shared, [](const XlRecord& r) {
                         const auto& o = Is<XlFileSharing2>(r);
                         EXPECT_FALSE(o.readOnlyRecommended);
                         EXPECT_EQ(o.verifier, 0xA5A5);
                         EXPECT_EQ(U16(o.UserName()), u"J\u00F6");
                     }});
    }
    {
        // A count of 113 or more: an 8-bit name from the first byte, trailing spaces dropped.
        Bytes in = Spaces(Bytes().str8("John Smith"), 112);
        c.push_back({"last user as padded 8-bit text", 0x005C, in,
                     Spaces(Bytes().u16(10).u8(0).str8("John Smith"), 112), [](const XlRecord& r) {
                         EXPECT_EQ(U16(Is<XlWriteAccess>(r).UserName()), u"John Smith");
                     }});
        // A padded name in a record shorter than its 112 bytes takes only the record's bytes.
        Bytes shortIn = Spaces(Bytes().str8("  Sam"), 20);
        c.push_back({"last user in a short record", 0x005C, shortIn, Spaces(Bytes().u16(5).u8(0).str8("  Sam"), 20),
                     [](const XlRecord& r) { EXPECT_EQ(U16(Is<XlWriteAccess>(r).UserName()), u"  Sam"); }});
        // A name longer than the held length is written whole.
        Bytes tight = Bytes().u16(6).u8(0).str8("Someon");
        c.push_back({"last user filling the record", 0x005C, tight, tight, Nothing});
    }
    // --- calculation and workbook options ---
    c.push_back({"iteration", 0x0011, Bytes().u16(0x8001), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlIteration>(r).GetIterate()); }});
    c.push_back({"backup", 0x0040, Bytes().u16(1), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlBackup>(r).GetBackup()); }});
    c.push_back({"recalculation before saving", 0x005F, Bytes().u16(0), Bytes().u16(0),
                 [](const XlRecord& r) { EXPECT_FALSE(Is<XlSaveRecalc>(r).GetRecalcBeforeSave()); }});
    c.push_back({"natural-language formulas", 0x0160, Bytes().u16(3), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlUsesElfs>(r).GetUsesElfs()); }});
    c.push_back({"double stream", 0x0161, Bytes().u16(0), Bytes().u16(0),
                 [](const XlRecord& r) { EXPECT_FALSE(Is<XlDsf>(r).GetDoubleStream()); }});
    c.push_back({"refresh all", 0x01B7, Bytes().u16(1), Bytes().u16(1),
                 [](const XlRecord& r) { EXPECT_TRUE(Is<XlRefreshAll>(r).GetRefreshAll()); }});
    c.push_back({"iteration count", 0x000C, Bytes().u16(100), Bytes().u16(100),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlCalcCount>(r).GetMaxIterations(), 100); }});
    c.push_back({"manual calculation", 0x000D, Bytes().u16(0), Bytes().u16(0),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlCalcMode>(r).GetMode(), 0); }});
    c.push_back({"R1C1 references", 0x000F, Bytes().u16(0), Bytes().u16(0),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlRefMode>(r).GetRefMode(), 0); }});
    c.push_back({"objects hidden", 0x008D, Bytes().u16(2), Bytes().u16(2),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlHideObj>(r).GetDisplayMode(), 2); }});
    c.push_back({"function categories", 0x009C, Bytes().u16(0x8010), Bytes().u16(0x8010),
                 [](const XlRecord& r) { EXPECT_EQ(uint16_t(Is<XlFnGroupCount>(r).GetCount()), 0x8010); }});
    c.push_back({"interface code page", 0x00E1, Bytes().u16(0x04B0), Bytes().u16(0x04B0),
                 [](const XlRecord& r) { EXPECT_EQ(uint16_t(Is<XlInterfaceHdr>(r).GetCodePage()), 1200); }});
    c.push_back({"interface end", 0x00E2, Bytes(), Bytes(), [](const XlRecord& r) { Is<XlInterfaceEnd>(r); }});
    c.push_back({"later file version", 0x01C0, Bytes(), Bytes(), [](const XlRecord& r) { Is<XlExcel9>(r); }});
    {
        Bytes wide = Bytes().u16(2).u8(1).u16(0x0416).u16(0x0433);
        c.push_back({"code name of wide characters", 0x01BA, wide, wide,
                     [](const XlRecord& r) { EXPECT_EQ(U16(Is<XlCodeName>(r).Name()), u"\u0416\u0433"); }});
    }
    // --- sheet options and display ---
    c.push_back({"sheet options", 0x0081, Bytes().u16(0x0401), Bytes().u16(0x0401), [](const XlRecord& r) {
                     const auto& o = Is<XlWsBool>(r);
                     EXPECT_TRUE(o.GetShowPageBreaks());
                     EXPECT_TRUE(o.GetShowOutlineSymbols());
                     EXPECT_FALSE(o.GetFitToPage());
                 }});
    c.push_back({"standard widths counted beyond the record", 0x00AB, Bytes().u16(32).u32(0xF0F0F0F0),
                 Bytes().u16(4).u32(0xF0F0F0F0), Nothing});
    c.push_back({"zoom", 0x00A0, Bytes().u16(0xFFFF).u16(2), Bytes().u16(0xFFFF).u16(2), [](const XlRecord& r) {
                     EXPECT_EQ(Is<XlScl>(r).GetNumerator(), 0xFFFF);
                     EXPECT_EQ(Is<XlScl>(r).GetDenominator(), 2);
                 }});
    c.push_back({"outline gutters", 0x0080, Bytes().u16(0x8000).u16(17).u16(3).u16(2),
                 Bytes().u16(0x8000).u16(17).u16(3).u16(2), [](const XlRecord& r) {
                     const auto& o = Is<XlGuts>(r);
                     EXPECT_EQ(o.GetRowGutter(), 0x8000);
                     EXPECT_EQ(o.GetColumnGutter(), 17);
                     EXPECT_EQ(o.GetRowLevels(), 3);
                     EXPECT_EQ(o.GetColumnLevels(), 2);
                 }});
    c.push_back({"phonetic settings", 0x00EF, Bytes().u16(4).u16(0xFF7B).u16(0), Bytes().u16(4).u16(0x007B).u16(0),
                 [](const XlRecord& r) {
                     const auto& o = Is<XlRubi>(r);
                     EXPECT_EQ(o.font, 4);
                     EXPECT_EQ(o.phoneticType, 3);
                     EXPECT_EQ(o.alignment, 2);
                     EXPECT_EQ(o.flagBit4, 1);
                     EXPECT_EQ(o.flagBit5, 1);
                     EXPECT_EQ(o.flagBit6, 1);
                 }});
    c.push_back({"phonetic ranges counted beyond the record", 0x00EF,
                 Bytes().u16(4).u16(0).u16(9).u16(1).u16(2).u16(3).u16(4).u32(0).u16(0),
                 Bytes().u16(4).u16(0).u16(1).u16(1).u16(2).u16(3).u16(4),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlRubi>(r).RangeCount(), 1u); }});
    c.push_back({"selection ranges counted beyond the record", 0x001D,
                 Bytes().u8(3).u16(1).u16(2).u16(0).u16(9).u16(1).u16(1).u8(2).u8(2).u32(0),
                 Bytes().u8(3).u16(1).u16(2).u16(0).u16(1).u16(1).u16(1).u8(2).u8(2),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlSelection>(r).RefCount(), 1u); }});
    c.push_back({"tab colour", 0x0862, Bytes().u16(0x0862).u16(0).u32(0).u32(0).u32(20).u16(0x7FFF).u16(0x1234),
                 Bytes().u16(0x0862).u16(0).u32(0).u32(0).u32(20).u16(0x7FFF).u16(0),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlSheetTab>(r).GetTabColor(), 0x7FFF); }});
    c.push_back({"sound without data", 0x0096, Bytes().u16(0xFFFF).u16(0x8000).u32(0),
                 Bytes().u16(0xFFFF).u16(0x8000).u32(0), [](const XlRecord& r) {
                     const auto& o = Is<XlSound>(r);
                     EXPECT_EQ(o.format, -1);
                     EXPECT_EQ(o.environment, 0x8000);
                     EXPECT_EQ(o.Data().Length(), 0u);
                 }});
    return c;
}

TEST(XlSheetSettingRecords, ReadKeptAndWrittenBack) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Bytes().record(c.number, c.in).record(0x000A, Bytes()).b;
        Read r = ReadFirst(bytes);
        ASSERT_NE(r.record, nullptr);
        EXPECT_EQ(r.end, 4 + c.in.b.size());
        EXPECT_NO_THROW(c.check(*r.record));
        EXPECT_EQ(xlspayload::Write(*r.record), xlspayload::Record(c.number, c.out));
    }
}

// An empty drawing selection keeps an empty block and is written as an empty record.
TEST(XlSheetSettingRecords, EmptyDrawingSelection) {
    Read r = ReadFirst(Bytes().record(0x00ED, Bytes()).record(0x000A, Bytes()).b);
    const auto& selection = Is<XlMsoDrawingSelection>(*r.record);
    EXPECT_EQ(selection.DataLength(), 0u);
    EXPECT_EQ(xlspayload::Write(*r.record), xlspayload::Record(0x00ED, Bytes()));
}

}  // namespace

namespace {

// A last-user name longer than the length the record holds is written whole, and
// the record's length is the bytes written.
TEST(XlSheetSettingRecords, LastUserLongerThanItsRecord) {
    const Bytes name = Bytes().u16(6).u8(0).str8("Someon");
    Read r = ReadFirst(Bytes().record(0x005C, name).record(0x000A, Bytes()).b);
    r.record->Header().length = 4;
    EXPECT_EQ(xlspayload::Write(*r.record), xlspayload::Record(0x005C, name));
}

}  // namespace

namespace {

// The records of these kinds that LibreOffice and gnumeric wrote: the fields read
// and the bytes written back.
TEST(XlSheetSettingRecords, FixtureRecordsKeepTheirFields) {
    xlstest::InstallDefaultFileOps();
    struct Source {
        const char* path;
        const char16_t* lastUser;
    };
    for (const Source& s : {Source{"fixtures/sheet/sheet_formatting.xls", u"Calc"},
                            Source{"fixtures/sheet/sheet_formatting.gnumeric.xls", u"root"}}) {
        SCOPED_TRACE(s.path);
        const auto access = xlspayload::FixtureRecords(s.path, 0x005C);
        ASSERT_EQ(access.size(), 1u);
        Read user = ReadFirst(access[0]);
        EXPECT_EQ(U16(Is<XlWriteAccess>(*user.record).UserName()), s.lastUser);
        EXPECT_EQ(xlspayload::Write(*user.record), access[0]);

        const auto protection = xlspayload::FixtureRecords(s.path, 0x0867);
        ASSERT_FALSE(protection.empty());
        for (const auto& record : protection) {
            Read r = ReadFirst(record);
            const auto& p = Is<XlSheetProtection>(*r.record);
            const uint16_t word = uint16_t(record[4 + 19] | record[4 + 20] << 8);
            EXPECT_EQ(p.GetEditObjects(), word & 1);
            EXPECT_EQ(p.GetFormatCells(), (word >> 2) & 1);
            EXPECT_EQ(p.GetSelectLocked(), (word >> 10) & 1);
            EXPECT_EQ(p.GetSelectUnlocked(), (word >> 14) & 1);
            EXPECT_EQ(xlspayload::Write(*r.record), record);
        }

        const auto setups = xlspayload::FixtureRecords(s.path, 0x00A1);
        ASSERT_FALSE(setups.empty());
        for (const auto& record : setups) {
            Read r = ReadFirst(record);
            const auto& setup = Is<XlSetup>(*r.record);
            EXPECT_EQ(setup.GetScale(), 100);
            EXPECT_EQ(setup.GetCopies(), 1);
            EXPECT_EQ(setup.GetPaperSize(), record[4]);
            EXPECT_EQ(setup.GetPortrait(), (record[4 + 10] >> 1) & 1);
            EXPECT_EQ(xlspayload::Write(*r.record), record);
        }
    }
    // The tab colour of the formatting workbook's first sheet.
    const auto tabs = xlspayload::FixtureRecords("fixtures/sheet/sheet_formatting.xls", 0x0862);
    ASSERT_EQ(tabs.size(), 1u);
    Read tab = ReadFirst(tabs[0]);
    EXPECT_EQ(Is<XlSheetTab>(*tab.record).GetTabColor(), 0x1E);
    EXPECT_EQ(xlspayload::Write(*tab.record), tabs[0]);
}

}  // namespace
