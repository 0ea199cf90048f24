// The visitor that fills record objects from the workbook stream: the record
// header layer the BIFF reader walks the stream with, the frame every payload
// visit shares, and the payload reads of the records it knows.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlStringReader.h"

class SsrwOOStream;
class XlString;

// The FilePass payload as the password check uses it. The record is read here
// until the record model carries a class of its own for it.
struct XlFilePassFields {
    static constexpr uint16_t kRecordNumber = 0x002F;
    static constexpr uint32_t kMaxVerifierHash = 22;

    uint16_t encryptionType = 0;  // 0 XOR obfuscation, 1 RC4
    uint16_t key = 0;             // XOR obfuscation
    uint16_t verifier = 0;        // XOR obfuscation
    uint16_t majorVersion = 0;    // RC4: 1 plain, 2 or 3 through the cryptographic API
    uint16_t minorVersion = 0;
    uint8_t salt[16] = {};
    uint8_t encryptedVerifier[16] = {};
    uint8_t encryptedVerifierHash[kMaxVerifierHash] = {};
    uint32_t verifierHashSize = 0;  // 0 when the record carries no RC4 header
};

class XlParserVisitor : public XlEmptyDataModelVisitor {
public:
    static constexpr uint16_t kFrtWrapper = 0x0851;
    static constexpr uint16_t kStartObject = 0x0854;

    // The stream stays the caller's.
    explicit XlParserVisitor(SsrwOOStream* stream);
    XlParserVisitor(const XlParserVisitor&) = delete;
    XlParserVisitor& operator=(const XlParserVisitor&) = delete;
    ~XlParserVisitor() override;

    // Header layer.
    void ReadHeader(XlHeader& header, uint8_t version);
    void SkipRecordAndReadHeader(XlHeader& header, uint8_t version);
    void PeekHeader(XlHeader& header, uint8_t version);
    void SkipHeader();
    // Passes over every record numbered as header is, from the header the stream
    // stands on; header then holds the next record's header and the stream is at it.
    void SkipToNextKind(XlHeader& header);
    uint32_t HeaderSize() const { return m_headerSize; }
    int64_t HeaderPosition() const { return m_headerPosition; }
    int64_t RecordEnd() const { return m_recordEnd; }
    bool Wrapped() const { return m_wrapped; }
    SsrwOOStream* SetStream(SsrwOOStream* stream);
    SsrwOOStream* Stream() const { return m_stream; }

    bool SkipGeneric() const { return m_skipGeneric; }
    void SetSkipGeneric(bool skip) { m_skipGeneric = skip; }
    XlStringReader& Strings() { return m_strings; }

    // Frame of every payload visit.
    void BeginRecord();
    void EndRecord(XlRecord& record);
    // Joins the payload that runs on from the current position over the CONTINUE
    // records (and records numbered extra, -1 none) that follow into one buffer,
    // handed out through data and size (new[], the caller's). Returns the position
    // of the first header that does not continue; the stream stands there.
    uint32_t CollectContinued(uint32_t length, int32_t extra, uint8_t*& data, uint32_t& size);

    // Strings: a 16-bit count first, an 8-bit count first, or the count given.
    XlString* ReadUnicodeString();
    XlString* ReadShortUnicodeString();
    XlString* ReadUnicodeStringNoCch(uint16_t count);
    // count raw 8-bit characters, kept one byte a character.
    XlString* ReadCodePageText(uint32_t count);

    // Bytes left in the current payload, never negative.
    uint32_t Left() const;

    void VisitFilePass(XlFilePassFields& fields, const XlHeader& header);

    void Visit(Xl1904& object) override;
    void Visit(XlCodePage& object) override;
    void Visit(XlContinue& object) override;
    void Visit(XlEof& object) override;
    void Visit(XlGenericRecord& object) override;
    void Visit(XlPalette& object) override;
    void Visit(XlStyle& object) override;
    void Visit(XlBof& object) override;
    void Visit(XlBoundSheet& object) override;
    void Visit(XlCountry& object) override;
    void Visit(XlExtSst& object) override;
    void Visit(XlFont& object) override;
    void Visit(XlFormat& object) override;
    void Visit(XlSst& object) override;
    void Visit(XlWindow1& object) override;
    void Visit(XlXf& object) override;

private:
    void Skip(uint32_t n);
    void ReadBytes(uint8_t* into, uint32_t n);
    void ClearScratch();

    XlStringReader m_strings;
    SsrwOOStream* m_stream;
    uint8_t* m_bytes = nullptr;
    XlString* m_string = nullptr;
    int64_t m_payloadStart = -1;
    bool m_skipGeneric = true;
    int64_t m_recordEnd = -1;
    int64_t m_headerPosition = -1;
    uint32_t m_headerSize = 0;
    bool m_wrapped = false;
};
