// Test support for the record model: a workbook stream read from a fixture into
// memory, a growable output stream, and a walk over the records' headers.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "tests/base/cfb/CfbTestSupport.h"

// The "Workbook" stream of a compound file, whole.
inline std::vector<uint8_t> WorkbookStream(const std::string& path, const char* name = "Workbook") {
    cfbtest::InstallDefaultFileOps();
    auto file = cfbtest::FileBytes(path);
    uint8_t* holder = file.data();
    SsrwOORootStorage root;
    root.OpenMemory(&holder, uint32_t(file.size()));
    std::unique_ptr<SsrwOOStorageStream> s(root.OpenStream(name));
    std::vector<uint8_t> out(s->Remaining());
    uint32_t n = uint32_t(out.size());
    s->Read(out.data(), n);
    out.resize(n);
    return out;
}

// A read stream over a byte vector that the caller keeps alive.
class TestInput {
public:
    explicit TestInput(std::vector<uint8_t>& bytes) : m_data(bytes.data()) {
        m_stream = SsrwOOMemoryStream::Create(m_data, uint32_t(bytes.size()));
    }
    ~TestInput() { delete m_stream; }
    SsrwOOStream* operator->() { return m_stream; }
    SsrwOOStream* get() { return m_stream; }

private:
    uint8_t* m_data;
    SsrwOOStream* m_stream;
};

// An output stream that appends to (or overwrites inside) a byte vector.
class TestOutput : public SsrwOOStream {
public:
    std::vector<uint8_t> bytes;

    void Seek(int32_t offset, int origin) override {
        int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(m_pos) : int64_t(bytes.size());
        int64_t p = base + offset;
        m_pos = uint32_t(p < 0 ? 0 : p > int64_t(bytes.size()) ? int64_t(bytes.size()) : p);
    }
    uint32_t Tell() override { return m_pos; }
    void Read(void*, uint32_t& count) override { count = 0; }
    uint8_t ReadUInt8() override { throw CsException(15); }
    int16_t ReadInt16() override { throw CsException(15); }
    uint16_t ReadUInt16() override { throw CsException(15); }
    uint32_t ReadUInt32() override { throw CsException(15); }
    int32_t ReadInt32() override { throw CsException(15); }
    float ReadFloat() override { throw CsException(15); }
    double ReadDouble() override { throw CsException(15); }
    char16_t ReadWChar() override { throw CsException(15); }
    void ReadWString(uint32_t& count, char16_t*) override { count = 0; }
    void ReadString(uint32_t& count, char*) override { count = 0; }
    int Close(bool) override { return 0; }
    void SetClassId(const SsrwClsid&) override {}
    SsrwOOStatInfo* GetStat() override { return nullptr; }
    uint32_t Remaining() override { return uint32_t(bytes.size()) - m_pos; }
    void Write(const void* buffer, uint32_t& count) override {
        if (m_pos + count > bytes.size()) bytes.resize(m_pos + count);
        if (count) std::memcpy(bytes.data() + m_pos, buffer, count);
        m_pos += count;
    }
    void WriteUInt8(uint8_t v) override { Put(&v, 1); }
    void WriteInt16(int16_t v) override { Put(&v, 2); }
    void WriteUInt16(uint16_t v) override { Put(&v, 2); }
    void WriteUInt32(uint32_t v) override { Put(&v, 4); }
    void WriteInt32(int32_t v) override { Put(&v, 4); }
    void WriteFloat(uint32_t bits) override { Put(&bits, 4); }
    void WriteDouble(uint64_t bits) override { Put(&bits, 8); }
    void WriteWChar(char16_t v) override { Put(&v, 2); }
    void WriteWString(const char16_t* units, uint32_t& count) override { Put(units, count * 2); }

private:
    void Put(const void* p, uint32_t n) { Write(p, n); }
    uint32_t m_pos = 0;
};

struct RecordSpan {
    uint16_t number;
    uint32_t start;  // of the header
    uint16_t length;
};

inline std::vector<RecordSpan> RecordSpans(const std::vector<uint8_t>& s) {
    std::vector<RecordSpan> out;
    size_t p = 0;
    while (p + 4 <= s.size()) {
        const uint16_t number = uint16_t(s[p] | (s[p + 1] << 8));
        const uint16_t length = uint16_t(s[p + 2] | (s[p + 3] << 8));
        if (p + 4 + length > s.size()) break;
        out.push_back({number, uint32_t(p), length});
        p += 4 + length;
    }
    return out;
}
