// Opening, creating and flushing compound files, and the storage operations of
// the library: what the class wrappers and the property-set code call.
//
// Open checks, in order: header (3, 4, 8), geometry (3), FAT sector list against
// the file's length (8), DIFAT chain (4, 8), FAT (kept as far as it loads), mini
// FAT (6, 8), directory chain and entries (8, 16), root entry (9, 11) and the
// mini stream's chain (8). Counts read from the file are checked against the
// bytes that remain before anything is allocated for them.
#include <algorithm>
#include <cstring>

#include "base/cfb/SsrwInternal.h"
#include "base/cfb/SsrwPropSet.h"
#include "base/core/ChByteOrder.h"

using namespace ssrw;

namespace {

const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

#define SSRW_GUARD_BEGIN try {
#define SSRW_GUARD_END         \
    }                          \
    catch (...) {              \
        return SSRW_NO_MEMORY; \
    }

SsrwResult NewFileObject(std::unique_ptr<SsrwIo> io, int mode, bool closesIo, SsrwFile** out) {
    SsrwFile* f = new (std::nothrow) SsrwFile;
    if (!f) return SSRW_NO_MEMORY;
    f->io = std::move(io);
    f->closesIo = closesIo;
    f->mode = mode;
    f->fat.file = f;
    f->miniFat.file = f;
    *out = f;
    return SSRW_OK;
}

void FreeFile(SsrwFile* f) {
    if (!f) return;
    if (f->root) FreeStorageTree(f->root);
    f->root = nullptr;
    if (f->io && f->closesIo) f->io->Close();
    delete f;
}

SsrwResult MakeRootStorage(SsrwFile* f) {
    SsrwStorage* root = new (std::nothrow) SsrwStorage;
    if (!root) return SSRW_NO_MEMORY;
    root->file = f;
    root->entry = 0;
    root->mode = f->mode;
    f->root = root;
    return SSRW_OK;
}

SsrwResult ReadAndCheck(SsrwFile* f) {
    f->length = f->io->Length();
    uint8_t head[kHeaderBytes];
    if (f->io->Seek(0, 0) != 0 || f->io->Read(head, 1, kHeaderBytes) != size_t(kHeaderBytes)) return SSRW_IO;
    SsrwHeader& h = f->header;
    ParseHeader(head, h);
    if (std::memcmp(h.signature, kSignature, 8) != 0 || h.byteOrder != 0xFFFE) return SSRW_NOT_CFB;
    if (h.fatSectorCount > 0x20000000u) return SSRW_DAMAGED;
    // Geometry this library can address: sectors of 512 bytes to 64 KiB, mini
    // sectors smaller than sectors.
    if (h.sectorShift < 9 || h.sectorShift > 16 || h.miniSectorShift < 1 || h.miniSectorShift >= h.sectorShift)
        return SSRW_NOT_CFB;
    f->S = 1u << h.sectorShift;
    f->s = 1u << h.miniSectorShift;
    f->cache.assign(f->S, 0);
    f->fat.unit = f->S;
    f->miniFat.unit = f->s;
    const uint64_t fileSectors = f->length / f->S + 1;
    const uint32_t E = f->S / 4;
    const uint32_t F = h.fatSectorCount;
    if (F > fileSectors) return SSRW_DAMAGED;
    if (h.difatSectorCount > fileSectors || h.miniFatSectorCount > fileSectors) return SSRW_DAMAGED;

    // FAT sector numbers: header slots, then the DIFAT chain.
    uint8_t slots[kHeaderDifatSlots * 4];
    if (f->io->Seek(kHeaderBytes, 0) != 0 || f->io->Read(slots, 1, sizeof slots) != sizeof slots) return SSRW_IO;
    std::vector<uint32_t>& fatList = f->fat.ownSectors;
    fatList.reserve(F);
    for (uint32_t i = 0; i < F && i < uint32_t(kHeaderDifatSlots); ++i) fatList.push_back(ChReadUInt32LE(slots + 4 * i));
    if (F > uint32_t(kHeaderDifatSlots)) {
        uint64_t need = (uint64_t(F) - kHeaderDifatSlots + E - 2) / (E - 1);
        if (need > h.difatSectorCount) return SSRW_DAMAGED;
        std::vector<uint8_t> sector(f->S);
        uint32_t next = h.firstDifatSector;
        while (fatList.size() < F) {
            if (f->difatSectors.size() >= h.difatSectorCount) return SSRW_DAMAGED;
            if (next > kMaxRegSect) return SSRW_DAMAGED;
            SsrwResult r = f->ReadSector(next, sector.data());
            if (r) return r;
            f->difatSectors.push_back(next);
            for (uint32_t j = 0; j + 1 < E && fatList.size() < F; ++j)
                fatList.push_back(ChReadUInt32LE(sector.data() + 4 * j));
            next = ChReadUInt32LE(sector.data() + 4 * (E - 1));
        }
    }
    // A FAT that only loads in part is used as far as it goes.
    SsrwResult r = f->fat.Load();
    if (r == SSRW_NO_MEMORY) return r;

    if (h.miniFatSectorCount > 0) {
        r = f->fat.ChainToList(h.firstMiniFatSector, h.miniFatSectorCount, &f->miniFat.ownSectors);
        if (r) return r;
        if ((r = f->miniFat.Load())) return r;
    }
    if ((r = f->ReadDirectory())) return r;
    const SsrwDirEntry& root = f->dir[0];
    if (root.type != 1 && root.type != 5) return SSRW_NOT_STORAGE;
    uint32_t last;
    if ((r = f->fat.WalkToLast(root.startSector, &last))) return r;
    f->miniLast = last;
    return MakeRootStorage(f);
}

SsrwResult OpenWith(std::unique_ptr<SsrwIo> io, int mode, bool closesIo, SsrwFile** out) {
    if (!io) return SSRW_CANNOT_ACCESS;
    SsrwFile* f = nullptr;
    SsrwResult r = NewFileObject(std::move(io), mode, closesIo, &f);
    if (r) return r;
    r = ReadAndCheck(f);
    if (r) {
        FreeFile(f);
        return r;
    }
    *out = f;
    return SSRW_OK;
}

SsrwResult Flush(SsrwFile* f) {
    SsrwResult r;
    if (f->root) {
        if ((r = CloseStorageHandle(f->root, true))) return r;
    }
    SsrwHeader& h = f->header;
    if ((r = f->WriteDirectory())) return r;
    f->fat.Trim();
    f->fat.Seal();
    // Mini FAT, appended after the last used sector.
    const uint32_t S = f->S, E = S / 4;
    if (f->miniFat.n > 0) {
        f->miniFat.Seal();
        uint32_t M = uint32_t((uint64_t(f->miniFat.n) * 4 + S - 1) / S);
        uint32_t first = f->fat.n;
        for (uint32_t k = 0; k < M; ++k)
            if ((r = f->fat.SetEntry(first + k, k + 1 < M ? first + k + 1 : kEndOfChain))) return r;
        if ((r = f->miniFat.WriteTable(first, M))) return r;
        h.firstMiniFatSector = first;
        h.miniFatSectorCount = M;
    } else {
        h.firstMiniFatSector = kEndOfChain;
        h.miniFatSectorCount = 0;
    }
    // FAT and DIFAT, appended last.
    uint64_t N = f->fat.n, F = 1, D = 0;
    for (;;) {
        uint64_t F2 = (N + F + D + E - 1) / E;
        uint64_t D2 = F2 > uint64_t(kHeaderDifatSlots) ? (F2 - kHeaderDifatSlots + E - 2) / (E - 1) : 0;
        if (F2 == F && D2 == D) break;
        F = F2;
        D = D2;
    }
    if (N + F + D > kMaxRegSect) return SSRW_NOT_ALLOWED;
    for (uint64_t k = 0; k < F; ++k)
        if ((r = f->fat.SetEntry(uint32_t(N + k), kFatSect))) return r;
    for (uint64_t k = 0; k < D; ++k)
        if ((r = f->fat.SetEntry(uint32_t(N + F + k), kDifSect))) return r;
    if ((r = f->fat.WriteTable(uint32_t(N), uint32_t(F)))) return r;
    std::vector<uint8_t> sector(S);
    for (uint64_t d = 0; d < D; ++d) {
        for (uint32_t j = 0; j + 1 < E; ++j) {
            uint64_t fatIndex = kHeaderDifatSlots + d * (E - 1) + j;
            ChWriteUInt32LE(fatIndex < F ? uint32_t(N + fatIndex) : kFreeSect, sector.data() + 4 * j);
        }
        ChWriteUInt32LE(d + 1 < D ? uint32_t(N + F + d + 1) : kEndOfChain, sector.data() + 4 * (E - 1));
        if ((r = f->WriteSector(uint32_t(N + F + d), sector.data()))) return r;
    }
    h.fatSectorCount = uint32_t(F);
    h.firstDifatSector = D ? uint32_t(N + F) : kFreeSect;
    h.difatSectorCount = uint32_t(D);
    // Header, header DIFAT, then zeros to the end of the header sector.
    std::vector<uint8_t> head(S, 0);
    SerializeHeader(h, head.data());
    for (uint32_t i = 0; i < uint32_t(kHeaderDifatSlots); ++i)
        ChWriteUInt32LE(i < F ? uint32_t(N + i) : kFreeSect, head.data() + kHeaderBytes + 4 * i);
    if (f->io->Seek(0, 0) != 0 || f->io->Write(head.data(), S, 1) != 1) return SSRW_IO;
    f->io->Truncate(int64_t((N + F + D + 1) * S));
    return SSRW_OK;
}

bool ValidName(const wchar_t* name) { return name && name[0]; }

SsrwResult RegisterChild(SsrwStorage* parent, bool isStorage, void* handle) {
    try {
        parent->children.push_back({isStorage, handle});
    } catch (...) {
        return SSRW_NO_MEMORY;
    }
    return SSRW_OK;
}

}  // namespace

namespace ssrw {

SsrwResult RemoveChild(SsrwStorage* parent, void* handle) {
    auto& c = parent->children;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i].handle == handle) {
            c.erase(c.begin() + long(i));
            return SSRW_OK;
        }
    }
    return SSRW_NOT_FOUND;
}

SsrwResult CloseStorageHandle(SsrwStorage* st, bool isRoot) {
    // Property sets first: their streams are among the children closed below.
    SsrwResult pr = SsrwClosePropertySets(st);
    if (pr) return pr;
    while (!st->children.empty()) {
        SsrwChild c = st->children.back();
        SsrwResult r;
        if (c.isStorage)
            r = CloseStorageHandle(static_cast<SsrwStorage*>(c.handle), false);
        else
            r = CloseHandle(static_cast<SsrwStream*>(c.handle));
        if (r) return r;
    }
    if (st->mode != SSRW_READ && st->file->dirty) st->file->dir[st->entry].SetTimesZero(false);
    if (isRoot) {
        st->file->root = nullptr;
        DeleteStorageHandle(st);
        return SSRW_OK;
    }
    if (st->parent) {
        SsrwResult r = RemoveChild(st->parent, st);
        if (r) return r;
    }
    DeleteStorageHandle(st);
    return SSRW_OK;
}

void DeleteStorageHandle(SsrwStorage* st) {
    if (st->freed) *st->freed = true;
    delete st;
}

// Releases a storage and everything open below it without writing anything.
void FreeStorageTree(SsrwStorage* root) {
    std::vector<SsrwStorage*> stack{root};
    std::vector<SsrwStorage*> storages;
    while (!stack.empty()) {
        SsrwStorage* s = stack.back();
        stack.pop_back();
        storages.push_back(s);
        for (auto& c : s->children) {
            if (c.isStorage)
                stack.push_back(static_cast<SsrwStorage*>(c.handle));
            else
                ReleaseHandle(static_cast<SsrwStream*>(c.handle));
        }
    }
    for (SsrwStorage* s : storages) {
        SsrwDiscardPropertySets(s);
        DeleteStorageHandle(s);
    }
}

}  // namespace ssrw

// --- Files -------------------------------------------------------------------

SsrwResult SsrwCreateFile(void* engineFile, int mode, uint32_t sectorSize, SsrwFile** out) {
    if (!engineFile || !out) return SSRW_INVALID;
    if (sectorSize != 0 && (sectorSize & (sectorSize - 1))) return SSRW_INVALID;
    // Sector sizes this library writes: 512 bytes to 64 KiB.
    if (sectorSize != 0 && (sectorSize < 512 || sectorSize > 65536)) return SSRW_INVALID;
    if (mode != SSRW_WRITE && mode != SSRW_READWRITE) return SSRW_NOT_ALLOWED;
    SSRW_GUARD_BEGIN
    auto io = MakeFileIo(engineFile);
    if (!io) return SSRW_IO;
    SsrwFile* f = nullptr;
    SsrwResult r = NewFileObject(std::move(io), mode, false, &f);
    if (r) return r;
    uint16_t shift = 9;
    while (sectorSize && (1u << shift) < sectorSize) ++shift;
    SsrwHeader& h = f->header;
    std::memcpy(h.signature, kSignature, 8);
    h.minorVersion = 0x003E;
    h.majorVersion = shift == 9 ? 3 : 4;
    h.byteOrder = 0xFFFE;
    h.sectorShift = shift;
    h.miniSectorShift = 6 < shift ? 6 : shift / 2;
    h.firstDirSector = kFreeSect;
    h.transactionSignature = 1;
    h.miniStreamCutoff = 4096;
    h.firstMiniFatSector = kEndOfChain;
    h.firstDifatSector = kFreeSect;
    f->S = 1u << shift;
    f->s = 1u << h.miniSectorShift;
    f->cache.assign(f->S, 0);
    f->fat.unit = f->S;
    f->miniFat.unit = f->s;
    f->dirty = true;
    f->dir.resize(1);
    f->dir[0].ResetUnused(0);
    static const wchar_t kRootName[] = L"Root Entry";
    f->SetName(0, kRootName, 5);
    f->dir[0].colour = 1;
    r = MakeRootStorage(f);
    if (r == SSRW_OK) {
        uint8_t head[kHeaderBytes + kHeaderDifatSlots * 4];
        SerializeHeader(h, head);
        std::memset(head + kHeaderBytes, 0xFF, kHeaderDifatSlots * 4);
        if (f->io->Seek(0, 0) != 0 || f->io->Write(head, sizeof head, 1) != 1) r = SSRW_IO;
    }
    if (r) {
        FreeFile(f);
        return r;
    }
    *out = f;
    return SSRW_OK;
    SSRW_GUARD_END
}

SsrwResult SsrwOpenFile(void* engineFile, int mode, SsrwFile** out) {
    if (!engineFile || !out) return SSRW_INVALID;
    if (mode != SSRW_READ && mode != SSRW_READWRITE) return SSRW_NOT_ALLOWED;
    SSRW_GUARD_BEGIN
    return OpenWith(MakeFileIo(engineFile), mode, false, out);
    SSRW_GUARD_END
}

SsrwResult SsrwOpenMemory(uint8_t** holder, uint64_t size, int mode, SsrwFile** out) {
    if (!holder || !*holder || !out) return SSRW_INVALID;
    if (mode != SSRW_READ && mode != SSRW_READWRITE) return SSRW_NOT_ALLOWED;
    SSRW_GUARD_BEGIN
    return OpenWith(MakeMemoryIo(holder, size), mode, true, out);
    SSRW_GUARD_END
}

SsrwResult SsrwGetRootStorage(SsrwFile* file, SsrwStorage** out) {
    if (!file || !out) return SSRW_INVALID;
    if (!file->root) return SSRW_NOT_FOUND;
    *out = file->root;
    return SSRW_OK;
}

SsrwResult SsrwCloseFile(SsrwFile** file) {
    if (!file || !*file) return SSRW_INVALID;
    SsrwFile* f = *file;
    SsrwResult r = SSRW_OK;
    try {
        if (f->mode != SSRW_READ && f->root) {
            // Closing the handles may itself change the file (streams cut to their
            // position, small streams moved back into the mini stream).
            r = CloseStorageHandle(f->root, true);
        }
        if (r == SSRW_OK && f->dirty && f->mode != SSRW_READ) r = Flush(f);
    } catch (...) {
        r = SSRW_NO_MEMORY;
    }
    FreeFile(f);
    *file = nullptr;
    return r;
}

// --- Storages ----------------------------------------------------------------

SsrwResult SsrwOpenStorage(SsrwStorage* st, const wchar_t* name, SsrwStorage** out) {
    if (!st || !st->file || !ValidName(name) || !out || st->mode == SSRW_WRITE) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    SsrwFile* f = st->file;
    if (st->entry >= f->dir.size()) return SSRW_NOT_FOUND;
    uint32_t child;
    SsrwResult r = f->FindChild(st->entry, name, &child);
    if (r) return r;
    if (f->dir[child].type != 1 && f->dir[child].type != 5) return SSRW_NOT_STORAGE;
    // The fallback scan of a damaged directory can name a storage that is already
    // open above this one; opening it would let a walk descend forever.
    for (SsrwStorage* up = st; up; up = up->parent)
        if (up->entry == child) return SSRW_BAD_DIRECTORY;
    SsrwStorage* h = new (std::nothrow) SsrwStorage;
    if (!h) return SSRW_NO_MEMORY;
    h->file = f;
    h->entry = child;
    h->parent = st;
    h->mode = st->mode;
    if ((r = RegisterChild(st, true, h))) {
        delete h;
        return r;
    }
    *out = h;
    return SSRW_OK;
    SSRW_GUARD_END
}

SsrwResult SsrwCreateStorage(SsrwStorage* st, const wchar_t* name, SsrwStorage** out) {
    if (!st || !st->file || !ValidName(name) || !out || st->mode == SSRW_READ) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    SsrwFile* f = st->file;
    if (st->entry >= f->dir.size()) return SSRW_NOT_FOUND;
    SsrwResult r = f->MarkDirty();
    if (r) return r;
    uint32_t child;
    if ((r = f->CreateChild(st->entry, name, 1, &child))) return r;
    f->dir[child].SetTimesZero(true);
    SsrwStorage* h = new (std::nothrow) SsrwStorage;
    if (!h) return SSRW_NO_MEMORY;
    h->file = f;
    h->entry = child;
    h->parent = st;
    h->mode = st->mode;
    if ((r = RegisterChild(st, true, h))) {
        delete h;
        return r;
    }
    *out = h;
    return SSRW_OK;
    SSRW_GUARD_END
}

SsrwResult SsrwCloseStorage(SsrwStorage** storage) {
    if (!storage || !*storage) return SSRW_INVALID;
    SsrwStorage* st = *storage;
    if (!st->parent || st == st->file->root) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    SsrwResult r = CloseStorageHandle(st, false);
    if (r == SSRW_OK) *storage = nullptr;
    return r;
    SSRW_GUARD_END
}

SsrwResult SsrwStorageWatch(SsrwStorage* st, bool* freed) {
    if (!st) return SSRW_INVALID;
    st->freed = freed;
    return SSRW_OK;
}

SsrwResult SsrwStorageSetClass(SsrwStorage* st, const SsrwClsid* clsid) {
    if (!st || !clsid || st->mode == SSRW_READ) return SSRW_INVALID;
    SsrwResult r = st->file->MarkDirty();
    if (r) return r;
    st->file->dir[st->entry].clsid = *clsid;
    return SSRW_OK;
}

SsrwResult SsrwStorageGetStat(SsrwStorage* st, SsrwStat** out) {
    if (!st || !st->file || !out) return SSRW_INVALID;
    if (st->entry >= st->file->dir.size()) return SSRW_NOT_FOUND;
    SsrwStat* stat = new (std::nothrow) SsrwStat[1];
    if (!stat) return SSRW_NO_MEMORY;
    SsrwResult r = st->file->Stat(st->entry, stat);
    if (r) {
        SsrwFreeStatArray(&stat, 1);
        return r;
    }
    *out = stat;
    return SSRW_OK;
}

SsrwResult SsrwStorageEnumerate(SsrwStorage* st, SsrwStat** outArray, int32_t* outCount) {
    if (!st || !st->file || !outArray || !outCount || st->entry >= st->file->dir.size()) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    std::vector<uint32_t> kids;
    SsrwResult r = st->file->ChildrenOf(st->entry, &kids);
    if (r) return r;
    if (kids.empty()) {
        *outArray = nullptr;
        *outCount = 0;
        return SSRW_OK;
    }
    SsrwStat* array = new (std::nothrow) SsrwStat[kids.size()];
    if (!array) return SSRW_NO_MEMORY;
    for (size_t i = 0; i < kids.size(); ++i) {
        if ((r = st->file->Stat(kids[i], &array[i]))) {
            SsrwFreeStatArray(&array, int32_t(kids.size()));
            return r == SSRW_INVALID ? SSRW_BAD_DIRECTORY : r;
        }
    }
    *outArray = array;
    *outCount = int32_t(kids.size());
    return SSRW_OK;
    SSRW_GUARD_END
}

SsrwResult SsrwFreeStatArray(SsrwStat** array, int32_t count) {
    if (!array || !*array || count < 0) return SSRW_INVALID;
    for (int32_t i = 0; i < count; ++i) delete[] (*array)[i].name;
    delete[] *array;
    *array = nullptr;
    return SSRW_OK;
}

// An empty stream may come without a buffer. The new stream is closed whatever
// the write answers; a write failure is returned before a failure of the close.
SsrwResult SsrwPutStream(SsrwStorage* st, const wchar_t* name, const void* buffer, uint32_t* length) {
    if (!st || !ValidName(name) || !length || (!buffer && *length)) return SSRW_INVALID;
    SsrwStream* stream = nullptr;
    SsrwResult r = SsrwCreateStream(st, name, &stream);
    if (r) return r;
    SsrwResult w = SsrwStreamWrite(stream, buffer, length);
    r = SsrwCloseStream(&stream);
    return w ? w : r;
}

SsrwResult SsrwOpenStream(SsrwStorage* st, const wchar_t* name, SsrwStream** out) {
    if (!st || !st->file || !ValidName(name) || !out) return SSRW_INVALID;
    if (st->mode == SSRW_WRITE) return SSRW_NOT_ALLOWED;
    SSRW_GUARD_BEGIN
    SsrwFile* f = st->file;
    if (st->entry >= f->dir.size()) return SSRW_NOT_FOUND;
    uint32_t child;
    SsrwResult r = f->FindChild(st->entry, name, &child);
    if (r) return r;
    SsrwStream* h = nullptr;
    if ((r = OpenHandle(f, child, st->mode, st, &h))) return r;
    if ((r = RegisterChild(st, false, h))) {
        ReleaseHandle(h);
        return r;
    }
    *out = h;
    return SSRW_OK;
    SSRW_GUARD_END
}

SsrwResult SsrwCreateStream(SsrwStorage* st, const wchar_t* name, SsrwStream** out) {
    if (!st || !st->file || !ValidName(name) || !out || st->mode == SSRW_READ) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    SsrwFile* f = st->file;
    if (st->entry >= f->dir.size()) return SSRW_NOT_FOUND;
    SsrwResult r = f->MarkDirty();
    if (r) return r;
    uint32_t child;
    if ((r = f->CreateChild(st->entry, name, 2, &child))) return r;
    SsrwStream* h = nullptr;
    if ((r = OpenHandle(f, child, st->mode, st, &h)) == SSRW_OK && (r = RegisterChild(st, false, h)) != SSRW_OK)
        ReleaseHandle(h);
    if (r) {
        // Unlinking a leaf just inserted: it is the only link that names it.
        for (SsrwDirEntry& e : f->dir) {
            if (e.left == child) e.left = kNoStream;
            if (e.right == child) e.right = kNoStream;
            if (e.child == child) e.child = kNoStream;
        }
        f->FreeEntry(child);
        return r;
    }
    *out = h;
    return SSRW_OK;
    SSRW_GUARD_END
}
