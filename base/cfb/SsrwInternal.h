// Inside the compound-file library: the file object, its sector tables, directory,
// I/O objects and handles, shared by the table, directory, stream and file sources.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "base/cfb/SsrwLib.h"

namespace ssrw {

constexpr uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFatSect = 0xFFFFFFFDu;
constexpr uint32_t kDifSect = 0xFFFFFFFCu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint32_t kMaxRegSect = 0xFFFFFFFAu;   // largest value that is a sector number
constexpr uint32_t kSectorLimit = 0xFF000000u;  // allocations above this are refused (2)

// No single allocation may exceed this many bytes; above it the library answers 5.
constexpr uint64_t kMaxAllocation = 0x3FFFFFFEu;
// Sectors at or above this offset make a file version 4.
constexpr uint64_t kVersion4Offset = 0x7FFF0000u;
constexpr int kHeaderBytes = 76;
constexpr int kHeaderDifatSlots = 109;
constexpr int kDirEntryBytes = 128;
constexpr uint32_t kMaxNameChars = 31;  // 32 units with the NUL

// Whether a vector of count elements of elemSize bytes may be allocated.
inline bool AllocationAllowed(uint64_t count, uint64_t elemSize) {
    return elemSize == 0 || count <= kMaxAllocation / elemSize;
}

// The access object under a compound file: an engine file or a buffer in memory.
class SsrwIo {
public:
    virtual ~SsrwIo() = default;
    virtual size_t Read(void* buffer, size_t itemSize, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t itemSize, size_t count) = 0;
    virtual int Close() = 0;
    virtual int Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual int Truncate(int64_t size) = 0;
    // Bytes in the underlying file or buffer; bounds what sizes read from it may claim.
    virtual uint64_t Length() = 0;
};

std::unique_ptr<SsrwIo> MakeFileIo(void* engineFile);
std::unique_ptr<SsrwIo> MakeMemoryIo(uint8_t** holder, uint64_t size);

struct SsrwHeader {
    uint8_t signature[8] = {};
    SsrwClsid clsid;
    uint16_t minorVersion = 0;
    uint16_t majorVersion = 0;
    uint16_t byteOrder = 0;
    uint16_t sectorShift = 0;
    uint16_t miniSectorShift = 0;
    uint8_t reserved[6] = {};
    uint32_t dirSectorCount = 0;
    uint32_t fatSectorCount = 0;
    uint32_t firstDirSector = 0;
    uint32_t transactionSignature = 0;
    uint32_t miniStreamCutoff = 0;
    uint32_t firstMiniFatSector = 0;
    uint32_t miniFatSectorCount = 0;
    uint32_t firstDifatSector = 0;
    uint32_t difatSectorCount = 0;
};

void ParseHeader(const uint8_t* bytes, SsrwHeader& h);
void SerializeHeader(const SsrwHeader& h, uint8_t* bytes);

// One allocation table (the FAT or the mini FAT), whole in memory. Free entries
// form an ascending list threaded through the table, so allocation takes the
// lowest free unit.
struct SsrwFat {
    SsrwFile* file = nullptr;
    uint32_t unit = 0;                 // bytes per unit counted (S or s)
    std::vector<uint32_t> ownSectors;  // regular sectors holding this table in the file
    std::vector<uint32_t> table;       // capacity; entries 0 .. n-1 are used
    uint32_t n = 0;
    uint32_t freeHead = kEndOfChain;

    uint32_t Get(uint32_t i) const { return i < n ? table[i] : kFreeSect; }
    SsrwResult SetEntry(uint32_t index, uint32_t value);
    // The unit's entry is set to ENDOFCHAIN so that it is reserved at once.
    SsrwResult Allocate(bool noLimit, uint32_t* out, bool* fromEnd = nullptr);
    SsrwResult Link(uint32_t a, uint32_t b);
    SsrwResult End(uint32_t a) { return SetEntry(a, kEndOfChain); }
    SsrwResult FreeChain(uint32_t start);
    SsrwResult FreeSet(std::vector<uint32_t> numbers);
    void Trim();
    void Seal();
    SsrwResult WalkToLast(uint32_t start, uint32_t* last) const;
    // length < 0: follow the chain to its end.
    SsrwResult ChainToList(uint32_t start, int64_t length, std::vector<uint32_t>* out) const;
    SsrwResult Load();
    SsrwResult WriteTable(uint32_t firstSector, uint32_t sectorCount);
};

struct SsrwStreamInfo;

struct SsrwDirEntry {
    uint32_t index = 0;
    wchar_t name[33] = {};
    uint16_t nameLength = 0;
    uint8_t type = 0;  // 0 unused, 1 storage, 2 stream, 5 root
    uint8_t colour = 0;
    uint32_t left = kNoStream;
    uint32_t right = kNoStream;
    uint32_t child = kNoStream;
    SsrwClsid clsid;
    uint32_t stateBits = 0;
    int32_t creationTime = 0;
    int32_t modificationTime = 0;
    // The FILETIMEs as read: written back unchanged while the seconds are untouched,
    // so times outside what 32-bit seconds hold survive a save.
    uint64_t creationRaw = 0;
    uint64_t modificationRaw = 0;
    uint32_t startSector = kNoStream;
    uint64_t size = 0;
    SsrwStreamInfo* info = nullptr;

    void ResetUnused(uint32_t number);
    void SetTimesZero(bool creation);
};

int32_t FileTimeToSeconds(uint64_t fileTime);
uint64_t SecondsToFileTime(int32_t seconds);
int CompareNames(const wchar_t* a, const wchar_t* b);
size_t NameChars(const wchar_t* name);

struct SsrwStreamInfo {
    uint64_t size = 0;
    std::vector<uint32_t> sectors;
    bool listBuilt = false;
    bool listIsMini = false;
    ::SsrwStream* mini = nullptr;
    bool small = false;
    bool smallKnown = false;
    int refs = 0;
};

struct SsrwChild {
    bool isStorage;
    void* handle;
};

}  // namespace ssrw

struct SsrwFile {
    std::unique_ptr<ssrw::SsrwIo> io;
    bool closesIo = false;
    ssrw::SsrwHeader header;
    ssrw::SsrwFat fat;
    ssrw::SsrwFat miniFat;
    std::vector<uint32_t> difatSectors;
    std::vector<uint32_t> dirSectors;
    std::vector<uint8_t> cache;
    int64_t cachedSector = -1;
    SsrwResult lastError = 0;
    uint32_t miniLast = ssrw::kNoStream;
    // The mini stream's regular sectors in order, once a write has needed them;
    // only new mini sectors change that chain, by adding a sector at its end.
    std::vector<uint32_t> miniChain;
    bool miniChainKnown = false;
    int mode = 0;
    bool dirty = false;
    uint32_t S = 512;
    uint32_t s = 64;
    uint64_t length = 0;  // bytes of the file at open
    std::vector<ssrw::SsrwDirEntry> dir;
    // No entry between 1 and this one is free to reuse: NewEntry starts its search here.
    uint32_t firstFreeEntry = 1;
    SsrwStorage* root = nullptr;

    // Sector access.
    uint8_t* GetSector(uint32_t n);
    SsrwResult ReadSector(uint32_t n, uint8_t* buffer);
    SsrwResult WriteSector(uint32_t n, const uint8_t* buffer);
    SsrwResult AllocateAndWrite(const uint8_t* buffer, bool noLimit, uint32_t* out);
    SsrwResult WriteAt(uint64_t offset, const uint8_t* bytes, size_t count);
    SsrwResult MarkDirty();
    void NoteOffset(uint64_t offset) {
        if (offset > ssrw::kVersion4Offset) header.majorVersion = 4;
    }

    // Directory.
    SsrwResult NewEntry(uint32_t* out);
    SsrwResult FreeEntry(uint32_t number);
    void NoteEntryFree(uint32_t number) {
        if (number != 0 && number < firstFreeEntry) firstFreeEntry = number;
    }
    SsrwResult SetName(uint32_t entry, const wchar_t* name, uint8_t type);
    SsrwResult Insert(uint32_t storage, uint32_t entry);
    SsrwResult FindChild(uint32_t storage, const wchar_t* name, uint32_t* out) const;
    SsrwResult ChildrenOf(uint32_t storage, std::vector<uint32_t>* out) const;
    SsrwResult Stat(uint32_t entry, SsrwStat* out) const;
    SsrwResult CreateChild(uint32_t storage, const wchar_t* name, uint8_t type, uint32_t* out);
    SsrwResult ReadDirectory();
    SsrwResult WriteDirectory();

    // Mini stream: takes the lowest free mini sector (growing the mini stream by a
    // zeroed sector when it is full) and tells where its bytes lie in the file.
    SsrwResult PlaceMiniSector(uint32_t* out, uint64_t* fileOffset);
};

struct SsrwStorage {
    SsrwFile* file = nullptr;
    uint32_t entry = 0;
    SsrwStorage* parent = nullptr;
    std::vector<ssrw::SsrwChild> children;
    int mode = 0;
    bool* freed = nullptr;  // the holder's flag, set when this handle is freed
};

struct SsrwStream {
    SsrwFile* file = nullptr;
    uint32_t entry = 0;
    SsrwStorage* parent = nullptr;
    uint64_t position = 0;
    std::vector<uint8_t> buffer;
    bool pending = false;
    int64_t bufferedIndex = -1;
    int mode = 0;
    ssrw::SsrwStreamInfo* info = nullptr;
    bool* freed = nullptr;  // the holder's flag, set when this handle is freed
};

namespace ssrw {
// Stream handle internals used by the file and storage operations.
SsrwResult OpenHandle(SsrwFile* file, uint32_t entry, int mode, SsrwStorage* parent, SsrwStream** out);
SsrwResult MoveOutOfMini(SsrwStream* stream);
SsrwResult CloseHandle(SsrwStream* stream);
void ReleaseHandle(SsrwStream* stream);
SsrwResult RemoveChild(SsrwStorage* parent, void* handle);
SsrwResult CloseStorageHandle(SsrwStorage* storage, bool isRoot);
void FreeStorageTree(SsrwStorage* storage);
// Tells a watching holder, then frees the storage handle.
void DeleteStorageHandle(SsrwStorage* storage);
}  // namespace ssrw
