// Little-endian reads and writes of packed record fields at any alignment.
// No bounds checks: the caller guarantees the bytes exist.
#pragma once

#include <cstddef>
#include <cstdint>

inline int16_t ChReadInt16LE(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline uint16_t ChReadUInt16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ChReadUInt32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t ChReadInt32LE(const uint8_t* p) { return static_cast<int32_t>(ChReadUInt32LE(p)); }
inline uint64_t ChReadUInt64LE(const uint8_t* p) {
    return static_cast<uint64_t>(ChReadUInt32LE(p)) | (static_cast<uint64_t>(ChReadUInt32LE(p + 4)) << 32);
}

// IEEE 754 binary32 stored little-endian at buffer + offset, decoded portably.
float ChReadFloat32LE(const uint8_t* buffer, size_t offset);
inline float ChReadFloatFromInt32LE(const uint8_t* p) { return static_cast<float>(ChReadInt32LE(p)); }
inline double ChReadDoubleFromInt64LE(const uint8_t* p) {
    return static_cast<double>(static_cast<int64_t>(ChReadUInt64LE(p)));
}

inline void ChWriteUInt16LE(uint16_t v, uint8_t* p) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ChWriteInt16LE(int16_t v, uint8_t* p) { ChWriteUInt16LE(static_cast<uint16_t>(v), p); }
inline void ChWriteUInt16LEAt(uint8_t* buffer, uint16_t v, size_t offset) { ChWriteUInt16LE(v, buffer + offset); }
inline void ChWriteUInt32LE(uint32_t v, uint8_t* p) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void ChWriteInt32LE(int32_t v, uint8_t* p) { ChWriteUInt32LE(static_cast<uint32_t>(v), p); }
// Fraction dropped toward zero; out-of-range and NaN values saturate (NaN to 0).
void ChWriteInt32FromFloatLE(float v, uint8_t* p);
void ChWriteInt64FromDoubleLE(double v, uint8_t* p);

// Copies little-endian units until a NUL unit or the whole units of the byte
// count are used; the unit buffer is not terminated. Answers the units copied.
size_t ChReadUtf16LE(const uint8_t* bytes, size_t byteCount, uint16_t* units);
void ChWriteUtf16LE(const uint16_t* units, size_t count, uint8_t* bytes);

inline uint16_t ChMakeWord(uint8_t high, uint8_t low) { return static_cast<uint16_t>((high << 8) | low); }
inline uint64_t ChMakeInt64(uint32_t high, uint32_t low) { return (static_cast<uint64_t>(high) << 32) | low; }
