// An owned block of bytes with its size: decrypted package data and the records
// that the binary readers load whole.
#pragma once

#include <cstdint>

class ChByteBuffer {
public:
    ChByteBuffer() = default;
    virtual ~ChByteBuffer();
    ChByteBuffer(const ChByteBuffer&) = delete;
    ChByteBuffer& operator=(const ChByteBuffer&) = delete;
    ChByteBuffer(ChByteBuffer&& other) noexcept;
    ChByteBuffer& operator=(ChByteBuffer&& other) noexcept;

    // Drops the contents and holds n new, uncleared bytes (null data for 0).
    void Reallocate(uint32_t n);

    uint32_t Size() const { return size_; }
    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }

private:
    uint32_t size_ = 0;
    uint8_t* data_ = nullptr;
};
