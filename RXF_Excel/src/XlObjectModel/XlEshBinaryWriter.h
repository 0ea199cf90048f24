// The workbook's OfficeArt writer: writes a sheet's drawing piece by piece into
// drawing records that the record writer begins, keeps the containers that stay
// open across those records and completes their headers in the record stream.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshBinaryWriter.h"
#include "base/core/ChVector.h"

class SsrwOOStream;
class XlWriteStgStream;

class XlEshBinaryWriter : public EshBinaryWriter {
public:
    XlEshBinaryWriter() : m_remaining(10), m_open(10) {}
    ~XlEshBinaryWriter() override;

    void WriteObject(EshObject& object) override;
    void WriteRecord(EshRecord& record) override;
    void BeginContainer(uint16_t type, uint16_t instance, long childCount) override;
    void EndContainer() override;
    bool IsChildShape() override { return m_open.GetCount() > 2; }
    bool IsChildGroup() override { return m_open.GetCount() > 3; }
    void WriteClientAnchor(EshContentBase& owner) override;
    void WriteClientData(EshContentBase& owner) override;
    void WriteClientTextBox(EshShape& shape) override;
    // Continues the drawing in the record the caller has just begun (its header,
    // and for HFPicture its prefix, written); open containers stay open.
    virtual void BeginDrawing(SsrwOOStream* recordStream, uint16_t recordNumber);
    // Closes the innermost containers whose announced children are all written.
    virtual void CloseFinishedContainers();

    // Forgets all open containers before a new sheet's drawing.
    void ResetDrawing();

    uint32_t GetOpenContainerCount() const { return m_open.GetCount(); }

private:
    // An open container: its header, the bytes written inside it so far and
    // where each of its header's bytes lies in the record stream (a header may
    // straddle a continuation record's header).
    struct OpenContainer {
        uint16_t word = 0;
        uint16_t type = 0;
        uint32_t length = 0;
        uint32_t bytes[8] = {};
    };
    void AddLength(uint32_t n);

    XlWriteStgStream* m_drawing = nullptr;
    SsrwOOStream* m_record = nullptr;
    ChVector<long> m_remaining;
    ChVector<OpenContainer> m_open;
};
