// BIFF version detection from the BOF record, CONTINUE payload ownership and the
// substream properties' reset.
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"

void XlBof::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

uint8_t XlBof::DetectVersion() {
    m_header.version = XlVersion::Biff2;
    uint8_t code = XlVersion::Biff2;
    const int32_t length = m_header.length;
    switch (m_header.recordNumber) {
        case 0x0209:
            if (length == 6) code = XlVersion::Biff3;
            break;
        case 0x0409:
            if (length == 6) code = XlVersion::Biff4;
            break;
        case 0x0809:
            if (length == 16) code = XlVersion::Biff8;
            else if (length == 8) code = XlVersion::Biff5;
            break;
        default:
            break;
    }
    m_header.version = code;
    return code;
}

int32_t XlBof::LengthForVersion() const {
    switch (m_header.version) {
        case XlVersion::Biff2: return 4;
        case XlVersion::Biff3:
        case XlVersion::Biff4: return 6;
        case XlVersion::Biff5: return 8;
        default: return 16;
    }
}

void XlContinue::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlContinue::Free() {
    if (m_owns) delete[] m_data;
    m_data = nullptr;
    m_size = 0;
}

void XlContinue::SetOwnedData(uint8_t* bytes, uint32_t size) {
    if (bytes != m_data) Free();
    m_data = bytes;
    m_size = bytes ? size : 0;
    m_owns = true;
}

void XlContinue::SetBorrowedData(uint8_t* bytes, uint32_t size) {
    if (bytes != m_data) Free();
    m_data = bytes;
    m_size = bytes ? size : 0;
    m_owns = false;
}

void XlSubstreamProperties::Reset() {
    sheetInfo.Reset();
    sheetInfo.substreamType = XlSubstreamType::Chart;
    pageProperties.Reset();
    cellTableInfo.Clear();
    firstDrawingPosition = -1;
    drawingHeaderPosition = -1;
}
