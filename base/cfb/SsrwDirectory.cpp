// The directory of an open compound file: entries read whole at open, the name
// order, sibling-tree insertion and search, enumeration and the write at flush.
//
// Trees read from a file are walked with explicit stacks and a visited set: a
// link that names an entry already reached is a damaged directory (16 at open),
// so later descents and enumerations can never loop.
#include <algorithm>
#include <cstring>

#include "base/cfb/SsrwInternal.h"
#include "base/core/ChByteOrder.h"

using namespace ssrw;

namespace {

bool LinkInRange(uint32_t link, uint32_t count) {
    if (link == kNoStream) return true;
    if (link >= 0x80000000u) return false;
    return link < count;
}

void ReadEntry(const uint8_t* b, SsrwDirEntry& e, bool version4) {
    for (int i = 0; i < 32; ++i) e.name[i] = wchar_t(ChReadUInt16LE(b + 2 * i));
    e.name[32] = 0;
    e.nameLength = ChReadUInt16LE(b + 64);
    e.type = b[66];
    e.colour = b[67];
    e.left = ChReadUInt32LE(b + 68);
    e.right = ChReadUInt32LE(b + 72);
    e.child = ChReadUInt32LE(b + 76);
    e.clsid.data1 = ChReadUInt32LE(b + 80);
    e.clsid.data2 = ChReadUInt16LE(b + 84);
    e.clsid.data3 = ChReadUInt16LE(b + 86);
    std::memcpy(e.clsid.data4, b + 88, 8);
    e.stateBits = ChReadUInt32LE(b + 96);
    e.creationRaw = ChReadUInt64LE(b + 100);
    e.modificationRaw = ChReadUInt64LE(b + 108);
    e.creationTime = FileTimeToSeconds(e.creationRaw);
    e.modificationTime = FileTimeToSeconds(e.modificationRaw);
    e.startSector = ChReadUInt32LE(b + 116);
    e.size = ChReadUInt64LE(b + 120);
    if (!version4) e.size &= 0xFFFFFFFFu;
}

uint64_t TimeToWrite(int32_t seconds, uint64_t raw) {
    if (raw != 0 && FileTimeToSeconds(raw) == seconds) return raw;
    return SecondsToFileTime(seconds);
}

void WriteEntry(const SsrwDirEntry& e, uint8_t* b) {
    std::memset(b, 0, kDirEntryBytes);
    for (int i = 0; i < 32; ++i) ChWriteUInt16LE(uint16_t(uint32_t(e.name[i]) & 0xFFFF), b + 2 * i);
    ChWriteUInt16LE(e.nameLength, b + 64);
    b[66] = e.type;
    b[67] = e.colour;
    ChWriteUInt32LE(e.left, b + 68);
    ChWriteUInt32LE(e.right, b + 72);
    ChWriteUInt32LE(e.child, b + 76);
    ChWriteUInt32LE(e.clsid.data1, b + 80);
    ChWriteUInt16LE(e.clsid.data2, b + 84);
    ChWriteUInt16LE(e.clsid.data3, b + 86);
    std::memcpy(b + 88, e.clsid.data4, 8);
    ChWriteUInt32LE(e.stateBits, b + 96);
    uint64_t c = TimeToWrite(e.creationTime, e.creationRaw);
    uint64_t m = TimeToWrite(e.modificationTime, e.modificationRaw);
    ChWriteUInt32LE(uint32_t(c), b + 100);
    ChWriteUInt32LE(uint32_t(c >> 32), b + 104);
    ChWriteUInt32LE(uint32_t(m), b + 108);
    ChWriteUInt32LE(uint32_t(m >> 32), b + 112);
    ChWriteUInt32LE(e.startSector, b + 116);
    ChWriteUInt32LE(uint32_t(e.size), b + 120);
    ChWriteUInt32LE(uint32_t(e.size >> 32), b + 124);
}

}  // namespace

SsrwResult SsrwFile::ReadDirectory() {
    SsrwResult r = fat.ChainToList(header.firstDirSector, -1, &dirSectors);
    if (r) return r;
    // Every directory sector must come from the file: bound the count before allocating.
    if (dirSectors.size() > length / S + 1) return SSRW_DAMAGED;
    const uint32_t per = S / kDirEntryBytes;
    uint64_t count = uint64_t(dirSectors.size()) * per;
    if (!AllocationAllowed(count, sizeof(SsrwDirEntry)) || count > 0x7FFFFFFFu) return SSRW_NO_MEMORY;
    dir.clear();
    dir.reserve(size_t(count));
    firstFreeEntry = 1;
    const bool v4 = header.majorVersion >= 4;
    for (uint32_t sector : dirSectors) {
        const uint8_t* bytes = GetSector(sector);
        if (!bytes) return lastError;
        for (uint32_t k = 0; k < per; ++k) {
            SsrwDirEntry e;
            ReadEntry(bytes + k * kDirEntryBytes, e, v4);
            e.index = uint32_t(dir.size());
            dir.push_back(e);
        }
    }
    const uint32_t n = uint32_t(dir.size());
    for (const SsrwDirEntry& e : dir)
        if (!LinkInRange(e.left, n) || !LinkInRange(e.right, n) || !LinkInRange(e.child, n)) return SSRW_BAD_DIRECTORY;
    if (n == 0) return SSRW_NOT_FOUND;
    // Everything reachable from entry 0 must be reached once only.
    std::vector<bool> seen(n, false);
    std::vector<uint32_t> stack{0};
    seen[0] = true;
    while (!stack.empty()) {
        uint32_t i = stack.back();
        stack.pop_back();
        for (uint32_t link : {dir[i].child, dir[i].left, dir[i].right}) {
            if (link == kNoStream) continue;
            if (seen[link]) return SSRW_BAD_DIRECTORY;
            seen[link] = true;
            stack.push_back(link);
        }
    }
    return SSRW_OK;
}

SsrwResult SsrwFile::WriteDirectory() {
    const uint32_t per = S / kDirEntryBytes;
    uint32_t count = uint32_t(dir.size());
    uint32_t sectors = (count + per - 1) / per;
    std::vector<uint8_t> bytes(S);
    std::vector<uint32_t> written;
    uint32_t prev = kFreeSect;
    for (uint32_t k = 0; k < sectors; ++k) {
        for (uint32_t j = 0; j < per; ++j) {
            uint32_t i = k * per + j;
            SsrwDirEntry unused;
            unused.ResetUnused(i);
            WriteEntry(i < count ? dir[i] : unused, bytes.data() + j * kDirEntryBytes);
        }
        uint32_t sector;
        SsrwResult r = AllocateAndWrite(bytes.data(), true, &sector);
        if (r) return r;
        if (prev == kFreeSect)
            header.firstDirSector = sector;
        else if ((r = fat.Link(prev, sector)))
            return r;
        prev = sector;
        written.push_back(sector);
    }
    dirSectors = std::move(written);
    header.dirSectorCount = header.sectorShift == 9 ? 0 : sectors;
    return SSRW_OK;
}

// The lowest unused entry, else a new one at the end.
SsrwResult SsrwFile::NewEntry(uint32_t* out) {
    for (uint32_t i = std::max<uint32_t>(firstFreeEntry, 1); i < dir.size(); ++i) {
        if (dir[i].type == 0 && !dir[i].info) {
            dir[i].ResetUnused(i);
            firstFreeEntry = i + 1;
            *out = i;
            return SSRW_OK;
        }
    }
    if (dir.size() >= 0x7FFFFFF0u) return SSRW_NO_MEMORY;
    SsrwDirEntry e;
    e.ResetUnused(uint32_t(dir.size()));
    dir.push_back(e);
    firstFreeEntry = uint32_t(dir.size());
    *out = e.index;
    return SSRW_OK;
}

SsrwResult SsrwFile::FreeEntry(uint32_t number) {
    if (number >= dir.size()) return SSRW_NOT_FOUND;
    dir[number].ResetUnused(number);
    if (number + 1 == dir.size()) dir.pop_back();
    NoteEntryFree(number);
    return SSRW_OK;
}

SsrwResult SsrwFile::SetName(uint32_t entry, const wchar_t* name, uint8_t type) {
    size_t len = 0;
    while (name[len]) {
        if (++len > kMaxNameChars) return SSRW_INVALID;
    }
    SsrwDirEntry& e = dir[entry];
    std::memset(e.name, 0, sizeof(e.name));
    for (size_t i = 0; i < len; ++i) e.name[i] = name[i];
    e.nameLength = uint16_t((len + 1) * 2);
    e.type = type;
    return SSRW_OK;
}

SsrwResult SsrwFile::Insert(uint32_t storage, uint32_t entry) {
    SsrwDirEntry& p = dir[storage];
    if (p.child == kNoStream) {
        p.child = entry;
        dir[entry].colour = 1;
        return SSRW_OK;
    }
    uint32_t cur = p.child;
    for (size_t steps = 0; steps <= dir.size(); ++steps) {
        int c = CompareNames(dir[cur].name, dir[entry].name);
        if (c == 0) return SSRW_NOT_ALLOWED;
        uint32_t& link = c > 0 ? dir[cur].left : dir[cur].right;
        if (link == kNoStream) {
            link = entry;
            dir[entry].colour = 0;
            return SSRW_OK;
        }
        cur = link;
    }
    return SSRW_BAD_DIRECTORY;
}

SsrwResult SsrwFile::FindChild(uint32_t storage, const wchar_t* name, uint32_t* out) const {
    const SsrwDirEntry& p = dir[storage];
    if (p.type != 1 && p.type != 5) return SSRW_INVALID;
    if (p.child == kNoStream) return SSRW_NOT_FOUND;
    uint32_t cur = p.child;
    for (size_t steps = 0; cur != kNoStream && cur < dir.size() && steps <= dir.size(); ++steps) {
        int c = CompareNames(dir[cur].name, name);
        if (c == 0) {
            *out = cur;
            return SSRW_OK;
        }
        cur = c > 0 ? dir[cur].left : dir[cur].right;
    }
    // Trees sorted another way (or damaged) still find their entries by a scan
    // of every entry in this storage's tree, never of another storage's.
    std::vector<uint32_t> children;
    if (ChildrenOf(storage, &children) != SSRW_OK) return SSRW_NOT_FOUND;
    for (uint32_t i : children) {
        if (CompareNames(dir[i].name, name) == 0) {
            *out = i;
            return SSRW_OK;
        }
    }
    return SSRW_NOT_FOUND;
}

SsrwResult SsrwFile::ChildrenOf(uint32_t storage, std::vector<uint32_t>* out) const {
    out->clear();
    uint32_t first = dir[storage].child;
    if (first == kNoStream) return SSRW_OK;
    // Pre-order: the entry, its left subtree, then its right subtree.
    std::vector<uint32_t> stack{first};
    while (!stack.empty()) {
        uint32_t i = stack.back();
        stack.pop_back();
        if (i >= dir.size() || out->size() >= dir.size()) return SSRW_BAD_DIRECTORY;
        out->push_back(i);
        if (dir[i].right != kNoStream) stack.push_back(dir[i].right);
        if (dir[i].left != kNoStream) stack.push_back(dir[i].left);
    }
    return SSRW_OK;
}

SsrwResult SsrwFile::Stat(uint32_t entry, SsrwStat* out) const {
    const SsrwDirEntry& e = dir[entry];
    size_t len = NameChars(e.name);
    wchar_t* copy = new (std::nothrow) wchar_t[len + 1];
    if (!copy) return SSRW_NO_MEMORY;
    for (size_t i = 0; i < len; ++i) copy[i] = e.name[i];
    copy[len] = 0;
    out->name = copy;
    if (e.type != 1 && e.type != 2 && e.type != 5) return SSRW_INVALID;
    out->isStream = e.type == 2 ? 1 : 0;
    out->stateBits = e.stateBits;
    out->size = e.size;
    out->creationTime = e.creationTime;
    out->modificationTime = e.modificationTime;
    out->mode = mode;
    out->clsid = e.clsid;
    return SSRW_OK;
}

SsrwResult SsrwFile::CreateChild(uint32_t storage, const wchar_t* name, uint8_t type, uint32_t* out) {
    uint32_t entry;
    SsrwResult r = NewEntry(&entry);
    if (r) return r;
    r = SetName(entry, name, type);
    if (r == SSRW_OK) r = Insert(storage, entry);
    if (r) {
        FreeEntry(entry);
        return r;
    }
    *out = entry;
    return SSRW_OK;
}
