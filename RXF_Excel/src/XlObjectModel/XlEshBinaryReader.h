// The workbook's OfficeArt reader: reads a drawing that the record stream cuts
// into drawing records around OBJ and TXO records, through a logical drawing
// stream, and hangs the spreadsheet's client atoms on their shapes and groups.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshBinaryReader.h"
#include "RXF_officecommon/src/officeart/EshDrawing.h"

class SsrwOOStream;
class XlReadStgStream;

// A drawing's root together with what the record reader needs of it: the drawing
// kind (1 drawing group, 2 and 4 header/footer pictures, 3 a sheet's drawing,
// 5 a selection), whether the file has that drawing, the drawing's logical size
// and its first record's position.
class XlEshDrawingRoot : public EshRoot {
public:
    int32_t drawingKind = 0;
    bool found = false;
    uint32_t drawingSize = 0;
    uint32_t firstRecordPosition = 0;
};

class XlEshBinaryReader : public EshBinaryReader {
public:
    XlEshBinaryReader() = default;
    ~XlEshBinaryReader() override;

    // Binds to the record stream, positioned at the header of the first drawing
    // record; the drawing's continuation records are mapped with it.
    void Attach(SsrwOOStream* stream) override;
    void ReadObject(EshObject& object) override;
    void ReadContainer(EshRecord& record) override;
    void ReadClientAnchor(EshObject& owner, const EshHeader& header) override;
    void ReadClientData(EshObject& owner, const EshHeader& header) override;

    // The header at a logical position, mapping drawing records up to it, checked
    // against the open containers and classified; a later patriarch-level group
    // of a sheet's drawing is a group.
    void ReadObjectHeader(uint32_t position, EshHeader& out);
    // One record whose header has been read. A shape container is not visited:
    // its child headers are read across drawing records, marked past the limit.
    void ReadRecord(EshRecord& record, const EshHeader& header);
    // Hangs an empty client text box on the shape; its text is in the TXO record.
    void CreateClientTextBox(EshObject& owner);

    // The shared reader's names for the three operations above.
    void ReadHeaderAt(uint32_t position, EshHeader& out) override { ReadObjectHeader(position, out); }
    void ReadInto(EshRecord& record, const EshHeader& header) override { ReadRecord(record, header); }
    void ReadClientTextbox(EshObject& owner, const EshHeader&) override { CreateClientTextBox(owner); }

    // The drawing's top record into the root, after Attach.
    void ReadDrawing(XlEshDrawingRoot& root);

    bool PatriarchRead() const { return m_patriarchRead; }
    // The record stream last attached, or null.
    SsrwOOStream* AttachedStream() const;
    uint32_t Limit() const { return m_limit; }

    // Set in the instance of child headers that lie beyond the drawing data
    // mapped when the reader was attached.
    static constexpr uint16_t LaterRecordMark = 0x1000;

private:
    // Maps further drawing records until the logical stream reaches end; 7000
    // when no drawing record is left.
    void EnsureMapped(uint64_t end);
    void ReadChildHeaders(EshContainer& container, const EshHeader& header, bool translate);

    bool m_patriarchRead = false;
    uint32_t m_limit = 0;
    XlReadStgStream* m_drawing = nullptr;
};
