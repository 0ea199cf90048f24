// The OfficeArt record header as held in memory: version, instance, type, payload
// length and the stream position of its first byte. Containers keep copies of
// their children's headers; the reader and writer fill and patch them.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"

class EshHeader : public ChAutoPointable {
public:
    uint8_t version;
    uint16_t instance;
    uint16_t type;
    uint32_t length;
    uint32_t position;

    EshHeader() : version(0), instance(0), type(0), length(0), position(0) {}
    EshHeader(uint8_t v, uint16_t inst, uint16_t t, uint32_t len, uint32_t pos)
        : version(v), instance(inst), type(t), length(len), position(pos) {}
    EshHeader(const EshHeader&) = default;
    EshHeader& operator=(const EshHeader&) = default;

    bool IsEmpty() const { return version == 0 && instance == 0 && type == 0 && length == 0 && position == 0; }
    void Clear() { *this = EshHeader(); }

    // The first word on disk: version in the low 4 bits, instance in the high 12.
    uint16_t GetVersionInstanceWord() const {
        return static_cast<uint16_t>((version & 0x0F) | (instance << 4));
    }
    void SetVersionInstanceWord(uint16_t w) {
        version = static_cast<uint8_t>(w & 0x0F);
        instance = static_cast<uint16_t>(w >> 4);
    }

    uint64_t PayloadStart() const { return static_cast<uint64_t>(position) + 8; }
    uint64_t RecordEnd() const { return static_cast<uint64_t>(position) + length + 8; }
};
