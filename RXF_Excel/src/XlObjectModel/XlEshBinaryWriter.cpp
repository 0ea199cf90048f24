// The workbook's OfficeArt writer over the drawing stream of the record stream:
// container headers completed in place, client atoms written from their owners.
#include "RXF_Excel/src/XlObjectModel/XlEshBinaryWriter.h"

#include "RXF_Excel/src/XlObjectModel/XlDrawingStreams.h"
#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"
#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshRecordTypes.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include "base/core/CsException.h"

namespace {

constexpr int32_t NotAShapeOrGroup = 0;

void RequireShapeOrGroup(const EshContentBase& owner) {
    const uint16_t kind = owner.GetKind();
    if (kind != EshObjectKind::Group && kind != EshObjectKind::Shape) throw CsException(NotAShapeOrGroup);
}

}  // namespace

XlEshBinaryWriter::~XlEshBinaryWriter() {
    m_remaining.RemoveAll();
    m_open.RemoveAll();
    delete m_drawing;
}

void XlEshBinaryWriter::ResetDrawing() {
    m_remaining.RemoveAll();
    m_open.RemoveAll();
    Reset();
}

void XlEshBinaryWriter::BeginDrawing(SsrwOOStream* recordStream, uint16_t recordNumber) {
    if (!recordStream) throw CsException(EshError::NoStream);
    m_record = recordStream;
    if (!m_drawing) m_drawing = new XlWriteStgStream();
    m_drawing->Attach(recordStream, recordNumber);
    Attach(m_drawing);
    GetRecordWriter()->SetClientVisitor(new XlEshWriterVisitor(*m_drawing));
}

void XlEshBinaryWriter::AddLength(uint32_t n) {
    if (!m_open.IsEmpty()) m_open.Last().length += n;
}

void XlEshBinaryWriter::BeginContainer(uint16_t type, uint16_t instance, long childCount) {
    if (!m_drawing || !IsAttached()) throw CsException(EshError::NoStream);
    EshHeader h(EshContainerVersion, instance, type, 0, 0);
    OpenContainer open;
    open.word = h.GetVersionInstanceWord();
    open.type = type;
    const uint8_t bytes[8] = {uint8_t(open.word), uint8_t(open.word >> 8), uint8_t(type), uint8_t(type >> 8), 0, 0, 0, 0};
    const uint32_t start = m_drawing->Tell();
    for (int i = 0; i < 8; ++i) m_drawing->WriteUInt8(bytes[i]);
    // Each byte lies just before the physical place of the position after it,
    // which stays in the byte's own record at a record boundary.
    for (uint32_t i = 0; i < 8; ++i) open.bytes[i] = m_drawing->LogicalToPhysical(start + i + 1) - 1;
    m_remaining.Append(childCount);
    m_open.Append(open);
}

void XlEshBinaryWriter::EndContainer() {
    if (m_open.IsEmpty()) throw CsException(CsError::NoElement);
    const OpenContainer open = m_open.Last();
    const uint32_t here = m_record->Tell();
    const uint8_t bytes[8] = {uint8_t(open.word),         uint8_t(open.word >> 8),      uint8_t(open.type),
                              uint8_t(open.type >> 8),    uint8_t(open.length),         uint8_t(open.length >> 8),
                              uint8_t(open.length >> 16), uint8_t(open.length >> 24)};
    for (int i = 0; i < 8; ++i) {
        m_record->Seek(int32_t(open.bytes[i]), 0);
        m_record->WriteUInt8(bytes[i]);
    }
    m_record->Seek(int32_t(here), 0);
    m_open.RemoveAt(m_open.GetCount() - 1);
    m_remaining.RemoveAt(m_remaining.GetCount() - 1);
    AddLength(open.length + 8);
}

void XlEshBinaryWriter::WriteRecord(EshRecord& record) {
    if (!m_drawing || !IsAttached()) throw CsException(EshError::NoStream);
    const uint32_t before = m_drawing->Tell();
    if (record.GetType() == EshRecordType::Opt && record.GetVersion() <= 2) {
        EshHeader h = record.GetHeader();
        h.version = 3;
        record.SetHeader(h);
    }
    EshBinaryWriter::WriteRecord(record);
    AddLength(m_drawing->Tell() - before);
}

void XlEshBinaryWriter::WriteObject(EshObject& object) {
    if (!m_remaining.IsEmpty()) --m_remaining.Last();
    EshBinaryWriter::WriteObject(object);
    CloseFinishedContainers();
}

void XlEshBinaryWriter::CloseFinishedContainers() {
    while (!m_open.IsEmpty() && m_remaining.Last() <= 0) EndContainer();
}

void XlEshBinaryWriter::WriteClientAnchor(EshContentBase& owner) {
    RequireShapeOrGroup(owner);
    if (EshRecord* anchor = owner.GetClientAnchor()) WriteRecord(*anchor);
}

void XlEshBinaryWriter::WriteClientData(EshContentBase& owner) {
    RequireShapeOrGroup(owner);
    if (EshRecord* data = owner.GetClientData()) WriteRecord(*data);
}

void XlEshBinaryWriter::WriteClientTextBox(EshShape& shape) {
    // The text box header goes into a drawing record of its own after the
    // shape's OBJ record; the container counts it here.
    if (shape.GetClientTextBox()) AddLength(8);
}
