// 256-entry lookup tables that give pictures their brightness and contrast before
// they are drawn, and the pass that runs a table over 4-byte pixels.
#pragma once

#include <cstddef>
#include <cstdint>

void MakeIdentityTable(uint8_t table[256]);
// Each entry moves by percent × 255 / 100, truncated and kept within 0..255.
void AddBrightness(uint8_t table[256], double percent);
// Stretches (percent > 0) or flattens (percent < 0) the entries around 146;
// 100 makes a threshold at 146 and -100 makes every entry 146.
void AddContrast(uint8_t table[256], double percent);
// Bytes 0, 1 and 2 of every whole 4-byte pixel go through the table; byte 3
// (alpha) and a trailing partial pixel are left as they are.
void ApplyTableToPixels(const uint8_t table[256], uint8_t* pixels, size_t byteCount);

// Identity, then brightness and contrast where they are not 0, then the table
// over rows × bytesPerRow bytes.
void AdjustPicturePixels(uint8_t* pixels, size_t rows, size_t bytesPerRow, double brightness, double contrast);

// The names the graphics device layer knows these by.
inline void ChColourTableIdentity(uint8_t table[256]) { MakeIdentityTable(table); }
inline void ChColourTableBrightness(uint8_t table[256], double percent) { AddBrightness(table, percent); }
inline void ChColourTableContrast(uint8_t table[256], double percent) { AddContrast(table, percent); }
inline void ChColourTableApply(const uint8_t table[256], uint8_t* pixels, size_t byteCount) {
    ApplyTableToPixels(table, pixels, byteCount);
}
