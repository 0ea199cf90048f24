// The cell listing `lumora open BOOK.xls` prints: every non-empty cell of every
// sheet as one CSV row (sheet, cell, type, value, displayed text, formula), in
// the layout of the values tables other programs' views are compared with.
#pragma once

#include <iosfwd>
#include <string>

namespace VRN::TL_Engine {
class CWorkbook;
}

namespace lumora::app {

// The header row's columns.
extern const char* const kCellListingHeader;  // "sheet,cell,type,value,text,formula"

// Writes the header and one row per cell holding a value or a formula, sheets in
// tab order, cells row by row; rows end in CR LF, fields are quoted only when
// they hold a comma, a quote or a line break.
void WriteCellListing(VRN::TL_Engine::CWorkbook& workbook, std::ostream& out);

// A number as the value column shows it: whole numbers below 10^15 in magnitude
// as integers, every other number in its shortest round-trip form ("0.1",
// "1e-05", "1e+20", "9007199254740990.0").
std::string CellListingNumber(double value);

// "A1" for row 0, column 0; columns past Z as "AA", "AB" and so on.
std::string CellListingAddress(int row, int column);

}  // namespace lumora::app
