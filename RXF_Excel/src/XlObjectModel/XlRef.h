// The rectangular cell range that records hold: selections, merged areas,
// formula and array ranges. Owning records delete their ranges.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"

class XlRef : public ChAutoPointable {
public:
    static constexpr uint16_t kUnset = 0xFFFF;

    XlRef() = default;
    // shortColumns: the columns take one byte each in the payload (6-byte form).
    explicit XlRef(bool shortColumns) : shortColumns(shortColumns) {}
    XlRef(const XlRef&) = default;
    XlRef& operator=(const XlRef&) = default;

    uint16_t firstRow = kUnset;
    uint16_t lastRow = kUnset;
    uint16_t firstColumn = kUnset;
    uint16_t lastColumn = kUnset;
    bool shortColumns = false;

    // Payload bytes: 6 in the short form, else 8.
    uint32_t PayloadSize() const { return shortColumns ? 6u : 8u; }
};
