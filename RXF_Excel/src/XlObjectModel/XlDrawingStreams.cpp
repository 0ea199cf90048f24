// Drawing data across BIFF records: mapping runs of drawing records and their
// continuations, reading values that straddle two records, and writing
// continuation records as the data fills them. Every length comes from the file
// and every skip is checked against what the stream holds.
#include "RXF_Excel/src/XlObjectModel/XlDrawingStreams.h"

#include <algorithm>
#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "base/core/CsException.h"

namespace {
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kPicture = XlDrawingRecord::HeaderFooterPicture;
constexpr uint32_t kPrefix = 14;
constexpr uint32_t kRecordSpan = 8228;

[[noreturn]] void Malformed() { throw CsException(XlError::MalformedRecord); }
}  // namespace

// ---- reading --------------------------------------------------------------

void XlReadStgStream::Reset() {
    m_kind = 0;
    m_left = 0;
    m_start = m_end = 0;
    m_textBoxJoined = false;
    m_io = nullptr;
    m_headers.clear();
    m_segmentStarts.clear();
    m_numbers.clear();
}

int XlReadStgStream::Attach(SsrwOOStream* input) {
    if (!input) Malformed();
    Reset();
    m_io = input;
    if (!MapRecord(input->Tell())) Malformed();
    return 1;
}

uint32_t XlReadStgStream::HeaderSize(size_t i) const { return m_numbers[i] == kPicture ? 4 + kPrefix : 4; }

uint32_t XlReadStgStream::FirstRecordPosition() const {
    if (m_headers.empty()) Malformed();
    return m_headers.front();
}

void XlReadStgStream::SkipBytes(uint32_t n) {
    if (n > m_io->Remaining()) throw CsException(XlError::EndOfStream);
    m_io->Seek(int32_t(n), 1);
}

bool XlReadStgStream::NextHeader(uint16_t& number, uint16_t& length) {
    if (m_io->Remaining() < 4) return false;
    number = m_io->ReadUInt16();
    length = m_io->ReadUInt16();
    return true;
}

int XlReadStgStream::MapRecord(uint32_t p) {
    if (!m_io) return 0;
    m_io->Seek(int32_t(p), 0);
    if (m_io->Tell() != p || m_io->Remaining() < 4) return 0;
    const uint16_t first = m_io->ReadUInt16();
    const uint16_t length = m_io->ReadUInt16();
    if (length > kXlMaxRecordPayload) return 0;
    uint16_t kind;
    uint32_t dataStart = p + 4;
    switch (first) {
        case kContinue: kind = XlDrawingRecord::Drawing; break;
        case XlDrawingRecord::Group:
        case XlDrawingRecord::Drawing:
        case XlDrawingRecord::Selection:
        case XlDrawingRecord::GelFrame: kind = first; break;
        case kPicture:
            kind = kPicture;
            dataStart = p + 4 + kPrefix;
            break;
        default: return 0;
    }
    if (!m_headers.empty()) {
        if (p <= m_headers.back()) return std::find(m_headers.begin(), m_headers.end(), p) != m_headers.end() ? 1 : 0;
    } else {
        m_kind = kind;
        m_start = m_end = dataStart;
    }
    if (length == 0 || (kind == kPicture && length < kPrefix)) return 0;
    if (length > m_io->Remaining()) return 0;
    const uint16_t join = kind == XlDrawingRecord::Group ? XlDrawingRecord::Group : kind == kPicture ? kPicture : 0;

    uint32_t s = 0;
    uint32_t header = p;
    uint16_t number = first, size = length;
    bool more = false;
    for (;;) {
        m_headers.push_back(header);
        m_segmentStarts.push_back(m_end + s);
        m_numbers.push_back(number);
        m_io->Seek(int32_t(header + 4 + size), 0);
        s += number == kPicture ? uint32_t(size - kPrefix) : size;
        const uint32_t next = header + 4 + size;
        more = NextHeader(number, size);
        if (!more || (number != kContinue && (join == 0 || number != join))) break;
        // A continuation that the stream cannot hold, or an HFPicture without its
        // prefix, ends the run.
        if (size > m_io->Remaining() || (number == kPicture && size < kPrefix)) {
            more = false;
            break;
        }
        header = next;
    }
    if (more && number == XlDrawingRecord::Obj && size <= m_io->Remaining()) {
        SkipBytes(size);
        const uint32_t noted = m_io->Tell();
        uint16_t n2, l2;
        if (NextHeader(n2, l2) && (n2 == kContinue || n2 == XlDrawingRecord::Drawing) && l2 <= m_io->Remaining()) {
            SkipBytes(l2);
            uint16_t n3, l3;
            if (NextHeader(n3, l3) && n3 == XlDrawingRecord::Txo) {
                m_headers.push_back(noted);
                m_segmentStarts.push_back(m_end + s);
                m_numbers.push_back(n2);
                s += l2;
                m_textBoxJoined = true;
            }
        }
    }
    m_end += s;
    m_io->Seek(int32_t(dataStart), 0);
    m_left = kind == kPicture ? uint16_t(length - kPrefix) : length;
    return 1;
}

int XlReadStgStream::NextDrawingRecord() {
    if (!m_io || m_headers.empty() || m_kind == 0) return 0;
    m_io->Seek(int32_t(m_headers.back()), 0);
    uint16_t number, length;
    if (!NextHeader(number, length)) return 0;
    SkipBytes(length);
    uint32_t at = m_io->Tell();
    if (!NextHeader(number, length)) return 0;
    auto step = [&](uint32_t skip) {
        SkipBytes(skip);
        at = m_io->Tell();
        return NextHeader(number, length);
    };
    if (number == XlDrawingRecord::Txo) {
        if (length < 12) Malformed();
        SkipBytes(10);
        uint32_t characters = m_io->ReadUInt16();
        if (!step(length - 12u)) return 0;
        while (characters >= 1) {
            if (length < 1) Malformed();
            const uint8_t flag = m_io->ReadUInt8();
            uint32_t here = uint32_t(length - 1);
            if (flag) here /= 2;
            if (here == 0) Malformed();
            characters -= std::min(here, characters);
            if (!step(length - 1u)) return 0;
        }
        if (!step(length)) return 0;  // the formatting runs
    } else if (number == XlDrawingRecord::Obj) {
        if (length < 6) Malformed();
        SkipBytes(4);
        const uint16_t type = m_io->ReadUInt16();
        if (!step(length - 6u)) return 0;
        if (type == 8 && number == XlDrawingRecord::ImData) {
            if (length < 8) Malformed();
            SkipBytes(4);
            const uint32_t pictureSize = m_io->ReadUInt32();
            uint64_t consumed = length - 8u;
            if (!step(length - 8u)) return 0;
            while ((number == kContinue || number == XlDrawingRecord::ImData) && consumed + length <= pictureSize) {
                consumed += length;
                if (!step(length)) return 0;
            }
        } else if (type == 5) {
            for (bool bof = false; !(bof && number == 0x000A);) {
                if (number == 0x0809) bof = true;
                if (!step(length)) return 0;
                if (bof && number == 0x000A) {
                    if (!step(length)) return 0;
                    break;
                }
            }
        }
    } else {
        return 0;
    }
    if (number == kContinue || number == XlDrawingRecord::Drawing) return MapRecord(at);
    return 0;
}

void XlReadStgStream::NextSegment() {
    const uint32_t p = m_io->Tell();
    auto it = std::lower_bound(m_headers.begin(), m_headers.end(), p);
    const uint32_t header = it == m_headers.end() ? p : *it;
    m_io->Seek(int32_t(header), 0);
    if (m_io->Tell() != header || m_io->Remaining() < 4) throw CsException(XlError::EndOfStream);
    const uint16_t number = m_io->ReadUInt16();
    uint16_t length = m_io->ReadUInt16();
    if (number == kPicture) {
        if (length < kPrefix) throw CsException(XlError::EndOfStream);
        SkipBytes(kPrefix);
        length = uint16_t(length - kPrefix);
    }
    m_left = length;
}

void XlReadStgStream::Read(void* buffer, uint32_t& count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t got = 0;
    while (got < count) {
        if (m_left == 0) NextSegment();
        const uint32_t take = std::min<uint32_t>(m_left, count - got);
        if (take == 0) continue;
        uint32_t n = take;
        m_io->Read(out + got, n);
        if (n != take) throw CsException(XlError::EndOfStream);
        m_left = uint16_t(m_left - take);
        got += take;
    }
}

uint8_t XlReadStgStream::ReadUInt8() {
    while (m_left == 0) NextSegment();
    const uint8_t v = m_io->ReadUInt8();
    --m_left;
    return v;
}

uint64_t XlReadStgStream::ReadLE(uint32_t bytes) {
    uint8_t scratch[8];
    if (m_left >= bytes) {
        uint32_t n = bytes;
        m_io->Read(scratch, n);
        if (n != bytes) throw CsException(XlError::EndOfStream);
        m_left = uint16_t(m_left - bytes);
    } else {
        for (uint32_t i = 0; i < bytes; ++i) scratch[i] = ReadUInt8();
    }
    uint64_t v = 0;
    for (uint32_t i = bytes; i-- > 0;) v = (v << 8) | scratch[i];
    return v;
}

float XlReadStgStream::ReadFloat() {
    const uint32_t bits = uint32_t(ReadLE(4));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double XlReadStgStream::ReadDouble() {
    const uint64_t bits = ReadLE(8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void XlReadStgStream::ReadWString(uint32_t& count, char16_t* buffer) {
    uint32_t stored = 0;
    while (stored < count) {
        const char16_t c = ReadWChar();
        buffer[stored++] = c;
        if (c == 0) break;
    }
    count = stored;
}

void XlReadStgStream::ReadString(uint32_t& count, char* buffer) {
    uint32_t stored = 0;
    while (stored < count) {
        const char c = char(ReadUInt8());
        buffer[stored++] = c;
        if (c == 0) break;
    }
    count = stored;
}

void XlReadStgStream::Seek(int32_t offset, int origin) {
    if (m_headers.empty()) Malformed();
    int64_t logical = offset;
    if (origin == 1) logical += Tell();
    else if (origin == 2) logical = int64_t(m_end) - offset;
    if (logical < m_start || logical > m_end) Malformed();
    const size_t n = m_headers.size();
    size_t i = 0;
    while (i + 1 < n && int64_t(m_segmentStarts[i + 1]) < logical) ++i;
    const uint32_t next = i + 1 < n ? m_segmentStarts[i + 1] : m_end;
    m_io->Seek(int32_t(m_headers[i] + HeaderSize(i) + uint32_t(logical - m_segmentStarts[i])), 0);
    m_left = uint16_t(next - uint32_t(logical));
}

uint32_t XlReadStgStream::Tell() {
    if (m_headers.empty()) Malformed();
    const uint32_t p = m_io->Tell();
    const size_t n = m_headers.size();
    if (p <= m_headers[0] + HeaderSize(0)) return m_start;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t dataStart = m_headers[i] + HeaderSize(i);
        const uint32_t length = (i + 1 < n ? m_segmentStarts[i + 1] : m_end) - m_segmentStarts[i];
        if (p < dataStart) return m_segmentStarts[i];
        if (p < dataStart + length) return m_segmentStarts[i] + (p - dataStart);
    }
    return m_end;
}

// ---- writing --------------------------------------------------------------

void XlWriteStgStream::Attach(SsrwOOStream* output, uint16_t kind) {
    if (!output || kind == 0) Malformed();
    m_io = output;
    m_kind = kind;
    m_left = Capacity();
    const uint32_t p = output->Tell();
    if (p < HeaderSize()) Malformed();
    m_segmentEnd = p + m_left;
    m_headers.clear();
    m_headers.push_back(p - HeaderSize());
    m_headers.push_back(p - HeaderSize() + kRecordSpan);
}

void XlWriteStgStream::NextSegment() {
    const uint32_t p = m_io->Tell();
    if (m_kind == kPicture) {
        m_io->WriteUInt16(kPicture);
        m_io->WriteUInt16(kCapacity);
        m_io->WriteUInt32(kPicture);
        m_io->WriteUInt32(0);
        m_io->WriteUInt32(0);
        m_io->WriteUInt16(6);
        m_left = kPictureCapacity;
    } else {
        m_io->WriteUInt16(kContinue);
        m_io->WriteUInt16(kCapacity);
        m_left = kCapacity;
    }
    if (m_headers.back() < p + kRecordSpan) m_headers.push_back(p + kRecordSpan);
    m_segmentEnd += m_left;
}

void XlWriteStgStream::Write(const void* buffer, uint32_t& count) {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        if (m_left == 0) NextSegment();
        uint32_t take = std::min<uint32_t>(m_left, count - done);
        m_io->Write(in + done, take);
        m_left = uint16_t(m_left - take);
        done += take;
    }
}

void XlWriteStgStream::WriteUInt8(uint8_t v) {
    if (m_left == 0) NextSegment();
    m_io->WriteUInt8(v);
    --m_left;
}

void XlWriteStgStream::WriteLE(uint64_t value, uint32_t bytes) {
    uint8_t scratch[8];
    for (uint32_t i = 0; i < bytes; ++i) scratch[i] = uint8_t(value >> (8 * i));
    uint32_t n = bytes;
    Write(scratch, n);
}

void XlWriteStgStream::WriteWString(const char16_t* units, uint32_t& count) {
    for (uint32_t i = 0; i < count; ++i) WriteLE(units[i], 2);
}

uint32_t XlWriteStgStream::Tell() {
    if (m_headers.empty()) Malformed();
    const uint32_t dataStart = m_headers[0] + HeaderSize();
    const uint32_t p = m_io->Tell();
    if (p < dataStart) Malformed();
    const uint32_t rel = p - dataStart;
    const uint32_t k = rel / kRecordSpan, off = rel % kRecordSpan;
    if (off > Capacity()) Malformed();  // inside a continuation header
    return dataStart + k * Capacity() + off;
}

uint32_t XlWriteStgStream::LogicalToPhysical(uint32_t logical) const {
    if (m_headers.empty()) Malformed();
    const uint32_t dataStart = m_headers[0] + HeaderSize();
    if (logical < dataStart) Malformed();
    const uint64_t rel = uint64_t(logical) - dataStart;
    uint64_t k = rel / Capacity(), off = rel % Capacity();
    if (off == 0 && k > 0) {
        --k;
        off = Capacity();
    }
    const uint64_t physical = dataStart + k * kRecordSpan + off;
    if (physical > 0x7FFFFFFF) Malformed();
    return uint32_t(physical);
}

void XlWriteStgStream::Seek(int32_t offset, int origin) {
    if (m_headers.empty()) Malformed();
    int64_t logical;
    if (origin == 0 && offset >= 1) logical = offset;
    else if (origin == 1) logical = int64_t(Tell()) + offset;
    else Malformed();
    if (logical < 0 || logical > int64_t(UINT32_MAX)) Malformed();
    const uint32_t physical = LogicalToPhysical(uint32_t(logical));
    m_io->Seek(int32_t(physical), 0);
    const uint32_t dataStart = m_headers[0] + HeaderSize();
    const uint32_t off = (physical - dataStart) % kRecordSpan;
    m_left = uint16_t(Capacity() - off);
    m_segmentEnd = uint32_t(logical) + m_left;
}
