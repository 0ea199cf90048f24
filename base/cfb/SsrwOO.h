// Storage and stream classes over the compound-file library: they own library
// handles, throw CsException with the library's result code, and give the binary
// formats' record readers and writers one stream interface, SsrwOOStream.
#pragma once

#include <cstdint>

#include "base/cfb/SsrwDecrypt.h"
#include "base/cfb/SsrwLib.h"
#include "base/core/CsException.h"

// What a storage or stream is: a copy of the library's description that owns its name.
class SsrwOOStatInfo {
public:
    SsrwOOStatInfo() = default;
    explicit SsrwOOStatInfo(const SsrwStat& stat) { Assign(stat); }
    SsrwOOStatInfo(const SsrwOOStatInfo& other) { Assign(other.m_stat); }
    SsrwOOStatInfo& operator=(const SsrwOOStatInfo& other) {
        if (this != &other) Assign(other.m_stat);
        return *this;
    }
    virtual ~SsrwOOStatInfo() = default;

    void Assign(const SsrwStat& stat);
    bool IsStream() const { return m_stat.isStream != 0; }
    uint32_t GetSize() const { return uint32_t(m_stat.size); }
    // The low byte of each unit, NUL-terminated.
    const char* GetName();
    const char16_t* GetNameUtf16();
    void GetClassId(SsrwClsid* out) const { *out = m_stat.clsid; }
    const SsrwStat& Stat() const { return m_stat; }

private:
    static constexpr int kNameMax = 35;
    SsrwStat m_stat;
    wchar_t m_name[kNameMax + 1] = {};
    char m_name8[kNameMax + 1] = {};
    char16_t m_name16[kNameMax + 1] = {};
};

// The one stream interface of the binary-format engines.
class SsrwOOStream {
public:
    virtual ~SsrwOOStream() = default;
    virtual void Seek(int32_t offset, int origin) = 0;
    virtual uint32_t Tell() = 0;
    virtual void Read(void* buffer, uint32_t& count) = 0;
    virtual uint8_t ReadUInt8() = 0;
    virtual int16_t ReadInt16() = 0;
    virtual uint16_t ReadUInt16() = 0;
    virtual uint32_t ReadUInt32() = 0;
    virtual int32_t ReadInt32() = 0;
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    virtual char16_t ReadWChar() = 0;
    virtual void ReadWString(uint32_t& count, char16_t* buffer) = 0;
    virtual void ReadString(uint32_t& count, char* buffer) = 0;
    virtual int Close(bool ignoreErrors) = 0;
    virtual void SetClassId(const SsrwClsid& clsid) = 0;
    virtual SsrwOOStatInfo* GetStat() = 0;
    virtual uint32_t Remaining() = 0;
    virtual void SetDecryptionKey(const uint8_t* key, int mode, uint32_t variant) {}
    virtual void SetDecryptionRange(uint32_t start, uint32_t end, uint32_t headerSize) {}
    virtual void Write(const void* buffer, uint32_t& count) = 0;
    virtual void WriteUInt8(uint8_t value) = 0;
    virtual void WriteInt16(int16_t value) = 0;
    virtual void WriteUInt16(uint16_t value) = 0;
    virtual void WriteUInt32(uint32_t value) = 0;
    virtual void WriteInt32(int32_t value) = 0;
    virtual void WriteFloat(uint32_t bits) = 0;
    virtual void WriteDouble(uint64_t bits) = 0;
    virtual void WriteWChar(char16_t value) = 0;
    virtual void WriteWString(const char16_t* units, uint32_t& count) = 0;
};

// A stream over the caller's buffer; it reads through the caller's variable that
// holds the buffer's address, and never frees or grows the buffer.
class SsrwOOMemoryStream : public SsrwOOStream {
public:
    static SsrwOOMemoryStream* Create(uint8_t*& buffer, uint32_t size);

    void Seek(int32_t offset, int origin) override;
    uint32_t Tell() override { return m_position; }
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
    int Close(bool) override { return 0; }
    void SetClassId(const SsrwClsid& clsid) override { m_clsid = clsid; }
    SsrwOOStatInfo* GetStat() override { return nullptr; }
    uint32_t Remaining() override { return m_size - m_position; }
    void Write(const void* buffer, uint32_t& count) override;
    // Typed writes store their value little-endian, as the storage stream's do;
    // a value that does not fit in the rest of the buffer throws 15 and writes
    // nothing (the buffer never grows), so no write is lost without a word.
    void WriteUInt8(uint8_t value) override;
    void WriteInt16(int16_t value) override { WriteUInt16(static_cast<uint16_t>(value)); }
    void WriteUInt16(uint16_t value) override;
    void WriteUInt32(uint32_t value) override;
    void WriteInt32(int32_t value) override { WriteUInt32(static_cast<uint32_t>(value)); }
    void WriteFloat(uint32_t bits) override { WriteUInt32(bits); }
    void WriteDouble(uint64_t bits) override;
    void WriteWChar(char16_t value) override { WriteUInt16(static_cast<uint16_t>(value)); }
    void WriteWString(const char16_t* units, uint32_t& count) override;

    const SsrwClsid& ClassId() const { return m_clsid; }

private:
    SsrwOOMemoryStream(uint8_t*& buffer, uint32_t size) : m_buffer(buffer), m_size(size) {}
    const uint8_t* Need(uint32_t bytes);
    uint8_t* Room(uint32_t bytes);

    uint8_t*& m_buffer;
    uint32_t m_size;
    uint32_t m_position = 0;
    SsrwClsid m_clsid;
};

// A stream of a compound file. Closing the storage or file it came from frees
// its handle: every call after that throws 6 and deleting it touches nothing.
class SsrwOOStorageStream : public SsrwOOStream {
public:
    explicit SsrwOOStorageStream(SsrwStream* handle);
    SsrwOOStorageStream(const SsrwOOStorageStream&) = delete;
    SsrwOOStorageStream& operator=(const SsrwOOStorageStream&) = delete;
    ~SsrwOOStorageStream() override;

    void Seek(int32_t offset, int origin) override;
    uint32_t Tell() override;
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
    int Close(bool ignoreErrors) override;
    void SetClassId(const SsrwClsid& clsid) override;
    SsrwOOStatInfo* GetStat() override;
    uint32_t Remaining() override;
    void Write(const void* buffer, uint32_t& count) override;
    void WriteUInt8(uint8_t value) override;
    void WriteInt16(int16_t value) override;
    void WriteUInt16(uint16_t value) override;
    void WriteUInt32(uint32_t value) override;
    void WriteInt32(int32_t value) override;
    void WriteFloat(uint32_t bits) override;
    void WriteDouble(uint64_t bits) override;
    void WriteWChar(char16_t value) override;
    void WriteWString(const char16_t* units, uint32_t& count) override;
    void SetDecryptionKey(const uint8_t* key, int mode, uint32_t variant) override;
    void SetDecryptionRange(uint32_t start, uint32_t end, uint32_t headerSize) override;

private:
    // Turns the n bytes just read back into plain bytes (nothing without a key).
    void Decrypt(uint8_t* bytes, uint32_t n);
    void Decrypt(uint8_t* bytes, uint32_t n, uint32_t positionAfter);
    // The handle for a library call; 6 once the library has freed it.
    SsrwStream* Live();

    SsrwStream* m_handle;
    bool m_freed = false;  // set by the library when it frees m_handle
    SsrwDecryptState m_decrypt;
};

class SsrwOOPropertySet;

// A storage of a compound file. Closing its parent storage or the file frees
// its handle: every call after that throws 6 and deleting it touches nothing.
class SsrwOOStorage {
public:
    explicit SsrwOOStorage(SsrwStorage* handle);
    SsrwOOStorage(const SsrwOOStorage&) = delete;
    SsrwOOStorage& operator=(const SsrwOOStorage&) = delete;
    virtual ~SsrwOOStorage();

    SsrwOOStorage* OpenStorage(const char16_t* name);
    SsrwOOStorage* OpenStorage(const char* name);
    SsrwOOStorage* CreateStorage(const char16_t* name);
    SsrwOOStorage* CreateStorage(const char* name);
    SsrwOOStorageStream* OpenStream(const char16_t* name);
    SsrwOOStorageStream* OpenStream(const char* name);
    SsrwOOStorageStream* CreateStream(const char16_t* name);
    SsrwOOStorageStream* CreateStream(const char* name);
    void PutStream(const char16_t* name, const void* buffer, uint32_t& length);
    // Exact, case-sensitive comparison of the direct children's names.
    bool Contains(const char16_t* name);
    // A new array (delete[]) of one description per child; null and 0 without children.
    SsrwOOStatInfo* Enumerate(int32_t& count);
    SsrwOOStatInfo* GetStat();
    void SetClass(const SsrwClsid& clsid);
    void Close(bool ignoreErrors);
    // A property set of this storage, read on first use and written back when
    // the storage closes; the caller deletes it.
    SsrwOOPropertySet* OpenPropertySet(const SsrwClsid& formatId);

protected:
    // The handle for a library call; 6 once the library has freed it.
    SsrwStorage* Live();

    SsrwStorage* m_handle;
    bool m_freed = false;  // set by the library when it frees m_handle
};

class SsrwOORootStorage : public SsrwOOStorage {
public:
    SsrwOORootStorage() : SsrwOOStorage(nullptr) {}
    ~SsrwOORootStorage() override;

    // engineFile opened "w+b"; 512-byte sectors.
    void Create(void* engineFile);
    void Open(void* engineFile, int mode);
    void OpenMemory(uint8_t** holder, uint32_t size);
    void Close(bool ignoreErrors);
    bool IsOpen() const { return m_file != nullptr; }
    SsrwFile* File() const { return m_file; }

    // Single document properties of the root storage by set (1 summary, 2
    // document summary, 3 user-defined) and id. GetProperty answers false and
    // hands out nothing when the value is absent; FreePropertyValue frees what
    // it handed out and clears the pointer.
    void SetProperty(int set, uint32_t id, int kind, const void* bytes);
    bool GetProperty(int set, uint32_t id, int& kind, void*& bytes);
    static void FreePropertyValue(void*& bytes);

private:
    SsrwFile* m_file = nullptr;
};
