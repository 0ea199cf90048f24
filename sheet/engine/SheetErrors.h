// CsException codes of the spreadsheet engine (block 0x5801-0x5811), shared by
// the workbook model, the formula engine and the worksheet functions.
#pragma once

#include <cstdint>

namespace VRN::TL_Engine::SheetError {
// Value errors while an argument is converted (the formula engine's evaluation).
constexpr int32_t NotANumber = 22529;     // 0x5801 text that does not read as a number
constexpr int32_t Null = 22530;           // #NULL!
constexpr int32_t DivZero = 22531;        // #DIV/0!
constexpr int32_t Value = 22532;          // #VALUE!
constexpr int32_t Ref = 22533;            // 0x5805 #REF!, a reference shifted outside the sheet
constexpr int32_t Name = 22534;           // #NAME?
constexpr int32_t Num = 22535;            // #NUM!
constexpr int32_t NotAvailable = 22536;   // #N/A
constexpr int32_t Generic = 22537;        // #ERR
constexpr int32_t Syntax = 22538;         // 0x580A formula text that does not parse, bad argument count
constexpr int32_t Unsupported = 22540;    // 0x580C a token or function without implementation
constexpr int32_t BadIndex = 22541;       // 0x580D pool index, dead entry, null object, malformed data
constexpr int32_t EmptyHistory = 22543;   // 0x580F undo or redo with an empty history
constexpr int32_t BadSheetName = 22544;   // 0x5810 a sheet name rejected by the workbook
constexpr int32_t BadIterator = 22545;    // 0x5811 an iterator without a range or past its end
}  // namespace VRN::TL_Engine::SheetError
