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

    // The last row and column of a BIFF8 sheet.
    static constexpr int32_t kLastRow = 65535;
    static constexpr int32_t kLastColumn = 255;
    // The spreadsheet engine marks an area that runs to the end of the sheet with
    // these larger limits; they, and anything else past the sheet, become the
    // sheet's last row or column here, never a value cut to 16 bits.
    static constexpr int32_t kEngineLastRow = 1048575;
    static constexpr int32_t kEngineLastColumn = 16383;

    static uint16_t RowFromSheet(int32_t row) { return uint16_t(row < 0 ? 0 : row > kLastRow ? kLastRow : row); }
    static uint16_t ColumnFromSheet(int32_t column) {
        return uint16_t(column < 0 ? 0 : column > kLastColumn ? kLastColumn : column);
    }
    // An area given in the engine's coordinates.
    static XlRef FromSheetArea(int32_t top, int32_t left, int32_t bottom, int32_t right, bool shortColumns = false) {
        XlRef r(shortColumns);
        r.firstRow = RowFromSheet(top);
        r.firstColumn = ColumnFromSheet(left);
        r.lastRow = RowFromSheet(bottom);
        r.lastColumn = ColumnFromSheet(right);
        return r;
    }
    // Columns past the sheet's last (as a raw 0x3FFF would be) become the last.
    void ClampColumns() {
        if (firstColumn > kLastColumn) firstColumn = kLastColumn;
        if (lastColumn > kLastColumn) lastColumn = kLastColumn;
    }
};
