// Number text in the current locale's symbols: the General form, fixed decimals
// with optional grouping, and scientific form. The number-format renderer writes
// every digit run through these; the functions that turn numbers into text too.
#pragma once

#include <cstdint>

#include "base/core/CsString.h"

namespace VRN::TL_Engine {

// Digits are taken from the shortest text that reads back as the same double
// and rounded half away from zero at the requested place, so 2.5 shows as 3 and
// 1.005 with two decimals as 1.01, as spreadsheet users expect.

// "#0.###############" of the value rounded to 15 significant digits: up to 15
// decimals, no grouping, never scientific; 444.30899999999997 shows 444.309.
void AppendGeneralNumber(CsString& out, double value);
// "#,##0" (grouping) or "###0", then the decimal separator and `decimals` digits.
void AppendFixedNumber(CsString& out, double value, int decimals, bool grouping);
// "0.00E+00" with `decimals` digits after the point (none and no point for 0).
void AppendScientificNumber(CsString& out, double value, int decimals);

// The texts above with the renderer's length cap: a text of 46 units or more is
// made again with fewer decimals, and cut to 45 units if still too long.
void AppendFixedNumberCapped(CsString& out, double value, int decimals, bool grouping);
void AppendScientificNumberCapped(CsString& out, double value, int decimals);

char16_t CurrentDecimalSeparator();
char16_t CurrentGroupingSeparator();

}  // namespace VRN::TL_Engine
