// Drawing objects' records: OBJ sub-records split from a payload without ever
// reading past it, the TXO flags word, and the owned parts of each record.
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlObjBiff8::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlTxo::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlNote::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlImData::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlSound::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlOleSize::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlCoordList::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

uint16_t XlObjBiff8::ComputeLength() const {
    uint32_t n = 0;
    for (const XlGenericRecord* s : m_subs) n += s->DataSize() + 4;
    return uint16_t(n);
}

void XlObjBiff8::AppendSubRecord(XlGenericRecord* sub) {
    if (!sub) throw CsException(CsError::MissingObject);
    m_subs.Append(sub);
}

void XlObjBiff8::DeleteSubRecords() {
    for (XlGenericRecord* s : m_subs) delete s;
    m_subs.RemoveAll();
}

void XlObjBiff8::ReleaseSubRecordData() {
    for (XlGenericRecord* s : m_subs) s->ReleaseData();
}

void XlObjBiff8::ReadSubRecords(const uint8_t* payload, uint32_t length) {
    auto u16 = [payload](uint32_t at) { return uint16_t(payload[at] | payload[at + 1] << 8); };
    // A record that closes with an ftEnd of size 0.
    const bool closed = length >= 4 && u16(length - 4) == kEnd && u16(length - 2) == 0;
    uint32_t p = 0;
    while (p + 4 <= length) {
        const uint16_t type = u16(p);
        const uint16_t size = u16(p + 2);
        p += 4;
        const uint32_t rest = length - p;
        uint32_t held = size <= rest ? size : rest;
        // The ftEnd keeps whatever the record holds behind it (some writers
        // pad), so that it is written back as it came.
        if (type == kEnd) held = rest;
        // A sub-record claiming more than the record holds (a list box's data,
        // whose size field some writers fill with a count of their own): when
        // the record still closes with an ftEnd, the bytes in front of that are
        // this sub-record's and the ftEnd is read as itself.
        const bool overrun = type != kEnd && size > rest;
        if (overrun && closed && rest >= 4) held = rest - 4;
        auto* sub = new XlGenericRecord(XlHeader(type, size, Version()));
        if (held) {
            uint8_t* bytes = new uint8_t[held];
            std::memcpy(bytes, payload + p, held);
            sub->SetData(bytes, held);
        }
        m_subs.Append(sub);
        if (type == kCommon && held >= 6) {
            objectType = u16(p);
            objectId = u16(p + 2);
            options = u16(p + 4);
        }
        p += held;
        if (type == kEnd) return;
        if (overrun && !(closed && rest >= 4)) {
            m_subs.Append(new XlGenericRecord(XlHeader(kEnd, 0, Version())));
            return;
        }
    }
}

void XlTxo::SetFlags(uint16_t flags) {
    const int32_t h = (flags >> 1) & 7;
    horizontal = h == 4 ? 5 : h;
    vertical = ((flags >> 4) & 7) - 1;
    lockText = (flags >> 9) & 1;
}

uint16_t XlTxo::Flags() const {
    const int32_t h = horizontal == 5 ? 4 : horizontal;
    return uint16_t(((h & 7) << 1) | (((vertical + 1) & 7) << 4) | (lockText ? 1 << 9 : 0));
}

void XlCoordList::AppendVertex(XlVertex* v) {
    if (!v) throw CsException(CsError::MissingObject);
    m_vertices.Append(v);
}

void XlCoordList::DeleteVertices() {
    for (XlVertex* v : m_vertices) delete v;
    m_vertices.RemoveAll();
}

void XlGraphicsInfo::AppendObjData(XlObjData* d) {
    if (!d) throw CsException(CsError::MissingObject);
    m_subs.Append(d);
}

void XlGraphicsInfo::ClearObjData() {
    for (XlObjData* d : m_subs) delete d;
    m_subs.RemoveAll();
}

void XlGraphicsInfo::Reset() {
    objectType = kXlNoObject;
    objectId = 0;
    locked = print = autoFill = autoLine = false;
    ClearObjData();
    hasText = false;
    SetText(nullptr);
    textRotation = textVertical = textHorizontal = 0;
    textLocked = false;
    textControl = emptyFont = 0;
    SetTextFormula(nullptr, 0);
    chartPosition = chartLength = 0;
    hasPicture = false;
    picturePosition = pictureLength = pictureFormat = 0;
    pictureEnvironment = 1;
}
