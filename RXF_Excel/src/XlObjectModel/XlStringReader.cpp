// String reading across CONTINUE records. Every length here comes from the file,
// so every allocation is bounded: characters by the 16-bit count, runs by the
// 16-bit run count, the phonetic block by the bytes left in the stream.
#include "RXF_Excel/src/XlObjectModel/XlStringReader.h"

#include <cstdlib>
#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

namespace {
constexpr uint8_t kTwoByteChars = 0x01;
constexpr uint8_t kPhonetic = 0x04;
constexpr uint8_t kRuns = 0x08;

// Bytes left in the current record, never negative.
uint32_t LeftIn(SsrwOOStream* stream, uint32_t recordEnd) {
    const uint32_t pos = stream->Tell();
    return pos < recordEnd ? recordEnd - pos : 0;
}

void ReadExactly(SsrwOOStream* stream, uint8_t* into, uint32_t n) {
    if (n == 0) return;
    uint32_t got = n;
    stream->Read(into, got);
    if (got != n) throw CsException(XlError::EndOfStream);
}

void SkipBytes(SsrwOOStream* stream, uint32_t n) {
    if (n == 0) return;
    if (n > stream->Remaining()) throw CsException(XlError::EndOfStream);
    stream->Seek(int32_t(n), 1);
}

uint8_t* AllocateChars(uint32_t count, uint32_t unit) {
    const size_t bytes = (size_t(count) + 1) * unit;
    uint8_t* p = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!p) throw CsException(CsError::OutOfRange);
    return p;
}
}  // namespace

void XlStringReader::FreeBuffers() {
    delete[] m_pendingRun;
    m_pendingRun = nullptr;
    std::free(m_chars);
    m_chars = nullptr;
    delete[] m_second;
    m_second = nullptr;
}

uint32_t XlStringReader::NextContinue(SsrwOOStream* stream, XlString* out) {
    const uint16_t number = stream->ReadUInt16();
    const uint16_t length = stream->ReadUInt16();
    if (number != kXlContinueRecord) {
        out->Clear();
        FreeBuffers();
        throw CsException(XlError::ContinueExpected);
    }
    return stream->Tell() + length;
}

uint32_t XlStringReader::ReadBody(SsrwOOStream* stream, uint16_t charCount, uint8_t flags, uint32_t recordEnd,
                                  XlString* out) {
    out->Clear();
    FreeBuffers();
    uint32_t size = 0;
    uint16_t runCount = 0;
    uint32_t extSize = 0;
    if (flags & kRuns) {
        runCount = stream->ReadUInt16();
        size = 2 + 4 * uint32_t(runCount);
    }
    if (flags & kPhonetic) {
        extSize = stream->ReadUInt32();
        if (extSize > stream->Remaining()) throw CsException(XlError::EndOfStream);
        size += 4 + extSize;
    }

    bool bufferWide = (flags & kTwoByteChars) != 0;
    bool segmentWide = bufferWide;
    if (m_keep) {
        m_chars = AllocateChars(charCount, bufferWide ? 2 : 1);
        out->SetText(m_chars, (uint32_t(charCount) + 1) * (bufferWide ? 2 : 1), 0,
                     bufferWide ? XlEncoding::Utf16 : XlEncoding::Compressed);
        // The string owns the buffer from here on; m_chars only points into it.
    }
    uint8_t* chars = m_chars;
    m_chars = nullptr;

    uint32_t done = 0;
    while (done < charCount) {
        const uint32_t wanted = charCount - done;
        const uint32_t left = LeftIn(stream, recordEnd);
        const uint32_t unit = segmentWide ? 2 : 1;
        const uint32_t take = (left / unit < wanted) ? left / unit : wanted;
        if (m_keep) {
            if (segmentWide) {
                ReadExactly(stream, chars + 2 * size_t(done), 2 * take);
            } else if (!bufferWide) {
                ReadExactly(stream, chars + done, take);
            } else {
                for (uint32_t i = 0; i < take; ++i) {
                    chars[2 * size_t(done + i)] = stream->ReadUInt8();
                    chars[2 * size_t(done + i) + 1] = 0;
                }
            }
        } else {
            SkipBytes(stream, unit * take);
        }
        done += take;
        if (take == wanted) {
            size += unit * take;
            break;
        }
        // The record ends inside the characters: a stray odd byte is stepped over.
        SkipBytes(stream, LeftIn(stream, recordEnd));
        recordEnd = NextContinue(stream, out);
        const uint8_t segmentFlags = stream->ReadUInt8();
        segmentWide = (segmentFlags & kTwoByteChars) != 0;
        if (m_keep && segmentWide && !bufferWide) {
            uint8_t* wide = AllocateChars(charCount, 2);
            for (uint32_t i = 0; i < done; ++i) wide[2 * size_t(i)] = chars[i];
            out->SetText(wide, (uint32_t(charCount) + 1) * 2, 0, XlEncoding::Utf16);
            chars = wide;
            bufferWide = true;
        }
        size += left + 5;
    }
    out->Text().length = m_keep ? charCount : 0;

    uint32_t runsLeft = runCount;
    while (runsLeft > 0) {
        const uint32_t fit = LeftIn(stream, recordEnd) / 4;
        const uint32_t take = fit < runsLeft ? fit : runsLeft;
        for (uint32_t i = 0; i < take; ++i) {
            const uint16_t first = stream->ReadUInt16();
            const uint16_t font = stream->ReadUInt16();
            if (m_keep) out->AddRun(first, font);
        }
        runsLeft -= take;
        if (runsLeft == 0) break;
        SkipBytes(stream, LeftIn(stream, recordEnd));
        recordEnd = NextContinue(stream, out);
        size += 4;
    }

    if (extSize > 0) {
        m_second = new uint8_t[extSize]();
        uint32_t got = 0;
        while (got < extSize) {
            uint32_t take = LeftIn(stream, recordEnd);
            if (take > extSize - got) take = extSize - got;
            ReadExactly(stream, m_second + got, take);
            got += take;
            if (got == extSize) break;
            recordEnd = NextContinue(stream, out);
            size += 4;
        }
        if (m_keep) {
            out->SetExtData(m_second, extSize);
            m_second = nullptr;
        } else {
            delete[] m_second;
            m_second = nullptr;
        }
    }
    return size;
}

uint32_t XlStringReader::Read(SsrwOOStream* stream, uint32_t recordEnd, XlString* out) {
    const uint16_t count = stream->ReadUInt16();
    const uint8_t flags = stream->ReadUInt8();
    return ReadBody(stream, count, flags, recordEnd, out) + 3;
}

uint32_t XlStringReader::Skip(SsrwOOStream* stream, uint32_t recordEnd) {
    const bool keep = m_keep;
    m_keep = false;
    XlString scratch;
    try {
        const uint32_t n = Read(stream, recordEnd, &scratch);
        m_keep = keep;
        return n;
    } catch (...) {
        m_keep = keep;
        throw;
    }
}
