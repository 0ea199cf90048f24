// Byte blobs: deep copies on assignment, byte-wise equality.
#include "base/core/ByteBlob.h"

#include <cstring>
#include <utility>

void ByteBlob::Assign(const uint8_t* bytes, uint32_t length) {
    if (bytes != nullptr && bytes == m_data) return;
    uint8_t* fresh = nullptr;
    if (bytes != nullptr && length != 0) {
        fresh = new uint8_t[length];
        std::memcpy(fresh, bytes, length);
    }
    delete[] m_data;
    m_data = fresh;
    m_length = fresh ? length : 0;
}

ByteBlob& ByteBlob::operator=(const ByteBlob& other) {
    if (this != &other) Assign(other.m_data, other.m_length);
    return *this;
}

ByteBlob& ByteBlob::operator=(ByteBlob&& other) noexcept {
    if (this != &other) {
        delete[] m_data;
        m_data = std::exchange(other.m_data, nullptr);
        m_length = std::exchange(other.m_length, 0);
    }
    return *this;
}

bool operator==(const ByteBlob& a, const ByteBlob& b) {
    if (&a == &b) return true;
    if (a.m_length != b.m_length) return false;
    return a.m_length == 0 || std::memcmp(a.m_data, b.m_data, a.m_length) == 0;
}
