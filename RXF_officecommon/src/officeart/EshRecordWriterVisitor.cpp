// Payload layouts of the OfficeArt records as written; the counts that a payload
// carries are those of the lists held, and a picture-store entry's size and
// offset are patched once its picture has been written after it.
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "RXF_officecommon/src/officeart/EshStreamIo.h"

using namespace EshIo;

EshRecordWriterVisitor::~EshRecordWriterVisitor() { delete m_client; }

void EshRecordWriterVisitor::SetClientVisitor(EshClientDataModelVisitor* client) {
    if (client == m_client) return;
    delete m_client;
    m_client = client;
}

SsrwOOStream& EshRecordWriterVisitor::Out() {
    if (!m_stream) throw CsException(EshError::NoStream);
    return *m_stream;
}

void EshRecordWriterVisitor::WriteHeader(const EshHeader& h) {
    SsrwOOStream& s = Out();
    SeekTo(s, h.position);
    WriteU16(s, h.type == 0x138B ? 0 : h.GetVersionInstanceWord());
    WriteU16(s, h.type);
    WriteU32(s, h.length);
}

void EshRecordWriterVisitor::BeginHeader(EshHeader& h) {
    h.position = Out().Tell();
    WriteHeader(h);
}

void EshRecordWriterVisitor::EndHeader(EshHeader& h) {
    SsrwOOStream& s = Out();
    const uint32_t here = s.Tell();
    h.length = here - h.position - 8;
    WriteHeader(h);
    SeekTo(s, here);
}

void EshRecordWriterVisitor::WriteRecord(EshRecord& record) {
    EshHeader h = record.GetHeader();
    BeginHeader(h);
    record.Accept(*this);
    h.instance = static_cast<uint16_t>(record.GetInstance());
    if (dynamic_cast<EshOpt*>(&record)) h.version = 3;
    EndHeader(h);
}

bool EshRecordWriterVisitor::AcceptVisitorVisitor(EshVisitorVisitor& dispatcher) {
    if (m_client) {
        const uint32_t before = Out().Tell();
        if (!dispatcher.VisitVisitor(*m_client)) return false;
        if (Out().Tell() != before) return true;
    }
    return dispatcher.VisitVisitor(static_cast<EshDataModelVisitor&>(*this));
}

bool EshRecordWriterVisitor::Visit(EshAlignRule& r) {
    SsrwOOStream& s = Out();
    WriteU32(s, r.ruleId);
    WriteU32(s, (r.firstAlignment & 0x0F) | ((r.secondAlignment & 0x0F) << 4) | (r.flag ? 0x200u : 0));
    WriteU32(s, r.shapeIds.GetCount());
    for (unsigned long id : r.shapeIds) WriteU32(s, static_cast<uint32_t>(id));
    return true;
}

bool EshRecordWriterVisitor::Visit(EshArcRule& r) {
    WriteU32(Out(), r.ruleId);
    WriteU32(Out(), r.shapeId);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshCalloutRule& r) {
    WriteU32(Out(), r.ruleId);
    WriteU32(Out(), r.shapeId);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshConnectorRule& r) {
    for (uint32_t v : {r.ruleId, r.shapeA, r.shapeB, r.connector, r.siteA, r.siteB}) WriteU32(Out(), v);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshDeletedPspl& r) {
    WriteU32(Out(), (r.shapeId & 0x3FFFFFFF) | (r.flag ? 1u << 30 : 0) | (r.fLast ? 1u << 31 : 0));
    return true;
}

bool EshRecordWriterVisitor::Visit(EshDg& r) {
    WriteU32(Out(), r.shapeCount);
    WriteU32(Out(), r.lastShapeId);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshDgg& r) {
    SsrwOOStream& s = Out();
    for (uint32_t v : {r.spidMax, r.cidcl, r.cspSaved, r.cdgSaved}) WriteU32(s, v);
    for (const EshDgg::EshIdCluster& c : r.clusters) {
        WriteU32(s, c.dgid);
        WriteU32(s, c.cspidCur);
    }
    return true;
}

bool EshRecordWriterVisitor::Visit(EshOpt& r) {
    r.WritePayload(Out());
    return true;
}

bool EshRecordWriterVisitor::Visit(EshRectAtom& r) {
    SsrwOOStream& s = Out();
    if (r.GetType() == EshRecordType::ClientAnchor && r.GetPosition() == 0) {
        for (long v : {r.rect.top(), r.rect.left(), r.rect.right(), r.rect.bottom()})
            WriteU16(s, static_cast<uint16_t>(v));
        return true;
    }
    for (long v : {r.rect.left(), r.rect.top(), r.rect.right(), r.rect.bottom()}) WriteS32(s, static_cast<int32_t>(v));
    return true;
}

bool EshRecordWriterVisitor::Visit(EshRegroupItems& r) {
    for (const EshRegroupItems::Item& item : r.items) {
        WriteU16(Out(), item.newId);
        WriteU16(Out(), item.oldId);
    }
    r.SetInstance(static_cast<uint16_t>(r.items.GetCount()));
    return true;
}

bool EshRecordWriterVisitor::Visit(EshSelection& r) {
    SsrwOOStream& s = Out();
    WriteU32(s, r.shapeIds.GetCount());
    WriteU32(s, r.selectionKind);
    WriteU32(s, r.focusShapeId);
    for (unsigned long id : r.shapeIds) WriteU32(s, static_cast<uint32_t>(id));
    return true;
}

bool EshRecordWriterVisitor::Visit(EshSp& r) {
    WriteU32(Out(), r.shapeId);
    WriteU32(Out(), r.GetFlagsWord());
    return true;
}

namespace {

template <class R>
void WriteColours(SsrwOOStream& s, R& r) {
    for (const EshColor& c : r.colors) WriteU32(s, EshColorToOperand(c));
    r.SetInstance(static_cast<uint16_t>(r.colors.GetCount()));
}

}  // namespace

bool EshRecordWriterVisitor::Visit(EshColorMRU& r) {
    WriteColours(Out(), r);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshSplitMenuColors& r) {
    WriteColours(Out(), r);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshRawAtom& r) {
    WriteBytes(Out(), r.GetData().bytes, r.GetData().size);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshQuickTimeData& r) {
    WriteU16(Out(), 0xC112);
    WriteU32(Out(), r.GetData().size);
    WriteBytes(Out(), r.GetData().bytes, r.GetData().size);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshBSE& r) {
    SsrwOOStream& s = Out();
    WriteU8(s, r.GetWin32BlipType());
    WriteU8(s, r.GetMacBlipType());
    WriteBytes(s, r.GetUid(), 16);
    WriteU16(s, r.GetTag());
    const uint32_t sizeAt = s.Tell();
    WriteU32(s, r.GetBlipSize());
    WriteU32(s, r.GetRefCount());
    WriteU32(s, static_cast<uint32_t>(r.GetDelayOffset()));
    WriteU8(s, r.GetUsage());
    WriteU8(s, r.GetNameLength());
    WriteU8(s, r.GetUnused2());
    WriteU8(s, r.GetUnused3());
    // The name as the reader takes it: units up to and including the first zero,
    // at most the length field's count, so that what follows is found again.
    for (uint32_t i = 0; i < r.GetNameLength(); ++i) {
        const char16_t unit = r.GetName() ? r.GetName()[i] : 0;
        WriteU16(s, static_cast<uint16_t>(unit));
        if (unit == 0) break;
    }
    if (EshBlip* blip = r.GetBlip()) {
        const uint32_t blipAt = s.Tell();
        WriteRecord(*blip);
        const uint32_t end = s.Tell();
        r.SetBlipSize(end - blipAt);
        r.SetDelayOffset(static_cast<int32_t>(blipAt));
        SeekTo(s, sizeAt);
        WriteU32(s, r.GetBlipSize());
        WriteU32(s, r.GetRefCount());
        WriteU32(s, static_cast<uint32_t>(r.GetDelayOffset()));
        SeekTo(s, end);
    }
    return true;
}

namespace {

template <class Info>
void WriteBitmapBlip(SsrwOOStream& s, const EshBlip& blip, const Info& info) {
    WriteBytes(s, blip.uid, 16);
    if (blip.GetInstance() & 1) WriteBytes(s, info.uid, 16);
    WriteU8(s, info.tag);
    WriteBytes(s, info.data.bytes, info.data.size);
}

}  // namespace

bool EshRecordWriterVisitor::Visit(EshBitmapBlip& r) {
    WriteBitmapBlip(Out(), r, r.info);
    return true;
}

bool EshRecordWriterVisitor::Visit(EshDibBlip& r) {
    WriteBitmapBlip(Out(), r, r.info);
    return true;
}

void EshRecordWriterVisitor::WriteMetafileInfo(const EshMetafileBlipInfo& info) {
    SsrwOOStream& s = Out();
    if (info.instance & 1) WriteBytes(s, info.uid, 16);
    WriteU32(s, info.uncompressedSize);
    for (long v : {info.bounds.left(), info.bounds.top(), info.bounds.right(), info.bounds.bottom()})
        WriteS32(s, static_cast<int32_t>(v));
    WriteS32(s, static_cast<int32_t>(info.sizeEmu.x()));
    WriteS32(s, static_cast<int32_t>(info.sizeEmu.y()));
    WriteU32(s, info.savedSize);
    WriteU8(s, info.compression);
    WriteU8(s, info.filter);
    WriteBytes(s, info.data.bytes, info.data.size);
}

bool EshRecordWriterVisitor::Visit(EshMetafileBlip& r) {
    WriteBytes(Out(), r.uid, 16);
    WriteMetafileInfo(r.GetInfo());
    const uint16_t extra = r.extraInfo.instance;
    if (extra > 1 && extra != 4094 && extra != 4095) {
        WriteU16(Out(), extra);
        WriteMetafileInfo(r.extraInfo);
    }
    return true;
}
