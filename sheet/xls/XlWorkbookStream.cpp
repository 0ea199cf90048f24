// Reads of the workbook stream split at record boundaries: headers and the
// records stored in the clear pass through, each payload is decrypted by the
// underlying stream with its range set to that record's payload.
#include "sheet/xls/XlWorkbookStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/core/ChByteOrder.h"
#include "base/core/CsException.h"

namespace {
constexpr int32_t kEndOfStream = 15;
constexpr uint16_t kBoundSheet = 0x0085;
// BoundSheet8 keeps the stream position of its sheet in the clear.
constexpr uint32_t kBoundSheetClearBytes = 4;
}  // namespace

XlWorkbookStream::XlWorkbookStream(SsrwOOStream* inner) : m_inner(inner) {
    if (!m_inner) throw CsException(CsError::MissingObject);
}

XlWorkbookStream::~XlWorkbookStream() { delete m_inner; }

bool XlWorkbookStream::IsNeverEncrypted(uint16_t number) {
    switch (number) {
        case 0x0809:  // BOF
        case 0x002F:  // FilePass
        case 0x0194:  // UsrExcl
        case 0x0195:  // FileLock
        case 0x00E1:  // InterfaceHdr
        case 0x0196:  // RRDInfo
        case 0x0138:  // RRDHead
            return true;
        default:
            return false;
    }
}

void XlWorkbookStream::MapRecords(uint32_t from) {
    m_spans.clear();
    std::unique_ptr<SsrwOOStatInfo> stat(m_inner->GetStat());
    const uint32_t size = stat ? stat->GetSize() : m_inner->Tell() + m_inner->Remaining();
    const uint32_t back = m_inner->Tell();
    m_inner->SetDecryptionRange(0, 0, 0);
    uint32_t pos = from;
    // Every record takes at least its 4 header bytes, so the map is bounded by the size.
    while (size >= 4 && pos <= size - 4) {
        m_inner->Seek(int32_t(pos), 0);
        uint8_t header[4];
        uint32_t n = 4;
        m_inner->Read(header, n);
        if (n != 4) break;
        const uint16_t number = ChReadUInt16LE(header);
        const uint32_t length = ChReadUInt16LE(header + 2);
        const uint32_t end = std::min<uint32_t>(pos + 4 + length, size);
        m_spans.push_back(Span{pos, end, number});
        pos += 4 + length;
    }
    m_inner->Seek(int32_t(back), 0);
    m_inner->SetDecryptionRange(0, 0, 0);
    m_configured = -1;
}

void XlWorkbookStream::SetDecryptionKey(const uint8_t* key, int mode, uint32_t variant) {
    m_inner->SetDecryptionKey(key, mode, variant);
    m_decrypting = key != nullptr && mode != 0;
    if (m_decrypting) MapRecords(m_inner->Tell());
    else m_spans.clear();
}

void XlWorkbookStream::Seek(int32_t offset, int origin) {
    m_inner->Seek(offset, origin);
    m_configured = -1;
}

uint32_t XlWorkbookStream::ReadPiece(uint8_t* into, uint32_t n) {
    const uint32_t p = m_inner->Tell();
    uint32_t to = p + n;
    bool encrypted = false;
    int64_t index = -1;
    uint32_t payload = 0;
    uint32_t end = 0;
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), p,
                               [](uint32_t pos, const Span& s) { return pos < s.header; });
    if (it == m_spans.begin()) {
        if (!m_spans.empty()) to = std::min(to, m_spans.front().header);
    } else {
        const Span& s = *(it - 1);
        index = (it - 1) - m_spans.begin();
        payload = s.header + 4;
        end = s.payloadEnd;
        if (p < payload) {
            to = std::min(to, payload);
        } else if (p >= end || IsNeverEncrypted(s.number)) {
            if (it != m_spans.end()) to = std::min(to, it->header);
        } else if (s.number == kBoundSheet && p < payload + kBoundSheetClearBytes) {
            to = std::min(to, std::min(end, payload + kBoundSheetClearBytes));
        } else {
            to = std::min(to, end);
            encrypted = true;
        }
    }
    if (encrypted) {
        if (m_configured != index || m_next != p) {
            m_inner->Seek(int32_t(payload), 0);
            m_inner->SetDecryptionRange(payload, end, 0);
            if (p > payload) m_inner->Seek(int32_t(p - payload), 1);
            m_configured = index;
        }
    } else if (m_configured != -2) {
        m_inner->SetDecryptionRange(0, 0, 0);
        m_configured = -2;
    }
    uint32_t count = to - p;
    m_inner->Read(into, count);
    m_next = p + count;
    return count;
}

void XlWorkbookStream::Read(void* buffer, uint32_t& count) {
    if (!m_decrypting) {
        m_inner->Read(buffer, count);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const uint32_t got = ReadPiece(out + done, count - done);
        if (got == 0) break;
        done += got;
    }
    count = done;
}

void XlWorkbookStream::ReadExactly(uint8_t* into, uint32_t n) {
    uint32_t got = n;
    Read(into, got);
    if (got != n) throw CsException(kEndOfStream);
}

uint8_t XlWorkbookStream::ReadUInt8() {
    if (!m_decrypting) return m_inner->ReadUInt8();
    uint8_t b;
    ReadExactly(&b, 1);
    return b;
}

int16_t XlWorkbookStream::ReadInt16() { return int16_t(ReadUInt16()); }

uint16_t XlWorkbookStream::ReadUInt16() {
    if (!m_decrypting) return m_inner->ReadUInt16();
    uint8_t b[2];
    ReadExactly(b, 2);
    return ChReadUInt16LE(b);
}

uint32_t XlWorkbookStream::ReadUInt32() {
    if (!m_decrypting) return m_inner->ReadUInt32();
    uint8_t b[4];
    ReadExactly(b, 4);
    return ChReadUInt32LE(b);
}

int32_t XlWorkbookStream::ReadInt32() { return int32_t(ReadUInt32()); }

float XlWorkbookStream::ReadFloat() {
    if (!m_decrypting) return m_inner->ReadFloat();
    const uint32_t bits = ReadUInt32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double XlWorkbookStream::ReadDouble() {
    if (!m_decrypting) return m_inner->ReadDouble();
    uint8_t b[8];
    ReadExactly(b, 8);
    const uint64_t bits = ChReadUInt64LE(b);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

char16_t XlWorkbookStream::ReadWChar() { return char16_t(ReadUInt16()); }

void XlWorkbookStream::ReadWString(uint32_t& count, char16_t* buffer) {
    if (!m_decrypting) {
        m_inner->ReadWString(count, buffer);
        return;
    }
    uint32_t i = 0;
    while (i < count) {
        const char16_t c = ReadWChar();
        buffer[i++] = c;
        if (c == 0) break;
    }
    count = i;
}

void XlWorkbookStream::ReadString(uint32_t& count, char* buffer) {
    if (!m_decrypting) {
        m_inner->ReadString(count, buffer);
        return;
    }
    uint32_t i = 0;
    while (i < count) {
        const char c = char(ReadUInt8());
        buffer[i++] = c;
        if (c == 0) break;
    }
    count = i;
}

void XlWorkbookStream::Write(const void*, uint32_t&) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteUInt8(uint8_t) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteInt16(int16_t) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteUInt16(uint16_t) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteUInt32(uint32_t) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteInt32(int32_t) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteFloat(uint32_t) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteDouble(uint64_t) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteWChar(char16_t) { throw CsException(CsError::NotSupported); }
void XlWorkbookStream::WriteWString(const char16_t*, uint32_t&) { throw CsException(CsError::NotSupported); }
