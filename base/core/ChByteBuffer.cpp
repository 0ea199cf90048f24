// The owned byte block; move-only so that two buffers never free one array.
#include "base/core/ChByteBuffer.h"

#include <utility>

ChByteBuffer::~ChByteBuffer() { delete[] data_; }

ChByteBuffer::ChByteBuffer(ChByteBuffer&& other) noexcept
    : size_(std::exchange(other.size_, 0)), data_(std::exchange(other.data_, nullptr)) {}

ChByteBuffer& ChByteBuffer::operator=(ChByteBuffer&& other) noexcept {
    if (this != &other) {
        delete[] data_;
        size_ = std::exchange(other.size_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

void ChByteBuffer::Reallocate(uint32_t n) {
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
    if (n > 0) data_ = new uint8_t[n];  // may throw: the buffer is then empty
    size_ = n;
}
