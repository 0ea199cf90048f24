// The out-of-line byte-order helpers: float decoding and saturating conversions.
#include "base/core/ChByteOrder.h"

#include <cmath>
#include <limits>

namespace {
// 2^(e-127) for every biased exponent e.
struct PowerTable {
    double v[256];
    PowerTable() {
        for (int e = 0; e < 256; ++e) v[e] = std::ldexp(1.0, e - 127);
    }
};
const PowerTable& Powers() {
    static const PowerTable table;
    return table;
}
}  // namespace

float ChReadFloat32LE(const uint8_t* buffer, size_t offset) {
    const uint8_t* b = buffer + offset;
    bool negative = (b[3] & 0x80) != 0;
    unsigned e = ((static_cast<unsigned>(b[3]) << 8 | b[2]) >> 7) & 0xFF;
    uint32_t m = b[0] | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2] & 0x7F) << 16);
    double value;
    if (e == 255) {
        value = m ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    } else if (e == 0) {
        value = std::ldexp(static_cast<double>(m), -126 - 23);
    } else {
        value = (1.0 + std::ldexp(static_cast<double>(m), -23)) * Powers().v[e];
    }
    return static_cast<float>(negative ? -value : value);
}

void ChWriteInt32FromFloatLE(float v, uint8_t* p) {
    int32_t i;
    if (std::isnan(v)) i = 0;
    else if (v >= 2147483648.0f) i = std::numeric_limits<int32_t>::max();
    else if (v < -2147483648.0f) i = std::numeric_limits<int32_t>::min();
    else i = static_cast<int32_t>(v);
    ChWriteInt32LE(i, p);
}

void ChWriteInt64FromDoubleLE(double v, uint8_t* p) {
    int64_t i;
    if (std::isnan(v)) i = 0;
    else if (v >= 9223372036854775808.0) i = std::numeric_limits<int64_t>::max();
    else if (v < -9223372036854775808.0) i = std::numeric_limits<int64_t>::min();
    else i = static_cast<int64_t>(v);
    uint64_t u = static_cast<uint64_t>(i);
    ChWriteUInt32LE(static_cast<uint32_t>(u), p);
    ChWriteUInt32LE(static_cast<uint32_t>(u >> 32), p + 4);
}

size_t ChReadUtf16LE(const uint8_t* bytes, size_t byteCount, uint16_t* units) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < byteCount; i += 2) {
        uint16_t u = ChReadUInt16LE(bytes + i);
        if (u == 0) break;
        units[n++] = u;
    }
    return n;
}

void ChWriteUtf16LE(const uint16_t* units, size_t count, uint8_t* bytes) {
    for (size_t i = 0; i < count; ++i) ChWriteUInt16LE(units[i], bytes + 2 * i);
}
