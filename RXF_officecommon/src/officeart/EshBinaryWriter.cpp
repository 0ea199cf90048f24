// Shape containers as the writer lays them out, the shape record's flags that it
// sets on the way, and the container stack with its pending child counts.
#include "RXF_officecommon/src/officeart/EshBinaryWriter.h"

#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include "base/core/CsException.h"

EshBinaryWriter::~EshBinaryWriter() { delete m_writer; }

void EshBinaryWriter::Reset() {
    if (!m_open.IsEmpty()) throw CsException(EshError::WriterResetOpen);
    delete m_writer;
    m_writer = nullptr;
    m_stream = nullptr;
}

void EshBinaryWriter::Attach(SsrwOOStream* stream) {
    Reset();
    if (!stream) throw CsException(EshError::NoStream);
    m_writer = new EshRecordWriterVisitor(stream);
    m_stream = stream;
}

EshRecordWriterVisitor& EshBinaryWriter::Writer() {
    if (!m_writer) throw CsException(EshError::NoStream);
    return *m_writer;
}

void EshBinaryWriter::WriteRecord(EshRecord& record) { Writer().WriteRecord(record); }

void EshBinaryWriter::BeginContainer(uint16_t type, uint16_t instance, long childCount) {
    EshHeader h(EshContainerVersion, instance, type, 0, 0);
    Writer().BeginHeader(h);
    m_open.Append(h);
    m_pending.Append(childCount);
}

void EshBinaryWriter::EndContainer() {
    if (m_open.IsEmpty()) throw CsException(CsError::NoElement);
    EshHeader h = m_open.Last();
    Writer().EndHeader(h);
    m_open.RemoveAt(m_open.GetCount() - 1);
    m_pending.RemoveAt(m_pending.GetCount() - 1);
}

void EshBinaryWriter::WriteObject(EshObject& object) {
    if (!m_pending.IsEmpty()) --m_pending.Last();
    const uint16_t k = object.GetKind();
    if (IsEsherRecordType(k)) {
        auto* record = dynamic_cast<EshRecord*>(&object);
        if (!record) throw CsException(CsError::OutOfRange);
        if (!object.IsContainer()) WriteRecord(*record);
        else BeginContainer(k, static_cast<uint16_t>(record->GetInstance()), object.GetChildCount());
    } else {
        auto need = [](auto* p) {
            if (!p) throw CsException(EshError::WrongObjectKind);
            return p;
        };
        switch (k) {
            case EshObjectKind::Root: WriteRoot(*need(dynamic_cast<EshRoot*>(&object))); break;
            case 3: EndContainer(); break;
            case EshObjectKind::ShapeDefaults:
                WriteShapeDefaults(*need(dynamic_cast<EshShapeDefaults*>(&object)));
                break;
            case EshObjectKind::Patriarch: WritePatriarch(*need(dynamic_cast<EshPatriarch*>(&object))); break;
            case EshObjectKind::Group: WriteGroup(*need(dynamic_cast<EshGroup*>(&object))); break;
            case EshObjectKind::Shape: WriteShape(*need(dynamic_cast<EshShape*>(&object))); break;
            case EshObjectKind::Background: WriteBackground(*need(dynamic_cast<EshBackground*>(&object))); break;
            default: throw CsException(CsError::OutOfRange);
        }
    }
    while (!m_pending.IsEmpty() && m_pending.Last() <= 0) EndContainer();
}

void EshBinaryWriter::WriteTable(EshOpt& table) {
    if (table.GetPropertyCount() > 0) WriteRecord(table);
}

void EshBinaryWriter::WriteAnchor(EshContentBase& object) {
    EshContentRecordSet& records = object.GetRecords();
    if (!records.shape.fChild) {
        WriteClientAnchor(object);
        return;
    }
    EshChildAnchor anchor;
    anchor.rect.Set(records.anchor[0], records.anchor[1], records.anchor[2], records.anchor[3]);
    WriteRecord(anchor);
}

void EshBinaryWriter::WriteShape(EshShape& shape) {
    EshContentRecordSet& records = shape.GetRecords();
    EshSp& sp = records.shape;
    const uint16_t type = static_cast<uint16_t>(sp.GetInstance());
    sp.fChild = IsChildShape() ? 1 : 0;
    sp.fOleShape = records.primary.HasProperty(0x010B) ? 1 : 0;
    sp.fHaveMaster = records.primary.HasProperty(0x0301) ? 1 : 0;
    sp.fConnector = type >= 32 && type <= 40 ? 1 : 0;
    sp.fHaveAnchor = 1;
    BeginContainer(EshRecordType::SpContainer, 0, 0);
    WriteRecord(sp);
    WriteTable(records.primary);
    WriteTable(records.tertiary);
    if (shape.GetSecondaryRecord().GetData().size > 0) WriteRecord(shape.GetSecondaryRecord());
    WriteAnchor(shape);
    WriteClientData(shape);
    WriteClientTextBox(shape);
    EndContainer();
}

void EshBinaryWriter::WriteGroup(EshGroup& group) {
    EshContentRecordSet& records = group.GetRecords();
    EshSp& sp = records.shape;
    sp.fChild = IsChildGroup() ? 1 : 0;
    sp.fGroup = 1;
    sp.fHaveAnchor = 1;
    if (!group.GetChildRectRecord()) group.CreateChildRect();
    BeginContainer(EshRecordType::SpContainer, 0, 0);
    WriteRecord(*group.GetChildRectRecord());
    WriteRecord(sp);
    WriteTable(records.primary);
    WriteTable(records.tertiary);
    WriteAnchor(group);
    WriteClientData(group);
    EndContainer();
}

void EshBinaryWriter::WriteBackground(EshBackground& background) {
    EshContentRecordSet& records = background.GetRecords();
    EshSp& sp = records.shape;
    sp.fHaveSpt = 1;
    sp.fBackground = 1;
    sp.SetInstance(1);
    records.primary.SetProperty(0x01FC, EshOpt::KindFlag, 0u);
    records.primary.SetProperty(0x033F, EshOpt::KindFlag, 1u);
    BeginContainer(EshRecordType::SpContainer, 0, 0);
    WriteRecord(sp);
    WriteRecord(records.primary);
    WriteTable(records.tertiary);
    WriteClientData(background);
    EndContainer();
}

void EshBinaryWriter::WritePatriarch(EshPatriarch& patriarch) {
    EshSp sp;
    sp.shapeId = patriarch.shapeId;
    sp.fGroup = 1;
    sp.fPatriarch = 1;
    EshSpgr spgr;
    BeginContainer(EshRecordType::SpContainer, 0, 0);
    WriteRecord(spgr);
    WriteRecord(sp);
    EndContainer();
}

void EshBinaryWriter::WriteShapeDefaults(EshShapeDefaults& defaults) {
    WriteTable(defaults.GetRecords().primary);
    WriteTable(defaults.GetRecords().tertiary);
}
