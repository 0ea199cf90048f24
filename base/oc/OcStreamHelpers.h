// Counted UTF-16 strings and byte blocks read from and written to the binary
// formats' streams, with their own short-read codes.
#pragma once

#include <cstdint>

class ChByteBuffer;
class CsString;
class SsrwOOStream;

namespace OcError {
constexpr int32_t ShortCountedString = 17;  // fewer units than the count arrived
constexpr int32_t StringTooLong = 18;       // more than 65535 units to write
constexpr int32_t ShortBytes = 19;          // fewer bytes than asked arrived
}  // namespace OcError

void WriteCountedString16(SsrwOOStream* stream, const CsString& string);
void ReadCountedString16(SsrwOOStream* stream, CsString& string);
void ReadBytes(SsrwOOStream* stream, ChByteBuffer& buffer, uint32_t n);
