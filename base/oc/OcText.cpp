// Code-page text of the binary-format record models: ownership of its bytes,
// unit access and the widening to UTF-16 through the base library's code pages.
#include "base/oc/OcText.h"

#include <cstdlib>
#include <cstring>

#include "base/core/ChCodePage.h"
#include "base/core/CsException.h"

bool OcIsByteCodePage(int32_t codePage) {
    switch (codePage) {
        case 2:
        case 437: case 737: case 775: case 850: case 852: case 855: case 857:
        case 860: case 861: case 862: case 863: case 864: case 865: case 866: case 869:
        case 932: case 950:
        case 10000: case 10006: case 10007: case 10029: case 10079: case 10081:
        case 65001:
            return true;
        default:
            return codePage >= 1250 && codePage <= 1258;
    }
}

namespace {

uint8_t* AllocateBytes(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw CsException(CsError::OutOfRange);
    return static_cast<uint8_t*>(p);
}

}  // namespace

OcText::OcText(const OcText& other) : ChAutoPointable(other) { *this = other; }

OcText::~OcText() {
    FreeOwned();
    std::free(converted);
}

void OcText::FreeOwned() {
    if (owns) std::free(data);
    data = nullptr;
}

OcText& OcText::operator=(const OcText& other) {
    if (this == &other) return *this;
    aux = other.aux;
    length = other.length;
    codePage = other.codePage;
    const uint64_t unit = UnitSize();
    const uint64_t wanted = (uint64_t(length) + 1) * unit;
    if (wanted > UINT32_MAX) throw CsException(CsError::OutOfRange);
    EnsureCapacity(uint32_t(wanted), true);
    uint64_t copy = uint64_t(length) * unit;
    // A source whose length claims more than its buffer holds gives what it has.
    if (copy > other.capacity) copy = other.capacity;
    if (copy && other.data) std::memcpy(data, other.data, size_t(copy));
    return *this;
}

void OcText::Clear() {
    FreeOwned();
    owns = true;
    length = 0;
    capacity = 0;
}

void OcText::UseBuffer(uint8_t* bytes, uint32_t byteCapacity) {
    if (!bytes) throw CsException(CsError::OutOfRange);
    FreeOwned();
    data = bytes;
    capacity = byteCapacity;
    owns = false;
}

void OcText::AdoptBuffer(uint8_t* bytes, uint32_t byteCapacity) {
    UseBuffer(bytes, byteCapacity);
    owns = true;
}

void OcText::UseUnits16(uint8_t* bytes, uint32_t units, int32_t newCodePage) {
    if (uint64_t(units) * 2 > UINT32_MAX) throw CsException(CsError::OutOfRange);
    UseBuffer(bytes, units * 2);
    codePage = newCodePage;
}

void OcText::EnsureCapacity(uint32_t bytes, bool zero) {
    if (capacity < bytes || !owns || !data) {
        uint8_t* block = AllocateBytes(bytes);
        FreeOwned();
        data = block;
        capacity = bytes;
        owns = true;
    }
    if (zero && data) std::memset(data, 0, capacity);
}

void OcText::Grow(uint32_t bytes) {
    if (capacity < bytes) EnsureCapacity(bytes, true);
}

void OcText::Assign(const void* bytes, uint32_t n) {
    if (!bytes) throw CsException(CsError::OutOfRange);
    EnsureCapacity(n, false);
    if (n) std::memcpy(data, bytes, n);
}

void OcText::ZeroFill() {
    if (data && capacity) std::memset(data, 0, capacity);
}

uint32_t OcText::UnitAt(uint32_t index) const {
    const uint64_t unit = UnitSize();
    if (!data || index >= length || (uint64_t(index) + 1) * unit > capacity)
        throw CsException(CsError::OutOfRange);
    if (unit == 1) return data[index];
    return uint32_t(data[2 * size_t(index)]) | (uint32_t(data[2 * size_t(index) + 1]) << 8);
}

void OcText::SetUnitAt(uint32_t index, uint16_t unit) {
    if (OcIsByteCodePage(codePage)) throw CsException(kOcTextByteCodePage);
    if (!data || index >= length || (uint64_t(index) + 1) * 2 > capacity) throw CsException(CsError::OutOfRange);
    data[2 * size_t(index)] = uint8_t(unit & 0xFF);
    data[2 * size_t(index) + 1] = uint8_t(unit >> 8);
}

void OcText::ConvertCodePage(int32_t target) {
    if (target == codePage) return;
    if (length == 0) {
        codePage = target;
        return;
    }
    if (codePage == ChCodePage::None) throw CsException(CsError::MissingObject);
    if (target != ChCodePage::Utf16) throw CsException(CsError::NotSupported);
    // Code page 1200 already holds little-endian UTF-16 units: widening its
    // bytes one by one would turn every unit into two wrong ones.
    if (codePage == 1200) {
        codePage = target;
        return;
    }
    const uint64_t bytes = uint64_t(length) * 2 + 2;
    if (bytes > UINT32_MAX || bytes > INT32_MAX) throw CsException(CsError::OutOfRange);
    // Widen only bytes the text really holds; units past them stay zero.
    uint32_t source = length <= capacity ? length : capacity;
    if (!data) source = 0;
    converted = AllocateBytes(size_t(bytes));
    std::memset(converted, 0, size_t(bytes));
    if (source)
        ChCodePageToUtf16(codePage, data, int32_t(source), reinterpret_cast<uint16_t*>(converted), int32_t(length),
                          1);
    // The units are native 16-bit values; store them little-endian.
    for (uint32_t i = 0; i < length; ++i) {
        uint16_t u;
        std::memcpy(&u, converted + 2 * size_t(i), 2);
        converted[2 * size_t(i)] = uint8_t(u & 0xFF);
        converted[2 * size_t(i) + 1] = uint8_t(u >> 8);
    }
    if (owns && data && capacity >= bytes) {
        std::memcpy(data, converted, size_t(bytes));
        std::free(converted);
    } else {
        FreeOwned();
        data = converted;
        capacity = uint32_t(bytes);
        owns = true;
    }
    converted = nullptr;
    codePage = target;
}
