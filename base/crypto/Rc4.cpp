// RC4 key scheduling and key stream.
#include "base/crypto/Rc4.h"

#include <utility>

void Rc4Init(Rc4State* state, const uint8_t* key, size_t keyLength) {
    for (int k = 0; k < 256; ++k) state->s[k] = static_cast<uint8_t>(k);
    state->i = state->j = 0;
    if (keyLength == 0 || !key) return;
    if (keyLength > 256) keyLength = 256;
    uint8_t j = 0;
    for (size_t k = 0, p = 0; k < 256; ++k) {
        j = static_cast<uint8_t>(j + state->s[k] + key[p]);
        std::swap(state->s[k], state->s[j]);
        if (++p == keyLength) p = 0;
    }
}

void Rc4Crypt(Rc4State* state, uint8_t* buffer, size_t n) {
    uint8_t i = state->i, j = state->j;
    uint8_t* s = state->s;
    for (size_t k = 0; k < n; ++k) {
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + s[i]);
        std::swap(s[i], s[j]);
        buffer[k] ^= s[static_cast<uint8_t>(s[i] + s[j])];
    }
    state->i = i;
    state->j = j;
}
