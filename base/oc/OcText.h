// Text of the binary-format record models as it is stored in the file: bytes in
// a code page, widened to UTF-16 on request. Document properties and the record readers hold their strings in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/core/ChAutoPointable.h"

// Code pages whose texts take one byte per unit (single-byte and the multi-byte
// ones kept byte by byte); every other code page takes two bytes per unit.
bool OcIsByteCodePage(int32_t codePage);

// CsException code for writing a 16-bit unit into a one-byte code-page text.
constexpr int32_t kOcTextByteCodePage = 8005;

class OcText : public ChAutoPointable {
public:
    int32_t codePage = 0;       // 1: UTF-16 in 16-bit units; 0: none
    uint32_t aux = 0;           // carried by assignment, read by nobody here
    uint32_t length = 0;        // units
    uint32_t capacity = 0;      // bytes allocated or viewed
    uint8_t* data = nullptr;
    uint8_t* converted = nullptr;  // scratch of a conversion, null between operations
    bool owns = true;

    OcText() = default;
    OcText(const OcText& other);
    OcText& operator=(const OcText& other);
    ~OcText() override;

    // Bytes per unit of the current code page.
    uint32_t UnitSize() const { return OcIsByteCodePage(codePage) ? 1u : 2u; }

    void Clear();
    // Views the caller's bytes without owning them.
    void UseBuffer(uint8_t* bytes, uint32_t byteCapacity);
    // Takes over a block from std::malloc; the text frees it.
    void AdoptBuffer(uint8_t* bytes, uint32_t byteCapacity);
    void UseUnits16(uint8_t* bytes, uint32_t units, int32_t newCodePage);

    void EnsureCapacity(uint32_t bytes, bool zero);
    void Grow(uint32_t bytes);
    // Copies n bytes in; length is left to the caller.
    void Assign(const void* bytes, uint32_t n);
    void ZeroFill();

    uint32_t UnitAt(uint32_t index) const;
    void SetUnitAt(uint32_t index, uint16_t unit);

    // Only the conversion to UTF-16 (1) exists.
    virtual void ConvertCodePage(int32_t target);

private:
    void FreeOwned();
};
