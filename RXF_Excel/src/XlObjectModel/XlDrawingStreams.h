// OfficeArt data spread over BIFF drawing records, seen as one stream: the reading
// side maps a run of MSODRAWINGGROUP, MSODRAWING, HFPicture and CONTINUE records
// (and the text-box CONTINUE between OBJ and TXO) to one logical byte range and
// steps over the headers; the writing side opens continuation records as the
// data fills them. Logical positions use the coordinates of the real stream.
#pragma once

#include <cstdint>
#include <vector>

#include "base/cfb/SsrwOO.h"

// Record numbers of the drawing records.
namespace XlDrawingRecord {
constexpr uint16_t Group = 0x00EB;
constexpr uint16_t Drawing = 0x00EC;
constexpr uint16_t Selection = 0x00ED;
constexpr uint16_t HeaderFooterPicture = 0x0866;
constexpr uint16_t GelFrame = 0x1066;
constexpr uint16_t Obj = 0x005D;
constexpr uint16_t Txo = 0x01B6;
constexpr uint16_t ImData = 0x007F;
}  // namespace XlDrawingRecord

// Everything not about positions or reading is passed to the input stream.
class XlStgStreamBase : public SsrwOOStream {
public:
    int Close(bool) override { return 0; }
    void SetClassId(const SsrwClsid& clsid) override {
        if (m_io) m_io->SetClassId(clsid);
    }
    SsrwOOStatInfo* GetStat() override { return m_io ? m_io->GetStat() : nullptr; }
    uint32_t Remaining() override { return m_io ? m_io->Remaining() : 0; }
    // The record stream the drawing data is read from or written to.
    SsrwOOStream* Input() const { return m_io; }

protected:
    SsrwOOStream* m_io = nullptr;
};

class XlReadStgStream : public XlStgStreamBase {
public:
    XlReadStgStream() = default;
    XlReadStgStream(const XlReadStgStream&) = delete;
    XlReadStgStream& operator=(const XlReadStgStream&) = delete;

    // Starts a new mapping at the record whose header is at the input's position;
    // no input or a record that cannot be mapped: CsException 3002.
    int Attach(SsrwOOStream* input);
    // 1 when the record at that header position is mapped (now or before), else 0.
    int MapRecord(uint32_t headerPosition);
    // Steps over the OBJ or TXO after the last mapped record and maps the drawing
    // record after it; 0 when there is none.
    int NextDrawingRecord();
    uint32_t DataLength() const { return m_end - m_start - (m_textBoxJoined ? 8 : 0); }
    uint32_t FirstRecordPosition() const;
    void Reset();

    uint16_t Kind() const { return m_kind; }
    uint32_t Start() const { return m_start; }
    uint32_t End() const { return m_end; }
    bool TextBoxJoined() const { return m_textBoxJoined; }

    void Seek(int32_t offset, int origin) override;
    uint32_t Tell() override;
    void Read(void* buffer, uint32_t& count) override;
    uint8_t ReadUInt8() override;
    int16_t ReadInt16() override { return int16_t(ReadLE(2)); }
    uint16_t ReadUInt16() override { return uint16_t(ReadLE(2)); }
    uint32_t ReadUInt32() override { return uint32_t(ReadLE(4)); }
    int32_t ReadInt32() override { return int32_t(ReadLE(4)); }
    float ReadFloat() override;
    double ReadDouble() override;
    char16_t ReadWChar() override { return char16_t(ReadLE(2)); }
    void ReadWString(uint32_t& count, char16_t* buffer) override;
    void ReadString(uint32_t& count, char* buffer) override;

    void Write(const void* buffer, uint32_t& count) override { m_io->Write(buffer, count); }
    void WriteUInt8(uint8_t v) override { m_io->WriteUInt8(v); }
    void WriteInt16(int16_t v) override { m_io->WriteInt16(v); }
    void WriteUInt16(uint16_t v) override { m_io->WriteUInt16(v); }
    void WriteUInt32(uint32_t v) override { m_io->WriteUInt32(v); }
    void WriteInt32(int32_t v) override { m_io->WriteInt32(v); }
    void WriteFloat(uint32_t bits) override { m_io->WriteFloat(bits); }
    void WriteDouble(uint64_t bits) override { m_io->WriteDouble(bits); }
    void WriteWChar(char16_t v) override { m_io->WriteWChar(v); }
    void WriteWString(const char16_t* units, uint32_t& count) override { m_io->WriteWString(units, count); }

private:
    uint64_t ReadLE(uint32_t bytes);
    void NextSegment();
    uint32_t HeaderSize(size_t i) const;
    // Skips the payload of a record whose header was just read, then reads the
    // next header into number and length; false at the end of the stream.
    bool NextHeader(uint16_t& number, uint16_t& length);
    void SkipBytes(uint32_t n);

    uint16_t m_kind = 0;
    uint16_t m_left = 0;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    bool m_textBoxJoined = false;
    std::vector<uint32_t> m_headers;
    std::vector<uint32_t> m_segmentStarts;
    std::vector<uint16_t> m_numbers;  // record number of each mapped header
};

class XlWriteStgStream : public XlStgStreamBase {
public:
    static constexpr uint16_t kCapacity = 8224;
    static constexpr uint16_t kPictureCapacity = 8210;

    XlWriteStgStream() = default;
    XlWriteStgStream(const XlWriteStgStream&) = delete;
    XlWriteStgStream& operator=(const XlWriteStgStream&) = delete;

    // Right after the caller wrote the first record's header (and, for HFPicture,
    // its 14-byte prefix). No output or kind 0: CsException 3002.
    void Attach(SsrwOOStream* output, uint16_t kind);
    const std::vector<uint32_t>& HeaderPositions() const { return m_headers; }
    // The output position of a logical one, records after the last one opened
    // counted as full; a position on a record boundary lies at the end of the
    // earlier record. Before the first record's data: CsException 3002.
    uint32_t LogicalToPhysical(uint32_t logical) const;

    void Seek(int32_t offset, int origin) override;
    uint32_t Tell() override;
    void Read(void* buffer, uint32_t& count) override { m_io->Read(buffer, count); }
    uint8_t ReadUInt8() override { return m_io->ReadUInt8(); }
    int16_t ReadInt16() override { return m_io->ReadInt16(); }
    uint16_t ReadUInt16() override { return m_io->ReadUInt16(); }
    uint32_t ReadUInt32() override { return m_io->ReadUInt32(); }
    int32_t ReadInt32() override { return m_io->ReadInt32(); }
    float ReadFloat() override { return m_io->ReadFloat(); }
    double ReadDouble() override { return m_io->ReadDouble(); }
    char16_t ReadWChar() override { return m_io->ReadWChar(); }
    void ReadWString(uint32_t& count, char16_t* buffer) override { m_io->ReadWString(count, buffer); }
    void ReadString(uint32_t& count, char* buffer) override { m_io->ReadString(count, buffer); }

    void Write(const void* buffer, uint32_t& count) override;
    void WriteUInt8(uint8_t v) override;
    void WriteInt16(int16_t v) override { WriteLE(uint16_t(v), 2); }
    void WriteUInt16(uint16_t v) override { WriteLE(v, 2); }
    void WriteUInt32(uint32_t v) override { WriteLE(v, 4); }
    void WriteInt32(int32_t v) override { WriteLE(uint32_t(v), 4); }
    void WriteFloat(uint32_t bits) override { WriteLE(bits, 4); }
    void WriteDouble(uint64_t bits) override { WriteLE(bits, 8); }
    void WriteWChar(char16_t v) override { WriteLE(v, 2); }
    void WriteWString(const char16_t* units, uint32_t& count) override;

private:
    void WriteLE(uint64_t value, uint32_t bytes);
    void NextSegment();
    uint32_t HeaderSize() const { return m_kind == 0x0866 ? 18u : 4u; }
    uint32_t Capacity() const { return m_kind == 0x0866 ? kPictureCapacity : kCapacity; }

    uint16_t m_left = 0;
    uint16_t m_kind = 0;
    uint32_t m_segmentEnd = 0;
    std::vector<uint32_t> m_headers;
};
