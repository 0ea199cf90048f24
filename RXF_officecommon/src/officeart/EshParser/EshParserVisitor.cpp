// Payload layouts of the OfficeArt records as read. Counts read from a payload
// are checked against what the stream still holds before anything is sized for
// them; picture bytes and names are bounded the same way.
#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"

#include <memory>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "RXF_officecommon/src/officeart/EshStreamIo.h"
#include "base/core/ChByteOrder.h"
#include "base/core/ChLog.h"

namespace {

const char kSource[] = "src/officeart/EshParser/EshParserVisitor";

void ReadUid(SsrwOOStream& s, uint8_t (&uid)[16]) {
    EshIo::NeedBytes(s, 16);
    uint32_t n = 16;
    s.Read(uid, n);
}

}  // namespace

EshParserVisitor::EshParserVisitor(SsrwOOStream& stream, EshObjectFactory* factory)
    : m_stream(stream), m_factory(factory) {
    m_color.SetUnset();
}

EshParserVisitor::~EshParserVisitor() { delete m_client; }

void EshParserVisitor::SetClientVisitor(EshClientDataModelVisitor* client) {
    if (client == m_client) return;
    delete m_client;
    m_client = client;
}

bool EshParserVisitor::AcceptVisitorVisitor(EshVisitorVisitor& dispatcher) {
    if (m_client) {
        const uint32_t before = m_stream.Tell();
        if (!dispatcher.VisitVisitor(*m_client)) return false;
        if (m_stream.Tell() != before) return true;
    }
    return dispatcher.VisitVisitor(static_cast<EshDataModelVisitor&>(*this));
}

void EshParserVisitor::ReadHeader(EshHeader& out, uint32_t position) {
    if (position == 0xFFFFFFFFu) position = m_stream.Tell();
    else EshIo::SeekTo(m_stream, position);
    out.SetVersionInstanceWord(m_stream.ReadUInt16());
    out.type = m_stream.ReadUInt16();
    out.length = m_stream.ReadUInt32();
    out.position = position;
}

void EshParserVisitor::ReadBytes(OcBinaryData& data, uint32_t n) {
    if (n > m_stream.Remaining()) n = m_stream.Remaining();
    data.Allocate(n);
    uint32_t count = n;
    if (n) m_stream.Read(data.bytes, count);
    data.size = count;
}

void EshParserVisitor::SeekPayload(const EshRecord& r) { EshIo::SeekTo(m_stream, r.GetHeader().PayloadStart()); }

void EshParserVisitor::CheckRecordEnd(const EshRecord& r) {
    const uint64_t end = r.GetHeader().RecordEnd();
    if (m_stream.Tell() == end) return;
    ChLogMessage("Esher Record Length NOT as expected!\n", ChLogCategoryDrawing, ChLogError, kSource, __LINE__);
    EshIo::SeekTo(m_stream, end);
}

void EshParserVisitor::ReadCount32(uint32_t n, uint32_t bytesEach) {
    EshIo::NeedBytes(m_stream, static_cast<uint64_t>(n) * bytesEach);
}

bool EshParserVisitor::VisitAtom(EshAtom& atom) {
    SeekPayload(atom);
    EshIo::SeekTo(m_stream, atom.GetHeader().RecordEnd());
    CheckRecordEnd(atom);
    return true;
}

bool EshParserVisitor::VisitContainer(EshContainer& c) {
    SeekPayload(c);
    c.DeleteChildren();
    const uint64_t end = c.GetHeader().RecordEnd();
    uint64_t pos = c.GetHeader().PayloadStart();
    // A child needs a whole header inside the container.
    while (pos + 8 <= end) {
        EshHeader h;
        ReadHeader(h, static_cast<uint32_t>(pos));
        c.AddChildHeader(h);
        pos += static_cast<uint64_t>(h.length) + 8;
    }
    EshIo::SeekTo(m_stream, end);
    CheckRecordEnd(c);
    return true;
}

bool EshParserVisitor::Visit(EshAlignRule& r) {
    SeekPayload(r);
    r.ruleId = m_stream.ReadUInt32();
    const uint32_t w = m_stream.ReadUInt32();
    r.firstAlignment = w & 0x0F;
    r.secondAlignment = (w >> 4) & 0x0F;
    r.flag = (w >> 9) & 1;
    const uint32_t n = m_stream.ReadUInt32();
    ReadCount32(n, 4);
    r.shapeIds.RemoveAll();
    for (uint32_t i = 0; i < n; ++i) r.shapeIds.Append(m_stream.ReadUInt32());
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshArcRule& r) {
    SeekPayload(r);
    r.ruleId = m_stream.ReadUInt32();
    r.shapeId = m_stream.ReadUInt32();
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshCalloutRule& r) {
    SeekPayload(r);
    r.ruleId = m_stream.ReadUInt32();
    r.shapeId = m_stream.ReadUInt32();
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshConnectorRule& r) {
    SeekPayload(r);
    r.ruleId = m_stream.ReadUInt32();
    r.shapeA = m_stream.ReadUInt32();
    r.shapeB = m_stream.ReadUInt32();
    r.connector = m_stream.ReadUInt32();
    r.siteA = m_stream.ReadUInt32();
    r.siteB = m_stream.ReadUInt32();
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshDg& r) {
    SeekPayload(r);
    r.shapeCount = m_stream.ReadUInt32();
    r.lastShapeId = m_stream.ReadUInt32();
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshDgg& r) {
    SeekPayload(r);
    r.spidMax = m_stream.ReadUInt32();
    r.cidcl = m_stream.ReadUInt32();
    r.cspSaved = m_stream.ReadUInt32();
    r.cdgSaved = m_stream.ReadUInt32();
    r.clusters.RemoveAll();
    // The cluster count follows from the record's length, not from cidcl.
    if (r.GetLength() >= 24) {
        const uint32_t n = (r.GetLength() - 16) / 8;
        ReadCount32(n, 8);
        for (uint32_t i = 0; i < n; ++i) {
            EshDgg::EshIdCluster c;
            c.dgid = m_stream.ReadUInt32();
            c.cspidCur = m_stream.ReadUInt32();
            r.clusters.Append(c);
        }
    }
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshDeletedPspl& r) {
    SeekPayload(r);
    const uint32_t w = m_stream.ReadUInt32();
    r.shapeId = w & 0x3FFFFFFF;
    r.flag = (w >> 30) & 1;
    r.fLast = (w >> 31) & 1;
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshSp& r) {
    SeekPayload(r);
    r.shapeId = m_stream.ReadUInt32();
    r.SetFlagsWord(m_stream.ReadUInt32());
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshRectAtom& r) {
    SeekPayload(r);
    if (r.GetLength() == 8) {
        const long top = m_stream.ReadInt16();
        const long left = m_stream.ReadInt16();
        const long right = m_stream.ReadInt16();
        const long bottom = m_stream.ReadInt16();
        r.rect.Set(left, top, right, bottom);
    } else if (r.GetLength() == 16) {
        const long left = m_stream.ReadInt32();
        const long top = m_stream.ReadInt32();
        const long right = m_stream.ReadInt32();
        const long bottom = m_stream.ReadInt32();
        r.rect.Set(left, top, right, bottom);
    } else {
        r.rect.Set(0, 0, 0, 0);
    }
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshRegroupItems& r) {
    SeekPayload(r);
    const uint32_t n = r.GetHeader().instance;
    ReadCount32(n, 4);
    r.items.RemoveAll();
    for (uint32_t i = 0; i < n; ++i) {
        EshRegroupItems::Item item;
        item.newId = m_stream.ReadUInt16();
        item.oldId = m_stream.ReadUInt16();
        r.items.Append(item);
    }
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshSelection& r) {
    SeekPayload(r);
    const uint32_t n = m_stream.ReadUInt32();
    r.selectionKind = m_stream.ReadUInt32();
    r.focusShapeId = m_stream.ReadUInt32();
    ReadCount32(n, 4);
    r.shapeIds.RemoveAll();
    for (uint32_t i = 0; i < n; ++i) r.shapeIds.Append(m_stream.ReadUInt32());
    CheckRecordEnd(r);
    return true;
}

namespace {

template <class R>
void ReadColours(SsrwOOStream& s, R& r, EshColor& scratch) {
    const uint32_t n = r.GetHeader().instance;
    EshIo::NeedBytes(s, static_cast<uint64_t>(n) * 4);
    r.colors.RemoveAll();
    for (uint32_t i = 0; i < n; ++i) {
        EshColorFromOperand(s.ReadUInt32(), scratch);
        r.colors.Append(scratch);
    }
}

}  // namespace

bool EshParserVisitor::Visit(EshColorMRU& r) {
    SeekPayload(r);
    ReadColours(m_stream, r, m_color);
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshSplitMenuColors& r) {
    SeekPayload(r);
    ReadColours(m_stream, r, m_color);
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshOpt& r) {
    SeekPayload(r);
    r.ReadPayload(m_stream);
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshRawAtom& r) {
    SeekPayload(r);
    ReadBytes(r.GetData(), r.GetLength());
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshQuickTimeData& r) {
    SeekPayload(r);
    if (m_stream.ReadUInt16() != 0xC112)
        ChLogMessage("A new kind of unknown word has been found for a Quick Time data atom.", ChLogCategoryDrawing,
                     ChLogMessageType, nullptr, 0);
    const uint32_t n = m_stream.ReadUInt32();
    if (static_cast<uint64_t>(n) + 6 != r.GetLength())
        ChLogMessage("Quick time data has invalid length.", ChLogCategoryDrawing, ChLogWarning, kSource, __LINE__);
    ReadBytes(r.GetData(), n);
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshBSE& r) {
    SeekPayload(r);
    r.SetWin32BlipType(m_stream.ReadUInt8());
    r.SetMacBlipType(m_stream.ReadUInt8());
    EshIo::NeedBytes(m_stream, 16);
    uint32_t uidBytes = 16;
    m_stream.Read(r.GetUid(), uidBytes);
    r.SetTag(m_stream.ReadUInt16());
    r.SetBlipSize(m_stream.ReadUInt32());
    r.SetRefCount(m_stream.ReadUInt32());
    r.SetDelayOffset(static_cast<int32_t>(m_stream.ReadUInt32()));
    r.SetUsage(m_stream.ReadUInt8());
    r.SetNameLength(m_stream.ReadUInt8());
    r.SetUnused2(m_stream.ReadUInt8());
    r.SetUnused3(m_stream.ReadUInt8());
    const uint32_t nameLength = r.GetNameLength();
    if (nameLength) {
        // Held until the entry takes it, so that a failed read frees it.
        std::unique_ptr<char16_t[]> pending(new char16_t[nameLength + 1]());
        uint32_t count = nameLength;
        m_stream.ReadWString(count, pending.get());
        r.SetName(pending.release());
    }
    if (m_stream.Tell() + 8ull <= r.GetHeader().RecordEnd()) {
        EshHeader h;
        ReadHeader(h, 0xFFFFFFFFu);
        // A picture declared larger than its entry would be read from the records after it.
        if (h.RecordEnd() > r.GetHeader().RecordEnd()) throw CsException(EshError::StructuralError);
        std::unique_ptr<EshObject> object(m_factory ? m_factory->Create(h.type, h.version) : nullptr);
        if (auto* blip = dynamic_cast<EshBlip*>(object.get())) {
            blip->SetHeader(h);
            blip->Accept(*this);
            object.release();
            r.SetBlip(blip);
        }
    }
    CheckRecordEnd(r);
    return true;
}

void EshParserVisitor::ReadMetafileInfo(EshMetafileBlipInfo& info) {
    if (info.HasSecondUid()) ReadUid(m_stream, info.uid);
    info.uncompressedSize = m_stream.ReadUInt32();
    const long left = m_stream.ReadInt32();
    const long top = m_stream.ReadInt32();
    const long right = m_stream.ReadInt32();
    const long bottom = m_stream.ReadInt32();
    info.bounds.Set(left, top, right, bottom);
    const long x = m_stream.ReadInt32();
    const long y = m_stream.ReadInt32();
    info.sizeEmu.Set(x, y);
    info.savedSize = m_stream.ReadUInt32();
    info.compression = m_stream.ReadUInt8();
    info.filter = m_stream.ReadUInt8();
    ReadBytes(info.data, info.savedSize);
}

bool EshParserVisitor::Visit(EshMetafileBlip& r) {
    SeekPayload(r);
    ReadUid(m_stream, r.uid);
    ReadMetafileInfo(r.GetInfo());
    if (m_stream.Tell() < r.GetHeader().RecordEnd()) {
        r.extraInfo.instance = m_stream.ReadUInt16();
        ReadMetafileInfo(r.extraInfo);
    } else {
        r.extraInfo.instance = 0xFFE;
    }
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshBitmapBlip& r) {
    SeekPayload(r);
    ReadUid(m_stream, r.uid);
    EshBitmapBlipInfo& info = r.GetInfo();
    if (info.HasSecondUid()) ReadUid(m_stream, info.uid);
    info.tag = m_stream.ReadUInt8();
    const uint64_t end = r.GetHeader().RecordEnd();
    ReadBytes(info.data, m_stream.Tell() < end ? static_cast<uint32_t>(end - m_stream.Tell()) : 0);
    CheckRecordEnd(r);
    return true;
}

bool EshParserVisitor::Visit(EshDibBlip& r) {
    SeekPayload(r);
    ReadUid(m_stream, r.uid);
    EshDibBlipInfo& info = r.GetInfo();
    if (info.HasSecondUid()) ReadUid(m_stream, info.uid);
    info.tag = m_stream.ReadUInt8();
    const uint64_t end = r.GetHeader().RecordEnd();
    ReadBytes(info.data, m_stream.Tell() < end ? static_cast<uint32_t>(end - m_stream.Tell()) : 0);
    DecodeDib(info);
    CheckRecordEnd(r);
    return true;
}

// The bitmap header and palette at the start of the picture bytes; decoding stops
// quietly where the bytes end (the bytes themselves are kept whole).
void EshParserVisitor::DecodeDib(EshDibBlipInfo& info) {
    const uint8_t* p = info.data.bytes;
    const uint32_t size = info.data.size;
    uint32_t at = 0;
    auto has = [&](uint32_t n) { return static_cast<uint64_t>(at) + n <= size; };
    auto u32 = [&] {
        const uint32_t v = ChReadUInt32LE(p + at);
        at += 4;
        return v;
    };
    auto u16 = [&] {
        const uint16_t v = ChReadUInt16LE(p + at);
        at += 2;
        return v;
    };
    info.DibPaletteReserve(0);
    if (!has(4)) return;
    const uint32_t h = info.headerSize = u32();
    if (h == 12) {
        if (!has(8)) return;
        info.width = u16();
        info.height = u16();
    } else {
        if (!has(12)) return;
        info.width = static_cast<int32_t>(u32());
        info.height = static_cast<int32_t>(u32());
    }
    if (!has(4)) return;
    info.planes = u16();
    info.bitCount = u16();
    if (h > 39) {
        if (!has(24)) return;
        info.compression = u32();
        info.imageSize = u32();
        info.xPelsPerMeter = static_cast<int32_t>(u32());
        info.yPelsPerMeter = static_cast<int32_t>(u32());
        info.colorsUsed = u32();
        info.colorsImportant = u32();
    }
    if (h > 107) {
        if (!has(20 + 36 + 12)) return;
        info.redMask = u32();
        info.greenMask = u32();
        info.blueMask = u32();
        info.alphaMask = u32();
        info.colorSpaceType = u32();
        for (uint32_t& e : info.endpoints) e = u32();
        info.gammaRed = u32();
        info.gammaGreen = u32();
        info.gammaBlue = u32();
    }
    if (h > 123) {
        if (!has(16)) return;
        info.intent = u32();
        info.profileData = u32();
        info.profileSize = u32();
        info.reserved = u32();
    }
    const int16_t colours = static_cast<int16_t>(info.colorsUsed & 0xFFFF);
    if (info.bitCount < 1 || info.bitCount > 8 || colours <= 0) return;
    const uint32_t entrySize = h == 12 ? 3 : 4;
    uint32_t n = static_cast<uint32_t>(colours);
    if ((size - at) / entrySize < n) n = (size - at) / entrySize;
    info.DibPaletteReserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t blue = p[at], green = p[at + 1], red = p[at + 2];
        const uint8_t reserved = entrySize == 4 ? p[at + 3] : 0;
        at += entrySize;
        info.DibPaletteAppend(red, green, blue, reserved);
    }
}
