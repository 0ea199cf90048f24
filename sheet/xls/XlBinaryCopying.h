// Carrying records over from the file a workbook was loaded from into the file it
// is saved to: the copying reader and writer through which both files are open at
// once, and the routines that copy raw records between them (drawings, the sheet
// background, whole substreams of sheets the engine does not convert).
#pragma once

#include <cstdint>

#include "sheet/xls/XlBinaryReader.h"
#include "sheet/xls/XlBinaryWriter.h"

class XlWriterVisitor;

namespace VRN::XlsFilter {

// The reader of the source file while saving (and of the file being loaded).
class XlBinaryCopyingReader : public XlBinaryReader {
public:
    XlBinaryCopyingReader() = default;
    ~XlBinaryCopyingReader() override = default;
};

// The writer of the new file; the copy routines write through its visitor.
class XlBinaryCopyingWriter : public XlBinaryWriter {
public:
    XlBinaryCopyingWriter() = default;
    ~XlBinaryCopyingWriter() override = default;

    // Every stream and storage of the root storage the source reader has open
    // (the property sets, the macro storage, anything else) into the new file's
    // root under the same names, except "Workbook"; called right after Create.
    // Library errors are thrown as CsException with the library's code; no file
    // created, or a source reader that is not open: 1003.
    void CopyStorageExceptWorkbook(XlBinaryReader& source);
};

}  // namespace VRN::XlsFilter

// The routines below read the source at the reader's noted positions and write
// through the writer's visitor without moving its group cursor (except
// CopySheetSubstream). A position of -1 copies nothing. Errors of either side
// propagate; what was written stays written. A source record that runs past the
// end of the workbook stream throws CsException 15.

// The record at the reader's stream position, unchanged; its record number.
uint16_t CopyRecordVerbatim(XlWriterVisitor& visitor, XlBinaryReader& reader);

// The drawing records of the workbook globals (no sheet selected: the drawing
// group) or of the selected sheet (from its next drawing object on, so call it
// before walking the objects with ReadGraphicsInfo): drawing and CONTINUE
// records with the OBJ records between them and what belongs to each OBJ (an
// embedded chart's substream, a picture's IMDATA, a text box's TXO). OBJ and
// IMDATA records are read and written through their classes, which give them
// back as read (an IMDATA's bytes may be split over its CONTINUE records
// differently); the rest goes over unchanged. The sheet's drawings are then
// marked as taken.
void CopyDrawingRecords(XlBinaryWriter& writer, XlBinaryReader& reader);

// The workbook's drawing group (MsoDrawingGroup with its continuations) whether
// or not a sheet is selected.
void CopyDrawingGroup(XlBinaryWriter& writer, XlBinaryReader& reader);

// The selected sheet's background picture record (BkHim) with its continuations,
// read and written through the picture record class.
void CopySheetBackground(XlBinaryWriter& writer, XlBinaryReader& reader);

// The writer begins a substream (its BOF) from the selected sheet's information;
// no sheet selected: the first sheet is selected.
void CopySheetInfo(XlBinaryWriter& writer, XlBinaryReader& reader);

// The selected sheet's whole substream: a new BOF through CopySheetInfo, then
// every record after the source's BOF up to and including its EOF (an embedded
// substream's EOF does not end it; an INDEX, whose positions are the source's,
// is left out). The writer's group cursor is then at the sheet's end.
void CopySheetSubstream(XlBinaryWriter& writer, XlBinaryReader& reader);
