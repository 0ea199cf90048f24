// OcBinaryData: ownership moves, deep copies and comparison of byte buffers.
#include "base/oc/OcBinaryData.h"

#include <cstring>

OcBinaryData& OcBinaryData::operator=(const OcBinaryData& other) {
    if (this == &other) return *this;
    Clear();
    if (other.capacity > 0) {
        bytes = new uint8_t[other.capacity];
        if (other.bytes) std::memcpy(bytes, other.bytes, other.capacity);
        else std::memset(bytes, 0, other.capacity);
    }
    owns = true;
    tag = other.tag;
    size = other.size;
    capacity = other.capacity;
    return *this;
}

void OcBinaryData::Clear() {
    if (owns) delete[] bytes;
    bytes = nullptr;
    size = 0;
    capacity = 0;
    owns = true;
}

void OcBinaryData::Adopt(uint8_t* data, uint32_t n) {
    Clear();
    bytes = data;
    size = capacity = data ? n : 0;
    owns = true;
}

void OcBinaryData::Attach(uint8_t* data, uint32_t n) {
    Clear();
    bytes = data;
    size = capacity = data ? n : 0;
    owns = false;
}

void OcBinaryData::Allocate(uint32_t n) {
    if (bytes) Clear();
    if (n > 0) bytes = new uint8_t[n]();
    capacity = n;
    owns = true;
}

uint32_t OcBinaryData::Reserve(uint32_t n) {
    if (capacity < n) Allocate(n);
    return capacity;
}

void OcBinaryData::Assign(const uint8_t* src, uint32_t n) {
    Allocate(n);
    size = n;
    if (n > 0 && src) std::memcpy(bytes, src, n);
}

bool OcBinaryData::Equals(const OcBinaryData& other) const {
    if (size != other.size) return false;
    if (size == 0) return true;
    return tag == other.tag && std::memcmp(bytes, other.bytes, size) == 0;
}

uint8_t* OcBinaryData::Detach() {
    if (owns) {
        uint8_t* out = bytes;
        bytes = nullptr;
        tag = size = capacity = 0;
        return out;
    }
    if (!bytes || capacity == 0) return nullptr;
    uint8_t* copy = new uint8_t[capacity];
    std::memcpy(copy, bytes, capacity);
    return copy;
}
