// Helpers of the record payload tests: a record read through the parser visitor
// from a workbook stream of the test's bytes, written back through the writer visitor, and the records
// of one number taken from a fixture workbook.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

namespace xlspayload {

// Whole records (header and payload) of one number, in stream order.
inline std::vector<std::vector<uint8_t>> FixtureRecords(const std::string& path, uint16_t number) {
    std::vector<uint8_t> stream;
    try {
        stream = xlstest::ReadCompoundStream(path);
    } catch (const CsException&) {
        stream = xlstest::ReadCompoundStream(path, u"Book");  // workbooks of the older format
    }
    std::vector<std::vector<uint8_t>> out;
    size_t p = 0;
    while (p + 4 <= stream.size()) {
        const uint16_t n = uint16_t(stream[p] | stream[p + 1] << 8);
        const size_t length = size_t(stream[p + 2] | stream[p + 3] << 8);
        if (p + 4 + length > stream.size()) break;
        if (n == number) out.emplace_back(stream.begin() + long(p), stream.begin() + long(p + 4 + length));
        p += 4 + length;
    }
    return out;
}

// The payload of a whole record.
inline std::vector<uint8_t> Payload(const std::vector<uint8_t>& record) {
    return std::vector<uint8_t>(record.begin() + 4, record.end());
}

struct Parsed {
    std::unique_ptr<XlRecord> record;
    uint32_t endPosition = 0;  // where the stream stands after the visit
};

// Reads the first record of bytes (followed by whatever records come after it)
// into an object of class T.
template <class T>
Parsed Parse(const std::vector<uint8_t>& bytes, uint8_t version = XlVersion::Biff8) {
    TempFolder tmp;
    const std::string path = tmp / "in.cfb";
    xlstest::WriteCompoundFile(path, bytes);
    Parsed out;
    void* file = FileOps_fopen(path.c_str(), "rb");
    {
        SsrwOORootStorage root;
        root.Open(file, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> in(root.OpenStream(u"Workbook"));
        try {
            XlParserVisitor parser(in.get());
            parser.SetSkipGeneric(false);
            XlHeader h;
            parser.ReadHeader(h, version);
            out.record = std::make_unique<T>(h);
            out.record->Accept(parser);
            out.endPosition = in->Tell();
        } catch (...) {
            in.reset();
            root.Close(true);
            FileOps_fclose(file);
            throw;
        }
        in.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    return out;
}

template <class T>
T& As(Parsed& p) {
    return *static_cast<T*>(p.record.get());
}

// The bytes the writer visitor gives a record: header(s) and payload.
inline std::vector<uint8_t> Write(XlRecord& record) {
    xlstest::InstallDefaultFileOps();
    TempFolder tmp;
    const std::string path = tmp / "out.cfb";
    void* file = FileOps_fopen(path.c_str(), "w+b");
    {
        SsrwOORootStorage root;
        root.Create(file);
        std::unique_ptr<SsrwOOStorageStream> out(root.CreateStream(u"Workbook"));
        XlWriterVisitor writer(out.get());
        record.Accept(writer);
        out.reset();
        root.Close(false);
    }
    FileOps_fclose(file);
    return xlstest::ReadCompoundStream(path);
}

// Reads a whole record and writes it back.
template <class T>
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& record, uint8_t version = XlVersion::Biff8) {
    Parsed p = Parse<T>(record, version);
    EXPECT_EQ(p.endPosition, record.size());
    return Write(*p.record);
}

// A record of this number around the payload.
inline std::vector<uint8_t> Record(uint16_t number, const xlstest::Bytes& payload) {
    return xlstest::Bytes().record(number, payload).b;
}

}  // namespace xlspayload
