// The two texts the editor shows for a cell: the edit text the formula bar and
// the cell editor start from, and the display text formatted through the cell's
// number format.
#pragma once

#include "base/core/CsString.h"
#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

class ISpreadSheet;

class CellTextReader {
public:
    // Reads the cell's record once; a missing cell reads as empty.
    CellTextReader(ISpreadSheet* sheet, const TCellRef& cell);

    // New strings owned by the caller.
    CsString* GetEditText() const;
    CsString* GetDisplayText(bool flag) const;

    const TCellData& GetCell() const { return m_cell; }

private:
    CsString* NumberEditText() const;
    CsString* Literal(unsigned index) const;
    CsString* ErrorText() const;

    ISpreadSheet* m_pSheet;
    TCellData m_cell;
};

// Serials from this one on are after the year 9999 and show as plain numbers.
constexpr double kFirstSerialAfter9999 = 2958466.0;

// A serial under a platform date pattern of the letters M, d, yyyy, h, mm, ss
// and a (other characters are copied), with English AM and PM.
CsString FormatSerialWithPattern(double serial, int32_t dateSystem, const CsString& pattern);

}  // namespace VRN::TL_Engine
