// The memory input stream: reads and seeks over its own copy of the bytes, with
// end and failure states as a standard input stream keeps them.
#include "base/core/ChInputStream.h"

#include <cstring>

ChMemoryInputStream::ChMemoryInputStream(const void* bytes, size_t length) {
    if (bytes && length) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        bytes_.assign(p, p + length);
    }
}

int ChMemoryInputStream::ReadByte() {
    if (failed_ || position_ >= bytes_.size()) {
        lastCount_ = 0;
        end_ = end_ || position_ >= bytes_.size();
        failed_ = true;
        return -1;
    }
    lastCount_ = 1;
    return bytes_[position_++];
}

size_t ChMemoryInputStream::Read(void* buffer, size_t count) {
    lastCount_ = 0;
    if (count == 0) return 0;
    if (failed_ || !buffer) {
        failed_ = true;
        return 0;
    }
    const size_t available = bytes_.size() - position_;
    const size_t n = count < available ? count : available;
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    lastCount_ = n;
    if (n < count) end_ = failed_ = true;
    return n;
}

bool ChMemoryInputStream::Seek(int64_t offset, int origin) {
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = static_cast<int64_t>(position_); break;
        case 2: base = static_cast<int64_t>(bytes_.size()); break;
        default: return failed_;
    }
    // A seek starts afresh: reading to the end does not keep the stream from
    // being wound back.
    end_ = false;
    failed_ = false;
    const int64_t size = static_cast<int64_t>(bytes_.size());
    if (offset > size || offset < -size || base + offset < 0 || base + offset > size) {
        failed_ = true;
        return true;
    }
    position_ = static_cast<size_t>(base + offset);
    return false;
}
