// `lumora open BOOK.xls`: opens an Excel 97-2003 workbook through the
// spreadsheet document and its installed filters and prints the cell listing.
#pragma once

#include <iosfwd>
#include <string>

namespace lumora::app {

// Whether `open` treats the file as a workbook to list: a compound file holding
// a workbook stream, or any file named .xls or .xlt (which then has to be one).
bool IsWorkbookToList(const std::string& path, bool isCompoundFile);

// Loads the workbook at path and writes its cell listing to out. A protected
// workbook reads its password from the first line of in. Failures are one line
// on err naming the file, the reason and the code; answers the exit status.
int ListWorkbook(const std::string& path, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace lumora::app
