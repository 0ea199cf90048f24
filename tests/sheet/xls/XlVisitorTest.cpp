// The payload visitors: record headers, frames and CONTINUE records, strings in
// their forms, the globals records read and written, and every globals record of
// the fixtures written back to the bytes it was read from.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "sheet/xls/XlWriterVisitor.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace xlstest;

namespace {

// A parser over bytes held by the test.
struct MemoryParser {
    explicit MemoryParser(const std::vector<uint8_t>& bytes) : data(bytes) {
        buffer = data.data();
        stream.reset(SsrwOOMemoryStream::Create(buffer, uint32_t(data.size())));
        parser = std::make_unique<XlParserVisitor>(stream.get());
        parser->SetSkipGeneric(false);
    }
    // Reads the next header and the record after it into a new object.
    template <class T>
    std::unique_ptr<T> Next(uint8_t version = 9) {
        XlHeader h;
        parser->ReadHeader(h, version);
        auto record = std::make_unique<T>(h);
        record->Accept(*parser);
        return record;
    }
    std::vector<uint8_t> data;
    uint8_t* buffer;
    std::unique_ptr<SsrwOOMemoryStream> stream;
    std::unique_ptr<XlParserVisitor> parser;
};

// A writable stream of a scratch compound file; Bytes() closes the file and
// reads back what was written.
struct ScratchStream {
    ScratchStream() {
        InstallDefaultFileOps();
        path = tmp / "scratch.cfb";
        file = FileOps_fopen(path.c_str(), "w+b");
        root.Create(file);
        stream.reset(root.CreateStream(u"Workbook"));
    }
    ~ScratchStream() { Finish(); }
    void Finish() {
        if (!file) return;
        stream.reset();
        root.Close(true);
        FileOps_fclose(file);
        file = nullptr;
    }
    std::vector<uint8_t> Bytes() {
        Finish();
        return ReadCompoundStream(path);
    }
    TempFolder tmp;
    std::string path;
    void* file = nullptr;
    SsrwOORootStorage root;
    std::unique_ptr<SsrwOOStorageStream> stream;
};

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// --- header layer ---------------------------------------------------------------

TEST(XlParserVisitor, FrtWrappedRecordsAndZeroHeaders) {
    Bytes s;
    s.record(0x0851, Bytes().u16(0x0851).u16(0).u16(0x0042).u16(2).u16(1252).u16(0xAAAA));  // wrapped, 2 spare bytes
    s.b.insert(s.b.end(), 8, 0);
    s.record(0x000A, Bytes());
    MemoryParser m(s.b);
    XlHeader h;
    m.parser->ReadHeader(h, 9);
    EXPECT_EQ(h.recordNumber, 0x0042);
    EXPECT_EQ(h.length, 2);
    EXPECT_EQ(m.parser->HeaderSize(), 12u);
    XlCodePage cp(h);
    cp.Accept(*m.parser);
    EXPECT_EQ(cp.GetCodePage(), 1252);
    // The next header is read at the wrapper's end: two runs of zero headers, then EOF.
    m.parser->PeekHeader(h, 9);
    EXPECT_EQ(h.recordNumber, 0);
    EXPECT_EQ(m.stream->Tell(), 16u);
    m.parser->SkipToNextKind(h);
    EXPECT_EQ(h.recordNumber, 0x000A);
    EXPECT_EQ(m.stream->Tell(), 24u);
}

TEST(XlParserVisitor, UnreadBytesAreSkippedAndGenericRecordsKeptOrSkipped) {
    Bytes s;
    s.record(0x0042, Bytes().u16(1200).u32(0xDEADBEEF));  // longer than the visit reads
    s.record(0x0999, Bytes().str8("payload"));
    s.record(0x0022, Bytes().u8(2).u8(0));  // first byte 2: not the 1904 system
    for (bool skip : {false, true}) {
        MemoryParser m(s.b);
        m.parser->SetSkipGeneric(skip);
        EXPECT_EQ(m.Next<XlCodePage>()->GetCodePage(), 1200);
        auto generic = m.Next<XlGenericRecord>();
        EXPECT_EQ(generic->FileRecordNumber(), 0x0999);
        EXPECT_EQ(generic->DataSize(), skip ? 0u : 7u);
        EXPECT_FALSE(m.Next<Xl1904>()->GetUses1904());
    }
}

TEST(XlParserVisitor, CollectContinuedJoinsThePieces) {
    Bytes s;
    s.record(0x00EC, Bytes().str8("abc")).record(0x003C, Bytes().str8("de")).record(0x003C, Bytes())
        .record(0x00EC, Bytes().str8("f")).record(0x000A, Bytes());
    MemoryParser m(s.b);
    XlHeader h;
    m.parser->ReadHeader(h, 9);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const uint32_t next = m.parser->CollectContinued(uint32_t(h.length), 0x00EC, data, size);
    std::unique_ptr<uint8_t[]> owned(data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "abcdef");
    EXPECT_EQ(next, uint32_t(s.b.size() - 4));
    m.parser->ReadHeader(h, 9);
    EXPECT_EQ(h.recordNumber, 0x000A);
}

// --- strings -------------------------------------------------------------------------

TEST(XlParserVisitor, StringSwitchingToWideCharactersInAContinue) {
    // A Format whose text starts compressed and goes on in UTF-16 after a CONTINUE.
    Bytes s;
    s.record(0x041E, Bytes().u16(164).u16(5).u8(0).str8("ab"));
    s.record(0x003C, Bytes().u8(1).u16(0x20AC).u16('c').u16(0x5E74));
    s.record(0x000A, Bytes());
    MemoryParser m(s.b);
    auto format = m.Next<XlFormat>();
    ASSERT_NE(format->FormatString(), nullptr);
    EXPECT_EQ(format->FormatString()->ToU16(), u"ab€c年");
    EXPECT_EQ(format->formatIndex, 164);
    // The visit ends at the Format's own end; the CONTINUE is what the caller meets next.
    XlHeader h;
    m.parser->ReadHeader(h, 9);
    EXPECT_EQ(h.recordNumber, 0x003C);
    // Another record where a CONTINUE is needed.
    Bytes bad;
    bad.record(0x041E, Bytes().u16(164).u16(5).u8(0).str8("ab")).record(0x000A, Bytes());
    MemoryParser b(bad.b);
    try {
        b.Next<XlFormat>();
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 3003);
    }
}

// --- globals records -----------------------------------------------------------------

TEST(XlParserVisitor, BofVersionsAndHistoryFields) {
    struct Case {
        uint16_t number;
        std::vector<uint8_t> payload;
        uint8_t version;
    } cases[] = {
        {0x0809, Biff8Bof().b, 9},
        {0x0809, Bytes().u16(0x0500).u16(5).u16(0x1234).u16(1995).b, 8},
        {0x0209, Bytes().u16(0).u16(5).u16(0x1234).b, 2},
        {0x0009, Bytes().u16(0).u16(5).b, 0},
        {0x0809, Bytes().u16(0x0600).u16(5).u16(1).u16(2).u16(3).u16(4).b, 0},
    };
    for (const Case& c : cases) {
        MemoryParser m(Bytes().record(c.number, c.payload).b);
        XlHeader h;
        m.parser->ReadHeader(h, 0);
        XlBof bof(h);
        bof.Accept(*m.parser);
        EXPECT_EQ(bof.Version(), c.version) << std::hex << c.number << " " << c.payload.size();
        EXPECT_EQ(m.stream->Tell(), 4 + c.payload.size());
        if (c.version == 9) {
            EXPECT_EQ(bof.year, 1997);
            EXPECT_EQ(bof.flags, 0x000100C9u);
        }
        if (c.version == 8) {
            EXPECT_EQ(bof.build, 0x1234);
            EXPECT_EQ(bof.flags, 0u);
        }
    }
}

TEST(XlParserVisitor, Biff5CellFormatRotationsAndOlderOnesRefused) {
    const uint8_t rotations[4] = {0, 255, 90, 180};
    for (uint16_t orientation = 0; orientation < 4; ++orientation) {
        Bytes xf = Bytes().u16(1).u16(2).u16(0xFFF5).u16(uint16_t(orientation << 8 | 0x21)).u16(9 | 65 << 7)
                       .u16(1 << 6 | 3 << 9 | 17).u16(2 | 1 << 3 | 5 << 9).u16(9 | 10 << 7);
        MemoryParser m(Bytes().record(0x00E0, xf).b);
        auto r = m.Next<XlXf>(8);
        EXPECT_EQ(r->rotation, rotations[orientation]);
        EXPECT_EQ(r->horizontalAlignment, 1);
        EXPECT_EQ(r->verticalAlignment, 2);
        EXPECT_EQ(r->parent, 0xFFF);
        EXPECT_EQ(r->foreColor, 9);
        EXPECT_EQ(r->fillPattern, 17);
        EXPECT_EQ(r->borderStyle[2], 1);  // bottom
        EXPECT_EQ(r->borderColor[2], 3);
        EXPECT_EQ(r->borderStyle[3], 2);  // top
        EXPECT_EQ(r->borderStyle[0], 1);
        EXPECT_EQ(r->borderColor[3], 5);
        EXPECT_EQ(r->borderColor[0], 9);
        EXPECT_EQ(r->borderColor[1], 10);
    }
    MemoryParser m(Bytes().record(0x0443, Bytes().u32(0).u32(0)).b);
    try {
        m.Next<XlXf>(4);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 8003);
    }
}

TEST(XlParserVisitor, BoundSheetNamesByVersion) {
    // BIFF8: compressed name whose count is less than the bytes present; UTF-16 name.
    Bytes s;
    s.record(0x0085, Bytes().u32(0x1234).u8(1).u8(2).u8(3).u8(0).str8("Sheetxx"));
    s.record(0x0085, Bytes().u32(0x5678).u8(0).u8(0).u8(2).u8(1).u16(0x65E5).u16(0x672C));
    s.record(0x0085, Bytes().u32(0x9ABC).u8(0).u8(0).u8(4));  // count only: no name
    MemoryParser m(s.b);
    auto a = m.Next<XlBoundSheet>();
    EXPECT_EQ(a->streamPosition, 0x1234);
    EXPECT_EQ(a->visibility, 1);
    EXPECT_EQ(a->sheetType, 2);
    ASSERT_NE(a->Name(), nullptr);
    EXPECT_EQ(a->Name()->ToU16(), u"She");
    auto b = m.Next<XlBoundSheet>();
    EXPECT_EQ(b->Name()->ToU16(), u"日本");
    auto c = m.Next<XlBoundSheet>();
    EXPECT_EQ(c->Name(), nullptr);
    // BIFF5: the rest of the payload is the name.
    MemoryParser five(Bytes().record(0x0085, Bytes().u32(7).u8(0).u8(0).u8(3).str8("Abc")).b);
    EXPECT_EQ(five.Next<XlBoundSheet>(8)->Name()->ToU16(), u"Abc");
    MemoryParser four(Bytes().record(0x0085, Bytes().u8(3).str8("Abc")).b);
    EXPECT_THROW(four.Next<XlBoundSheet>(4), CsException);
}

// A verifier hash longer than the record keeps is refused, never read past.
TEST(XlParserVisitor, FilePassHashSizes) {
    auto capi = [](uint32_t hashSize) {
        Bytes p;
        p.u16(1).u16(4).u16(2).u32(0x24).u32(8).u32(0).u32(0x6801);  // header of 8 bytes
        p.u32(16);
        for (int i = 0; i < 32; ++i) p.u8(uint8_t(i));
        p.u32(hashSize);
        for (uint32_t i = 0; i < hashSize; ++i) p.u8(0xA0 + uint8_t(i));
        return Bytes().record(0x002F, p).record(0x000A, Bytes()).b;
    };
    {
        MemoryParser m(capi(20));
        XlHeader h;
        m.parser->ReadHeader(h, 9);
        XlFilePass f(h);
        f.Accept(*m.parser);
        EXPECT_EQ(f.encryptionType, 1);
        EXPECT_EQ(f.hashLength, 20u);
        EXPECT_EQ(f.salt[15], 15);
        EXPECT_EQ(f.encryptedVerifier[0], 16);
        EXPECT_EQ(f.encryptedVerifierHash[19], 0xA0 + 19);
        m.parser->ReadHeader(h, 9);
        EXPECT_EQ(h.recordNumber, 0x000A);
    }
    for (uint32_t size : {23u, 64u, 0xFFFFFFFFu}) {
        MemoryParser m(capi(size == 0xFFFFFFFFu ? 0 : size));
        if (size == 0xFFFFFFFFu) {
            // The size field itself says more than the record holds.
            m.data[m.data.size() - 8] = 0xFF;
        }
        XlHeader h;
        m.parser->ReadHeader(h, 9);
        XlFilePass f(h);
        try {
            f.Accept(*m.parser);
            ADD_FAILURE() << size;
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 3002) << size;
        }
    }
}

// --- writing -------------------------------------------------------------------------

TEST(XlWriterVisitor, FontOptionsBofFlagsAndLengthPatching) {
    ScratchStream out;
    XlWriterVisitor w(out.stream.get());
    XlBof bof;
    bof.flags = 0xFFFFFFFF;
    bof.Accept(w);
    XlFont bold;
    bold.weight = 700;
    bold.SetName(new XlString());
    bold.Name()->SetAnsiText("Arial");
    bold.Name()->Text().codePage = XlEncoding::Compressed;
    bold.Accept(w);
    XlFont underlined;
    underlined.weight = 400;
    underlined.underline = 1;
    underlined.Accept(w);
    XlHeader zero;
    try {
        w.WriteHeader(zero);
        ADD_FAILURE();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 15);
    }
    std::vector<uint8_t> b = out.Bytes();
    MemoryParser m(b);
    auto rb = m.Next<XlBof>();
    EXPECT_EQ(rb->flags, 0x17Fu);
    EXPECT_EQ(U16(b, 2), 16);
    const size_t fontAt = 20;
    EXPECT_EQ(U16(b, fontAt), 0x0031);
    EXPECT_EQ(U16(b, fontAt + 2), 14 + 2 + 5);  // patched to what was written
    EXPECT_EQ(U16(b, fontAt + 4 + 2) & 0x05, 0x01);
    auto rf = m.Next<XlFont>();
    EXPECT_EQ(rf->Name()->ToU16(), u"Arial");
    EXPECT_EQ(rf->oldBold, 1);
    auto ru = m.Next<XlFont>();
    EXPECT_EQ(ru->oldUnderline, 1);
    EXPECT_EQ(ru->oldBold, 0);
    // Written without a name as a count and flags byte of 0: read back empty.
    ASSERT_NE(ru->Name(), nullptr);
    EXPECT_EQ(ru->Name()->CharCount(), 0u);
}

// Long strings break into CONTINUE records, never inside a UTF-16 unit, and read
// back whole.
TEST(XlWriterVisitor, LongStringsContinueAndReadBack) {
    for (bool wide : {false, true}) {
        for (uint32_t length : {8000u, 8219u, 8220u, 8221u, 20000u}) {
            SCOPED_TRACE(std::to_string(wide) + " " + std::to_string(length));
            std::u16string text;
            for (uint32_t i = 0; i < length; ++i) text += char16_t(wide ? 0x4E00 + i % 50 : 'a' + i % 26);
            XlFormat format;
            format.formatIndex = 200;
            auto* s = new XlString();
            const uint32_t unit = wide ? 2 : 1;
            uint8_t* bytes = static_cast<uint8_t*>(std::calloc(size_t(length) * unit + 2, 1));
            for (uint32_t i = 0; i < length; ++i) {
                bytes[i * unit] = uint8_t(text[i]);
                if (wide) bytes[i * unit + 1] = uint8_t(text[i] >> 8);
            }
            s->SetText(bytes, length * unit + 2, length, wide ? XlEncoding::Utf16 : XlEncoding::Compressed);
            s->AddRun(0, 1);
            s->AddRun(5, 2);
            format.SetFormatString(s);
            ScratchStream out;
            XlWriterVisitor w(out.stream.get());
            format.Accept(w);
            XlEof().Accept(w);
            std::vector<uint8_t> b = out.Bytes();
            // Every record within bounds; UTF-16 pieces of even size after the flags byte.
            size_t at = 0, records = 0;
            while (at + 4 <= b.size()) {
                const uint16_t len = U16(b, at + 2);
                EXPECT_LE(len, 8224u);
                if (wide && records > 0 && U16(b, at) == 0x003C && b[at + 4] == 1) EXPECT_EQ((len - 1) % 2, 0u);
                at += 4 + len;
                ++records;
            }
            EXPECT_EQ(at, b.size());
            MemoryParser m(b);
            auto r = m.Next<XlFormat>();
            EXPECT_EQ(r->FormatString()->ToU16(), text);
            EXPECT_EQ(r->FormatString()->RunCount(), 2u);
        }
    }
}

// Every record of the fixtures that the visitors read and write is written back
// to the bytes it came from, apart from the fields the writer sets on purpose.
TEST(XlWriterVisitor, RecordsOfTheFixturesWriteBackUnchanged) {
    InstallDefaultFileOps();
    for (const char* file : {"fixtures/sheet/sheet_formatting.xls", "fixtures/sheet/sheet_formulas.xls",
                             "fixtures/sheet/sheet_numfmt.gnumeric.xls", "fixtures/sheet/sheet_charts_images.xls",
                             "fixtures/sheet/sheet_formulas.gnumeric.xls", "fixtures/sheet/sheet_pivot.xls",
                             "fixtures/sheet/sheet_pivot_options.xls",
                             "fixtures/sheet/sheet_formatting.gnumeric.xls", "fixtures/sheet/sheet_numfmt.xls",
                             "fixtures/sheet/sheet_formulas.xlt",
                             "fixtures/encrypted/enc_sheet_formulas_unicodepw.xls"}) {
        SCOPED_TRACE(file);
        XlBinaryReader reader;
        ASSERT_EQ(reader.Open(file, u"pässwörd€"), 0);
        XlParserVisitor* parser = reader.Parser();
        XlWorkbookStream* stream = reader.Stream();
        stream->Seek(0, 0);
        std::map<uint16_t, size_t> compared;
        // Line items are read with the field counts of their view: rows, then columns.
        int16_t viewRows = -1, viewColumns = -1, linesSeen = 0;
        bool first = true;
        while (stream->Remaining() >= 4) {
            XlHeader h;
            if (first) parser->ReadHeader(h, 9);
            else parser->SkipRecordAndReadHeader(h, 9);
            first = false;
            std::vector<uint8_t> original(size_t(h.length));
            uint32_t n = uint32_t(h.length);
            if (n) stream->Read(original.data(), n);
            stream->Seek(-int32_t(n), 1);
            std::unique_ptr<XlRecord> record(MakeRecord(h));
            if (auto* lines = dynamic_cast<XlSxLi*>(record.get()))
                lines->SetIndexCount(linesSeen++ == 0 ? viewRows : viewColumns);
            record->Accept(*parser);
            if (auto* view = dynamic_cast<XlSxView*>(record.get())) {
                viewRows = int16_t(view->rowFields);
                viewColumns = int16_t(view->columnFields);
                linesSeen = 0;
            }
            const uint16_t number = h.recordNumber;
            // The shared strings are written from a prepared block, and FilePass only
            // in its XOR form.
            if (dynamic_cast<XlGenericRecord*>(record.get()) || number == 0x00FC || number == 0x002F) continue;
            ScratchStream out;
            XlWriterVisitor w(out.stream.get());
            record->Accept(w);
            std::vector<uint8_t> written = out.Bytes();
            if (written.empty()) continue;  // a record whose writer visit is still to come
            ASSERT_GE(written.size(), 4u);
            EXPECT_EQ(U16(written, 0), number);
            // Records joined with CONTINUE records: the first piece is compared.
            const size_t firstLength = U16(written, 2);
            std::vector<uint8_t> payload(written.begin() + 4, written.begin() + 4 + firstLength);
            switch (number) {
                case 0x0809:  // BOF: history flags masked
                    ASSERT_EQ(payload.size(), 16u);
                    payload[8] = original[8];
                    payload[9] = original[9];
                    break;
                case 0x0031:  // Font: bold and underline written from weight and style
                    original[2] = uint8_t(original[2] & 0x3F);
                    if (U16(original, 6) > 400) original[2] |= 0x01;
                    if (original[10] != 0) original[2] |= 0x04;
                    original[3] = 0;
                    break;
                case 0x0208:  // Row: reserved words cleared, bit 8 of the options set
                    std::fill(original.begin() + 8, original.begin() + 12, 0);
                    original[12] &= 0xF7;
                    original[13] = 1;
                    original[15] &= 0x7F;
                    break;
                case 0x0006:  // Formula: chn cleared, flags limited to the kept bits
                    std::fill(original.begin() + 16, original.begin() + 20, 0);
                    original[14] &= 0x2B;
                    original[15] = 0;
                    break;
                case 0x0221: std::fill(original.begin() + 8, original.begin() + 12, 0); break;
                case 0x04BC: original[6] = original[7] = 0; break;
                case 0x020B:
                    std::fill(original.begin(), original.begin() + 4, 0);
                    std::fill(original.begin() + 12, original.begin() + 16, 0);
                    break;
                case 0x007D: original[8] &= 0x07; original[9] &= 0x17; original[10] = original[11] = 0; break;
                case 0x0200: original[12] = original[13] = 0; break;
                case 0x0014:  // Header and Footer without text: an empty payload
                case 0x0015:
                    if (original.size() >= 2 && U16(original, 0) == 0) original.clear();
                    break;
                default: break;
            }
            if (payload.size() != original.size() && firstLength == 8224) continue;
            EXPECT_EQ(payload, original) << "record " << std::hex << number;
            ++compared[number];
        }
        // Fonts, XFs, sheets, rows and cells; the interface, menu and function-category records.
        for (uint16_t number : {0x0031, 0x00E0, 0x0085, 0x0208, 0x00FD, 0x00E1, 0x00E2, 0x00C1, 0x009C})
            EXPECT_GT(compared[number], 0u) << number;
        // Notes and scenario protection, in the workbooks that hold them.
        if (std::string(file).find("sheet_formatting") != std::string::npos) {
            EXPECT_EQ(compared[0x001C], 3u);
            EXPECT_EQ(compared[0x00DD], 1u);
            EXPECT_EQ(compared[0x005D], 6u);  // three comments and three drop-downs
        }
        if (std::string(file).find("formulas") != std::string::npos) EXPECT_GT(compared[0x0006], 100u);
        // Two pivot tables over one cache: views, fields, items, line items and options.
        if (std::string(file).find("pivot") != std::string::npos) {
            for (uint16_t number : {0x00B0, 0x00B1, 0x00B2, 0x00B4, 0x00B5, 0x00C5, 0x00F1, 0x0100, 0x00D5, 0x00E3, 0x0051})
                EXPECT_GT(compared[number], 0u) << number;
            EXPECT_EQ(compared[0x00B5], 4u);
        }
    }
}

}  // namespace
