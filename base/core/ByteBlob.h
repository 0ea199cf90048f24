// An owned run of bytes, as the picture pool keeps picture data: compared byte
// for byte on an MD5 digest hit before the data is shared.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteBlob {
public:
    ByteBlob() = default;
    ByteBlob(const uint8_t* bytes, uint32_t length) { Assign(bytes, length); }
    ByteBlob(const ByteBlob& other) { Assign(other.m_data, other.m_length); }
    ByteBlob(ByteBlob&& other) noexcept : m_data(other.m_data), m_length(other.m_length) {
        other.m_data = nullptr;
        other.m_length = 0;
    }
    ~ByteBlob() { delete[] m_data; }

    ByteBlob& operator=(const ByteBlob& other);
    ByteBlob& operator=(ByteBlob&& other) noexcept;

    // Replaces the contents with a copy of the bytes. Handing the blob its own
    // data pointer changes nothing; null bytes or length 0 leave it empty.
    void Assign(const uint8_t* bytes, uint32_t length);

    const uint8_t* Data() const { return m_data; }
    uint32_t Length() const { return m_length; }

    // Same object, or same length and same bytes (two empty blobs are equal).
    friend bool operator==(const ByteBlob& a, const ByteBlob& b);
    friend bool operator!=(const ByteBlob& a, const ByteBlob& b) { return !(a == b); }

private:
    uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
};
