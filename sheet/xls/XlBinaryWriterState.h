// What the record stream writer keeps while the shared string table is being
// written, possibly over several calls: the room of the current physical record
// and the EXTSST buckets built as the strings go out.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "sheet/xls/XlBinaryWriter.h"

struct XlBinaryWriter::SstState {
    uint32_t limit = 0;          // end of the current physical record's room
    uint32_t continueStart = 0;  // header of the last CONTINUE opened inside a string
    uint32_t stringStart = 0;
    uint32_t stringEnd = 0;
    uint16_t offset = 12;        // of the next string, from its physical record's header
    uint16_t nextOffset = 12;
    uint32_t written = 0;
    uint32_t total = 0;
    uint16_t bucketSize = 8;
    XlExtSst extSst;
};
