// Shared strings: the record classes' lists and the extractor's two ways to a
// string, through the EXTSST buckets or by counting the strings of each piece.
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"

#include <algorithm>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

void XlSst::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlExtSst::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlRubi::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlSst::AddPiece(int64_t start, int64_t size) {
    m_pieces.Append(start);
    m_pieces.Append(start + size);
}

const XlExtSstBucket& XlExtSst::Bucket(uint32_t i) const {
    if (i >= m_buckets.size()) throw CsException(CsError::IndexOutOfRange);
    return m_buckets[i];
}

XlExtSstBucket& XlExtSst::Bucket(uint32_t i) {
    if (i >= m_buckets.size()) throw CsException(CsError::IndexOutOfRange);
    return m_buckets[i];
}

void XlExtSst::SetBuckets(const XlExtSstBucket* entries, uint16_t count) {
    m_buckets.assign(entries, entries + (entries ? count : 0));
}

void XlExtSst::Resize(uint16_t count) { m_buckets.assign(count, XlExtSstBucket{}); }

XlRubi::~XlRubi() { ClearRanges(); }

void XlRubi::AddRange(XlRef* range) {
    if (!range) throw CsException(CsError::MissingObject);
    m_ranges.Append(range);
}

void XlRubi::ClearRanges() {
    if (ownsRanges)
        for (XlRef* r : m_ranges) delete r;
    m_ranges.RemoveAll();
}

void XlStringTable::Add(XlString* string) {
    if (!string) throw CsException(CsError::MissingObject);
    m_strings.Append(string);
}

void XlStringTable::Clear() {
    while (m_strings.GetCount() > 0) {
        delete m_strings.Last();
        m_strings.SetCount(m_strings.GetCount() - 1);
    }
}

namespace {
// Puts the stream back where it was, also when a read fails.
class PositionKeeper {
public:
    explicit PositionKeeper(SsrwOOStream* s) : m_stream(s), m_position(s->Tell()) {}
    ~PositionKeeper() { m_stream->Seek(int32_t(m_position), 0); }

private:
    SsrwOOStream* m_stream;
    uint32_t m_position;
};
}  // namespace

void XlStringExtractor::Release() {
    m_pieces.clear();
    m_buckets.clear();
    m_pieceCounts.clear();
    m_pieceCarry.clear();
    m_counted = false;
    m_bucketCount = 0;
    m_perBucket = 0;
    m_total = 0;
    m_unique = 0;
    m_skipped = 0;
    m_scratch.Clear();
}

void XlStringExtractor::Init(SsrwOOStream* stream, const XlSst* sst, const XlExtSst* extSst) {
    Release();
    m_stream = stream;
    if (!sst) throw CsException(XlError::MalformedRecord);
    m_unique = int32_t(sst->uniqueCount);
    m_total = sst->totalCount;
    for (int64_t p : sst->Pieces()) m_pieces.push_back(p);
    bool sound = !m_pieces.empty() && m_pieces.size() % 2 == 0 && m_unique >= 0 && stream;
    for (size_t i = 1; sound && i < m_pieces.size(); ++i) sound = m_pieces[i - 1] <= m_pieces[i];
    if (!sound) {
        m_unique = 0;
        throw CsException(XlError::MalformedRecord);
    }
    // Every string takes at least its count and flags, 3 bytes: a unique count
    // beyond what the table's bytes can hold is cut to that, so that whoever
    // sizes a list by it allocates no more than the stream can fill.
    int64_t bytes = 0;
    for (size_t i = 0; i + 1 < m_pieces.size(); i += 2) bytes += m_pieces[i + 1] - m_pieces[i];
    if (int64_t(m_unique) > bytes / 3) m_unique = int32_t(bytes / 3);
    if (!extSst || extSst->BucketCount() == 0 || extSst->stringsPerBucket == 0) return;
    m_perBucket = extSst->stringsPerBucket;
    m_bucketCount = extSst->BucketCount();
    m_buckets.resize(m_bucketCount);
    for (uint32_t i = 0; i < m_bucketCount; ++i) {
        m_buckets[i].position = extSst->Bucket(i).position;
        m_buckets[i].offset = extSst->Bucket(i).offset;
    }
    const int64_t shift = m_pieces[0] - m_buckets[0].position;
    if (shift != 0)
        for (Bucket& b : m_buckets) b.position += shift;
    if (!BucketsAgree()) DropBuckets();
}

// Buckets are trusted only when each lies inside the table, after the one before
// it, and at the in-record offset its entry gives. Anything else falls back to
// counting the strings piece by piece, which needs no EXTSST at all.
bool XlStringExtractor::BucketsAgree() const {
    const uint64_t covered = uint64_t(m_bucketCount) * m_perBucket;
    if (covered < uint64_t(m_unique) || (m_unique > 0 && covered - m_perBucket >= uint64_t(m_unique)))
        return false;
    int64_t previous = -1;
    for (const Bucket& b : m_buckets) {
        if (b.position <= previous || b.position < m_pieces.front() || b.position >= m_pieces.back()) return false;
        previous = b.position;
        size_t k = 0;
        while (k + 1 < m_pieces.size() && b.position >= m_pieces[k + 1]) k += 2;
        if (b.position < m_pieces[k]) return false;  // on a CONTINUE header
        // SST payload: header and the two counts before the strings; CONTINUE: the header.
        const int64_t recordStart = m_pieces[k] - (k == 0 ? 12 : 4);
        if (b.position - b.offset != recordStart) return false;
    }
    return true;
}

void XlStringExtractor::DropBuckets() {
    m_buckets.clear();
    m_bucketCount = 0;
    m_perBucket = 0;
}

int64_t XlStringExtractor::PieceEnd(int64_t p) const {
    if (m_pieces.empty() || p < m_pieces.front() || p >= m_pieces.back())
        throw CsException(CsError::IndexOutOfRange);
    for (size_t i = 0; i + 1 < m_pieces.size(); i += 2) {
        if (p < m_pieces[i]) return -1;
        if (p < m_pieces[i + 1]) return m_pieces[i + 1];
    }
    throw CsException(CsError::IndexOutOfRange);
}

// A string that would start on a CONTINUE header starts after it (after every
// one, should a CONTINUE be empty).
int64_t XlStringExtractor::StringStart(int64_t p) const {
    while (PieceEnd(p) == -1) p += 4;
    return p;
}

void XlStringExtractor::FillBucket(Bucket& bucket, uint32_t upTo) {
    for (uint32_t j = 0; j < upTo; ++j) {
        if (bucket.strings[j + 1] >= 0) continue;
        const int64_t p = StringStart(bucket.strings[j]);
        const int64_t end = PieceEnd(p);
        m_stream->Seek(int32_t(p), 0);
        m_reader.Skip(m_stream, uint32_t(end));
        ++m_skipped;
        bucket.strings[j + 1] = m_stream->Tell();
    }
}

void XlStringExtractor::CountPieces() {
    const size_t pieces = m_pieces.size() / 2;
    m_pieceCounts.assign(pieces, 0);
    m_pieceCarry.assign(pieces, 0);
    int64_t carry = 0;
    for (size_t k = 0; k < pieces; ++k) {
        const int64_t start = m_pieces[2 * k], end = m_pieces[2 * k + 1];
        m_pieceCarry[k] = carry;
        int64_t pos = start + carry;
        uint32_t count = 0;
        while (pos < end) {
            m_stream->Seek(int32_t(pos), 0);
            m_reader.Skip(m_stream, uint32_t(end));
            const int64_t next = m_stream->Tell();
            if (next <= pos) throw CsException(XlError::EndOfStream);
            pos = next;
            ++count;
        }
        m_pieceCounts[k] = count;
        carry = pos > end ? pos - end - 4 : 0;
    }
    m_counted = true;
}

void XlStringExtractor::GetString(int32_t index, XlString* out) {
    if (index < 0 || index >= m_unique || !out) throw CsException(CsError::IndexOutOfRange);
    PositionKeeper keep(m_stream);
    if (m_perBucket != 0) {
        // A bucket that fails to read, or whose strings do not end where the next
        // bucket begins, shows the EXTSST is wrong: from then on every string is
        // found by the scan.
        try {
            if (ReadFromBucket(index, out)) return;
        } catch (const CsException& e) {
            if (e.code != XlError::EndOfStream && e.code != XlError::ContinueExpected &&
                e.code != CsError::IndexOutOfRange)
                throw;
        }
        DropBuckets();
    }
    ReadByScan(index, out);
}

bool XlStringExtractor::ReadFromBucket(int32_t index, XlString* out) {
    const uint32_t b = uint32_t(index) / m_perBucket;
    Bucket& bucket = m_buckets[b];
    if (bucket.strings.empty()) {
        const uint32_t first = b * m_perBucket;
        const uint32_t size = std::min<uint32_t>(m_perBucket, uint32_t(m_unique) - first);
        bucket.strings.assign(size + 1, -1);  // one past the last: where the next bucket must start
        bucket.strings[0] = bucket.position;
    }
    const uint32_t i = uint32_t(index) % m_perBucket;
    if (bucket.strings[i] < 0) FillBucket(bucket, i);
    const int64_t p = StringStart(bucket.strings[i]);
    const int64_t end = PieceEnd(p);
    m_stream->Seek(int32_t(p), 0);
    m_reader.Read(m_stream, uint32_t(end), out);
    if (bucket.strings[i + 1] < 0) {
        const int64_t after = m_stream->Tell();
        bucket.strings[i + 1] = after == end ? after + 4 : after;
    }
    if (i + 2 == bucket.strings.size() && b + 1 < m_bucketCount &&
        StringStartOrEnd(bucket.strings[i + 1]) != StringStartOrEnd(m_buckets[b + 1].position))
        return false;
    out->SetSstIndex(index);
    return true;
}

// Where a string at p starts, or p itself at or past the table's end.
int64_t XlStringExtractor::StringStartOrEnd(int64_t p) const {
    return p >= m_pieces.back() ? p : StringStart(p);
}

void XlStringExtractor::ReadByScan(int32_t index, XlString* out) {
    if (!m_counted) CountPieces();
    uint32_t before = 0;
    for (size_t k = 0; k < m_pieceCounts.size(); ++k) {
        if (uint32_t(index) < before + m_pieceCounts[k]) {
            const int64_t end = m_pieces[2 * k + 1];
            m_stream->Seek(int32_t(m_pieces[2 * k] + m_pieceCarry[k]), 0);
            for (uint32_t s = before; s < uint32_t(index); ++s) {
                m_reader.Skip(m_stream, uint32_t(end));
                ++m_skipped;
            }
            m_reader.Read(m_stream, uint32_t(end), out);
            out->SetSstIndex(index);
            return;
        }
        before += m_pieceCounts[k];
    }
    throw CsException(CsError::IndexOutOfRange);
}
