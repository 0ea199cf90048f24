// The shared string table: the SST and EXTSST records, the PHONETIC record, the
// list of shared strings handed between reader, writer and engine, and the
// extractor that reads any shared string by index straight from the stream.
#pragma once

#include <cstdint>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlStringReader.h"

class SsrwOOStream;

// Holds only the counts and where the table's bytes lie: for the payload after
// the counts and each CONTINUE after it, the first position and the one past the end.
class XlSst : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00FC;
    XlSst() : XlRecord(kRecordNumber, 8, 9) {}
    explicit XlSst(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    uint32_t totalCount = 0;
    uint32_t uniqueCount = 0;

    void AddPiece(int64_t start, int64_t size);
    const ChVector<int64_t>& Pieces() const { return m_pieces; }
    // The payload bytes are borrowed, never freed here.
    void SetData(const uint8_t* bytes, uint32_t size) {
        m_data = bytes;
        m_dataSize = size;
    }
    const uint8_t* Data() const { return m_data; }
    uint32_t DataSize() const { return m_dataSize; }

private:
    ChVector<int64_t> m_pieces{10};
    const uint8_t* m_data = nullptr;
    uint32_t m_dataSize = 0;
};

struct XlExtSstBucket {
    uint32_t position = 0;  // stream position of the bucket's first string
    uint16_t offset = 0;    // that string's offset inside its record
    uint16_t reserved = 0;
};

class XlExtSst : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00FF;
    XlExtSst() : XlRecord(kRecordNumber, 2, 9) {}
    explicit XlExtSst(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t stringsPerBucket = 0;

    uint16_t BucketCount() const { return uint16_t(m_buckets.size()); }
    // i not below the bucket count: CsException 1006.
    const XlExtSstBucket& Bucket(uint32_t i) const;
    XlExtSstBucket& Bucket(uint32_t i);
    void SetBuckets(const XlExtSstBucket* entries, uint16_t count);
    void Resize(uint16_t count);

private:
    std::vector<XlExtSstBucket> m_buckets;
};

// PHONETIC: how the phonetic text of a sheet's cells is shown, and where.
class XlRubi : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00EF;
    XlRubi() : XlRecord(kRecordNumber, 6, 9) {}
    explicit XlRubi(const XlHeader& header) : XlRecord(header) {}
    ~XlRubi() override;
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t font = 0;
    uint8_t phoneticType = 3;   // bits 0-1 of the settings word
    int32_t alignment = 1;      // bits 2-3
    uint8_t flagBit4 = 1;
    uint8_t flagBit5 = 1;
    uint8_t flagBit6 = 0;
    uint8_t ownsRanges = 1;

    // Takes ownership; null throws CsException 1003.
    void AddRange(XlRef* range);
    uint32_t RangeCount() const { return m_ranges.GetCount(); }
    XlRef* Range(uint32_t i) const { return m_ranges.At(i); }
    void ClearRanges();

private:
    ChVector<XlRef*> m_ranges{10};
};

class XlStringTable : public XlObject {
public:
    // Most strings a reservation allocates ahead; more are added as they come.
    static constexpr uint32_t kMaxReserve = 1u << 20;

    XlStringTable() = default;
    XlStringTable(const XlStringTable&) = delete;
    XlStringTable& operator=(const XlStringTable&) = delete;
    ~XlStringTable() override { Clear(); }

    uint32_t declaredCount = 0;
    uint8_t windowed = 0;
    uint32_t windowSize = 0;
    uint32_t windowStart = 0;

    // The declared count when windowed, else the strings held.
    uint32_t Count() const { return windowed ? declaredCount : m_strings.GetCount(); }
    uint32_t HeldCount() const { return m_strings.GetCount(); }
    void Reserve(uint32_t n) { m_strings.Reserve(n < kMaxReserve ? n : kMaxReserve); }
    // Takes ownership; null throws CsException 1003.
    void Add(XlString* string);
    XlString* Get(uint32_t i) const { return m_strings.At(i); }
    void Clear();

private:
    ChVector<XlString*> m_strings{10};
};

// Reads shared strings on demand from the workbook stream, so the table is never
// decoded whole at load time. Bucket positions from EXTSST and the string
// positions found inside each bucket are remembered.
class XlStringExtractor : public ChAutoPointable {
public:
    XlStringExtractor() = default;
    XlStringExtractor(const XlStringExtractor&) = delete;
    XlStringExtractor& operator=(const XlStringExtractor&) = delete;
    ~XlStringExtractor() override { Release(); }

    // The stream stays the caller's. A table without pieces or with a negative
    // unique count: CsException 3002. An EXTSST that is missing, has buckets of 0
    // strings, or whose buckets do not cover the table or do not lie where their
    // entries say is not used: every string is then found by counting.
    // A unique count beyond what the table's bytes can hold (3 bytes a string at
    // least) is cut to that.
    void Init(SsrwOOStream* stream, const XlSst* sst, const XlExtSst* extSst);
    // index negative or not below the unique count: CsException 1006. The stream
    // position is kept. A bucket that turns out wrong while reading switches the
    // extractor to counting for good.
    void GetString(int32_t index, XlString* out);
    void Release();

    int32_t UniqueCount() const { return m_unique; }
    uint32_t TotalCount() const { return m_total; }
    // Where the piece holding position p ends; -1 when p lies on a CONTINUE header.
    int64_t PieceEnd(int64_t p) const;
    // Strings read over to find others; for tests of the lookup cost.
    uint32_t SkippedStrings() const { return m_skipped; }
    // Whether strings are still found through the EXTSST buckets.
    bool UsesBuckets() const { return m_perBucket != 0; }

private:
    struct Bucket {
        int64_t position = 0;
        uint16_t offset = 0;
        std::vector<int64_t> strings;  // positions of the bucket's strings, -1 unknown
    };

    bool BucketsAgree() const;
    void DropBuckets();
    // False when the bucket's end disagrees with the next bucket's start.
    bool ReadFromBucket(int32_t index, XlString* out);
    void ReadByScan(int32_t index, XlString* out);
    int64_t StringStartOrEnd(int64_t p) const;
    void FillBucket(Bucket& bucket, uint32_t upTo);
    int64_t StringStart(int64_t p) const;
    void CountPieces();

    XlStringReader m_reader;
    SsrwOOStream* m_stream = nullptr;
    std::vector<Bucket> m_buckets;
    XlString m_scratch;
    std::vector<int64_t> m_pieces;
    uint32_t m_bucketCount = 0;
    uint32_t m_perBucket = 0;
    uint32_t m_total = 0;
    int32_t m_unique = 0;
    std::vector<uint32_t> m_pieceCounts;
    std::vector<int64_t> m_pieceCarry;
    bool m_counted = false;
    uint32_t m_skipped = 0;
};
