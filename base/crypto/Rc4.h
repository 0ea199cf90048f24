// RC4 stream cipher as published. The state keeps i and j across calls, so a
// verifier and its hash are decrypted from one continuing key stream.
#pragma once

#include <cstddef>
#include <cstdint>

struct Rc4State {
    uint8_t s[256];
    uint8_t i;
    uint8_t j;
};

// A key of 1 to 256 bytes (longer keys use their first 256).
void Rc4Init(Rc4State* state, const uint8_t* key, size_t keyLength);
// XORs the next n key-stream bytes into the buffer.
void Rc4Crypt(Rc4State* state, uint8_t* buffer, size_t n);
