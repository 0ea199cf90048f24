// The reader's walk: header checks against the open container, the translation
// of shape containers and default property tables into drawing objects, the
// cursor's advance, and the reads of the shape-level objects.
#include "RXF_officecommon/src/officeart/EshBinaryReader.h"

#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshLimits.h"
#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"
#include "RXF_officecommon/src/officeart/EshStreamIo.h"
#include "base/core/CsException.h"

namespace {

constexpr uint32_t kInvalid = 0xFFFFFFFFu;

void Throw(int32_t code) { throw CsException(code); }

}  // namespace

EshBinaryReader::EshBinaryReader() : m_open(10) { m_currentHeader.position = kInvalid; }

EshBinaryReader::~EshBinaryReader() { delete m_parser; }

void EshBinaryReader::Reset() {
    m_stream = nullptr;
    delete m_parser;
    m_parser = nullptr;
    m_currentHeader.Clear();
    m_currentHeader.position = kInvalid;
    m_start = m_end = 0;
    m_current = 0;
    m_open.RemoveAll();
}

void EshBinaryReader::Attach(SsrwOOStream* stream) {
    Reset();
    if (!stream) Throw(EshError::NoStream);
    if (stream->Remaining() < 8) Throw(EshError::IncompleteRecord);
    m_stream = stream;
    m_parser = new EshParserVisitor(*stream, m_factory);
    m_start = m_current = stream->Tell();
    const EshHeader& h = CurrentHeader();
    if (stream->Remaining() < h.length || !IsEsherRecordType(h.type)) {
        Reset();
        Throw(EshError::IncompleteRecord);
    }
    m_end = static_cast<uint32_t>(h.RecordEnd());
    EshIo::SeekTo(*stream, m_start);
}

void EshBinaryReader::RequireAttached() const {
    if (!m_stream || !m_parser) Throw(CsError::MissingObject);
}

const EshHeader& EshBinaryReader::Innermost() const {
    if (m_open.IsEmpty()) Throw(CsError::NoElement);
    return m_open.Last();
}

const EshHeader& EshBinaryReader::CurrentHeader() {
    RequireAttached();
    if (m_currentHeader.position != m_current) m_parser->ReadHeader(m_currentHeader, m_current);
    return m_currentHeader;
}

void EshBinaryReader::ReadHeaderAt(uint32_t position, EshHeader& out) {
    RequireAttached();
    m_parser->ReadHeader(out, position);
    const EshHeader* parent = m_open.IsEmpty() ? nullptr : &m_open.Last();
    if (parent) {
        const uint64_t childEnd = out.RecordEnd(), parentEnd = parent->RecordEnd();
        if (childEnd > parentEnd || (childEnd < parentEnd && parentEnd - childEnd < 8))
            Throw(EshError::StructuralError);
    }
    const int32_t parentType = parent ? parent->type : -1;
    uint16_t kind = 0;
    if (out.type == EshRecordType::SpContainer) {
        if (parentType < 0) {
            kind = EshObjectKind::Shape;
        } else if (parentType == EshRecordType::SpgrContainer) {
            if (out.position == parent->position + 8)
                kind = m_open.GetCount() < 3 ? EshObjectKind::Patriarch : EshObjectKind::Group;
            else
                kind = EshObjectKind::Shape;
        } else if (parentType == EshRecordType::DgContainer) {
            EshContainer container(EshRecordType::SpContainer);
            ReadInto(container, out);
            const EshHeader* spHeader = container.FindChild(EshRecordType::Sp);
            if (!spHeader) Throw(EshError::StructuralError);
            EshSp sp;
            ReadInto(sp, *spHeader);
            if (sp.fBackground) kind = EshObjectKind::Background;
            else if (sp.fDeleted) kind = EshObjectKind::Shape;
            else Throw(EshError::StructuralError);
        } else {
            Throw(EshError::StructuralError);
        }
    } else if (out.type == EshRecordType::Opt) {
        if (parentType != EshRecordType::DggContainer) Throw(EshError::StructuralError);
        kind = EshObjectKind::ShapeDefaults;
        // The defaults span the primary table and a tertiary table right after it.
        if (out.RecordEnd() < parent->RecordEnd()) {
            EshHeader next;
            m_parser->ReadHeader(next, static_cast<uint32_t>(out.RecordEnd()));
            if (next.type == EshRecordType::TertiaryOpt) out.length += next.length + 8;
        }
    }
    if (kind) {
        out.type = kind;
        out.version = 0;
        out.instance = 0;
    }
}

void EshBinaryReader::Advance(const EshHeader& h) {
    if (h.position != m_current) Throw(CsError::OutOfRange);
    if (h.version != EshContainerVersion || h.type == 0x0428 || h.type == 0x36B3) {
        const uint64_t next = h.RecordEnd();
        if (next > m_end) Throw(CsError::OutOfRange);
        m_current = static_cast<uint32_t>(next);
        EshIo::SeekTo(*m_stream, m_current);
    } else {
        if (m_open.GetCount() + 1 >= EshLimits::MaxRecordDepth) Throw(EshError::StructuralError);
        m_open.Append(h);
        m_current = h.position + 8;
        if (m_current > m_end) Throw(CsError::OutOfRange);
    }
    while (!m_open.IsEmpty() && m_open.Last().RecordEnd() <= m_current) m_open.RemoveAt(m_open.GetCount() - 1);
}

bool EshBinaryReader::FindNext(EshHeader& header, uint16_t wanted) {
    while (m_current != m_end) {
        ReadHeaderAt(m_current, header);
        if (header.type == wanted) return true;
        Advance(header);
    }
    return false;
}

void EshBinaryReader::ReadObject(EshObject& object) {
    RequireAttached();
    EshHeader header;
    if (!FindNext(header, object.GetKind())) Throw(EshError::NoObjectOfKind);
    if (object.IsEsherRecordType()) {
        auto* record = dynamic_cast<EshRecord*>(&object);
        if (!record) Throw(CsError::OutOfRange);
        if (object.IsContainer()) ReadContainer(*record);
        else ReadCurrentRecord(*record);
    } else {
        switch (object.GetKind()) {
            case EshObjectKind::ShapeDefaults: ReadShapeDefaults(object); break;
            case EshObjectKind::Patriarch: {
                auto* patriarch = dynamic_cast<EshPatriarch*>(&object);
                if (!patriarch) Throw(EshError::WrongObjectKind);
                ReadPatriarch(*patriarch);
                break;
            }
            case EshObjectKind::Group: ReadGroup(object); break;
            case EshObjectKind::Shape: ReadShape(object); break;
            case EshObjectKind::Background: ReadBackground(object); break;
            default: Throw(CsError::OutOfRange);
        }
    }
    Advance(header);
}

void EshBinaryReader::ReadRoot(EshRoot& root) {
    RequireAttached();
    if (m_current != m_start) Throw(EshError::RootNotAtStart);
    EshHeader h;
    ReadHeaderAt(m_start, h);
    root.DeleteChildren();
    if (h.length != 0) root.AddChildHeader(h);
}

void EshBinaryReader::MoveToRootChild(const EshRoot& root, uint32_t index) {
    const uint32_t position = root.GetChildHeader(index)->position;
    m_open.RemoveAll();
    m_current = position;
}

void EshBinaryReader::MoveToChild(const EshRecord& container, uint32_t index) {
    if (Innermost().position != container.GetPosition()) Throw(CsError::OutOfRange);
    const EshHeader* child = container.GetChildHeader(index);
    if (!child) Throw(CsError::IndexOutOfRange);
    m_current = child->position;
}

void EshBinaryReader::SaveState(EshReaderState& state) const {
    RequireAttached();
    state.stack.CopyFrom(m_open);
    state.current = m_current;
}

void EshBinaryReader::RestoreState(const EshReaderState& state) {
    RequireAttached();
    m_open.CopyFrom(state.stack);
    m_current = state.current;
}

void EshBinaryReader::ReadInto(EshRecord& record, const EshHeader& header) {
    RequireAttached();
    if (record.GetType() != header.type) Throw(CsError::OutOfRange);
    record.SetHeader(header);
    m_parser->SeekPayload(record);
    record.Accept(*m_parser);
    m_parser->CheckRecordEnd(record);
}

void EshBinaryReader::ReadCurrentRecord(EshRecord& record) { ReadInto(record, CurrentHeader()); }

void EshBinaryReader::ReadContainer(EshRecord& record) {
    auto* container = dynamic_cast<EshContainer*>(&record);
    if (!container) Throw(CsError::OutOfRange);
    const EshHeader h = CurrentHeader();
    container->SetHeader(h);
    container->DeleteChildren();
    m_open.Append(h);
    const uint64_t end = h.RecordEnd();
    uint64_t pos = h.PayloadStart();
    while (pos < end) {
        EshHeader child;
        ReadHeaderAt(static_cast<uint32_t>(pos), child);
        if (child.type != EshRecordType::RegroupItems) container->AddChildHeader(child);
        pos += static_cast<uint64_t>(child.length) + 8;
    }
    m_open.RemoveAt(m_open.GetCount() - 1);
}

void EshBinaryReader::ReadShapeDefaults(EshObject& object) {
    auto* defaults = dynamic_cast<EshContentBase*>(&object);
    if (!defaults) Throw(EshError::WrongObjectKind);
    EshContentRecordSet& records = defaults->GetRecords();
    auto readTable = [&](const EshHeader& h) {
        if (h.type == EshRecordType::Opt) ReadInto(records.primary, h);
        else if (h.type == EshRecordType::TertiaryOpt) ReadInto(records.tertiary, h);
    };
    const EshHeader first = CurrentHeader();
    readTable(first);
    if (!m_open.IsEmpty() && first.RecordEnd() < Innermost().RecordEnd()) {
        EshHeader next;
        m_parser->ReadHeader(next, static_cast<uint32_t>(first.RecordEnd()));
        readTable(next);
    }
}

void EshBinaryReader::ReadPatriarch(EshPatriarch& patriarch) {
    EshContainer container(EshRecordType::SpContainer);
    ReadInto(container, CurrentHeader());
    EshSpgr spgr;
    ReadInto(spgr, *container.GetChildHeader(0));
    EshSp sp;
    ReadInto(sp, *container.GetChildHeader(1));
    patriarch.shapeId = sp.shapeId;
}

void EshBinaryReader::ReadBackground(EshObject& object) {
    auto* background = dynamic_cast<EshContentBase*>(&object);
    if (!background) Throw(EshError::WrongObjectKind);
    EshContentRecordSet& records = background->GetRecords();
    EshContainer container(EshRecordType::SpContainer);
    ReadInto(container, CurrentHeader());
    for (uint32_t i = 0; i < container.GetChildCount(); ++i) {
        const EshHeader h = *container.GetChildHeader(i);
        switch (h.type) {
            case EshRecordType::Sp: ReadInto(records.shape, h); break;
            case EshRecordType::Opt: ReadInto(records.primary, h); break;
            case EshRecordType::TertiaryOpt: ReadInto(records.tertiary, h); break;
            case EshRecordType::ClientData: ReadClientData(object, h); break;
            default: break;
        }
    }
}

namespace {

void CopyAnchor(const EshChildAnchor& anchor, EshContentRecordSet& records) {
    records.anchor[0] = static_cast<int32_t>(anchor.rect.left());
    records.anchor[1] = static_cast<int32_t>(anchor.rect.top());
    records.anchor[2] = static_cast<int32_t>(anchor.rect.right());
    records.anchor[3] = static_cast<int32_t>(anchor.rect.bottom());
}

}  // namespace

void EshBinaryReader::ReadShape(EshObject& object) {
    auto* shape = dynamic_cast<EshContentBase*>(&object);
    if (!shape) Throw(EshError::WrongObjectKind);
    EshContentRecordSet& records = shape->GetRecords();
    auto* fullShape = dynamic_cast<EshShape*>(&object);
    EshContainer container(EshRecordType::SpContainer);
    ReadInto(container, CurrentHeader());
    for (uint32_t i = 0; i < container.GetChildCount(); ++i) {
        const EshHeader h = *container.GetChildHeader(i);
        switch (h.type) {
            case EshRecordType::Sp: ReadInto(records.shape, h); break;
            case EshRecordType::Opt: ReadInto(records.primary, h); break;
            case EshRecordType::TertiaryOpt: ReadInto(records.tertiary, h); break;
            case EshRecordType::QuickTimeData:
                if (fullShape) ReadInto(fullShape->GetSecondaryRecord(), h);
                break;
            case EshRecordType::ChildAnchor: {
                EshChildAnchor anchor;
                ReadInto(anchor, h);
                CopyAnchor(anchor, records);
                break;
            }
            case EshRecordType::ClientAnchor: ReadClientAnchor(object, h); break;
            case EshRecordType::ClientData: ReadClientData(object, h); break;
            case EshRecordType::ClientTextbox: ReadClientTextbox(object, h); break;
            case EshRecordType::DeletedPspl: break;
            default: Throw(EshError::StructuralError);
        }
    }
}

void EshBinaryReader::ReadGroup(EshObject& object) {
    auto* group = dynamic_cast<EshGroup*>(&object);
    if (!group) Throw(EshError::WrongObjectKind);
    EshContentRecordSet& records = group->GetRecords();
    EshContainer container(EshRecordType::SpContainer);
    ReadInto(container, CurrentHeader());
    for (uint32_t i = 0; i < container.GetChildCount(); ++i) {
        const EshHeader h = *container.GetChildHeader(i);
        switch (h.type) {
            case EshRecordType::Spgr:
                if (!group->GetChildRectRecord()) group->CreateChildRect();
                ReadInto(*group->GetChildRectRecord(), h);
                break;
            case EshRecordType::Sp: ReadInto(records.shape, h); break;
            case EshRecordType::Opt: ReadInto(records.primary, h); break;
            case EshRecordType::TertiaryOpt: ReadInto(records.tertiary, h); break;
            case EshRecordType::ChildAnchor: {
                EshChildAnchor anchor;
                ReadInto(anchor, h);
                CopyAnchor(anchor, records);
                break;
            }
            case EshRecordType::ClientAnchor: ReadClientAnchor(object, h); break;
            case EshRecordType::ClientData: ReadClientData(object, h); break;
            default: break;
        }
    }
}
