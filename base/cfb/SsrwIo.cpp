// The access objects under a compound file (an engine file, a buffer in memory),
// the header's byte layout, entry times and the name order of the directory.
#include <algorithm>
#include <cstring>

#include "base/cfb/SsrwInternal.h"
#include "base/core/ChByteOrder.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace ssrw {
namespace {

// Engine file functions address 32-bit signed offsets: anything at or above
// 2 GiB is refused instead of being cut to its low bits.
class FileIo : public SsrwIo {
public:
    explicit FileIo(void* f) : m_file(f) {}
    size_t Read(void* buffer, size_t itemSize, size_t count) override {
        return FileOps_fread(buffer, itemSize, count, m_file);
    }
    size_t Write(const void* buffer, size_t itemSize, size_t count) override {
        return FileOps_fwrite(buffer, itemSize, count, m_file);
    }
    int Close() override { return FileOps_fclose(m_file); }
    int Seek(int64_t offset, int origin) override {
        if (offset > INT32_MAX || offset < INT32_MIN) return -1;
        if (origin == 0 && offset < 0) return -1;
        return FileOps_fseek(m_file, static_cast<int32_t>(offset), origin);
    }
    int64_t Tell() override { return FileOps_ftell(m_file); }
    int Truncate(int64_t) override { return -1; }
    uint64_t Length() override {
        int32_t here = FileOps_ftell(m_file);
        if (FileOps_fseek(m_file, 0, 2) != 0) return INT32_MAX;
        int32_t end = FileOps_ftell(m_file);
        FileOps_fseek(m_file, here < 0 ? 0 : here, 0);
        return end < 0 ? uint64_t(INT32_MAX) : uint64_t(end);
    }

private:
    void* m_file;
};

class MemoryIo : public SsrwIo {
public:
    MemoryIo(uint8_t** holder, uint64_t size) : m_holder(holder), m_size(size), m_capacity(size) {}
    size_t Read(void* buffer, size_t itemSize, size_t count) override {
        if (!m_readable || itemSize == 0 || m_pos >= m_size) return 0;
        uint64_t items = std::min<uint64_t>(count, (m_size - m_pos) / itemSize);
        std::memcpy(buffer, *m_holder + m_pos, items * itemSize);
        m_pos += items * itemSize;
        return static_cast<size_t>(items);
    }
    // No grow operation is ever installed, so the buffer cannot be written.
    size_t Write(const void*, size_t, size_t) override { return 0; }
    int Close() override { return 0; }
    int Seek(int64_t offset, int origin) override {
        int64_t base = origin == 1 ? int64_t(m_pos) : origin == 2 ? int64_t(m_size) : 0;
        int64_t target = base + offset;
        m_pos = target < 0 ? 0 : uint64_t(target);
        return 0;
    }
    int64_t Tell() override { return int64_t(m_pos); }
    int Truncate(int64_t size) override {
        if (size >= 0 && uint64_t(size) <= m_capacity) m_size = uint64_t(size);
        return 0;
    }
    uint64_t Length() override { return m_size; }

private:
    uint8_t** m_holder;
    uint64_t m_size;
    uint64_t m_capacity;
    uint64_t m_pos = 0;
    bool m_readable = true;
};

}  // namespace

std::unique_ptr<SsrwIo> MakeFileIo(void* engineFile) {
    return std::unique_ptr<SsrwIo>(new (std::nothrow) FileIo(engineFile));
}

std::unique_ptr<SsrwIo> MakeMemoryIo(uint8_t** holder, uint64_t size) {
    return std::unique_ptr<SsrwIo>(new (std::nothrow) MemoryIo(holder, size));
}

void ParseHeader(const uint8_t* b, SsrwHeader& h) {
    std::memcpy(h.signature, b, 8);
    h.clsid.data1 = ChReadUInt32LE(b + 8);
    h.clsid.data2 = ChReadUInt16LE(b + 12);
    h.clsid.data3 = ChReadUInt16LE(b + 14);
    std::memcpy(h.clsid.data4, b + 16, 8);
    h.minorVersion = ChReadUInt16LE(b + 24);
    h.majorVersion = ChReadUInt16LE(b + 26);
    h.byteOrder = ChReadUInt16LE(b + 28);
    h.sectorShift = ChReadUInt16LE(b + 30);
    h.miniSectorShift = ChReadUInt16LE(b + 32);
    std::memcpy(h.reserved, b + 34, 6);
    h.dirSectorCount = ChReadUInt32LE(b + 40);
    h.fatSectorCount = ChReadUInt32LE(b + 44);
    h.firstDirSector = ChReadUInt32LE(b + 48);
    h.transactionSignature = ChReadUInt32LE(b + 52);
    h.miniStreamCutoff = ChReadUInt32LE(b + 56);
    h.firstMiniFatSector = ChReadUInt32LE(b + 60);
    h.miniFatSectorCount = ChReadUInt32LE(b + 64);
    h.firstDifatSector = ChReadUInt32LE(b + 68);
    h.difatSectorCount = ChReadUInt32LE(b + 72);
}

void SerializeHeader(const SsrwHeader& h, uint8_t* b) {
    std::memcpy(b, h.signature, 8);
    ChWriteUInt32LE(h.clsid.data1, b + 8);
    ChWriteUInt16LE(h.clsid.data2, b + 12);
    ChWriteUInt16LE(h.clsid.data3, b + 14);
    std::memcpy(b + 16, h.clsid.data4, 8);
    ChWriteUInt16LE(h.minorVersion, b + 24);
    ChWriteUInt16LE(h.majorVersion, b + 26);
    ChWriteUInt16LE(h.byteOrder, b + 28);
    ChWriteUInt16LE(h.sectorShift, b + 30);
    ChWriteUInt16LE(h.miniSectorShift, b + 32);
    std::memcpy(b + 34, h.reserved, 6);
    ChWriteUInt32LE(h.dirSectorCount, b + 40);
    ChWriteUInt32LE(h.fatSectorCount, b + 44);
    ChWriteUInt32LE(h.firstDirSector, b + 48);
    ChWriteUInt32LE(h.transactionSignature, b + 52);
    ChWriteUInt32LE(h.miniStreamCutoff, b + 56);
    ChWriteUInt32LE(h.firstMiniFatSector, b + 60);
    ChWriteUInt32LE(h.miniFatSectorCount, b + 64);
    ChWriteUInt32LE(h.firstDifatSector, b + 68);
    ChWriteUInt32LE(h.difatSectorCount, b + 72);
}

// FILETIME counts 100 ns ticks from 1601; 11644473600 s separate 1601 and 1970.
constexpr int64_t kEpochDelta = 11644473600LL;

int32_t FileTimeToSeconds(uint64_t fileTime) {
    if (fileTime == 0) return 0;
    int64_t secs = int64_t(fileTime / 10000000ULL) - kEpochDelta;  // floor: fileTime is unsigned
    if (secs > INT32_MAX) return INT32_MAX;
    if (secs < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(secs);
}

uint64_t SecondsToFileTime(int32_t seconds) {
    if (seconds == 0) return 0;
    return uint64_t(int64_t(seconds) + kEpochDelta) * 10000000ULL;
}

size_t NameChars(const wchar_t* name) {
    size_t n = 0;
    while (n < 32 && name[n]) ++n;
    return n;
}

int CompareNames(const wchar_t* a, const wchar_t* b) {
    size_t la = NameChars(a), lb = NameChars(b);
    if (la != lb) return la < lb ? -1 : 1;
    for (size_t i = 0; i < la; ++i) {
        uint32_t ca = uint32_t(a[i]), cb = uint32_t(b[i]);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

void SsrwDirEntry::ResetUnused(uint32_t number) {
    SsrwStreamInfo* keep = info;
    *this = SsrwDirEntry();
    index = number;
    info = keep;
}

void SsrwDirEntry::SetTimesZero(bool creation) {
    if (creation) {
        creationTime = 0;
        creationRaw = 0;
    }
    modificationTime = 0;
    modificationRaw = 0;
}

}  // namespace ssrw
