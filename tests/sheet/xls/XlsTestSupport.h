// Helpers of the BIFF reader tests: file operations, compound files made around
// a workbook stream of the test's own bytes, records built by hand, and a walk
// over every record of an open workbook through the reader's parser visitor.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlProtection.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "base/cfb/SsrwLib.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWorkbookStream.h"

namespace xlstest {

inline void InstallDefaultFileOps() {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
}

// Little-endian record bytes built by hand.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint32_t v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& raw(const std::vector<uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& str8(const std::string& s) {
        for (char c : s) u8(uint8_t(c));
        return *this;
    }
    Bytes& record(uint16_t number, const std::vector<uint8_t>& payload) {
        u16(number).u16(uint32_t(payload.size()));
        return raw(payload);
    }
    Bytes& record(uint16_t number, const Bytes& payload) { return record(number, payload.b); }
};

// A BIFF8 BOF payload of the given substream type.
inline Bytes Biff8Bof(uint16_t type = 0x0005) {
    return Bytes().u16(0x0600).u16(type).u16(0x1F5E).u16(1997).u32(0x000100C9).u32(0x0206);
}

// A workbook of one worksheet named "A" whose records after its BOF are sheet;
// globals are records of the workbook globals after the sheet's directory entry.
inline std::vector<uint8_t> OneSheetWorkbook(const Bytes& sheet, const Bytes& globals = Bytes()) {
    Bytes s;
    s.record(0x0809, Biff8Bof());
    const size_t boundSheet = s.b.size() + 4;
    s.record(0x0085, Bytes().u32(0).u8(0).u8(0).u8(1).u8(0).str8("A"));
    s.raw(globals.b);
    s.record(0x000A, Bytes());
    const uint32_t at = uint32_t(s.b.size());
    for (int i = 0; i < 4; ++i) s.b[boundSheet + i] = uint8_t(at >> (8 * i));
    s.record(0x0809, Biff8Bof(0x0010));
    s.raw(sheet.b);
    s.record(0x000A, Bytes());
    return s.b;
}

// The number of the record whose header the reader's stream stands on; the stream stays there.
inline uint16_t NextRecordNumber(XlBinaryReader& reader) {
    XlWorkbookStream* stream = reader.Stream();
    const uint32_t here = stream->Tell();
    uint8_t head[2] = {};
    uint32_t n = 2;
    stream->Read(head, n);
    stream->Seek(int32_t(here), 0);
    return uint16_t(head[0] | head[1] << 8);
}

// Writes a compound file whose root holds one stream of these bytes.
inline void WriteCompoundFile(const std::string& path, const std::vector<uint8_t>& data,
                              const char16_t* name = u"Workbook") {
    InstallDefaultFileOps();
    void* h = FileOps_fopen(path.c_str(), "w+b");
    ASSERT_NE(h, nullptr) << path;
    {
        SsrwOORootStorage root;
        root.Create(h);
        std::unique_ptr<SsrwOOStorageStream> s(root.CreateStream(name));
        uint32_t n = uint32_t(data.size());
        if (n) s->Write(data.data(), n);
        s.reset();
        root.Close(false);
    }
    FileOps_fclose(h);
}

// The bytes of one stream of a compound file, as stored.
inline std::vector<uint8_t> ReadCompoundStream(const std::string& path, const char16_t* name = u"Workbook") {
    InstallDefaultFileOps();
    std::vector<uint8_t> out;
    void* h = FileOps_fopen(path.c_str(), "rb");
    if (!h) return out;
    {
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream(name));
        out.resize(s->Remaining());
        uint32_t n = uint32_t(out.size());
        if (n) s->Read(out.data(), n);
        s.reset();
        root.Close(false);
    }
    FileOps_fclose(h);
    return out;
}

// The record object the model's factory makes for a header.
inline XlRecord* MakeRecord(const XlHeader& h) { return createRecordForHeader(h); }

struct WalkedRecord {
    uint16_t number = 0;
    int32_t length = 0;
    std::vector<uint8_t> payload;  // as the stream hands it out, decrypted
};

// Every record of the workbook stream, read through the reader's parser visitor
// into its record object; the payload bytes are taken first for comparisons.
inline std::vector<WalkedRecord> WalkRecords(XlBinaryReader& reader) {
    std::vector<WalkedRecord> out;
    XlParserVisitor* parser = reader.Parser();
    XlWorkbookStream* stream = reader.Stream();
    stream->Seek(0, 0);
    uint8_t version = XlVersion::Biff8;
    bool first = true;
    while (stream->Remaining() >= 4) {
        XlHeader h;
        // Records whose payload visit is still to come leave the stream inside
        // them: the next header is found from the record end.
        if (first) parser->ReadHeader(h, version);
        else parser->SkipRecordAndReadHeader(h, version);
        first = false;
        WalkedRecord w;
        w.number = h.recordNumber;
        w.length = h.length;
        const uint32_t n = std::min<uint32_t>(uint32_t(h.length), stream->Remaining());
        w.payload.resize(n);
        uint32_t got = n;
        if (n) stream->Read(w.payload.data(), got);
        EXPECT_EQ(got, n);
        stream->Seek(-int32_t(got), 1);
        std::unique_ptr<XlRecord> record(MakeRecord(h));
        record->Accept(*parser);
        if (h.recordNumber == 0x0809) version = record->Version();
        out.push_back(std::move(w));
        if (parser->RecordEnd() > int64_t(stream->Tell() + stream->Remaining())) break;
    }
    return out;
}

}  // namespace xlstest
