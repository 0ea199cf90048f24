// Protection, write-reservation and workbook option records: read, written
// back, and taken into the workbook settings by the globals scan.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlPageSetup.h"
#include "sheet/xls/XlWriterVisitor.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

// Reads one record of the given class from its bytes, writes it back and
// returns the payload written.
template <class R>
std::vector<uint8_t> RoundTrip(uint16_t number, const Bytes& payload, std::unique_ptr<R>* kept = nullptr) {
    TempFolder tmp;
    const std::string source = tmp / "in.cfb";
    WriteCompoundFile(source, Bytes().record(number, payload).b);
    std::unique_ptr<R> record;
    {
        void* in = FileOps_fopen(source.c_str(), "rb");
        SsrwOORootStorage root;
        root.Open(in, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> stream(root.OpenStream(u"Workbook"));
        XlParserVisitor parser(stream.get());
        XlHeader h;
        parser.ReadHeader(h, 9);
        record = std::make_unique<R>(h);
        record->Accept(parser);
        stream.reset();
        root.Close(false);
        FileOps_fclose(in);
    }
    const std::string path = tmp / "out.cfb";
    void* file = FileOps_fopen(path.c_str(), "w+b");
    {
        SsrwOORootStorage root;
        root.Create(file);
        std::unique_ptr<SsrwOOStorageStream> out(root.CreateStream(u"Workbook"));
        XlWriterVisitor writer(out.get());
        record->Accept(writer);
        out.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    std::vector<uint8_t> written = ReadCompoundStream(path);
    EXPECT_GE(written.size(), 4u);
    EXPECT_EQ(written[0] | written[1] << 8, number);
    EXPECT_EQ(size_t(written[2] | written[3] << 8), written.size() - 4);
    if (kept) *kept = std::move(record);
    return std::vector<uint8_t>(written.begin() + 4, written.end());
}

TEST(XlOptionRecords, WordsFlagsAndListsAsWritten) {
    InstallDefaultFileOps();
    std::unique_ptr<XlCalcMode> mode;
    EXPECT_EQ(RoundTrip<XlCalcMode>(0x000D, Bytes().u16(0xFFFF), &mode), Bytes().u16(0xFFFF).b);
    EXPECT_EQ(mode->GetMode(), -1);
    // The envelope, link-update and list-border choices are kept; bits 1, 7 and 9 to 15 have no meaning.
    std::unique_ptr<XlBookBool> book;
    EXPECT_EQ(RoundTrip<XlBookBool>(0x00DA, Bytes().u16(0x0069), &book), Bytes().u16(0x0069).b);
    EXPECT_EQ(book->GetUpdateLinks(), 3);
    EXPECT_EQ(RoundTrip<XlBookBool>(0x00DA, Bytes().u16(0xFFFF), &book), Bytes().u16(0x017D).b);
    EXPECT_EQ(RoundTrip<XlBookBool>(0x00DA, Bytes().u16(0x0050), &book), Bytes().u16(0x0050).b);
    EXPECT_TRUE(book->GetEnvelopeInitDone());
    EXPECT_EQ(book->GetUpdateLinks(), 2);
    EXPECT_FALSE(book->GetHideBorderUnselLists());
    std::unique_ptr<XlTabId> tabs;
    EXPECT_EQ(RoundTrip<XlTabId>(0x013D, Bytes().u16(3).u16(1).u16(2).u8(9), &tabs), Bytes().u16(3).u16(1).u16(2).b);
    EXPECT_EQ(tabs->Count(), 3);
    EXPECT_TRUE(RoundTrip<XlCodeName>(0x01BA, Bytes().u16(0)).empty());
    EXPECT_TRUE(RoundTrip<XlCodeName>(0x01BA, Bytes().u16(0xFFFF).u8(0)).empty());
    EXPECT_EQ(RoundTrip<XlCodeName>(0x01BA, Bytes().u16(3).u8(0).str8("Abc")), Bytes().u16(3).u8(0).str8("Abc").b);
    EXPECT_EQ(RoundTrip<XlUnCalced>(0x005E, Bytes().u16(5)), Bytes().u16(0).b);
    EXPECT_EQ(RoundTrip<XlProtect>(0x0012, Bytes().u16(0x0003)), Bytes().u16(1).b);
    EXPECT_EQ(RoundTrip<XlPrecision>(0x000E, Bytes().u16(0)), Bytes().u16(0).b);
    EXPECT_EQ(RoundTrip<XlPassword>(0x0013, Bytes().u16(0xCC3D)), Bytes().u16(0xCC3D).b);
    EXPECT_EQ(RoundTrip<XlRecalcID>(0x01C1, Bytes().u16(0x01C1).u16(0).u32(0x000E0B5C)),
              Bytes().u16(0x01C1).u16(0).u32(0x000E0B5C).b);
    EXPECT_EQ(RoundTrip<XlDelta>(0x0010, Bytes().u32(0xD2F1A9FC).u32(0x3F50624D)),
              Bytes().u32(0xD2F1A9FC).u32(0x3F50624D).b);
    EXPECT_TRUE(RoundTrip<XlWriteProt>(0x0086, Bytes()).empty());
}

TEST(XlPageSetupRecords, WrittenWithTheirKeptBits) {
    InstallDefaultFileOps();
    // Notes at the end (bit 9) and the error display (bits 10 and 11) are the
    // user's print choices: they are written back with every other flag.
    auto setup = [](uint16_t flags) {
        Bytes b = Bytes().u16(9).u16(100).u16(1).u16(1).u16(0).u16(flags).u16(600).u16(600);
        return b.u32(0).u32(0x3FE00000).u32(0).u32(0x3FE00000).u16(1);
    };
    std::unique_ptr<XlSetup> read;
    EXPECT_EQ(RoundTrip<XlSetup>(0x00A1, setup(0x0202), &read), setup(0x0202).b);
    EXPECT_EQ(read->GetEndNotes(), 1);
    EXPECT_EQ(RoundTrip<XlSetup>(0x00A1, setup(0x0C00), &read), setup(0x0C00).b);
    EXPECT_EQ(read->GetPrintErrors(), 3);
    EXPECT_EQ(read->GetEndNotes(), 0);
    EXPECT_EQ(RoundTrip<XlSetup>(0x00A1, setup(0xFFFF)), setup(0xFFFF).b);
    EXPECT_EQ(RoundTrip<XlPls>(0x004D, Bytes().u16(3)), Bytes().u16(1).b);
    EXPECT_EQ(RoundTrip<XlPls>(0x004D, Bytes().u16(0).u32(0xDEADBEEF)), Bytes().u16(0).u32(0xDEADBEEF).b);
    EXPECT_EQ(RoundTrip<XlLpr>(0x0098, Bytes().u16(0xFFFF).u16(1).u16(2).u16(3).u16(4).u16(5).u16(0)),
              Bytes().u16(7).u16(1).u16(2).u16(3).u16(4).u16(5).u16(0).b);
    EXPECT_TRUE(RoundTrip<XlHdr>(0x0014, Bytes()).empty());
    EXPECT_TRUE(RoundTrip<XlFooter>(0x0015, Bytes().u16(0).u8(0)).empty());
    EXPECT_EQ(RoundTrip<XlHdr>(0x0014, Bytes().u16(4).u8(0).str8("&CAb")), Bytes().u16(4).u8(0).str8("&CAb").b);
    std::unique_ptr<XlHorizPageBreaks> breaks;
    Bytes two = Bytes().u16(2).u16(10).u16(0).u16(255).u16(20).u16(0).u16(255);
    EXPECT_EQ(RoundTrip<XlHorizPageBreaks>(0x001B, two, &breaks), two.b);
    ASSERT_EQ(breaks->Count(), 2u);
    EXPECT_EQ(breaks->GetBreak(1)->position, 20);
}

TEST(XlOptionRecords, WriteAccessNamesAndPadding) {
    InstallDefaultFileOps();
    // A BIFF8 name padded with spaces to 112 bytes keeps its length.
    Bytes biff8 = Bytes().u16(5).u8(0).str8("Alice");
    while (biff8.b.size() < 112) biff8.u8(0x20);
    std::unique_ptr<XlWriteAccess> access;
    EXPECT_EQ(RoundTrip<XlWriteAccess>(0x005C, biff8, &access), biff8.b);
    EXPECT_EQ(access->UserName()->ToU16(), u"Alice");
    // An 8-bit name padded with spaces (first word 0x2020 or a count of 113 and more).
    Bytes padded = Bytes().str8("  Bob");
    while (padded.b.size() < 112) padded.u8(0x20);
    std::vector<uint8_t> out = RoundTrip<XlWriteAccess>(0x005C, padded, &access);
    EXPECT_EQ(access->UserName()->ToU16(), u"  Bob");
    Bytes expected = Bytes().u16(5).u8(0).str8("  Bob");
    while (expected.b.size() < 112) expected.u8(0x20);
    EXPECT_EQ(out, expected.b);
}

TEST(XlOptionRecords, FileSharingUserNames) {
    InstallDefaultFileOps();
    std::unique_ptr<XlFileSharing> sharing;
    Bytes withName = Bytes().u16(1).u16(0).u16(3).u8(0).str8("Eve");
    EXPECT_EQ(RoundTrip<XlFileSharing>(0x005B, withName, &sharing), withName.b);
    EXPECT_TRUE(sharing->readOnlyRecommended);
    EXPECT_EQ(sharing->UserName()->ToU16(), u"Eve");
    EXPECT_EQ(RoundTrip<XlFileSharing>(0x005B, Bytes().u16(0).u16(0x9A3B).u16(0), &sharing),
              Bytes().u16(0).u16(0x9A3B).u16(0).b);
    EXPECT_EQ(sharing->UserName(), nullptr);
    EXPECT_EQ(sharing->verifier, 0x9A3B);
}

TEST(XlOptionRecords, GlobalsScanTakesTheSettings) {
    TempFolder tmp;
    const std::string path = tmp / "book.xls";
    Bytes s;
    s.record(0x0809, Biff8Bof());
    s.record(0x005C, Bytes().u16(4).u8(0).str8("Carl"));
    s.record(0x005B, Bytes().u16(1).u16(0x1234).u16(2).u8(0).str8("Di"));
    s.record(0x0086, Bytes());
    s.record(0x0012, Bytes().u16(1)).record(0x0019, Bytes().u16(1)).record(0x0013, Bytes().u16(0xBEEF));
    s.record(0x01AF, Bytes().u16(1)).record(0x01BC, Bytes().u16(0x4321));
    s.record(0x000E, Bytes().u16(0)).record(0x008D, Bytes().u16(2)).record(0x00DA, Bytes().u16(0x0D));
    s.record(0x013D, Bytes().u16(2).u16(1)).record(0x0160, Bytes().u16(1)).record(0x01B7, Bytes().u16(1));
    s.record(0x01C1, Bytes().u16(0x01C1).u16(0).u32(124519)).record(0x01BA, Bytes().u16(2).u8(0).str8("WB"));
    s.record(0x01C0, Bytes()).record(0x00D3, Bytes());
    s.record(0x000A, Bytes());
    WriteCompoundFile(path, s.b);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    const XlFileProtection& file = reader.FileProtection();
    EXPECT_TRUE(file.readOnlyRecommended);
    EXPECT_TRUE(file.writeProtected);
    EXPECT_EQ(file.verifier, 0x1234);
    EXPECT_EQ(file.reservingUser.length, 2u);
    EXPECT_EQ(file.lastUser.length, 4u);
    const XlDocumentProtection& doc = reader.DocumentProtection();
    EXPECT_TRUE(doc.structureProtected);
    EXPECT_TRUE(doc.windowsProtected);
    EXPECT_TRUE(doc.revisionsProtected);
    EXPECT_EQ(doc.verifier, 0xBEEF);
    EXPECT_EQ(doc.revisionsVerifier, 0x4321);
    const XlDocumentProperties& props = reader.DocumentProperties();
    EXPECT_FALSE(props.fullPrecision);
    EXPECT_EQ(props.displayMode, 2);
    EXPECT_TRUE(props.noSaveExternalValues);
    EXPECT_TRUE(props.hasEnvelope);
    EXPECT_TRUE(props.envelopeVisible);
    ASSERT_EQ(props.SheetIdCount(), 2);
    EXPECT_EQ(props.SheetIds()[0], 2);
    EXPECT_TRUE(props.usesElfs);
    EXPECT_TRUE(props.refreshAll);
    EXPECT_EQ(props.engineId, 124519u);
    EXPECT_EQ(props.codeName.length, 2u);
    EXPECT_TRUE(props.excel9);
    EXPECT_TRUE(props.hasVbaProject);
}

}  // namespace

namespace {

TEST(XlSheetOptionRecords, WrittenWithTheirKeptBits) {
    InstallDefaultFileOps();
    EXPECT_EQ(RoundTrip<XlWsBool>(0x0081, Bytes().u16(0xFFFF)), Bytes().u16(0xC5F1).b);
    Bytes ext = Bytes().u16(0x0862).u16(0).u32(0).u32(0).u32(40).u16(0x000A).u16(0);
    for (int i = 0; i < 20; ++i) ext.u8(0x55);
    EXPECT_EQ(RoundTrip<XlSheetTab>(0x0862, ext),
              Bytes().u16(0x0862).u16(0).u32(0).u32(0).u32(20).u16(0x000A).u16(0).b);
    Bytes rubi = Bytes().u16(1).u16(0x0035).u16(3);
    for (uint16_t i = 0; i < 3; ++i) rubi.u16(i).u16(i + 1).u16(2 * i).u16(2 * i + 1);
    std::unique_ptr<XlRubi> phonetic;
    EXPECT_EQ(RoundTrip<XlRubi>(0x00EF, rubi, &phonetic), rubi.b);
    EXPECT_EQ(phonetic->RangeCount(), 3u);
    EXPECT_EQ(RoundTrip<XlGuts>(0x0080, Bytes().u16(29).u16(0).u16(2).u16(0)), Bytes().u16(29).u16(0).u16(2).u16(0).b);
    Bytes gcw = Bytes().u16(32);
    for (int i = 0; i < 32; ++i) gcw.u8(uint8_t(i * 9));
    EXPECT_EQ(RoundTrip<XlGcw>(0x00AB, gcw), gcw.b);
    EXPECT_EQ(RoundTrip<XlScl>(0x00A0, Bytes().u16(3).u16(4)), Bytes().u16(3).u16(4).b);
}

}  // namespace

namespace {

// The enhanced protection header is written in its fixed layout whatever its isf,
// with the fifteen flags it keeps.
TEST(XlProtectionRecords, FeatHdrFlags) {
    InstallDefaultFileOps();
    Bytes in = Bytes().u16(0x0867).u16(0).u32(0).u32(0).u16(3).u8(0).u32(0).u16(0xC403).u16(0x1234);
    std::unique_ptr<XlSheetProtection> p;
    std::vector<uint8_t> out = RoundTrip<XlSheetProtection>(0x0867, in, &p);
    EXPECT_EQ(p->GetEditObjects(), 1);
    EXPECT_EQ(p->GetEditScenarios(), 1);
    EXPECT_EQ(p->GetSelectLocked(), 1);
    EXPECT_EQ(p->GetSelectUnlocked(), 1);
    EXPECT_EQ(p->GetSort(), 0);
    EXPECT_EQ(out, Bytes().u16(0x0867).u16(0).u32(0).u32(0).u16(2).u8(1).u32(0xFFFFFFFF).u16(0x4403).u16(0).b);
}

}  // namespace
