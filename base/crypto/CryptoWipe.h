// Wiping of key material and password bytes held in buffers the password
// routines own, done so the compiler cannot drop it as a dead store.
#pragma once

#include <cstddef>

inline void CryptoWipe(void* p, size_t n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--) *b++ = 0;
}
