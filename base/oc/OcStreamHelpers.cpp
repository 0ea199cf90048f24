// Counted strings and byte blocks over SsrwOOStream.
#include "base/oc/OcStreamHelpers.h"

#include "base/cfb/SsrwOO.h"
#include "base/core/ChByteBuffer.h"
#include "base/core/CsException.h"
#include "base/core/CsString.h"

void WriteCountedString16(SsrwOOStream* stream, const CsString& string) {
    uint32_t n = string.GetLength();
    if (n > 0xFFFF) throw CsException(OcError::StringTooLong);
    stream->WriteUInt16(uint16_t(n));
    if (n == 0) return;
    uint32_t written = n;
    stream->WriteWString(string.GetBuffer(), written);
}

void ReadCountedString16(SsrwOOStream* stream, CsString& string) {
    uint32_t n = stream->ReadUInt16();
    string.SetLength(n);
    if (n == 0) return;
    uint32_t got = n;
    stream->ReadWString(got, string.GetBuffer());
    if (got < n) throw CsException(OcError::ShortCountedString);
}

void ReadBytes(SsrwOOStream* stream, ChByteBuffer& buffer, uint32_t n) {
    if (n == 0) {
        buffer.Reallocate(0);
        return;
    }
    // A count beyond what the stream still holds allocates nothing.
    if (n > stream->Remaining()) {
        buffer.Reallocate(0);
        throw CsException(OcError::ShortBytes);
    }
    buffer.Reallocate(n);
    uint32_t got = n;
    try {
        stream->Read(buffer.Data(), got);
    } catch (...) {
        buffer.Reallocate(0);
        throw;
    }
    if (got < n) {
        buffer.Reallocate(0);
        throw CsException(OcError::ShortBytes);
    }
}
