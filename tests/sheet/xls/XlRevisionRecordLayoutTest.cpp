// Every record class of a shared workbook's revision log, read field by field from
// its own payload: once through the parser visitor alone and once as a whole log
// through the reader's change history; the writer writes none of them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlRevisions.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlBinaryReader.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using xlstest::Bytes;

namespace {

constexpr uint16_t kEof = 0x000A;
constexpr uint32_t kUserFormatBit = 1u << 25;

// The 14-byte head with a value in every field.
Bytes Head() { return Bytes().u32(0x11223344).u32(0x55).u16(0x0105).u16(0x0A0B).u16(0x0C0D); }

void ExpectHead(const XlRevisionRecord& r) {
    const XlRevisionDataHeader* h = r.DataHeader();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->size, 0x11223344u);
    EXPECT_EQ(h->revision, 0x55u);
    EXPECT_EQ(h->type, 0x0105);
    EXPECT_EQ(h->flags, 0x0A0B);
    EXPECT_EQ(h->word, 0x0C0D);
}

Bytes& Ref8(Bytes& b, uint16_t r1, uint16_t r2, uint16_t c1, uint16_t c2) { return b.u16(r1).u16(r2).u16(c1).u16(c2); }

void ExpectRef(const XlRef* r, uint16_t r1, uint16_t r2, uint16_t c1, uint16_t c2) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->firstRow, r1);
    EXPECT_EQ(r->lastRow, r2);
    EXPECT_EQ(r->firstColumn, c1);
    EXPECT_EQ(r->lastColumn, c2);
}

Bytes& Id(Bytes& b, uint8_t seed) {
    for (int i = 0; i < 16; ++i) b.u8(uint8_t(seed + i));
    return b;
}

void ExpectId(const XlViewId* id, uint8_t seed) {
    ASSERT_NE(id, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(id->bytes[i], uint8_t(seed + i)) << i;
}

// An 8-bit XLUnicodeString.
Bytes& Text(Bytes& b, const std::string& s) { return b.u16(uint32_t(s.size())).u8(0).str8(s); }

// A differential format holding only a built-in number format index.
Bytes& NumberFormatDxf(Bytes& b, uint16_t index) { return b.u32(kUserFormatBit).u16(0).u16(index); }

void ExpectNumberFormat(const XlDXf* d, uint16_t index) {
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->UserFormat(), nullptr);
    EXPECT_EQ(d->UserFormat()->formatIndex, index);
}

std::u16string U16(const XlString* s) { return s ? s->ToU16() : u"<none>"; }

template <class T>
const T& Is(const XlRecord& r) {
    const T* t = dynamic_cast<const T*>(&r);
    if (!t) throw std::runtime_error("record of another class");
    return *t;
}

struct Case {
    const char* name;
    uint16_t number;
    Bytes payload;
    std::function<void(const XlRecord&)> check;
};

std::vector<Case> Cases() {
    std::vector<Case> c;
    c.push_back({"version number", 0x0136, Bytes().u16(0x1234),
                 [](const XlRecord& r) { EXPECT_EQ(Is<XlRevisionVersionNumber>(r).GetValue(), 0x1234); }});
    {
        Bytes b = Head().u16(0x0003);
        Ref8(b, 4, 9, 1, 256).u32(0xFFFFFFFE);
        c.push_back({"insert or delete", 0x0137, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionInsertDelete>(r);
                         ExpectHead(o);
                         EXPECT_EQ(o.flags, 3);
                         ExpectRef(o.Range(), 4, 9, 1, 256);  // columns are 16-bit
                         EXPECT_EQ(o.value, -2);
                     }});
    }
    {
        Bytes b = Head();
        Id(b, 1).u16(0x0102);
        Text(b, "Ann").u8(0).u8(0).u8(0).u16(0x0304);
        b.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u16(0x0506);
        c.push_back({"header", 0x0138, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionHeader>(r);
                         ExpectHead(o);
                         ExpectId(o.Identifier(), 1);
                         EXPECT_EQ(o.value1, 0x0102);
                         EXPECT_EQ(U16(o.UserName()), u"Ann");
                         EXPECT_EQ(o.value2, 0x0304);
                         for (int i = 0; i < 6; ++i) EXPECT_EQ(o.bytes[i], i + 1);
                         EXPECT_EQ(o.value3, 0x0506);
                     }});
    }
    {
        // Old number (kind 1) with the old format, new text (kind 3) with the new one:
        // the old format comes first in the record.
        Bytes b = Head().u32(0x3 | 0x1 << 3 | 0x1 << 8 | 0x1 << 12).u16(7).u16(2).u16(4).u32(0xDEADBEEF);
        NumberFormatDxf(b, 0x00AA);
        NumberFormatDxf(b, 0x00BB);
        b.u32(0x40040000);  // RK 2.5
        Text(b, "hi");
        c.push_back({"changed cell with formats", 0x013B, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionChangeCell>(r);
                         ExpectHead(o);
                         EXPECT_EQ(o.value1, 7);
                         EXPECT_EQ(o.value2, 2);
                         EXPECT_EQ(o.oldValueSize, 4);
                         ExpectNumberFormat(o.SecondFormat(), 0x00AA);  // the old cell's
                         ExpectNumberFormat(o.FirstFormat(), 0x00BB);   // the new cell's
                         EXPECT_EQ(o.oldNumber, 2.5);
                         EXPECT_EQ(U16(o.NewString()), u"hi");
                         EXPECT_EQ(o.OldString(), nullptr);
                     }});
    }
    {
        // Old formula (kind 5: size, tokens, one byte skipped), new RK integer 150 / 100.
        Bytes b = Head().u32(0x1 | 0x5 << 3).u16(0).u16(0).u16(6).u32(0);
        b.u16(3).u8(0x1E).u8(0x05).u8(0x00).u8(0xEE);
        b.u32(150 << 2 | 3);
        c.push_back({"changed cell from a formula", 0x013B, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionChangeCell>(r);
                         ASSERT_EQ(o.OldFormula().Length(), 3u);
                         EXPECT_EQ(o.OldFormula().Bytes()[1], 0x05);
                         EXPECT_EQ(o.newNumber, 1.5);
                         EXPECT_EQ(o.FirstFormat(), nullptr);
                         EXPECT_EQ(o.SecondFormat(), nullptr);
                     }});
    }
    {
        // An old value of size 0 is absent whatever its kind; a new value of kind 2 reads nothing.
        Bytes b = Head().u32(0x2 | 0x1 << 3).u16(0).u16(0).u16(0).u32(0);
        c.push_back({"changed cell without old value", 0x013B, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionChangeCell>(r);
                         EXPECT_EQ(o.oldNumber, 0.0);
                         EXPECT_EQ(o.newNumber, 0.0);
                         EXPECT_EQ(o.NewString(), nullptr);
                     }});
    }
    {
        // Old text, new formula.
        Bytes b = Head().u32(0x5 | 0x3 << 3).u16(0).u16(0).u16(5).u32(0);
        Text(b, "was");
        b.u16(2).u8(0x1D).u8(0x01).u8(0);
        c.push_back({"changed cell from a text", 0x013B, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionChangeCell>(r);
                         EXPECT_EQ(U16(o.OldString()), u"was");
                         ASSERT_EQ(o.NewFormula().Length(), 2u);
                         EXPECT_EQ(o.NewFormula().Bytes()[0], 0x1D);
                     }});
    }
    c.push_back({"tab identifiers", 0x013D, Bytes().u16(3).u16(1).u16(2).u8(9), [](const XlRecord& r) {
                     const auto& o = Is<XlRevisionTabId>(r);
                     ASSERT_EQ(o.Count(), 3u);  // the odd last byte is dropped
                     EXPECT_EQ(o.Ids()[0], 3);
                     EXPECT_EQ(o.Ids()[2], 2);
                 }});
    {
        Bytes b = Head();
        Text(b, "Old").u8(0).u8(0);
        b.u16(3).u8(1).u16('N').u16(0x00E9).u16('w').u8(0);
        c.push_back({"renamed sheet", 0x013E, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionRenameSheet>(r);
                         ExpectHead(o);
                         EXPECT_EQ(U16(o.FirstName()), u"Old");
                         EXPECT_EQ(U16(o.SecondName()), u"N\u00E9w");
                     }});
    }
    {
        Bytes b = Head();
        Ref8(b, 1, 5, 0, 2).u16(0x0007).u32(2).u32(100).u32(200);
        c.push_back({"sort", 0x013F, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionSort>(r);
                         ExpectHead(o);
                         ExpectRef(o.Range(), 1, 5, 0, 2);
                         EXPECT_EQ(o.value, 7);
                         ASSERT_EQ(o.EntryCount(), 2u);
                         EXPECT_EQ(o.Entries()[1], 200u);
                     }});
    }
    {
        Bytes b = Head();
        Ref8(b, 1, 2, 3, 4);
        Ref8(b, 5, 6, 7, 8).u16(0x0909).u32(0x80000000);
        c.push_back({"move", 0x0140, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionMove>(r);
                         ExpectHead(o);
                         ExpectRef(o.FirstRange(), 1, 2, 3, 4);
                         ExpectRef(o.SecondRange(), 5, 6, 7, 8);
                         EXPECT_EQ(o.value16, 0x0909);
                         EXPECT_EQ(o.value32, int32_t(0x80000000));
                     }});
    }
    c.push_back({"copy", 0x0141, Bytes().u32(0x04030201).u8(5), [](const XlRecord& r) {
                     const auto& o = Is<XlRevisionCopy>(r);
                     ASSERT_EQ(o.Payload().Length(), 5u);
                     EXPECT_EQ(o.Payload().Bytes()[0], 1);
                     EXPECT_EQ(o.Payload().Bytes()[4], 5);
                 }});
    {
        Bytes b = Head().u16(0x0001).u16(2);
        Ref8(b, 2, 3, 4, 5);
        Ref8(b, 6, 7, 8, 9);
        NumberFormatDxf(b, 0x00CC);
        c.push_back({"format with its differential format", 0x014A, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionFormat>(r);
                         ExpectHead(o);
                         EXPECT_EQ(o.flags, 1);
                         ASSERT_EQ(o.RangeCount(), 2u);
                         ExpectRef(&o.Ranges()[0], 2, 3, 4, 5);
                         ExpectRef(&o.Ranges()[1], 6, 7, 8, 9);
                         ExpectNumberFormat(o.DifferentialFormat(), 0x00CC);
                     }});
    }
    {
        // More ranges announced than the record holds: the ranges it holds, nothing
        // read past its end.
        Bytes b = Head().u16(0x0002).u16(5);
        Ref8(b, 1, 1, 1, 1).u32(0).u16(0);
        c.push_back({"format with ranges counted beyond the record", 0x014A, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionFormat>(r);
                         EXPECT_EQ(o.RangeCount(), 1u);
                         EXPECT_EQ(o.DifferentialFormat(), nullptr);
                     }});
    }
    {
        Bytes b = Head();
        Ref8(b, 0, 10, 0, 3).u16(0x1111).u16(0x2222);
        c.push_back({"automatic format", 0x014B, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionAutoFmt>(r);
                         ExpectHead(o);
                         ExpectRef(o.Range(), 0, 10, 0, 3);
                         EXPECT_EQ(o.value1, 0x1111);
                         EXPECT_EQ(o.value2, 0x2222);
                     }});
    }
    {
        Bytes b = Head().u32(7);
        Text(b, "Sheet2");
        c.push_back({"deleted shape", 0x014C, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionDeleteShape>(r);
                         ExpectHead(o);
                         EXPECT_EQ(o.value, 7u);
                         EXPECT_EQ(U16(o.Name()), u"Sheet2");
                     }});
        c.push_back({"inserted shape", 0x014D, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionInsertShape>(r);
                         EXPECT_EQ(dynamic_cast<const XlRevisionDeleteShape*>(&r), nullptr);
                         ExpectHead(o);
                         EXPECT_EQ(o.value, 7u);
                         EXPECT_EQ(U16(o.Name()), u"Sheet2");
                     }});
    }
    c.push_back({"move begins", 0x014E, Bytes(), [](const XlRecord& r) { Is<XlRevisionMoveBegin>(r); }});
    c.push_back({"move ends", 0x014F, Bytes(), [](const XlRecord& r) { Is<XlRevisionMoveEnd>(r); }});
    c.push_back({"insertion begins", 0x0150, Bytes(), [](const XlRecord& r) { Is<XlRevisionInsertDeleteBegin>(r); }});
    c.push_back({"insertion ends", 0x0151, Bytes(), [](const XlRecord& r) { Is<XlRevisionInsertDeleteEnd>(r); }});
    c.push_back({"conflict", 0x0152, Head(), [](const XlRecord& r) { ExpectHead(Is<XlRevisionConflict>(r)); }});
    {
        // A built-in name; the new definition has texts 1 and 2 (bits 0, 17, 18), the old none.
        Bytes b = Head().u32(0xFFFFFFFF).u16(2).u32(0x00060001).u16(1).u32(0x00060000);
        b.u8(1).u8(6).u8(0xAA).u8(0xBB);
        Text(b, "c");
        Text(b, "d");
        b.u8(0xCC);
        c.push_back({"built-in defined name", 0x0153, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionDefineName>(r);
                         ExpectHead(o);
                         EXPECT_EQ(o.newFormulaSize, 2);
                         EXPECT_EQ(o.newFlags, 0x00060001u);
                         EXPECT_EQ(o.oldFormulaSize, 1);
                         EXPECT_EQ(o.oldFlags, 0x00060000u);
                         EXPECT_EQ(o.builtIn, 1);
                         EXPECT_EQ(o.builtInCode, 6);
                         EXPECT_EQ(o.Name(), nullptr);
                         ASSERT_EQ(o.NewFormula().Length(), 2u);
                         EXPECT_EQ(o.NewFormula().Bytes()[1], 0xBB);
                         EXPECT_EQ(U16(o.NewText(0)), u"c");
                         EXPECT_EQ(U16(o.NewText(1)), u"d");
                         EXPECT_EQ(o.NewText(2), nullptr);
                         EXPECT_EQ(o.NewText(3), nullptr);
                         ASSERT_EQ(o.OldFormula().Length(), 1u);
                         EXPECT_EQ(o.OldFormula().Bytes()[0], 0xCC);
                         for (int i = 0; i < 4; ++i) EXPECT_EQ(o.OldText(i), nullptr);  // bit 0 clear
                     }});
    }
    {
        // A named definition whose old texts are chosen by the old flags (bits 0 and 19).
        Bytes b = Head().u32(0).u16(0).u32(0).u16(1).u32(0x00080001).u8(0);
        Text(b, "Total");
        b.u8(0x17);
        Text(b, "help");
        c.push_back({"defined name with old texts", 0x0153, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionDefineName>(r);
                         EXPECT_EQ(o.builtIn, 0);
                         EXPECT_EQ(o.builtInCode, 15);
                         EXPECT_EQ(U16(o.Name()), u"Total");
                         EXPECT_EQ(o.NewFormula().Length(), 0u);
                         ASSERT_EQ(o.OldFormula().Length(), 1u);
                         EXPECT_EQ(o.OldText(1), nullptr);
                         EXPECT_EQ(U16(o.OldText(2)), u"help");
                     }});
    }
    {
        Bytes b = Bytes().u32(0x01020304).u16(0x0506);
        b.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u16(3).u8(1).u16('K').u16(0x0130).u16('m');
        c.push_back({"exclusive access", 0x0194, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionExclusive>(r);
                         EXPECT_EQ(o.value32, 0x01020304);
                         EXPECT_EQ(o.value16, 0x0506);
                         for (int i = 0; i < 6; ++i) EXPECT_EQ(o.bytes[i], i + 1);
                         EXPECT_EQ(U16(o.UserName()), u"K\u0130m");
                     }});
        // A flags byte other than 0 or 1 keeps no name.
        Bytes odd = Bytes().u32(1).u16(2).u32(0).u16(0).u16(3).u8(2).str8("Kim");
        c.push_back({"exclusive access, unknown name form", 0x0194, odd, [](const XlRecord& r) {
                         EXPECT_EQ(Is<XlRevisionExclusive>(r).UserName(), nullptr);
                     }});
    }
    c.push_back({"file lock", 0x0195, Bytes().u16(0xBEEF).u8(0), [](const XlRecord& r) {
                     const auto& o = Is<XlRevisionFileLock>(r);
                     ASSERT_EQ(o.Payload().Length(), 3u);
                     EXPECT_EQ(o.Payload().Bytes()[1], 0xBE);
                 }});
    {
        Bytes b = Bytes().u32(0xFFFFFFFB).u16(9);
        Id(b, 0x10);
        Id(b, 0x20).u32(11).u32(12).u16(13).u16(14);
        c.push_back({"information", 0x0196, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionInfo>(r);
                         EXPECT_EQ(o.value32, -5);
                         EXPECT_EQ(o.value16, 9);
                         ExpectId(o.FirstBlock(), 0x10);
                         ExpectId(o.SecondBlock(), 0x20);
                         EXPECT_EQ(o.value3, 11);
                         EXPECT_EQ(o.value4, 12);
                         EXPECT_EQ(o.value5, 13);
                         EXPECT_EQ(o.value6, 14);
                     }});
    }
    {
        Bytes b = Head();
        Id(b, 0x30);
        c.push_back({"user view", 0x01AC, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionUserView>(r);
                         ExpectHead(o);
                         ExpectId(o.Identifier(), 0x30);
                     }});
    }
    {
        Bytes b = Head().u16(1).u16(2).u16(3).u16(4);
        Id(b, 0x40).u32(5).u32(6);
        Text(b, "Al").u16(7);
        c.push_back({"comment", 0x001C, b, [](const XlRecord& r) {
                         const auto& o = Is<XlRevisionNote>(r);
                         ExpectHead(o);
                         for (int i = 0; i < 4; ++i) EXPECT_EQ(o.values[i], i + 1);
                         ExpectId(o.Block(), 0x40);
                         EXPECT_EQ(o.value5, 5);
                         EXPECT_EQ(o.value6, 6);
                         EXPECT_EQ(U16(o.Author()), u"Al");
                         EXPECT_EQ(o.value7, 7);
                     }});
    }
    c.push_back({"any other record", 0x0139, Bytes().u32(0x0A0B0C0D), [](const XlRecord& r) {
                     const auto& o = Is<XlRevisionLogEntry>(r);
                     ASSERT_EQ(o.Payload().Length(), 4u);
                     EXPECT_EQ(o.Payload().Bytes()[0], 0x0D);
                 }});
    return c;
}

struct Read {
    std::unique_ptr<XlRecord> record;
    uint32_t end = 0;
};

// The first record of these bytes, created as the revision log creates it and read
// by the parser visitor.
Read ReadRevision(const std::vector<uint8_t>& bytes) {
    TempFolder tmp;
    const std::string path = tmp / "log.cfb";
    xlstest::WriteCompoundFile(path, bytes);
    Read out;
    void* file = FileOps_fopen(path.c_str(), "rb");
    {
        SsrwOORootStorage root;
        root.Open(file, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
        XlParserVisitor parser(in.get());
        XlHeader h;
        parser.ReadHeader(h, XlVersion::Biff8);
        out.record.reset(createRecordForStream(h, kXlRevisionLogStream));
        out.record->Accept(parser);
        out.end = in->Tell();
        in.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    return out;
}

TEST(XlRevisionRecordLayout, EveryRecordReadsItsFields) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Bytes().record(c.number, c.payload).record(kEof, Bytes()).b;
        Read r = ReadRevision(bytes);
        ASSERT_NE(r.record, nullptr);
        EXPECT_NO_THROW(c.check(*r.record));
        EXPECT_EQ(r.end, 4 + c.payload.b.size());  // at the declared end, whatever was read
        // Nothing of the revision log is written back.
        EXPECT_TRUE(xlspayload::Write(*r.record).empty());
    }
}

// A workbook whose root holds a globals-only workbook stream and a revision log.
void WriteSharedWorkbook(const std::string& path, const std::vector<uint8_t>& log) {
    xlstest::InstallDefaultFileOps();
    const std::vector<uint8_t> globals = Bytes().record(0x0809, xlstest::Biff8Bof()).record(kEof, Bytes()).b;
    void* h = FileOps_fopen(path.c_str(), "w+b");
    ASSERT_NE(h, nullptr);
    {
        SsrwOORootStorage root;
        root.Create(h);
        for (const auto& [name, bytes] : {std::pair{u"Workbook", &globals}, std::pair{u"Revision Log", &log}}) {
            std::unique_ptr<SsrwOOStorageStream> s(root.CreateStream(name));
            uint32_t n = uint32_t(bytes->size());
            if (n) s->Write(bytes->data(), n);
        }
        root.Close(false);
    }
    FileOps_fclose(h);
}

// The whole log read by the reader: one record of the right class per record of
// the stream, each with its fields, and nothing after the EOF.
TEST(XlRevisionRecordLayout, TheChangeHistoryHoldsEveryRecord) {
    const std::vector<Case> cases = Cases();
    Bytes log;
    for (const Case& c : cases) log.record(c.number, c.payload);
    log.record(kEof, Bytes()).record(0x0136, Bytes().u16(1));
    TempFolder tmp;
    const std::string path = tmp / "shared.xls";
    WriteSharedWorkbook(path, log.b);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    XlChangeHistory history;
    reader.ReadChangeHistory(&history);
    ASSERT_EQ(history.Count(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NO_THROW(cases[i].check(*history.Record(uint32_t(i))));
    }
}

// A text that runs past its record into a record other than CONTINUE is refused
// with the continuation error; one that goes on in a CONTINUE record is read whole.
TEST(XlRevisionRecordLayout, TextsRunOnOnlyIntoContinueRecords) {
    Bytes cut = Head().u32(1);
    cut.u16(6).u8(0).str8("Sh");
    try {
        ReadRevision(Bytes().record(0x014D, cut).record(kEof, Bytes()).b);
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, XlError::ContinueExpected);
    }
    Bytes stream = Bytes().record(0x014D, cut).record(0x003C, Bytes().u8(0).str8("eet1"));
    Read r = ReadRevision(stream.record(kEof, Bytes()).b);
    EXPECT_EQ(U16(Is<XlRevisionInsertShape>(*r.record).Name()), u"Sheet1");
}

constexpr uint16_t kContinue = 0x003C;

// A sort whose values run on into a CONTINUE record is one record of the history;
// the CONTINUE record is not read again as a record of its own.
TEST(XlRevisionRecordLayout, ContinuedSortIsOneRecordOfTheHistory) {
    Bytes sort = Head();
    Ref8(sort, 0, 4, 0, 0).u16(0).u32(4).u32(10).u32(11);
    Bytes log;
    log.record(0x013F, sort).record(kContinue, Bytes().u32(12).u32(13)).record(0x0136, Bytes().u16(0x0102));
    log.record(kEof, Bytes());
    TempFolder tmp;
    const std::string path = tmp / "sorted.xls";
    WriteSharedWorkbook(path, log.b);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    XlChangeHistory history;
    reader.ReadChangeHistory(&history);
    ASSERT_EQ(history.Count(), 2u);
    const auto* s = dynamic_cast<const XlRevisionSort*>(history.Record(0));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->EntryCount(), 4u);
    EXPECT_EQ(s->Entries()[3], 13u);
    const auto* v = dynamic_cast<const XlRevisionVersionNumber*>(history.Record(1));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetValue(), 0x0102);
}

// Texts that run on into CONTINUE records, with fields after them there too: each
// record is one record of the history, with the fields behind its text.
TEST(XlRevisionRecordLayout, ContinuedTextsAreOneRecordOfTheHistory) {
    Bytes shape = Head().u32(7);
    shape.u16(6).u8(0).str8("Sh");
    Bytes rename = Head();
    rename.u16(3).u8(0).str8("Old");
    rename.u16(5).u8(0).str8("Ne");
    Bytes log;
    log.record(0x014D, shape).record(kContinue, Bytes().u8(0).str8("eet1"));
    log.record(0x013E, rename).record(kContinue, Bytes().u8(0).str8("wer").u8(0).u8(0));
    log.record(0x0136, Bytes().u16(0x0102)).record(kEof, Bytes());
    TempFolder tmp;
    const std::string path = tmp / "texts.xls";
    WriteSharedWorkbook(path, log.b);
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open(path, u""), 0);
    XlChangeHistory history;
    reader.ReadChangeHistory(&history);
    ASSERT_EQ(history.Count(), 3u);
    const auto* s = dynamic_cast<const XlRevisionInsertShape*>(history.Record(0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(U16(s->Name()), u"Sheet1");
    const auto* r = dynamic_cast<const XlRevisionRenameSheet*>(history.Record(1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(U16(r->FirstName()), u"Old");
    EXPECT_EQ(U16(r->SecondName()), u"Newer");
    const auto* v = dynamic_cast<const XlRevisionVersionNumber*>(history.Record(2));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetValue(), 0x0102);
}

// The visitor's own reading of the 14-byte head, at the stream's current position.
TEST(XlRevisionRecordLayout, TheVisitorReadsTheHeadWhereTheStreamStands) {
    TempFolder tmp;
    const std::string path = tmp / "head.cfb";
    xlstest::WriteCompoundFile(path, Bytes().record(0x0152, Head().u16(0x7788)).b);
    void* file = FileOps_fopen(path.c_str(), "rb");
    {
        SsrwOORootStorage root;
        root.Open(file, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
        XlParserVisitor parser(in.get());
        XlHeader h;
        parser.ReadHeader(h, XlVersion::Biff8);
        XlRevisionConflict record(h);
        auto head = std::make_unique<XlRevisionDataHeader>();
        parser.ReadRevisionDataHeader(*head);
        EXPECT_EQ(in->Tell(), 4u + 14u);
        EXPECT_EQ(in->ReadUInt16(), 0x7788);
        record.SetDataHeader(head.release());
        ExpectHead(record);
        in.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
}

}  // namespace
