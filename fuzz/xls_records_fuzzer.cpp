// libFuzzer target of the Excel record model's reading: the bytes are a workbook
// stream, walked record by record through the record factory as the reader walks
// it; its BOF gives the version, LABEL strings and every shared string (through
// the EXTSST buckets and by counting) are read across CONTINUE records.
// The seed corpus in fuzz/corpus/xls_records/ replays as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDrawingStreams.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlPtgParser.h"
#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlStringReader.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

namespace xlfuzz {

// What a walk found; the first error code met, 0 for none.
struct WalkResult {
    int32_t error = 0;
    uint32_t records = 0;
    uint8_t version = 0;
    uint32_t labels = 0;
    uint32_t stringsRead = 0;
    uint32_t formulaTokens = 0;
    uint32_t drawingBytes = 0;
    bool usedBuckets = false;
};

// Shared strings a walk reads at most; a count claimed beyond the bytes ends
// the reading at the first index the table does not hold.
constexpr uint32_t kMostStrings = 1u << 16;
// Strings that fail to read before a walk gives the table up.
constexpr uint32_t kMostFailures = 64;

inline void Note(WalkResult& r, int32_t code) {
    if (r.error == 0) r.error = code;
}

inline uint32_t U32(SsrwOOStream* s) { return s->ReadUInt32(); }

// Reads the shared strings of the SST whose header was just read (payload at
// the stream position), both ways, and leaves the stream after the last CONTINUE.
inline void ReadSharedStrings(SsrwOOStream* s, const XlHeader& header, uint32_t size, WalkResult& r) {
    XlSst sst(header);
    const uint32_t payload = s->Tell();
    if (header.length < 8) throw CsException(XlError::MalformedRecord);
    sst.totalCount = U32(s);
    sst.uniqueCount = U32(s);
    sst.AddPiece(payload + 8, header.length - 8);
    s->Seek(int32_t(payload + uint32_t(header.length)), 0);
    XlExtSst ext;
    bool haveExt = false;
    while (s->Remaining() >= 4) {
        const uint16_t number = s->ReadUInt16();
        const uint16_t length = s->ReadUInt16();
        if (length > s->Remaining()) throw CsException(XlError::EndOfStream);
        if (number == kXlContinueRecord) {
            sst.AddPiece(s->Tell(), length);
            s->Seek(int32_t(length), 1);
            continue;
        }
        if (number == XlExtSst::kRecordNumber && length >= 2) {
            const uint32_t end = s->Tell() + length;
            ext.stringsPerBucket = s->ReadUInt16();
            const uint16_t buckets = uint16_t((length - 2) / 8);
            ext.Resize(buckets);
            for (uint16_t b = 0; b < buckets; ++b) {
                ext.Bucket(b).position = s->ReadUInt32();
                ext.Bucket(b).offset = s->ReadUInt16();
                ext.Bucket(b).reserved = s->ReadUInt16();
            }
            s->Seek(int32_t(end), 0);
            haveExt = true;
        } else {
            s->Seek(-4, 1);
        }
        break;
    }
    const uint32_t after = s->Tell();
    for (bool buckets : {true, false}) {
        XlStringExtractor x;
        x.Init(s, &sst, buckets && haveExt ? &ext : nullptr);
        const uint32_t n = uint32_t(x.UniqueCount()) < kMostStrings ? uint32_t(x.UniqueCount()) : kMostStrings;
        uint32_t failures = 0;
        for (uint32_t i = 0; i < n && failures < kMostFailures; ++i) {
            XlString text;
            try {
                x.GetString(int32_t(i), &text);
                ++r.stringsRead;
                if (text.Text().length > 0xFFFF || text.ComputeLength() > size * 4 + 3) __builtin_trap();
            } catch (const CsException& e) {
                Note(r, e.code);
                ++failures;
                if (e.code == CsError::IndexOutOfRange) break;
            }
        }
        if (buckets) r.usedBuckets = x.UsesBuckets();
    }
    s->Seek(int32_t(after), 0);
}

inline WalkResult Walk(const uint8_t* data, size_t size) {
    WalkResult r;
    if (size > (1u << 24)) return r;
    std::vector<uint8_t> copy(data, data + size);
    uint8_t* buffer = copy.data();
    std::unique_ptr<SsrwOOStream> s(SsrwOOMemoryStream::Create(buffer, uint32_t(size)));
    XlStringReader strings;
    bool first = true;
    try {
        while (s->Remaining() >= 4) {
            XlHeader header;
            header.recordNumber = s->ReadUInt16();
            header.length = s->ReadUInt16();
            header.version = r.version;
            if (uint32_t(header.length) > s->Remaining()) throw CsException(XlError::EndOfStream);
            const uint32_t payload = s->Tell();
            const uint32_t end = payload + uint32_t(header.length);
            std::unique_ptr<XlRecord> record(createRecordForHeader(header));
            ++r.records;
            if (auto* bof = dynamic_cast<XlBof*>(record.get())) {
                const uint8_t version = bof->DetectVersion();
                if (first) r.version = version;
                if (version != XlVersion::Biff8) throw CsException(XlError::UnsupportedVersion);
            } else if (first) {
                throw CsException(XlError::UnsupportedVersion);
            }
            first = false;
            if (header.recordNumber == XlSst::kRecordNumber) {
                ReadSharedStrings(s.get(), header, uint32_t(size), r);
                continue;
            }
            if (header.recordNumber == 0x00EB || header.recordNumber == 0x00EC) {
                // The drawing data from here on as one stream, read to its end.
                try {
                    XlReadStgStream drawing;
                    s->Seek(int32_t(payload - 4), 0);
                    drawing.Attach(s.get());
                    while (drawing.NextDrawingRecord()) {
                    }
                    drawing.Seek(int32_t(drawing.Start()), 0);
                    std::vector<uint8_t> bytes(drawing.End() - drawing.Start());
                    uint32_t n = uint32_t(bytes.size());
                    drawing.Read(bytes.data(), n);
                    if (n > size) __builtin_trap();
                    r.drawingBytes += n;
                } catch (const CsException& e) {
                    Note(r, e.code);
                }
                s->Seek(int32_t(end), 0);
            }
            if (header.recordNumber == XlObjBiff8::kRecordNumber) {
                XlObjBiff8 obj(header);
                obj.ReadSubRecords(buffer + payload, uint32_t(header.length));
                if (obj.ComputeLength() > uint32_t(header.length) + 4) __builtin_trap();
            }
            if (header.recordNumber == 0x0006 && header.length >= 22) {
                // The formula's tokens, rewritten for its own cell as a shared one would be.
                const uint8_t* f = buffer + payload;
                const uint32_t cce = uint32_t(f[20] | f[21] << 8);
                std::vector<uint8_t> tokens(f + 22, f + header.length);
                XlPtgParser parser;
                parser.Init(XlVersion::Biff8);
                parser.SetFormula(tokens.data(), cce, uint32_t(tokens.size()));
                parser.rewrite = true;
                parser.baseRow = uint16_t(f[0] | f[1] << 8);
                parser.baseColumn = uint16_t(f[2] | f[3] << 8);
                try {
                    while (XlPtg* t = parser.NextToken()) {
                        delete t;
                        ++r.formulaTokens;
                    }
                } catch (const CsException& e) {
                    Note(r, e.code);
                }
            }
            if (header.recordNumber == 0x0204 && header.length >= 8) {
                s->Seek(6, 1);
                XlString text;
                strings.Read(s.get(), end, &text);
                ++r.labels;
                if (s->Tell() > end) continue;  // the string took CONTINUE records: go on after them
            }
            s->Seek(int32_t(end), 0);
        }
    } catch (const CsException& e) {
        Note(r, e.code);
    }
    return r;
}

}  // namespace xlfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xlfuzz::Walk(data, size);
    return 0;
}
