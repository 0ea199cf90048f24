// The "Workbook" stream as the BIFF reader reads it: a compound-file stream that,
// once a password has given the key, returns every record payload decrypted and
// every record header, and the few records the format never encrypts, as stored.
#pragma once

#include <cstdint>
#include <vector>

#include "base/cfb/SsrwOO.h"

class XlWorkbookStream : public SsrwOOStream {
public:
    // Takes ownership of the stream.
    explicit XlWorkbookStream(SsrwOOStream* inner);
    XlWorkbookStream(const XlWorkbookStream&) = delete;
    XlWorkbookStream& operator=(const XlWorkbookStream&) = delete;
    ~XlWorkbookStream() override;

    // Installs the key in the underlying stream and maps the records that start
    // at or after the current position: their payloads are decrypted from now on.
    void SetDecryptionKey(const uint8_t* key, int mode, uint32_t variant) override;
    // The payload of each record is found from the record chain itself, so the
    // ranges the visitors announce change nothing here.
    void SetDecryptionRange(uint32_t, uint32_t, uint32_t) override {}
    bool Decrypts() const { return m_decrypting; }

    void Seek(int32_t offset, int origin) override;
    uint32_t Tell() override { return m_inner->Tell(); }
    void Read(void* buffer, uint32_t& count) override;
    uint8_t ReadUInt8() override;
    int16_t ReadInt16() override;
    uint16_t ReadUInt16() override;
    uint32_t ReadUInt32() override;
    int32_t ReadInt32() override;
    float ReadFloat() override;
    double ReadDouble() override;
    char16_t ReadWChar() override;
    void ReadWString(uint32_t& count, char16_t* buffer) override;
    void ReadString(uint32_t& count, char* buffer) override;
    int Close(bool ignoreErrors) override { return m_inner->Close(ignoreErrors); }
    void SetClassId(const SsrwClsid& clsid) override { m_inner->SetClassId(clsid); }
    SsrwOOStatInfo* GetStat() override { return m_inner->GetStat(); }
    uint32_t Remaining() override { return m_inner->Remaining(); }
    // The workbook stream is only read: every write throws CsException 1010.
    void Write(const void* buffer, uint32_t& count) override;
    void WriteUInt8(uint8_t) override;
    void WriteInt16(int16_t) override;
    void WriteUInt16(uint16_t) override;
    void WriteUInt32(uint32_t) override;
    void WriteInt32(int32_t) override;
    void WriteFloat(uint32_t) override;
    void WriteDouble(uint64_t) override;
    void WriteWChar(char16_t) override;
    void WriteWString(const char16_t*, uint32_t&) override;

    // Records whose payload is stored unencrypted in an encrypted workbook.
    static bool IsNeverEncrypted(uint16_t number);

private:
    struct Span {
        uint32_t header;      // position of the record header
        uint32_t payloadEnd;  // one past the payload, at most the stream size
        uint16_t number;
    };

    // Exactly n bytes or CsException 15.
    void ReadExactly(uint8_t* into, uint32_t n);
    // One piece that stays inside one region (header, clear or encrypted payload).
    uint32_t ReadPiece(uint8_t* into, uint32_t n);
    void MapRecords(uint32_t from);

    SsrwOOStream* m_inner;
    bool m_decrypting = false;
    std::vector<Span> m_spans;
    // The payload the underlying stream is set up for and where its counter stands.
    int64_t m_configured = -1;
    uint32_t m_next = 0;
};
