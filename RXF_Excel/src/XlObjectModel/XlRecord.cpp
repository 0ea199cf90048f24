// The shared parts of the record roots: the generic record's payload and the
// record collection's checked adding.
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

XlGenericRecord::XlGenericRecord(const XlHeader& header) : XlRecord(header), m_fileRecordNumber(header.recordNumber) {
    m_header.recordNumber = 0;
}

XlGenericRecord::~XlGenericRecord() { delete[] m_data; }

void XlGenericRecord::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlGenericRecord::SetData(uint8_t* bytes, uint32_t size) {
    if (bytes == m_data) {
        m_size = size;
        return;
    }
    delete[] m_data;
    m_data = bytes;
    m_size = bytes ? size : 0;
}

void XlCollection::Add(XlRecord* record) {
    ChAutoPtr<XlRecord> holder(record);
    m_records.AppendOwned(holder);
}
