// The record groups of the workbook globals read into the model's collections.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

// The number of the record header the reader's stream stands on.
uint16_t U16Of(XlBinaryReader& reader) {
    XlHeader h;
    reader.Parser()->PeekHeader(h, 9);
    return h.recordNumber;
}

TEST(XlGlobalsGroups, FormulasWorkbook) {
    InstallDefaultFileOps();
    for (const char* file : {"fixtures/sheet/sheet_formulas.xls", "fixtures/encrypted/enc_capi_sheet_formulas.xls"}) {
        SCOPED_TRACE(file);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(file, u"Lumora1"), 0);
        for (int pass = 0; pass < 2; ++pass) {  // a second read gives the same records
            XlFontTable fonts;
            reader.ReadFontTable(&fonts);
            EXPECT_GE(fonts.StoredCount(), 4u);
            EXPECT_EQ(fonts.GetFont(0)->Name()->ToU16().empty(), false);
            XlContentFormatTable formats;
            reader.ReadFormatTable(&formats);
            EXPECT_GT(formats.Count(), 0u);
            XlCellFormatTable xfs;
            reader.ReadCellFormatTable(&xfs);
            EXPECT_GE(xfs.Count(), 16u);
            XlNameTable names;
            reader.ReadNameTable(&names);
            EXPECT_EQ(names.Count(), 13u);
            XlStyleTable styles;
            reader.ReadStyleTable(&styles);
            EXPECT_GT(styles.Count(), 0u);
        }
        XlDocumentPresentationTable windows;
        reader.ReadDocumentPresentations(&windows);
        ASSERT_EQ(windows.Count(), 1u);
        XlSheetInfoTable sheets;
        reader.GetSheetInfos(&sheets);
        ASSERT_EQ(sheets.Count(), 13u);
        EXPECT_EQ(sheets.Sheet(0)->Name()->ToU16(), u"Data");
        XlStringTable strings;
        reader.ReadStringTable(&strings);
        EXPECT_EQ(int32_t(strings.Count()), reader.StringExtractor()->UniqueCount());
        XlLinkTable links;
        reader.ReadLinkTable(&links);
        ASSERT_GE(links.LinkCount(), 1u);
        EXPECT_EQ(links.GetLink(0)->type, XlLinkType::Internal);
        EXPECT_GT(links.Lookup().XtiCount(), 0u);
        ChVector<XlXti*> xtis;
        reader.ReadExternSheet(&xtis);
        EXPECT_EQ(xtis.GetCount(), links.Lookup().XtiCount());
        for (XlXti* x : xtis) delete x;
        XlColorTable colors;
        reader.ReadColorTable(&colors);
        EXPECT_GE(colors.GetColorCount(), 56u);
        // After a sheet is selected the workbook windows are no longer read.
        reader.SelectSubstream(0);
        reader.ReadDocumentPresentations(&windows);
        EXPECT_EQ(windows.Count(), 1u);
    }
}

TEST(XlGlobalsGroups, RunsMissingGroupsAndStrings) {
    TempFolder tmp;
    const std::string path = tmp / "book.xls";
    Bytes font = Bytes().u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0).u8(1).u8(0).str8("A");
    Bytes other = Bytes().u16(240).u16(0).u16(0x7FFF).u16(700).u16(0).u8(0).u8(0).u8(0).u8(0).u8(1).u8(0).str8("B");
    Bytes s;
    s.record(0x0809, Biff8Bof()).record(0x0031, font).record(0x0042, Bytes().u16(1252));
    s.record(0x0031, other).record(0x0031, other).record(0x00E0, Bytes().u32(0).u32(0).u32(0).u32(0).u32(0));
    Bytes sst = Bytes().u32(3).u32(3);
    for (const char* t : {"one", "two", "three"}) sst.u16(uint16_t(std::string(t).size())).u8(0).str8(t);
    s.record(0x00FC, sst).record(0x00FF, Bytes().u16(8));
    s.record(0x000A, Bytes());
    WriteCompoundFile(path, s.b);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    XlFontTable fonts;
    reader.ReadFontTable(&fonts);
    ASSERT_EQ(fonts.StoredCount(), 2u);
    EXPECT_EQ(fonts.GetFont(0)->height, 240);
    // The group ends at the first record of another number, left unread.
    EXPECT_EQ(U16Of(reader), 0x00E0);
    XlDocumentPresentationTable windows;
    reader.ReadDocumentPresentations(&windows);
    EXPECT_EQ(windows.Count(), 1u);
    EXPECT_EQ(windows.GetPresentation(0)->width, 15960);
    XlStringTable strings;
    strings.windowed = 1;
    strings.windowSize = 2;
    reader.ReadStringTable(&strings);
    ASSERT_EQ(strings.HeldCount(), 2u);
    EXPECT_EQ(strings.Get(1)->ToU16(), u"two");
    strings.windowStart = 2;
    reader.ReadStringTable(&strings);
    ASSERT_EQ(strings.HeldCount(), 1u);
    EXPECT_EQ(strings.Get(0)->ToU16(), u"three");
    XlString bad;
    try {
        reader.ReadString(&bad);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1005);
    }
    bad.SetSstIndex(3);
    try {
        reader.ReadString(&bad);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
    XlColorTable colors;
    reader.ReadColorTable(&colors);
    EXPECT_EQ(colors.GetColorCount(), 64u);
}

}  // namespace
