// The records whose payload is OfficeArt data: the workbook's drawing group, a
// sheet's drawing, a drawing selection and header and footer pictures. Each holds
// the bytes of the record and its continuations, unless it was read deferred and
// the drawing is read later through the drawing streams.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"

class XlDrawingDataRecord : public XlRecord {
public:
    using XlRecord::XlRecord;
    ~XlDrawingDataRecord() override { delete[] m_data; }

    // Takes a new[] buffer; the one before is freed.
    void SetData(uint8_t* bytes, uint32_t length) {
        if (bytes != m_data) delete[] m_data;
        m_data = bytes;
        m_length = bytes ? length : 0;
    }
    const uint8_t* Data() const { return m_data; }
    uint32_t DataLength() const { return m_length; }
    // The payload is left in the file, to be read through the drawing streams.
    bool deferred = false;

private:
    uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
};

class XlMsoDrawingGroup : public XlDrawingDataRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00EB;
    XlMsoDrawingGroup() : XlDrawingDataRecord(kRecordNumber, 0, 9) {}
    explicit XlMsoDrawingGroup(const XlHeader& header) : XlDrawingDataRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlMsoDrawing : public XlDrawingDataRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00EC;
    XlMsoDrawing() : XlDrawingDataRecord(kRecordNumber, 0, 9) {}
    explicit XlMsoDrawing(const XlHeader& header) : XlDrawingDataRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlMsoDrawingSelection : public XlDrawingDataRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00ED;
    XlMsoDrawingSelection() : XlDrawingDataRecord(kRecordNumber, 0, 9) {}
    explicit XlMsoDrawingSelection(const XlHeader& header) : XlDrawingDataRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;
};

class XlHdrFooterDrawing : public XlDrawingDataRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0866;
    XlHdrFooterDrawing() : XlDrawingDataRecord(kRecordNumber, 14, 9) {}
    explicit XlHdrFooterDrawing(const XlHeader& header) : XlDrawingDataRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t flags = 0;
};
