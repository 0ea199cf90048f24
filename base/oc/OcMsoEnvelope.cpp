// Reading the mail envelope through the stream's typed reads and writing the
// fixed envelope; every buffer sized by a count from the file is checked against
// the bytes the stream has left before it is allocated.
#include "base/oc/OcMsoEnvelope.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "base/cfb/SsrwLib.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/ChByteOrder.h"
#include "base/core/CsException.h"

namespace {

constexpr uint16_t kEnvelopeMark = 0xF01A;
constexpr uint16_t kAsciiTextTag = 0x300B;

// The stream's own end-of-data code when fewer than n bytes are left.
void Need(SsrwOOStream* stream, uint64_t n) {
    if (n > stream->Remaining()) throw CsException(SSRW_END_OF_STREAM);
}

void ReadExactly(SsrwOOStream* stream, uint8_t* bytes, uint32_t n) {
    if (n == 0) return;
    uint32_t got = n;
    stream->Read(bytes, got);
    if (got != n) throw CsException(SSRW_END_OF_STREAM);
}

// A count of 0 reads a 16-bit count first, and a count of 0 there leaves the
// string as it was; otherwise up to count characters, a NUL ending early.
void ReadText(SsrwOOStream* stream, CsString& out, uint32_t count, bool wide) {
    if (count == 0) {
        count = stream->ReadUInt16();
        if (count == 0) return;
    }
    std::u16string units;
    units.reserve(std::min<uint32_t>(count, stream->Remaining() / (wide ? 2 : 1)));
    for (uint32_t i = 0; i < count; ++i) {
        char16_t c = wide ? stream->ReadWChar() : char16_t(stream->ReadUInt8());
        if (c == 0) break;
        units.push_back(c);
    }
    out = CsString(units.data(), uint32_t(units.size()));
}

void ReadRecord(SsrwOOStream* stream, OcContact& contact) {
    uint8_t type = stream->ReadUInt8();
    stream->ReadUInt8();
    uint16_t tag = stream->ReadUInt16();
    std::unique_ptr<OcMailRecord> record(OcCreateMailRecord(type, tag));
    OcMailRecord* raw = record.get();
    contact.records.Append(raw);
    record.release();
    if (type == 0) {
        stream->ReadUInt16();
        return;
    }
    // Without a record its size is unknown, and nothing after it can be found.
    if (!raw) throw CsException(OcError::BadEnvelope);
    raw->tag = tag;
    OcMailRecordParserVisitor parser(stream);
    raw->Accept(parser);
}

void ReadContacts(SsrwOOStream* stream, ChVector<OcContact*>& list) {
    uint32_t contacts = stream->ReadUInt32();
    for (uint32_t i = 0; i < contacts; ++i) {
        std::unique_ptr<OcContact> contact(new OcContact);
        OcContact* raw = contact.get();
        list.Append(raw);
        contact.release();
        uint32_t records = stream->ReadUInt32();
        stream->ReadUInt32();
        for (uint32_t j = 0; j < records; ++j) ReadRecord(stream, *raw);
    }
}

void ReadAddressEntry(SsrwOOStream* stream, OcMsoEnvelope::AddressEntry& entry, uint32_t length) {
    stream->ReadUInt32();
    ReadExactly(stream, entry.identifier, sizeof entry.identifier);
    entry.flags = stream->ReadUInt16();
    entry.flags2 = stream->ReadUInt16();
    uint32_t fixed = 24;
    if (entry.flags & 0x0001) {
        stream->ReadUInt32();
        fixed = 28;
    }
    // An entry shorter than its own fixed part cannot hold its text.
    if (length < fixed) throw CsException(OcError::BadEnvelope);
    uint32_t textBytes = length - fixed;
    if (entry.flags2 & 0x1000)
        ReadText(stream, entry.firstText, textBytes / 2, true);
    else
        ReadText(stream, entry.firstText, textBytes, false);
    uint16_t second = stream->ReadUInt16();
    if (second != 0) ReadText(stream, entry.secondText, second, true);
}

template <class T>
void DeleteAll(ChVector<T*>& list) {
    for (T*& item : list) {
        delete item;
        item = nullptr;
    }
    list.RemoveAll();
}

}  // namespace

void MR_1::Accept(OcMailRecordVisitor& visitor) { visitor.Visit(*this); }
void MR_2::Accept(OcMailRecordVisitor& visitor) { visitor.Visit(*this); }
void MR_3::Accept(OcMailRecordVisitor& visitor) { visitor.Visit(*this); }
void MR_4::Accept(OcMailRecordVisitor& visitor) { visitor.Visit(*this); }
void MR_Ascii::Accept(OcMailRecordVisitor& visitor) { visitor.Visit(*this); }
void MR_Unicode::Accept(OcMailRecordVisitor& visitor) { visitor.Visit(*this); }
void MR_Blob::Accept(OcMailRecordVisitor& visitor) { visitor.Visit(*this); }

void OcMailRecordParserVisitor::Visit(MR_4& record) {
    ReadExactly(stream, record.first, sizeof record.first);
    ReadExactly(stream, record.second, sizeof record.second);
}

void OcMailRecordParserVisitor::Visit(MR_3& record) { record.value = stream->ReadUInt16(); }

void OcMailRecordParserVisitor::Visit(MR_Ascii& record) {
    uint16_t n = stream->ReadUInt16();
    delete[] record.text;
    record.text = nullptr;
    record.text = new char[size_t(n) + 1]();
    uint32_t got = n;
    if (n) stream->ReadString(got, record.text);
    record.text[std::min<uint32_t>(got, n)] = 0;
}

void OcMailRecordParserVisitor::Visit(MR_Unicode& record) {
    uint16_t n = stream->ReadUInt16();
    delete[] record.text;
    record.text = nullptr;
    uint32_t units = n / 2;
    record.text = new char16_t[units + 1]();
    for (uint32_t i = 0; i < units; ++i) {
        char16_t c = stream->ReadWChar();
        record.text[i] = c;
        if (c == 0) break;
    }
}

void OcMailRecordParserVisitor::Visit(MR_Blob& record) {
    uint16_t n = stream->ReadUInt16();
    delete[] record.bytes;
    record.bytes = nullptr;
    record.count = 0;
    Need(stream, n);
    record.bytes = new uint8_t[n ? n : 1];
    ReadExactly(stream, record.bytes, n);
    record.count = n;
}

void OcMailRecordParserVisitor::Visit(MR_1& record) { record.value = stream->ReadUInt32(); }

void OcMailRecordParserVisitor::Visit(MR_2& record) {
    record.low = stream->ReadUInt32();
    record.high = stream->ReadUInt32();
}

OcMailRecord* OcCreateMailRecord(uint8_t type, uint16_t tag) {
    OcMailRecord* record = nullptr;
    switch (type) {
        case 2:
            if (tag == kAsciiTextTag)
                record = new MR_Ascii;
            else
                record = new MR_Blob;
            break;
        case 3:
        case 10: record = new MR_1; break;
        case 4: record = new MR_4; break;
        case 11: record = new MR_3; break;
        case 31: record = new MR_Unicode; break;
        case 64: record = new MR_2; break;
        default: return nullptr;
    }
    record->type = type;
    record->tag = tag;
    return record;
}

OcContact::~OcContact() { DeleteAll(records); }

OcMsoEnvelope::~OcMsoEnvelope() {
    DeleteAll(contactsA);
    DeleteAll(contactsB);
    DeleteAll(contactsC);
    DeleteAll(attachments);
}

void OcParseMsoEnvelope(OcMsoEnvelope& envelope, SsrwOOStream* stream, uint32_t position, uint32_t length) {
    if (length == 0) {
        envelope.present = false;
        return;
    }
    if (!stream) throw CsException(CsError::MissingObject);
    envelope.present = true;
    if (position > uint32_t(INT32_MAX) - 20) throw CsException(OcError::BadEnvelope);
    stream->Seek(int32_t(position), 0);
    if (stream->ReadUInt16() != kEnvelopeMark) throw CsException(OcError::BadEnvelope);
    stream->Seek(int32_t(position + 20), 0);

    envelope.value1 = stream->ReadUInt32();
    stream->ReadUInt32();
    envelope.value4 = stream->ReadUInt32();
    ReadText(stream, envelope.text1, 0, true);

    uint32_t entryLength = stream->ReadUInt32();
    if (entryLength == 0)
        stream->ReadUInt16();
    else
        ReadAddressEntry(stream, envelope.addressEntry, entryLength);
    if (stream->ReadUInt16() == 0) stream->ReadUInt16();

    envelope.value3 = stream->ReadUInt32();
    envelope.value2 = stream->ReadUInt32();
    stream->ReadUInt32();
    stream->ReadUInt32();
    envelope.value5 = stream->ReadUInt32();
    envelope.value6 = stream->ReadUInt32();
    ReadText(stream, envelope.text2, 0, true);
    stream->ReadUInt32();
    envelope.value7 = stream->ReadUInt32();
    ReadText(stream, envelope.text3, 0, true);
    ReadText(stream, envelope.text4, 0, false);

    ChVector<OcContact*>* lists[] = {&envelope.contactsA, &envelope.contactsC, &envelope.contactsB};
    for (ChVector<OcContact*>* list : lists) {
        stream->ReadUInt32();
        stream->ReadUInt32();
        ReadContacts(stream, *list);
    }

    uint32_t attachments = stream->ReadUInt32();
    for (uint32_t i = 0; i < attachments; ++i) {
        stream->ReadUInt32();
        std::unique_ptr<OcMsoEnvelope::Attachment> attachment(new OcMsoEnvelope::Attachment);
        OcMsoEnvelope::Attachment* raw = attachment.get();
        envelope.attachments.Append(raw);
        attachment.release();
        uint8_t nameCount = stream->ReadUInt8();
        ReadText(stream, raw->name, nameCount, true);
        uint32_t size = stream->ReadUInt32();
        stream->ReadUInt32();
        Need(stream, size);
        raw->data = new uint8_t[size ? size : 1];
        ReadExactly(stream, raw->data, size);
        raw->size = size;
    }

    uint32_t bodyBytes = stream->ReadUInt32();
    Need(stream, bodyBytes);
    std::unique_ptr<uint8_t[]> body(new uint8_t[bodyBytes ? bodyBytes : 1]);
    ReadExactly(stream, body.get(), bodyBytes);
    // Byte by byte, NUL bytes included.
    envelope.body = CsString();
    if (bodyBytes) {
        envelope.body.SetLength(bodyBytes);
        char16_t* units = envelope.body.GetBuffer();
        for (uint32_t i = 0; i < bodyBytes; ++i) units[i] = char16_t(body[i]);
    }
}

void OcWriteMsoEnvelopeData(const OcMsoEnvelope& envelope, SsrwOOStream* stream) {
    if (!stream) throw CsException(CsError::MissingObject);
    static const uint8_t kHeader[16] = {0x1A, 0xF0, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    static const char16_t kSubject[] = u"Follow up";
    uint8_t out[144] = {};
    uint8_t* p = out;
    auto u16 = [&p](uint16_t v) {
        ChWriteUInt16LE(v, p);
        p += 2;
    };
    auto u32 = [&p](uint32_t v) {
        ChWriteUInt32LE(v, p);
        p += 4;
    };
    std::copy(kHeader, kHeader + 16, p);
    p += 16;
    u32(8);
    u32(envelope.value1);
    u32(2);
    u32(OcMsoEnvelope::kUnsetValue);
    u16(9);
    for (int i = 0; i < 9; ++i) u16(uint16_t(kSubject[i]));
    u16(0);
    u32(0);
    u16(0);
    u16(0);
    u32(OcMsoEnvelope::kUnsetValue);
    u32(OcMsoEnvelope::kUnsetValue);
    for (int i = 0; i < 4; ++i) u32(0);
    u16(0);
    u32(0);
    u16(1);
    u16(0);
    u16(0);
    u16(0);
    for (int i = 0; i < 3; ++i) {
        u32(0xDCCA0123);
        u32(1);
        u32(0);
    }
    u32(0);
    u32(0);
    uint32_t n = uint32_t(p - out);
    uint32_t written = n;
    stream->Write(out, written);
    if (written != n) throw CsException(CsError::ShortWrite);
}
