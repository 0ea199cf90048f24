// The mail envelope a binary document carries when it was sent as a message:
// its values, texts, contacts of typed records and attachments, the parser that
// reads it from a stream and the writer of the minimal envelope Word stores.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChVector.h"
#include "base/core/CsString.h"

class SsrwOOStream;
class OcMailRecordVisitor;

namespace OcError {
constexpr int32_t BadEnvelope = 8010;  // not an envelope, or a record that cannot be read
}

// One typed value of a contact.
class OcMailRecord {
public:
    OcMailRecord() = default;
    OcMailRecord(const OcMailRecord&) = delete;
    OcMailRecord& operator=(const OcMailRecord&) = delete;
    virtual ~OcMailRecord() = default;
    virtual void Accept(OcMailRecordVisitor& visitor) = 0;
    virtual void AcceptAgain(OcMailRecordVisitor& visitor) { Accept(visitor); }

    uint8_t type = 0;
    uint16_t tag = 0;
};

// One 32-bit value (types 3 and 10).
class MR_1 : public OcMailRecord {
public:
    void Accept(OcMailRecordVisitor& visitor) override;
    uint32_t value = 0;
};

// Two 32-bit values (type 64).
class MR_2 : public OcMailRecord {
public:
    void Accept(OcMailRecordVisitor& visitor) override;
    uint32_t low = 0;
    uint32_t high = 0;
};

// One 16-bit value (type 11).
class MR_3 : public OcMailRecord {
public:
    void Accept(OcMailRecordVisitor& visitor) override;
    uint16_t value = 0;
};

// 12 bytes, then 16 bytes (type 4).
class MR_4 : public OcMailRecord {
public:
    void Accept(OcMailRecordVisitor& visitor) override;
    uint8_t first[12] = {};
    uint8_t second[16] = {};
};

// NUL-terminated 8-bit text (type 2 with tag 0x300B).
class MR_Ascii : public OcMailRecord {
public:
    ~MR_Ascii() override { delete[] text; }
    void Accept(OcMailRecordVisitor& visitor) override;
    char* text = nullptr;
};

// NUL-terminated UTF-16 text (type 31).
class MR_Unicode : public OcMailRecord {
public:
    ~MR_Unicode() override { delete[] text; }
    void Accept(OcMailRecordVisitor& visitor) override;
    char16_t* text = nullptr;
};

// Counted bytes (type 2 with any other tag).
class MR_Blob : public OcMailRecord {
public:
    ~MR_Blob() override { delete[] bytes; }
    void Accept(OcMailRecordVisitor& visitor) override;
    uint8_t* bytes = nullptr;
    uint16_t count = 0;
};

// One operation per value shape; the second serves no record class.
class OcMailRecordVisitor {
public:
    virtual ~OcMailRecordVisitor() = default;
    virtual void Visit(MR_4& record) = 0;
    virtual void VisitUnused() {}
    virtual void Visit(MR_3& record) = 0;
    virtual void Visit(MR_Ascii& record) = 0;
    virtual void Visit(MR_Unicode& record) = 0;
    virtual void Visit(MR_Blob& record) = 0;
    virtual void Visit(MR_1& record) = 0;
    virtual void Visit(MR_2& record) = 0;
};

// Reads each record's value from a stream.
class OcMailRecordParserVisitor : public OcMailRecordVisitor {
public:
    explicit OcMailRecordParserVisitor(SsrwOOStream* s) : stream(s) {}
    void Visit(MR_4& record) override;
    void Visit(MR_3& record) override;
    void Visit(MR_Ascii& record) override;
    void Visit(MR_Unicode& record) override;
    void Visit(MR_Blob& record) override;
    void Visit(MR_1& record) override;
    void Visit(MR_2& record) override;

    SsrwOOStream* stream;
};

// The record for a type and tag, or null for a type without one.
OcMailRecord* OcCreateMailRecord(uint8_t type, uint16_t tag);

// The records of one contact; a slot is null for a type-0 record.
class OcContact : public ChAutoPointable {
public:
    OcContact() : records(10) {}
    OcContact(const OcContact&) = delete;
    OcContact& operator=(const OcContact&) = delete;
    ~OcContact() override;

    ChVector<OcMailRecord*> records;
};

class OcMsoEnvelope : public ChAutoPointable {
public:
    struct AddressEntry {
        uint16_t flags = 0;
        uint16_t flags2 = 0;
        uint8_t identifier[16] = {};
        CsString firstText;
        CsString secondText;
    };

    struct Attachment {
        Attachment() = default;
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;
        ~Attachment() { delete[] data; }

        CsString name;
        uint32_t size = 0;
        uint8_t* data = nullptr;
    };

    static constexpr uint32_t kUnsetValue = 0x5AE980E0;

    OcMsoEnvelope() : attachments(10) {}
    OcMsoEnvelope(const OcMsoEnvelope&) = delete;
    OcMsoEnvelope& operator=(const OcMsoEnvelope&) = delete;
    ~OcMsoEnvelope() override;

    bool present = false;
    uint32_t value1 = kUnsetValue;
    uint32_t value2 = kUnsetValue;
    uint32_t value3 = kUnsetValue;
    uint32_t value4 = 0;
    CsString text1;
    AddressEntry addressEntry;
    uint32_t value5 = 0;
    uint32_t value6 = 0;
    CsString text2;
    uint32_t value7 = 1;
    CsString text3;
    CsString text4;
    // The body's bytes as read, one byte to a unit.
    CsString body;
    ChVector<OcContact*> contactsA;
    ChVector<OcContact*> contactsB;
    ChVector<OcContact*> contactsC;
    ChVector<Attachment*> attachments;
};

// Reads the envelope that occupies length bytes at position; length 0 marks the
// envelope absent and reads nothing. A first value other than 0xF01A throws 8010;
// a stream that ends inside the envelope throws its end-of-data code 15.
void OcParseMsoEnvelope(OcMsoEnvelope& envelope, SsrwOOStream* stream, uint32_t position, uint32_t length);

// Writes the minimal 144-byte envelope at the stream's position; of the
// envelope only value1 reaches the file.
void OcWriteMsoEnvelopeData(const OcMsoEnvelope& envelope, SsrwOOStream* stream);
