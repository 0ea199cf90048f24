// Base64 in the standard alphabet ("+" and "/"), as the write-protection hash and
// its salt are stored in a document's settings. 8-bit or 16-bit text.
#pragma once

#include <cstddef>
#include <cstdint>

// Four characters for each three bytes, "=" for each byte missing from the last
// group, no line breaks and no terminator: out needs 4 * ((n + 2) / 3) units.
// Returns 0.
int Base64Encode(const uint8_t* bytes, size_t n, char* out);
int Base64Encode(const uint8_t* bytes, size_t n, char16_t* out);

// n must be a multiple of 4 (else -1 and nothing is written). Each group of four
// gives three bytes, one when its third character is "=", two when only its
// fourth is; out needs 3 * n / 4 bytes. Characters outside the alphabet are not
// rejected: they decode as 0.
int Base64Decode(const char* text, size_t n, uint8_t* out);
int Base64Decode(const char16_t* text, size_t n, uint8_t* out);
