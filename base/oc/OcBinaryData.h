// A byte buffer that owns its bytes or views bytes owned elsewhere: the record
// payloads and picture data the binary readers and writers pass around.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"

class OcBinaryData : public ChAutoPointable {
public:
    OcBinaryData() = default;
    OcBinaryData(const OcBinaryData& other) { *this = other; }
    ~OcBinaryData() override { Clear(); }

    // Deep copy: tag, size and capacity taken over, capacity bytes owned.
    OcBinaryData& operator=(const OcBinaryData& other);

    void Clear();
    // Takes ownership of a new[] block of n bytes.
    void Adopt(uint8_t* bytes, uint32_t n);
    // Views n bytes that stay owned by the caller.
    void Attach(uint8_t* bytes, uint32_t n);
    // n zero-filled owned bytes; the old bytes are dropped and size becomes 0.
    void Allocate(uint32_t n);
    // Allocate(n) when capacity is below n; the capacity afterwards.
    uint32_t Reserve(uint32_t n);
    void Assign(const uint8_t* src, uint32_t n);
    bool Equals(const OcBinaryData& other) const;
    // A new[] block the caller frees: the owned bytes (the buffer is left empty)
    // or a copy of the viewed ones (the buffer is left as it was). Null when empty.
    uint8_t* Detach();

    uint32_t tag = 0;
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint8_t* bytes = nullptr;
    bool owns = true;
};
