// A memory stream over a byte vector for the OfficeArt tests: reads from given
// bytes, or writes into a zeroed buffer whose used part can be taken back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/cfb/SsrwOO.h"

class EshTestStream {
public:
    explicit EshTestStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) { Open(); }
    explicit EshTestStream(uint32_t capacity) : m_bytes(capacity, 0) { Open(); }

    SsrwOOStream& operator*() { return *m_stream; }
    SsrwOOStream* operator->() { return m_stream.get(); }

    // The bytes from 0 up to the given end (the furthest point written).
    std::vector<uint8_t> Bytes(uint32_t end) const {
        return std::vector<uint8_t>(m_bytes.begin(), m_bytes.begin() + end);
    }

private:
    void Open() {
        m_data = m_bytes.data();
        m_stream.reset(SsrwOOMemoryStream::Create(m_data, static_cast<uint32_t>(m_bytes.size())));
    }

    std::vector<uint8_t> m_bytes;
    uint8_t* m_data = nullptr;
    std::unique_ptr<SsrwOOStream> m_stream;
};

// Little-endian byte builders for the cases.
inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
inline uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
