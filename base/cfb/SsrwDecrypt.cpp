// The transformation behind decrypting stream reads: XOR obfuscation of both
// flavours and RC4 with one cached keystream block per stream.
#include "base/cfb/SsrwDecrypt.h"

#include <algorithm>
#include <cstring>

#include "base/crypto/CryptoWipe.h"
#include "base/crypto/PasswordVerifier.h"
#include "base/crypto/Rc4.h"

namespace {

uint8_t RotateLeft3(uint8_t b) { return uint8_t((b << 3) | (b >> 5)); }

}  // namespace

SsrwDecryptState::~SsrwDecryptState() { Wipe(); }

void SsrwDecryptState::Wipe() {
    CryptoWipe(m_key, sizeof m_key);
    CryptoWipe(m_keystream, sizeof m_keystream);
}

void SsrwDecryptState::SetKey(const uint8_t* key, int mode, uint32_t variant) {
    Wipe();
    if (key) std::memcpy(m_key, key, variant != 0 ? 20 : 16);
    m_mode = (mode >= kNone && mode <= kRc4Counter) ? mode : kNone;
    m_variant = variant;
    // A keystream made with another key or block size must not be reused.
    m_cachedBlock = -1;
}

void SsrwDecryptState::SetRange(uint32_t start, uint32_t end, uint32_t headerSize) {
    if (m_mode == kNone) return;
    m_start = start;
    m_end = end;
    uint32_t offset = 0;
    if (headerSize != 0) offset = headerSize + (m_mode == kRc4Counter ? 4 : 0);
    m_counter = start + offset;
}

void SsrwDecryptState::XorRc4(uint8_t* bytes, uint32_t n, uint32_t position, uint32_t blockSize) {
    uint32_t block = position / blockSize;
    uint32_t offset = position % blockSize;
    uint32_t done = 0;
    while (done < n) {
        if (m_cachedBlock != int64_t(block) || m_cachedBlockSize != blockSize) {
            uint8_t blockKey[kRc4BlockKeySize];
            Rc4BlockKey(m_key, block, m_variant, blockKey);
            Rc4State rc4;
            Rc4Init(&rc4, blockKey, sizeof blockKey);
            std::memset(m_keystream, 0, blockSize);
            Rc4Crypt(&rc4, m_keystream, blockSize);
            CryptoWipe(blockKey, sizeof blockKey);
            CryptoWipe(&rc4, sizeof rc4);
            m_cachedBlock = block;
            m_cachedBlockSize = blockSize;
        }
        uint32_t take = std::min(n - done, blockSize - offset);
        for (uint32_t i = 0; i < take; ++i) bytes[done + i] ^= m_keystream[offset + i];
        done += take;
        offset = 0;
        ++block;
    }
}

void SsrwDecryptState::AfterRead(uint8_t* bytes, uint32_t n, uint32_t positionAfter) {
    if (n == 0 || !bytes) return;
    switch (m_mode) {
        case kXorRotate:
            if (m_counter >= m_end) return;
            for (uint32_t i = 0; i < n; ++i, ++m_counter)
                bytes[i] = m_key[(m_counter - m_start + m_end) % 16] ^ RotateLeft3(bytes[i]);
            return;
        case kXorSkip:
        case kRc4Position: {
            // Only the bytes of this read that lie inside the range are touched.
            m_counter = positionAfter;
            uint32_t first = positionAfter >= n ? positionAfter - n : 0;
            uint32_t from = std::max(first, m_start);
            uint32_t to = std::min(positionAfter, m_end);
            if (from >= to) return;
            uint8_t* p = bytes + (from - first);
            if (m_mode == kRc4Position) {
                XorRc4(p, to - from, from, 512);
                return;
            }
            for (uint32_t pos = from; pos < to; ++pos, ++p) {
                uint8_t k = m_key[pos % 16];
                if (*p != 0 && *p != k) *p ^= k;
            }
            return;
        }
        case kRc4Counter:
            if (m_counter >= m_end) return;
            XorRc4(bytes, n, m_counter, 1024);
            m_counter += n;
            return;
        default:
            return;
    }
}

void SsrwDecryptState::AfterSeek(int32_t offset, int origin, uint32_t newPosition) {
    if (m_mode != kXorRotate && m_mode != kRc4Counter) return;
    if (origin == 0 && m_counter == m_end && newPosition < m_end) {
        m_counter = newPosition;
    } else if (origin == 1 && m_counter < m_end) {
        m_counter += uint32_t(offset);
    } else {
        m_counter = m_start = m_end = 0;
    }
}
