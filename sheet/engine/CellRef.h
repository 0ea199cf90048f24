// Cell addresses, ranges and the cell record of a worksheet: the plain values
// that the sheets, the workbook, the formula engine and the views pass around.
#pragma once

#include <cstdint>

namespace VRN::TL_Engine {

class ISpreadSheet;

// Grid of every sheet the engine makes.
constexpr int32_t kSheetRows = 65536;
constexpr int32_t kSheetColumns = 256;

struct TCellRef {
    int32_t m_nRow;
    int32_t m_nCol;

    TCellRef() : m_nRow(0), m_nCol(0) {}
    TCellRef(int32_t row, int32_t col) : m_nRow(row), m_nCol(col) {}
    bool operator==(const TCellRef& o) const { return m_nRow == o.m_nRow && m_nCol == o.m_nCol; }
    bool operator!=(const TCellRef& o) const { return !(*this == o); }
    // Row-major order, the order of cell keys.
    bool operator<(const TCellRef& o) const {
        return m_nRow != o.m_nRow ? m_nRow < o.m_nRow : m_nCol < o.m_nCol;
    }
};

struct TCellRange {
    TCellRef m_tl;
    TCellRef m_br;

    TCellRange() : m_tl(-1, -1), m_br(-1, -1) {}
    TCellRange(const TCellRef& tl, const TCellRef& br) : m_tl(tl), m_br(br) {}
    TCellRange(int32_t top, int32_t left, int32_t bottom, int32_t right) : m_tl(top, left), m_br(bottom, right) {}

    bool operator==(const TCellRange& o) const { return m_tl == o.m_tl && m_br == o.m_br; }
    bool operator!=(const TCellRange& o) const { return !(*this == o); }

    // All four corner values are 0 or more.
    bool IsValid() const { return m_tl.m_nRow >= 0 && m_tl.m_nCol >= 0 && m_br.m_nRow >= 0 && m_br.m_nCol >= 0; }
    bool Contains(const TCellRef& cell) const {
        return IsValid() && cell.m_nRow >= m_tl.m_nRow && cell.m_nRow <= m_br.m_nRow && cell.m_nCol >= m_tl.m_nCol &&
               cell.m_nCol <= m_br.m_nCol;
    }
    bool IsSingleCell() const { return IsValid() && m_tl == m_br; }
    // Widens this range to include other; a range with a negative corner is empty.
    void Unite(const TCellRange& other);
    // Narrows this range to its overlap with other; no overlap gives the empty range.
    void Intersect(const TCellRange& other);
};

// The range between two cells with the smaller row and column first.
TCellRange MakeOrderedRange(const TCellRef& a, const TCellRef& b);

struct TCellRefEx {
    int32_t m_nRow;
    int32_t m_nCol;
    ISpreadSheet* m_pWorksheet;

    TCellRefEx() : m_nRow(-1), m_nCol(-1), m_pWorksheet(nullptr) {}
    TCellRefEx(int32_t row, int32_t col, ISpreadSheet* sheet) : m_nRow(row), m_nCol(col), m_pWorksheet(sheet) {}
    bool operator==(const TCellRefEx& o) const {
        return m_nRow == o.m_nRow && m_nCol == o.m_nCol && m_pWorksheet == o.m_pWorksheet;
    }
    bool operator!=(const TCellRefEx& o) const { return !(*this == o); }
    TCellRef Cell() const { return TCellRef(m_nRow, m_nCol); }
};

// A range on a span of worksheets (first and last equal for one sheet).
struct TCellRangeEx {
    TCellRange m_range;
    ISpreadSheet* m_pFirstSheet;
    ISpreadSheet* m_pLastSheet;

    TCellRangeEx() : m_pFirstSheet(nullptr), m_pLastSheet(nullptr) {}
    TCellRangeEx(const TCellRange& r, ISpreadSheet* first, ISpreadSheet* last)
        : m_range(r), m_pFirstSheet(first), m_pLastSheet(last) {}
    bool operator==(const TCellRangeEx& o) const {
        return m_range == o.m_range && m_pFirstSheet == o.m_pFirstSheet && m_pLastSheet == o.m_pLastSheet;
    }
};

// Cell key: row in bits 8-23, column in bits 0-7; compared as signed, row-major.
// A position outside the grid gets kNoCellKey, which no sheet stores, so it
// never aliases a cell inside.
constexpr int32_t kNoCellKey = -1;
inline bool IsInGrid(int32_t row, int32_t col) { return row >= 0 && row < kSheetRows && col >= 0 && col < kSheetColumns; }
inline int32_t MakeCellKey(int32_t row, int32_t col) {
    if (!IsInGrid(row, col)) return kNoCellKey;
    return static_cast<int32_t>((static_cast<uint32_t>(row) << 8) | static_cast<uint32_t>(col));
}
inline bool IsValidCellKey(uint32_t key) { return key <= 0xFFFFFFu; }
inline int32_t CellKeyRow(uint32_t key) { return static_cast<int32_t>((key & 0xFFFFFFu) >> 8); }
inline int32_t CellKeyColumn(uint32_t key) { return static_cast<int32_t>(key & 0xFFu); }

// Value types of a cell record.
enum TCellValueType : int32_t {
    kValueEmpty = 0,
    kValueNumber = 1,
    kValueBoolean = 2,
    kValueString = 3,
    kValueError = 4,
    kValueReadsEmpty = 5,  // a value that reads back as empty
};

// Cell error indexes: 0 "#ERR", 1 "#DIV/0!", 2 "#NUM!", 3 "#VALUE!", 4 "#NAME?",
// 5 "#REF!", 6 "#N/A", 7 "#NULL!".
enum TCellError : int32_t {
    kCellErrGeneric = 0,
    kCellErrDivZero = 1,
    kCellErrNum = 2,
    kCellErrValue = 3,
    kCellErrName = 4,
    kCellErrRef = 5,
    kCellErrNA = 6,
    kCellErrNull = 7,
};

// The value part of a cell record: a type and 8 bytes.
struct TCellValue {
    int32_t m_nType;
    union {
        double m_dNumber;
        bool m_bBoolean;
        int32_t m_nString;
        int32_t m_nError;
        uint64_t m_raw;
    };

    TCellValue() : m_nType(kValueEmpty), m_raw(0) {}
    static TCellValue Number(double d) { TCellValue v; v.m_nType = kValueNumber; v.m_dNumber = d; return v; }
    static TCellValue Boolean(bool b) { TCellValue v; v.m_nType = kValueBoolean; v.m_bBoolean = b; return v; }
    static TCellValue String(int32_t i) { TCellValue v; v.m_nType = kValueString; v.m_nString = i; return v; }
    static TCellValue Error(int32_t e) { TCellValue v; v.m_nType = kValueError; v.m_nError = e; return v; }
    // Same type and the same value read as that type.
    bool operator==(const TCellValue& o) const {
        if (m_nType != o.m_nType) return false;
        switch (m_nType) {
            case kValueEmpty: return true;
            case kValueNumber: return m_dNumber == o.m_dNumber;
            case kValueBoolean: return m_bBoolean == o.m_bBoolean;
            case kValueString: return m_nString == o.m_nString;
            case kValueError: return m_nError == o.m_nError;
            default: return m_raw == o.m_raw;
        }
    }
    bool operator!=(const TCellValue& o) const { return !(*this == o); }
};

// A worksheet's cell record: key, cell-format index, formula index (-1 none), value.
struct TCellData {
    uint32_t m_key;
    int32_t m_nFormat;
    int32_t m_nFormula;
    TCellValue m_value;

    TCellData() : m_key(0), m_nFormat(0), m_nFormula(-1) {}
    TCellData(int32_t row, int32_t col) : m_key(static_cast<uint32_t>(MakeCellKey(row, col))), m_nFormat(0), m_nFormula(-1) {}

    int32_t Row() const { return CellKeyRow(m_key); }
    int32_t Column() const { return CellKeyColumn(m_key); }
    // No value, format 0 and no formula: the sheet never stores such a record.
    bool IsEmpty() const { return m_value.m_nType == kValueEmpty && m_nFormat == 0 && m_nFormula < 0; }
    bool operator==(const TCellData& o) const {
        return m_key == o.m_key && m_nFormat == o.m_nFormat && m_nFormula == o.m_nFormula && m_value == o.m_value;
    }
    bool operator!=(const TCellData& o) const { return !(*this == o); }
};

}  // namespace VRN::TL_Engine
