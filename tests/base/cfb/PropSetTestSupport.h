// Helpers of the property-set tests: hand-laid property-set streams and the
// open, flush and close steps of a compound file whose property sets are used.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/cfb/SsrwPropSet.h"

namespace propsettest {

// Little-endian byte builder.
struct Out {
    std::vector<uint8_t> b;
    Out& u16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Out& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Out& raw(const std::vector<uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Out& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Out& pad() {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
};

// A stream of one section: each property is its id and its value bytes (type
// word included; for id 0, the dictionary bytes).
inline std::vector<uint8_t> OneSection(const SsrwFormatId& id,
                                       const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& props) {
    Out o;
    o.u16(0xFFFE).u16(0).u32(0x00020005);
    for (int i = 0; i < 16; ++i) o.b.push_back(0);
    o.u32(1);
    o.u32(id.data1).u16(id.data2).u16(id.data3);
    o.b.insert(o.b.end(), id.data4, id.data4 + 8);
    o.u32(48);
    Out values;
    std::vector<uint32_t> offsets;
    const uint32_t head = 8 + 8 * uint32_t(props.size());
    for (const auto& p : props) {
        offsets.push_back(head + uint32_t(values.b.size()));
        values.raw(p.second).pad();
    }
    o.u32(head + uint32_t(values.b.size())).u32(uint32_t(props.size()));
    for (size_t i = 0; i < props.size(); ++i) o.u32(props[i].first).u32(offsets[i]);
    o.raw(values.b);
    return o.b;
}

inline std::vector<uint8_t> I2(uint16_t v) { return Out().u32(SSRW_VT_I2).u16(v).b; }
inline std::vector<uint8_t> Lpstr(const std::vector<uint8_t>& counted) {
    return Out().u32(SSRW_VT_LPSTR).u32(uint32_t(counted.size())).raw(counted).b;
}

}  // namespace propsettest
