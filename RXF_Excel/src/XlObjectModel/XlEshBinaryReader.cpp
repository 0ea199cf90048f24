// The workbook's OfficeArt reader over the logical drawing stream: maps drawing
// records as the walk reaches them and stores the client atoms on their owners.
#include "RXF_Excel/src/XlObjectModel/XlEshBinaryReader.h"

#include "RXF_Excel/src/XlObjectModel/XlDrawingStreams.h"
#include "RXF_Excel/src/XlObjectModel/XlEshClient.h"
#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"
#include "RXF_officecommon/src/officeart/EshRecordTypes.h"
#include "base/core/CsException.h"

namespace {

constexpr int32_t NoDrawing = 7012;
constexpr int32_t NotAShapeOrGroup = 0;
constexpr uint16_t MsoDrawing = 0x00EC;

EshContentBase& ClientOwner(EshObject& owner) {
    const uint16_t kind = owner.GetKind();
    auto* content = dynamic_cast<EshContentBase*>(&owner);
    if ((kind != EshObjectKind::Group && kind != EshObjectKind::Shape) || !content)
        throw CsException(NotAShapeOrGroup);
    return *content;
}

EshHeader Unmarked(EshHeader header) {
    header.instance &= static_cast<uint16_t>(~XlEshBinaryReader::LaterRecordMark);
    return header;
}

}  // namespace

XlEshBinaryReader::~XlEshBinaryReader() {
    Reset();
    if (m_drawing) m_drawing->Reset();
    delete m_drawing;
}

void XlEshBinaryReader::Attach(SsrwOOStream* stream) {
    if (!m_drawing) m_drawing = new XlReadStgStream();
    m_patriarchRead = false;
    m_drawing->Attach(stream);
    m_limit = m_drawing->End();
    EshBinaryReader::Attach(m_drawing);
    GetParser()->SetClientVisitor(new XlEshParserVisitor(*m_drawing));
}

SsrwOOStream* XlEshBinaryReader::AttachedStream() const {
    // A reset reader keeps its mapping's input, which may be gone by now.
    return m_drawing && IsAttached() ? m_drawing->Input() : nullptr;
}

void XlEshBinaryReader::EnsureMapped(uint64_t end) {
    while (m_drawing->End() < end)
        if (!m_drawing->NextDrawingRecord()) throw CsException(EshError::NoObjectOfKind);
}

void XlEshBinaryReader::ReadDrawing(XlEshDrawingRoot& root) {
    if (root.drawingKind == 0 || !m_drawing) throw CsException(NoDrawing);
    if (!IsAttached() || !GetParser()) throw CsException(CsError::MissingObject);
    m_drawing->Seek(int32_t(GetStart()), 0);
    if (GetCursor() != GetStart() || m_drawing->Tell() != GetStart()) throw CsException(EshError::RootNotAtStart);
    EshHeader top;
    ReadObjectHeader(GetStart(), top);
    if (top.type == EshRecordType::TertiaryOpt) {
        const uint32_t next = uint32_t(top.RecordEnd());
        ReadObjectHeader(next, top);
        SetRegion(next, uint32_t(top.RecordEnd()));
        m_drawing->Seek(int32_t(next), 0);
    }
    root.DeleteChildren();
    root.AddChildHeader(top);
    root.drawingSize = m_drawing->DataLength();
    root.firstRecordPosition = m_drawing->FirstRecordPosition();
}

void XlEshBinaryReader::ReadObject(EshObject& object) {
    EshBinaryReader::ReadObject(object);
    if (object.GetKind() == EshObjectKind::Patriarch) m_patriarchRead = true;
}

void XlEshBinaryReader::ReadObjectHeader(uint32_t position, EshHeader& out) {
    if (!m_drawing || !IsAttached()) throw CsException(CsError::MissingObject);
    EnsureMapped(uint64_t(position) + 8);
    EshBinaryReader::ReadHeaderAt(position, out);
    // A later patriarch-level group of a sheet's drawing is a group.
    if (out.type == EshObjectKind::Patriarch && m_patriarchRead && m_drawing->Kind() == MsoDrawing)
        out.type = EshObjectKind::Group;
}

void XlEshBinaryReader::ReadChildHeaders(EshContainer& container, const EshHeader& header, bool translate) {
    const uint64_t end = header.RecordEnd();
    uint64_t pos = header.PayloadStart();
    while (pos < end) {
        EnsureMapped(pos + 8);
        EshHeader child;
        if (translate) ReadObjectHeader(uint32_t(pos), child);
        else GetParser()->ReadHeader(child, uint32_t(pos));
        pos += uint64_t(child.length) + 8;
        if (child.type == EshRecordType::RegroupItems && translate) continue;
        if (child.position >= m_limit) child.instance |= LaterRecordMark;
        container.AddChildHeader(child);
    }
}

void XlEshBinaryReader::ReadRecord(EshRecord& record, const EshHeader& header) {
    if (!IsAttached() || !GetParser()) throw CsException(CsError::MissingObject);
    if (record.GetType() != header.type) throw CsException(CsError::OutOfRange);
    if (header.type != EshRecordType::SpContainer) {
        EnsureMapped(header.RecordEnd());
        EshBinaryReader::ReadInto(record, Unmarked(header));
        return;
    }
    auto* container = dynamic_cast<EshContainer*>(&record);
    if (!container) throw CsException(CsError::OutOfRange);
    const EshHeader h = Unmarked(header);
    container->SetHeader(h);
    container->DeleteChildren();
    ReadChildHeaders(*container, h, false);
    EnsureMapped(h.RecordEnd());
    m_drawing->Seek(int32_t(h.RecordEnd()), 0);
}

void XlEshBinaryReader::ReadContainer(EshRecord& record) {
    auto* container = dynamic_cast<EshContainer*>(&record);
    if (!container) throw CsException(CsError::OutOfRange);
    const EshHeader h = CurrentHeader();
    container->SetHeader(h);
    container->DeleteChildren();
    OpenContainers().Append(h);
    try {
        ReadChildHeaders(*container, h, true);
    } catch (...) {
        OpenContainers().RemoveAt(OpenContainers().GetCount() - 1);
        throw;
    }
    OpenContainers().RemoveAt(OpenContainers().GetCount() - 1);
}

void XlEshBinaryReader::ReadClientAnchor(EshObject& owner, const EshHeader& header) {
    EshContentBase& content = ClientOwner(owner);
    auto* anchor = new XlEshClientAnchor();
    try {
        ReadRecord(*anchor, header);
    } catch (...) {
        delete anchor;
        throw;
    }
    content.SetClientAnchor(anchor);
}

void XlEshBinaryReader::ReadClientData(EshObject& owner, const EshHeader& header) {
    EshContentBase& content = ClientOwner(owner);
    auto* data = new XlEshClientData();
    try {
        ReadRecord(*data, header);
    } catch (...) {
        delete data;
        throw;
    }
    content.SetClientData(data);
}

void XlEshBinaryReader::CreateClientTextBox(EshObject& owner) {
    if (owner.GetKind() != EshObjectKind::Shape) throw CsException(NotAShapeOrGroup);
    ClientOwner(owner).SetClientTextBox(new XlEshClientTextBox());
}
