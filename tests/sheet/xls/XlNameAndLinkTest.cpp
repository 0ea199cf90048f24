// Defined names, external references and the sub-structures read and written
// inside other records: filter operands and array values of any length.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "sheet/xls/XlWriterVisitor.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

// Writes through a writer visitor into a scratch compound file and hands back the
// stream bytes.
template <class Fn>
std::vector<uint8_t> Written(Fn write) {
    InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "out.cfb";
    void* file = FileOps_fopen(path.c_str(), "w+b");
    {
        SsrwOORootStorage root;
        root.Create(file);
        std::unique_ptr<SsrwOOStorageStream> out(root.CreateStream(u"Workbook"));
        XlWriterVisitor writer(out.get());
        write(writer);
        out.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    return ReadCompoundStream(path);
}

// Reads from a compound file holding these bytes.
template <class Fn>
void Parsed(const std::vector<uint8_t>& bytes, Fn read) {
    TempFolder tmp;
    const std::string path = tmp / "in.cfb";
    WriteCompoundFile(path, bytes);
    void* file = FileOps_fopen(path.c_str(), "rb");
    {
        SsrwOORootStorage root;
        root.Open(file, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
        XlParserVisitor parser(in.get());
        parser.SetSkipGeneric(false);
        read(parser);
        in.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
}

TEST(XlNames, BuiltInNameKeepsItsNumber) {
    // Print_Area (6) of sheet 1 with a 3-byte formula.
    Bytes p = Bytes().u16(0x0020).u8(0).u8(1).u16(3).u16(0).u16(1).u32(0).u8(0).u8(6).u8(0x3B).u16(0);
    std::unique_ptr<XlName> name;
    Parsed(Bytes().record(0x0018, p).b, [&](XlParserVisitor& parser) {
        XlHeader h;
        parser.ReadHeader(h, 9);
        name = std::make_unique<XlName>(h);
        name->Accept(parser);
    });
    EXPECT_TRUE(name->builtIn);
    EXPECT_EQ(name->builtInCode, 6);
    EXPECT_EQ(name->Name(), nullptr);
    EXPECT_EQ(name->sheetIndex, 1);
    ASSERT_EQ(name->FormulaStoredLength(), 3u);
    std::vector<uint8_t> out = Written([&](XlWriterVisitor& w) { name->Accept(w); });
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.end()), p.b);
}

TEST(XlLinks, SupBookKinds) {
    struct Case {
        Bytes payload;
        int32_t type;
        std::vector<uint8_t> written;  // empty: left out
    };
    const Bytes external = Bytes().u16(2).u16(4).u8(0).str8("\x01" "a.x").u16(2).u8(0).str8("S1").u16(2).u8(0).str8("S2");
    Case cases[] = {
        {Bytes().u16(3).u16(0x0401), XlLinkType::Internal, Bytes().u16(3).u16(0x0401).b},
        {Bytes().u16(1).u16(0x3A01), XlLinkType::AddIn, Bytes().u16(1).u16(0x3A01).b},
        {Bytes().u16(3), XlLinkType::Unknown, {}},
        {Bytes().u16(0).u16(3).u8(0).str8("dde"), XlLinkType::DdeOle, Bytes().u16(0).u16(3).u8(0).str8("dde").b},
        {external, XlLinkType::External, external.b},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XlSupBook> book;
        Parsed(Bytes().record(0x01AE, c.payload).b, [&](XlParserVisitor& parser) {
            XlHeader h;
            parser.ReadHeader(h, 9);
            book = std::make_unique<XlSupBook>(h);
            book->Accept(parser);
        });
        EXPECT_EQ(book->type, c.type);
        std::vector<uint8_t> out = Written([&](XlWriterVisitor& w) { book->Accept(w); });
        if (c.written.empty()) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_GE(out.size(), 4u);
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.end()), c.written);
        }
    }
}

TEST(XlSubStructures, FilterOperands) {
    XlDoper rk, err;
    rk.type = 2;
    rk.comparison = 4;
    rk.number = 1.5;
    std::vector<uint8_t> out = Written([&](XlWriterVisitor& w) {
        w.BeginRecord(0x009E, 0);
        w.Visit(rk);
        w.EndRecord();
    });
    uint64_t bits;
    const double onePointFive = 1.5;
    std::memcpy(&bits, &onePointFive, 8);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.end()),
              Bytes().u8(2).u8(4).u32(uint32_t(bits >> 32)).u32(0).b);
    Parsed(Bytes().record(0x009E, Bytes().u8(2).u8(4).u32(uint32_t(bits >> 32)).u32(0).u8(8).u8(2).u8(2).u8(7)
                                      .u32(0).u16(0)).b,
           [&](XlParserVisitor& parser) {
               XlHeader h;
               parser.ReadHeader(h, 9);
               parser.Visit(rk);
               parser.Visit(err);
           });
    EXPECT_EQ(rk.number, 1.5);
    EXPECT_EQ(err.firstValue, 1);
    EXPECT_EQ(err.secondValue, 7);
    out = Written([&](XlWriterVisitor& w) {
        w.BeginRecord(0x009E, 0);
        w.Visit(err);
        w.EndRecord();
    });
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 4, out.end()), Bytes().u8(8).u8(2).u8(1).u8(7).u32(0).u16(0).b);
}

// A cached text of any length is read back as it was written: both sides use the
// real end of the record that holds it.
TEST(XlSubStructures, ArrayValueTextsOfAnyLength) {
    for (uint32_t length : {0u, 10u, 252u, 253u, 255u, 300u, 5000u}) {
        SCOPED_TRACE(length);
        std::u16string text;
        for (uint32_t i = 0; i < length; ++i) text += char16_t(0x3042 + i % 80);
        XlOper in[3];
        in[0].type = 1;
        in[0].number = -2.25;
        in[1].type = 2;
        auto* s = new XlString();
        uint8_t* bytes = static_cast<uint8_t*>(std::calloc(size_t(length) * 2 + 2, 1));
        for (uint32_t i = 0; i < length; ++i) {
            bytes[2 * i] = uint8_t(text[i]);
            bytes[2 * i + 1] = uint8_t(text[i] >> 8);
        }
        s->SetText(bytes, length * 2 + 2, length, XlEncoding::Utf16);
        in[1].SetString(s);
        in[2].type = 16;
        in[2].error = 0x2A;
        std::vector<uint8_t> out = Written([&](XlWriterVisitor& w) {
            w.BeginRecord(0x005A, 0);
            for (XlOper& o : in) w.Visit(o);
            w.EndRecord();
            XlEof().Accept(w);
        });
        XlOper back[3];
        Parsed(out, [&](XlParserVisitor& parser) {
            XlHeader h;
            parser.ReadHeader(h, 9);
            parser.BeginRecord();
            for (XlOper& o : back) parser.Visit(o);
        });
        EXPECT_EQ(back[0].number, -2.25);
        ASSERT_NE(back[1].String(), nullptr);
        EXPECT_EQ(back[1].String()->ToU16(), text);
        EXPECT_EQ(back[2].type, 16);
        EXPECT_EQ(back[2].error, 0x2A);
    }
}

}  // namespace
