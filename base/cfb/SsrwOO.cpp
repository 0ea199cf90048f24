// The storage and stream classes: every nonzero library result becomes a thrown
// CsException carrying that code; destructors close with errors ignored.
#include "base/cfb/SsrwOO.h"
#include "base/cfb/SsrwPropSetClasses.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/ChByteOrder.h"

namespace {

void Check(SsrwResult r) {
    if (r != 0) throw CsException(r);
}

std::wstring Wide(const char16_t* name) {
    if (!name) throw CsException(SSRW_INVALID);
    std::wstring w;
    for (; *name; ++name) w.push_back(wchar_t(*name));
    return w;
}

// 8-bit names widen byte by byte into a scratch of 36 units.
std::wstring Wide(const char* name) {
    if (!name) throw CsException(SSRW_INVALID);
    size_t n = std::strlen(name);
    if (n >= 36) throw CsException(SSRW_INVALID);
    std::wstring w;
    for (size_t i = 0; i < n; ++i) w.push_back(wchar_t(static_cast<unsigned char>(name[i])));
    return w;
}

}  // namespace

// --- SsrwOOStatInfo ------------------------------------------------------------

void SsrwOOStatInfo::Assign(const SsrwStat& stat) {
    m_stat = stat;
    int i = 0;
    for (; stat.name && stat.name[i] && i < kNameMax; ++i) m_name[i] = stat.name[i];
    m_name[i] = 0;
    m_stat.name = m_name;
    m_name8[0] = 0;
    m_name16[0] = 0;
}

const char* SsrwOOStatInfo::GetName() {
    int i = 0;
    for (; m_name[i]; ++i) m_name8[i] = char(uint32_t(m_name[i]) & 0xFF);
    m_name8[i] = 0;
    return m_name8;
}

const char16_t* SsrwOOStatInfo::GetNameUtf16() {
    int i = 0;
    for (; m_name[i]; ++i) m_name16[i] = char16_t(uint32_t(m_name[i]) & 0xFFFF);
    m_name16[i] = 0;
    return m_name16;
}

// --- SsrwOOMemoryStream --------------------------------------------------------

SsrwOOMemoryStream* SsrwOOMemoryStream::Create(uint8_t*& buffer, uint32_t size) {
    return new SsrwOOMemoryStream(buffer, size);
}

void SsrwOOMemoryStream::Seek(int32_t offset, int origin) {
    int64_t target;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = int64_t(m_position) + offset;
    else if (origin == 2)
        target = int64_t(m_size) + offset;
    else
        return;
    m_position = uint32_t(target < 0 ? 0 : target > int64_t(m_size) ? m_size : target);
}

void SsrwOOMemoryStream::Read(void* buffer, uint32_t& count) {
    uint32_t n = std::min(count, m_size - m_position);
    if (n) std::memcpy(buffer, m_buffer + m_position, n);
    m_position += n;
    count = n;
}

const uint8_t* SsrwOOMemoryStream::Need(uint32_t bytes) {
    if (m_size - m_position < bytes) throw CsException(SSRW_END_OF_STREAM);
    const uint8_t* p = m_buffer + m_position;
    m_position += bytes;
    return p;
}

uint8_t SsrwOOMemoryStream::ReadUInt8() { return *Need(1); }
int16_t SsrwOOMemoryStream::ReadInt16() { return ChReadInt16LE(Need(2)); }
uint16_t SsrwOOMemoryStream::ReadUInt16() { return ChReadUInt16LE(Need(2)); }
uint32_t SsrwOOMemoryStream::ReadUInt32() { return ChReadUInt32LE(Need(4)); }
int32_t SsrwOOMemoryStream::ReadInt32() { return ChReadInt32LE(Need(4)); }
// The bytes are the value's IEEE bits, as the storage stream reads them: a record
// reads the same number whichever stream it comes from.
float SsrwOOMemoryStream::ReadFloat() { return ChReadFloat32LE(Need(4), 0); }
double SsrwOOMemoryStream::ReadDouble() {
    uint64_t bits = ChReadUInt64LE(Need(8));
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
char16_t SsrwOOMemoryStream::ReadWChar() { return char16_t(ChReadUInt16LE(Need(2))); }

void SsrwOOMemoryStream::ReadWString(uint32_t& count, char16_t* buffer) {
    uint32_t stored = 0;
    while (stored < count) {
        char16_t c = ReadWChar();
        buffer[stored++] = c;
        if (c == 0) break;
    }
    count = stored;
}

void SsrwOOMemoryStream::ReadString(uint32_t& count, char* buffer) {
    uint32_t stored = 0;
    while (stored < count) {
        char c = char(ReadUInt8());
        buffer[stored++] = c;
        if (c == 0) break;
    }
    count = stored;
}

uint8_t* SsrwOOMemoryStream::Room(uint32_t bytes) {
    if (m_size - m_position < bytes || !m_buffer) throw CsException(SSRW_END_OF_STREAM);
    uint8_t* at = m_buffer + m_position;
    m_position += bytes;
    return at;
}

void SsrwOOMemoryStream::WriteUInt8(uint8_t value) { *Room(1) = value; }
void SsrwOOMemoryStream::WriteUInt16(uint16_t value) { ChWriteUInt16LE(value, Room(2)); }
void SsrwOOMemoryStream::WriteUInt32(uint32_t value) { ChWriteUInt32LE(value, Room(4)); }

void SsrwOOMemoryStream::WriteDouble(uint64_t bits) {
    uint8_t* at = Room(8);
    ChWriteUInt32LE(static_cast<uint32_t>(bits), at);
    ChWriteUInt32LE(static_cast<uint32_t>(bits >> 32), at + 4);
}

void SsrwOOMemoryStream::WriteWString(const char16_t* units, uint32_t& count) {
    uint32_t n = units ? std::min(count, (m_size - m_position) / 2) : 0;
    for (uint32_t i = 0; i < n; ++i) WriteUInt16(static_cast<uint16_t>(units[i]));
    count = n;
}

void SsrwOOMemoryStream::Write(const void* buffer, uint32_t& count) {
    uint32_t n = std::min(count, m_size - m_position);
    if (n) std::memcpy(m_buffer + m_position, buffer, n);
    m_position += n;
    count = n;
}

// --- SsrwOOStorageStream -------------------------------------------------------

SsrwOOStorageStream::SsrwOOStorageStream(SsrwStream* handle) : m_handle(handle) {
    if (m_handle) SsrwStreamWatch(m_handle, &m_freed);
}

SsrwOOStorageStream::~SsrwOOStorageStream() {
    if (m_handle && !m_freed) Close(true);
}

SsrwStream* SsrwOOStorageStream::Live() {
    if (m_freed) {
        m_handle = nullptr;
        throw CsException(SSRW_INVALID);
    }
    return m_handle;
}

void SsrwOOStorageStream::Decrypt(uint8_t* bytes, uint32_t n) {
    if (m_decrypt.GetMode() == SsrwDecryptState::kNone || n == 0) return;
    m_decrypt.AfterRead(bytes, n, Tell());
}

void SsrwOOStorageStream::Decrypt(uint8_t* bytes, uint32_t n, uint32_t positionAfter) {
    if (m_decrypt.GetMode() == SsrwDecryptState::kNone || n == 0) return;
    m_decrypt.AfterRead(bytes, n, positionAfter);
}

void SsrwOOStorageStream::SetDecryptionKey(const uint8_t* key, int mode, uint32_t variant) {
    m_decrypt.SetKey(key, mode, variant);
}

void SsrwOOStorageStream::SetDecryptionRange(uint32_t start, uint32_t end, uint32_t headerSize) {
    m_decrypt.SetRange(start, end, headerSize);
}

void SsrwOOStorageStream::Seek(int32_t offset, int origin) {
    Check(SsrwStreamSeek32(Live(), offset, origin));
    if (m_decrypt.GetMode() != SsrwDecryptState::kNone) m_decrypt.AfterSeek(offset, origin, Tell());
}

uint32_t SsrwOOStorageStream::Tell() {
    uint32_t pos = 0;
    Check(SsrwStreamTell32(Live(), &pos));
    return pos;
}

uint32_t SsrwOOStorageStream::Remaining() {
    uint32_t n = 0;
    Check(SsrwStreamRemaining(Live(), &n));
    return n;
}

void SsrwOOStorageStream::Read(void* buffer, uint32_t& count) {
    Check(SsrwStreamRead(Live(), buffer, &count));
    Decrypt(static_cast<uint8_t*>(buffer), count);
}

uint8_t SsrwOOStorageStream::ReadUInt8() {
    uint8_t b = 0;
    uint32_t n = 1;
    Check(SsrwStreamRead(Live(), &b, &n));
    Decrypt(&b, 1);
    return b;
}

int16_t SsrwOOStorageStream::ReadInt16() { return int16_t(ReadUInt16()); }

uint16_t SsrwOOStorageStream::ReadUInt16() {
    uint16_t v = 0;
    Check(SsrwReadUInt16(Live(), &v));
    uint8_t b[2];
    ChWriteUInt16LE(v, b);
    Decrypt(b, 2);
    return ChReadUInt16LE(b);
}

uint32_t SsrwOOStorageStream::ReadUInt32() {
    uint32_t v = 0;
    Check(SsrwReadUInt32(Live(), &v));
    uint8_t b[4];
    ChWriteUInt32LE(v, b);
    Decrypt(b, 4);
    return ChReadUInt32LE(b);
}

int32_t SsrwOOStorageStream::ReadInt32() { return int32_t(ReadUInt32()); }

float SsrwOOStorageStream::ReadFloat() {
    uint32_t bits = ReadUInt32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double SsrwOOStorageStream::ReadDouble() {
    uint64_t v = 0;
    Check(SsrwReadUInt64(Live(), &v));
    uint8_t b[8];
    ChWriteUInt32LE(uint32_t(v), b);
    ChWriteUInt32LE(uint32_t(v >> 32), b + 4);
    Decrypt(b, 8);
    uint64_t bits = ChReadUInt64LE(b);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

char16_t SsrwOOStorageStream::ReadWChar() { return char16_t(ReadUInt16()); }

void SsrwOOStorageStream::ReadWString(uint32_t& count, char16_t* buffer) {
    if (count == 0) return;
    std::vector<wchar_t> scratch(count);
    uint32_t got = count;
    Check(SsrwReadWString(Live(), scratch.data(), &got));
    // Copied up to the NUL; terminated when the buffer has room for it.
    uint32_t copied = 0;
    while (copied < got && scratch[copied] != 0) {
        buffer[copied] = char16_t(scratch[copied]);
        ++copied;
    }
    if (copied < count) buffer[copied] = 0;
    count = copied;
    if (m_decrypt.GetMode() != SsrwDecryptState::kNone && copied) {
        std::vector<uint8_t> bytes(size_t(copied) * 2);
        for (uint32_t i = 0; i < copied; ++i) ChWriteUInt16LE(uint16_t(buffer[i]), bytes.data() + 2 * i);
        // The units copied end before the NUL that was read after them.
        Decrypt(bytes.data(), uint32_t(bytes.size()), Tell() - (got - copied) * 2);
        for (uint32_t i = 0; i < copied; ++i) buffer[i] = char16_t(ChReadUInt16LE(bytes.data() + 2 * i));
    }
}

void SsrwOOStorageStream::ReadString(uint32_t& count, char* buffer) {
    uint32_t stored = 0;
    while (stored < count) {
        char c = char(ReadUInt8());
        buffer[stored++] = c;
        if (c == 0) break;
    }
    count = stored;
}

int SsrwOOStorageStream::Close(bool ignoreErrors) {
    if (m_freed) {
        m_handle = nullptr;
        return SSRW_INVALID;
    }
    if (!m_handle) return 0;
    // Closing cuts a stream open for writing at its position: go to the end first.
    SsrwResult seek = SsrwStreamSeek(m_handle, 0, 2);
    if (seek && !ignoreErrors) throw CsException(seek);
    SsrwStream* h = m_handle;
    m_handle = nullptr;
    SsrwStreamWatch(h, nullptr);
    return SsrwCloseStream(&h);
}

void SsrwOOStorageStream::SetClassId(const SsrwClsid& clsid) {
    if (SsrwStream* h = Live()) Check(SsrwStreamSetClass(h, &clsid));
}

SsrwOOStatInfo* SsrwOOStorageStream::GetStat() {
    SsrwStat* stat = nullptr;
    Check(SsrwStreamGetStat(Live(), &stat));
    SsrwOOStatInfo* info = new SsrwOOStatInfo(*stat);
    SsrwFreeStatArray(&stat, 1);
    return info;
}

void SsrwOOStorageStream::Write(const void* buffer, uint32_t& count) { Check(SsrwStreamWrite(Live(), buffer, &count)); }

void SsrwOOStorageStream::WriteUInt8(uint8_t value) {
    uint32_t n = 1;
    Check(SsrwStreamWrite(Live(), &value, &n));
}
void SsrwOOStorageStream::WriteInt16(int16_t value) { Check(SsrwWriteInt16(Live(), value)); }
void SsrwOOStorageStream::WriteUInt16(uint16_t value) { Check(SsrwWriteUInt16(Live(), value)); }
void SsrwOOStorageStream::WriteUInt32(uint32_t value) { Check(SsrwWriteUInt32(Live(), value)); }
void SsrwOOStorageStream::WriteInt32(int32_t value) { Check(SsrwWriteInt32(Live(), value)); }
void SsrwOOStorageStream::WriteFloat(uint32_t bits) { Check(SsrwWriteFloat(Live(), bits)); }
void SsrwOOStorageStream::WriteDouble(uint64_t bits) { Check(SsrwWriteUInt64(Live(), bits)); }
void SsrwOOStorageStream::WriteWChar(char16_t value) { Check(SsrwWriteWChar(Live(), wchar_t(value))); }

void SsrwOOStorageStream::WriteWString(const char16_t* units, uint32_t& count) {
    if (count == 0) return;
    std::vector<wchar_t> scratch(units, units + count);
    Check(SsrwWriteWString(Live(), scratch.data(), &count));
}

// --- SsrwOOStorage ---------------------------------------------------------------

SsrwOOStorage::SsrwOOStorage(SsrwStorage* handle) : m_handle(handle) {
    if (m_handle) SsrwStorageWatch(m_handle, &m_freed);
}

SsrwStorage* SsrwOOStorage::Live() {
    if (m_freed) {
        m_handle = nullptr;
        throw CsException(SSRW_INVALID);
    }
    return m_handle;
}

SsrwOOStorage::~SsrwOOStorage() {
    if (m_handle && !m_freed) {
        try {
            Close(true);
        } catch (...) {
        }
    }
}

namespace {
template <typename Name>
SsrwOOStorage* OpenStorageNamed(SsrwStorage* h, const Name* name, bool create) {
    std::wstring w = Wide(name);
    SsrwStorage* out = nullptr;
    Check(create ? SsrwCreateStorage(h, w.c_str(), &out) : SsrwOpenStorage(h, w.c_str(), &out));
    return new SsrwOOStorage(out);
}
template <typename Name>
SsrwOOStorageStream* OpenStreamNamed(SsrwStorage* h, const Name* name, bool create) {
    std::wstring w = Wide(name);
    SsrwStream* out = nullptr;
    Check(create ? SsrwCreateStream(h, w.c_str(), &out) : SsrwOpenStream(h, w.c_str(), &out));
    return new SsrwOOStorageStream(out);
}
}  // namespace

SsrwOOStorage* SsrwOOStorage::OpenStorage(const char16_t* name) { return OpenStorageNamed(Live(), name, false); }
SsrwOOStorage* SsrwOOStorage::OpenStorage(const char* name) { return OpenStorageNamed(Live(), name, false); }
SsrwOOStorage* SsrwOOStorage::CreateStorage(const char16_t* name) { return OpenStorageNamed(Live(), name, true); }
SsrwOOStorage* SsrwOOStorage::CreateStorage(const char* name) { return OpenStorageNamed(Live(), name, true); }
SsrwOOStorageStream* SsrwOOStorage::OpenStream(const char16_t* name) { return OpenStreamNamed(Live(), name, false); }
SsrwOOStorageStream* SsrwOOStorage::OpenStream(const char* name) { return OpenStreamNamed(Live(), name, false); }
SsrwOOStorageStream* SsrwOOStorage::CreateStream(const char16_t* name) { return OpenStreamNamed(Live(), name, true); }
SsrwOOStorageStream* SsrwOOStorage::CreateStream(const char* name) { return OpenStreamNamed(Live(), name, true); }

void SsrwOOStorage::PutStream(const char16_t* name, const void* buffer, uint32_t& length) {
    std::wstring w = Wide(name);
    Check(SsrwPutStream(Live(), w.c_str(), buffer, &length));
}

bool SsrwOOStorage::Contains(const char16_t* name) {
    std::wstring w = Wide(name);
    SsrwStat* list = nullptr;
    int32_t count = 0;
    Check(SsrwStorageEnumerate(Live(), &list, &count));
    bool found = false;
    for (int32_t i = 0; i < count && !found; ++i) found = w == list[i].name;
    if (list) SsrwFreeStatArray(&list, count);
    return found;
}

SsrwOOStatInfo* SsrwOOStorage::Enumerate(int32_t& count) {
    SsrwStat* list = nullptr;
    count = 0;
    int32_t n = 0;
    Check(SsrwStorageEnumerate(Live(), &list, &n));
    if (n == 0) return nullptr;
    SsrwOOStatInfo* out = nullptr;
    try {
        out = new SsrwOOStatInfo[n];
    } catch (...) {
        SsrwFreeStatArray(&list, n);
        throw CsException(SSRW_NO_MEMORY);
    }
    for (int32_t i = 0; i < n; ++i) out[i].Assign(list[i]);
    SsrwFreeStatArray(&list, n);
    count = n;
    return out;
}

SsrwOOStatInfo* SsrwOOStorage::GetStat() {
    SsrwStat* stat = nullptr;
    Check(SsrwStorageGetStat(Live(), &stat));
    SsrwOOStatInfo* info = new SsrwOOStatInfo(*stat);
    SsrwFreeStatArray(&stat, 1);
    return info;
}

void SsrwOOStorage::SetClass(const SsrwClsid& clsid) {
    if (SsrwStorage* h = Live()) Check(SsrwStorageSetClass(h, &clsid));
}

void SsrwOOStorage::Close(bool ignoreErrors) {
    if (m_freed) {
        m_handle = nullptr;
        if (!ignoreErrors) throw CsException(SSRW_INVALID);
        return;
    }
    if (!m_handle) return;
    SsrwStorage* h = m_handle;
    SsrwStorageWatch(h, nullptr);
    SsrwResult r = SsrwCloseStorage(&h);
    if (r == 0 || ignoreErrors) {
        m_handle = nullptr;
        return;
    }
    // Still open and registered with its parent: watched again.
    SsrwStorageWatch(m_handle, &m_freed);
    throw CsException(r);
}

// --- SsrwOORootStorage -----------------------------------------------------------

SsrwOORootStorage::~SsrwOORootStorage() {
    if (m_file) Close(true);
    m_handle = nullptr;
}

void SsrwOORootStorage::Create(void* engineFile) {
    Check(SsrwCreateFile(engineFile, SSRW_WRITE, 0, &m_file));
    Check(SsrwGetRootStorage(m_file, &m_handle));
}

void SsrwOORootStorage::Open(void* engineFile, int mode) {
    Check(SsrwOpenFile(engineFile, mode, &m_file));
    Check(SsrwGetRootStorage(m_file, &m_handle));
}

void SsrwOORootStorage::OpenMemory(uint8_t** holder, uint32_t size) {
    Check(SsrwOpenMemory(holder, size, SSRW_READ, &m_file));
    Check(SsrwGetRootStorage(m_file, &m_handle));
}

void SsrwOORootStorage::Close(bool ignoreErrors) {
    if (!m_file) return;
    SsrwResult r = SsrwCloseFile(&m_file);
    m_file = nullptr;
    m_handle = nullptr;
    if (r && !ignoreErrors) throw CsException(r);
}

SsrwOOPropertySet* SsrwOOStorage::OpenPropertySet(const SsrwClsid& formatId) {
    return SsrwOOOpenPropertySet(Live(), formatId);
}

void SsrwOORootStorage::SetProperty(int set, uint32_t id, int kind, const void* bytes) {
    SsrwOOSetProperty(*this, set, id, kind, bytes);
}

bool SsrwOORootStorage::GetProperty(int set, uint32_t id, int& kind, void*& bytes) {
    return SsrwOOGetProperty(*this, set, id, kind, bytes);
}

void SsrwOORootStorage::FreePropertyValue(void*& bytes) { SsrwOOFreePropertyValue(bytes); }
