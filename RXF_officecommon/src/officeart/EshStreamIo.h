// Little-endian values to and from an SsrwOOStream for the OfficeArt readers and
// writers: writes go through the stream's byte write and fail loudly when it
// stores less; seeks take 64-bit positions so that offsets computed from record
// lengths never wrap.
#pragma once

#include <cstdint>
#include <limits>

#include "base/cfb/SsrwLib.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/ChByteOrder.h"
#include "base/core/CsException.h"

namespace EshIo {

inline void WriteBytes(SsrwOOStream& s, const void* bytes, uint32_t n) {
    if (n == 0) return;
    uint32_t count = n;
    s.Write(bytes, count);
    if (count != n) throw CsException(CsError::ShortWrite);
}

inline void WriteU8(SsrwOOStream& s, uint8_t v) { WriteBytes(s, &v, 1); }
inline void WriteU16(SsrwOOStream& s, uint16_t v) {
    uint8_t b[2];
    ChWriteUInt16LE(v, b);
    WriteBytes(s, b, 2);
}
inline void WriteU32(SsrwOOStream& s, uint32_t v) {
    uint8_t b[4];
    ChWriteUInt32LE(v, b);
    WriteBytes(s, b, 4);
}
inline void WriteS32(SsrwOOStream& s, int32_t v) { WriteU32(s, static_cast<uint32_t>(v)); }
inline void WriteZeros(SsrwOOStream& s, uint32_t n) {
    static const uint8_t zeros[16] = {};
    while (n) {
        uint32_t step = n < 16 ? n : 16;
        WriteBytes(s, zeros, step);
        n -= step;
    }
}

// Positions past what a stream offset can hold land at the end, where reads fail.
inline void SeekTo(SsrwOOStream& s, uint64_t position) {
    if (position > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        s.Seek(0, 2);
        return;
    }
    s.Seek(static_cast<int32_t>(position), 0);
}

// Fails with the stream's end-of-data code when fewer than n bytes remain.
inline void NeedBytes(SsrwOOStream& s, uint64_t n) {
    if (n > s.Remaining()) throw CsException(SSRW_END_OF_STREAM);
}

}  // namespace EshIo
