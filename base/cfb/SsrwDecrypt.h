// Decrypting reads of compound-file streams: the per-stream state that turns the
// bytes a storage stream has just read back into plain bytes (XOR obfuscation or
// RC4 in blocks), with the key material the record readers derive from a password.
#pragma once

#include <cstdint>

class SsrwDecryptState {
public:
    enum Mode : int {
        kNone = 0,
        kXorRotate = 1,      // XOR with rotation, counter kept here
        kXorSkip = 2,        // XOR leaving 0 and key-equal bytes alone, placed by position
        kRc4Position = 3,    // RC4 in 512-byte blocks placed by the stream position
        kRc4Counter = 4,     // RC4 in 1024-byte blocks placed by the counter
    };
    static constexpr uint32_t kKeyMaterialMax = 20;
    static constexpr uint32_t kMaxBlockSize = 1024;

    SsrwDecryptState() = default;
    ~SsrwDecryptState();
    SsrwDecryptState(const SsrwDecryptState&) = delete;
    SsrwDecryptState& operator=(const SsrwDecryptState&) = delete;

    // key holds 16 bytes of key material, 20 when variant is nonzero; for the
    // XOR modes its first 16 are the XOR array. Counter and range stay as they are.
    void SetKey(const uint8_t* key, int mode, uint32_t variant);
    // Protects [start, end); the counter moves to start, past the header when
    // headerSize is nonzero (and 4 further in mode 4). Nothing in mode 0.
    void SetRange(uint32_t start, uint32_t end, uint32_t headerSize);
    // bytes: the n bytes just read, the stream standing at positionAfter.
    void AfterRead(uint8_t* bytes, uint32_t n, uint32_t positionAfter);
    // After the stream position has moved by Seek(offset, origin) to newPosition.
    void AfterSeek(int32_t offset, int origin, uint32_t newPosition);

    int GetMode() const { return m_mode; }
    uint32_t GetCounter() const { return m_counter; }
    uint32_t GetRangeStart() const { return m_start; }
    uint32_t GetRangeEnd() const { return m_end; }
    int64_t GetCachedBlock() const { return m_cachedBlock; }

private:
    void XorRc4(uint8_t* bytes, uint32_t n, uint32_t position, uint32_t blockSize);
    void Wipe();

    int m_mode = kNone;
    uint32_t m_variant = 0;
    uint8_t m_key[kKeyMaterialMax] = {};
    uint32_t m_counter = 0;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    int64_t m_cachedBlock = -1;
    uint32_t m_cachedBlockSize = 0;
    uint8_t m_keystream[kMaxBlockSize] = {};
};
