// Roots of the Excel record model: the record header, the record base that every
// record class derives from, the generic record that carries unknown or copied
// records unchanged, and the aggregate bases that group records.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChHeapVector.h"
#include "base/core/ChVector.h"

class XlDataModelVisitor;

// Error codes of the record model and its reader and writer.
namespace XlError {
constexpr int32_t EndOfStream = 15;
constexpr int32_t UnsupportedToken = 3001;        // a formula token that cannot be read
constexpr int32_t MalformedRecord = 3002;         // record data that contradicts itself
constexpr int32_t ContinueExpected = 3003;        // a string runs on into a record that is not CONTINUE
constexpr int32_t WrongBaseFormulaRecord = 8000;  // not SHRFMLA, ARRAY or TABLE
constexpr int32_t UnsupportedVersion = 8003;      // a record or workbook older than the reader reads
}  // namespace XlError

// BIFF version codes as the headers carry them.
namespace XlVersion {
constexpr uint8_t Biff2 = 0;
constexpr uint8_t Biff3 = 2;
constexpr uint8_t Biff4 = 4;
constexpr uint8_t Biff5 = 8;
constexpr uint8_t Biff8 = 9;
}  // namespace XlVersion

constexpr uint16_t kXlContinueRecord = 0x003C;
// Payload bytes one physical record holds at most.
constexpr uint32_t kXlMaxRecordPayload = 8224;

class XlHeader : public ChAutoPointable {
public:
    int32_t length = 0;
    uint16_t recordNumber = 0;
    uint8_t version = 0;

    XlHeader() = default;
    XlHeader(uint16_t number, int32_t len, uint8_t ver) : length(len), recordNumber(number), version(ver) {}
    XlHeader(const XlHeader&) = default;
    XlHeader& operator=(const XlHeader&) = default;
};

class XlRecord : public ChAutoPointable {
public:
    // As read from a file: the header stays as found.
    explicit XlRecord(const XlHeader& header) : m_header(header) {}
    // A record built in memory: its own number, default length and version.
    XlRecord(uint16_t number, int32_t length, uint8_t version) : m_header(number, length, version) {}
    XlRecord(const XlRecord&) = delete;
    XlRecord& operator=(const XlRecord&) = delete;

    virtual void Accept(XlDataModelVisitor& visitor) = 0;

    XlHeader& Header() { return m_header; }
    const XlHeader& Header() const { return m_header; }
    uint16_t RecordNumber() const { return m_header.recordNumber; }
    int32_t Length() const { return m_header.length; }
    uint8_t Version() const { return m_header.version; }

protected:
    XlHeader m_header;
};

// Any record the factory does not map, and records copied unchanged from a
// source file. While it sits in the model its header carries record number 0;
// the number found in the file is kept beside it and restored on writing.
class XlGenericRecord : public XlRecord {
public:
    explicit XlGenericRecord(const XlHeader& header);
    ~XlGenericRecord() override;

    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t FileRecordNumber() const { return m_fileRecordNumber; }
    void SetFileRecordNumber(uint16_t number) { m_fileRecordNumber = number; }
    // Takes a new[] array of size bytes; the previous payload is freed.
    void SetData(uint8_t* bytes, uint32_t size);
    // Forgets bytes that belong to someone else, without freeing them.
    void ReleaseData() {
        m_data = nullptr;
        m_size = 0;
    }
    const uint8_t* Data() const { return m_data; }
    uint32_t DataSize() const { return m_size; }

private:
    uint16_t m_fileRecordNumber;
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

// Base of the aggregates: tables, property sets, cells and rows.
class XlObject : public ChAutoPointable {
public:
    XlObject() = default;
    XlObject(const XlObject&) = default;
    XlObject& operator=(const XlObject&) = default;
};

// An aggregate that owns an ordered list of records; they are deleted last first.
class XlCollection : public XlObject {
public:
    XlCollection() = default;
    XlCollection(const XlCollection&) = delete;
    XlCollection& operator=(const XlCollection&) = delete;

    uint32_t Count() const { return m_records.GetCount(); }
    // Index not below the count: CsException 1006.
    XlRecord* Record(uint32_t i) const { return m_records.At(i); }
    // Takes the record out of the holder; an empty holder throws 1005.
    void Add(ChAutoPtr<XlRecord>& holder) { m_records.AppendOwned(holder); }
    // Takes ownership of record; null throws 1005 and appends nothing.
    void Add(XlRecord* record);
    void Clear() { m_records.RemoveAll(); }
    CsSimpleHeapVector<XlRecord>& Records() { return m_records; }
    const CsSimpleHeapVector<XlRecord>& Records() const { return m_records; }

private:
    CsSimpleHeapVector<XlRecord> m_records;
};
