// The record factory: the reader hands it each record header it reads and gets an
// empty record of that number's class to fill. The table behind it is generated
// (XlRecordFactory.cpp, from data/xls/record-numbers.txt).
#pragma once

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"

// Stream kind of the revision log of a shared workbook.
constexpr int kXlRevisionLogStream = 2;

// A new record (the caller owns it) built from the header; a number the model
// does not know gives an XlGenericRecord that keeps the payload as it is.
XlRecord* createRecordForHeader(const XlHeader& header);
// In the revision-log stream the revision records' numbers; any other stream
// kind is the workbook stream.
XlRecord* createRecordForStream(const XlHeader& header, int streamKind);
