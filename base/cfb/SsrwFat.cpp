// Sector allocation tables, chain following with its guards against damaged
// files, and sector access through the file's one-sector cache.
//
// Every sector number that comes from the file is compared unsigned against the
// table's used count N: a number at or above N is damage (8), never an index.
// Chains are followed at most N steps, so a loop ends with 8 instead of a hang.
#include <algorithm>
#include <cstring>

#include "base/cfb/SsrwInternal.h"
#include "base/core/ChByteOrder.h"

namespace ssrw {

SsrwResult SsrwFat::SetEntry(uint32_t index, uint32_t value) {
    if (index > kMaxRegSect) return SSRW_INVALID;
    if (index >= table.size()) {
        uint64_t per = file ? file->S / 4 : 128;
        uint64_t want = (uint64_t(index) / per + 1) * per;
        if (!AllocationAllowed(want, 4)) return SSRW_NO_MEMORY;
        table.resize(size_t(want), kFreeSect);
    }
    if (index >= n) {
        for (uint32_t i = n; i < index; ++i) table[i] = kFreeSect;
        n = index + 1;
    }
    table[index] = value;
    return SSRW_OK;
}

SsrwResult SsrwFat::Allocate(bool noLimit, uint32_t* out, bool* fromEnd) {
    uint32_t number;
    bool end = false;
    if (freeHead != kEndOfChain && freeHead < n) {
        number = freeHead;
    } else {
        number = n;
        end = true;
    }
    if (!noLimit && number > kSectorLimit) {
        *out = kFreeSect;
        return SSRW_NOT_ALLOWED;
    }
    if (!end) {
        uint32_t next = table[number];
        freeHead = next < n ? next : kEndOfChain;
    }
    SsrwResult r = SetEntry(number, kEndOfChain);
    if (r) return r;
    *out = number;
    if (fromEnd) *fromEnd = end;
    return SSRW_OK;
}

SsrwResult SsrwFat::Link(uint32_t a, uint32_t b) {
    SsrwResult r = SetEntry(a, b);
    if (r == SSRW_OK && b <= 0xFFFFFFFBu) r = SetEntry(b, kEndOfChain);
    return r;
}

SsrwResult SsrwFat::FreeChain(uint32_t start) {
    if (start == kEndOfChain || start == kFreeSect) return SSRW_OK;
    if (start >= n) return SSRW_DAMAGED;
    std::vector<uint32_t> chain;
    uint32_t cur = start;
    while (cur != kEndOfChain) {
        if (cur >= n || chain.size() >= n) return SSRW_DAMAGED;
        chain.push_back(cur);
        cur = table[cur];
    }
    return FreeSet(std::move(chain));
}

SsrwResult SsrwFat::FreeSet(std::vector<uint32_t> numbers) {
    if (numbers.empty()) return SSRW_OK;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    while (!numbers.empty() && numbers.back() > kMaxRegSect) numbers.pop_back();
    if (numbers.empty()) return SSRW_OK;
    uint32_t largest = numbers.back();
    if (largest >= n) {
        SsrwResult r = SetEntry(largest, kEndOfChain);
        if (r) return r;
    }
    // Merge the sorted numbers into the sorted free list; numbers already free are skipped.
    std::vector<uint32_t> current;
    uint32_t guard = 0;
    for (uint32_t f = freeHead; f < n && guard <= n; f = table[f], ++guard) current.push_back(f);
    std::vector<uint32_t> merged;
    merged.reserve(current.size() + numbers.size());
    std::merge(current.begin(), current.end(), numbers.begin(), numbers.end(), std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    freeHead = merged.empty() ? kEndOfChain : merged[0];
    for (size_t i = 0; i < merged.size(); ++i) table[merged[i]] = i + 1 < merged.size() ? merged[i + 1] : kEndOfChain;
    return SSRW_OK;
}

void SsrwFat::Trim() {
    if (freeHead == kEndOfChain || n == 0) return;
    // Find where the last run of consecutive free units starts.
    uint32_t prevOfRun = kEndOfChain, runStart = freeHead, prev = kEndOfChain, last = freeHead;
    uint32_t guard = 0;
    for (uint32_t f = freeHead; f < n && guard <= n; f = table[f], ++guard) {
        if (prev != kEndOfChain && f != prev + 1) {
            runStart = f;
            prevOfRun = prev;
        }
        prev = f;
        last = f;
    }
    if (last != n - 1) return;
    n = runStart;
    if (prevOfRun == kEndOfChain)
        freeHead = kEndOfChain;
    else
        table[prevOfRun] = kEndOfChain;
}

void SsrwFat::Seal() {
    uint32_t guard = 0;
    uint32_t f = freeHead;
    while (f < n && guard <= n) {
        uint32_t next = table[f];
        table[f] = kFreeSect;
        f = next;
        ++guard;
    }
    freeHead = kEndOfChain;
}

SsrwResult SsrwFat::WalkToLast(uint32_t start, uint32_t* last) const {
    if (start == kEndOfChain || start == kFreeSect) {
        *last = kFreeSect;
        return SSRW_OK;
    }
    if (start >= n) return SSRW_DAMAGED;
    uint32_t cur = start;
    for (uint32_t steps = 0;; ++steps) {
        uint32_t next = table[cur];
        if (next == kEndOfChain) break;
        if (next >= n || steps >= n) return SSRW_DAMAGED;
        cur = next;
    }
    *last = cur;
    return SSRW_OK;
}

SsrwResult SsrwFat::ChainToList(uint32_t start, int64_t length, std::vector<uint32_t>* out) const {
    out->clear();
    if (length > int64_t(n)) return SSRW_INVALID;
    uint64_t L;
    if (length < 0) {
        if (start == kEndOfChain || start == kFreeSect) return SSRW_OK;
        if (start >= n) return SSRW_DAMAGED;
        uint64_t count = 1;
        for (uint32_t cur = start;; ++count) {
            uint32_t next = table[cur];
            if (next == kEndOfChain) break;
            if (next >= n || count > n) return SSRW_DAMAGED;
            cur = next;
        }
        L = count;
    } else {
        L = uint64_t(length);
    }
    if (L == 0) return SSRW_OK;
    // A chain that ends before the length its stream calls for is damage.
    if (start == kEndOfChain || start == kFreeSect || start >= n) return SSRW_DAMAGED;
    if (!AllocationAllowed(L, 4)) return SSRW_NO_MEMORY;
    out->reserve(size_t(L));
    out->push_back(start);
    uint32_t cur = start;
    while (out->size() < L) {
        uint32_t next = table[cur];
        if (next >= n) {
            out->clear();
            return SSRW_DAMAGED;
        }
        out->push_back(next);
        cur = next;
    }
    return SSRW_OK;
}

SsrwResult SsrwFat::Load() {
    if (ownSectors.empty()) {
        table.clear();
        n = 0;
        freeHead = kEndOfChain;
        return file->header.fatSectorCount == 0 && this == &file->fat ? SSRW_OK : SSRW_INVALID;
    }
    const uint32_t S = file->S, per = S / 4;
    uint64_t entries = uint64_t(ownSectors.size()) * per;
    if (!AllocationAllowed(entries, 4) || entries > kMaxRegSect) return SSRW_NO_MEMORY;
    table.assign(size_t(entries), 0);
    n = uint32_t(entries);
    freeHead = kEndOfChain;
    if (ownSectors[0] == kEndOfChain) {
        table.clear();
        n = 0;
        return SSRW_OK;
    }
    std::vector<uint8_t> own(S);
    uint32_t largest = 0, freeTail = kEndOfChain;
    int64_t lastUsed = -1;
    SsrwResult readResult = SSRW_OK;
    for (size_t k = 0; k < ownSectors.size(); ++k) {
        const uint8_t* bytes;
        if (k == 0) {
            bytes = file->GetSector(ownSectors[0]);
            if (!bytes) {
                readResult = file->lastError;
                break;
            }
        } else {
            readResult = file->ReadSector(ownSectors[k], own.data());
            if (readResult) break;
            bytes = own.data();
        }
        for (uint32_t j = 0; j < per; ++j) {
            uint32_t i = uint32_t(k * per + j);
            uint32_t v = ChReadUInt32LE(bytes + 4 * j);
            if (v == kFreeSect) {
                table[i] = kEndOfChain;
                if (freeTail == kEndOfChain)
                    freeHead = i;
                else
                    table[freeTail] = i;
                freeTail = i;
            } else {
                table[i] = v;
                lastUsed = i;
                if (v < 0xFFFFFFF0u) largest = std::max(largest, v);
            }
        }
    }
    if (lastUsed < 0) {
        n = 0;
        freeHead = kEndOfChain;
        return readResult;
    }
    n = uint32_t(lastUsed + 1);
    // Forget free entries past the end: cut the list after the last one below n.
    uint32_t prev = kEndOfChain;
    for (uint32_t f = freeHead; f != kEndOfChain; f = table[f]) {
        if (f >= n) {
            if (prev == kEndOfChain)
                freeHead = kEndOfChain;
            else
                table[prev] = kEndOfChain;
            break;
        }
        prev = f;
    }
    if (largest > uint32_t(lastUsed)) return SSRW_DAMAGED;
    return readResult;
}

SsrwResult SsrwFat::WriteTable(uint32_t firstSector, uint32_t sectorCount) {
    const uint32_t S = file->S, per = S / 4;
    std::vector<uint8_t> bytes(S);
    for (uint32_t k = 0; k < sectorCount; ++k) {
        for (uint32_t j = 0; j < per; ++j) {
            uint64_t i = uint64_t(k) * per + j;
            ChWriteUInt32LE(i < n ? table[size_t(i)] : kFreeSect, bytes.data() + 4 * j);
        }
        SsrwResult r = file->WriteSector(firstSector + k, bytes.data());
        if (r) return r;
    }
    return SSRW_OK;
}

}  // namespace ssrw

using namespace ssrw;

uint8_t* SsrwFile::GetSector(uint32_t n) {
    if (cachedSector == int64_t(n)) return cache.data();
    uint64_t offset = (uint64_t(n) + 1) * S;
    cachedSector = -1;
    if (io->Seek(int64_t(offset), 0) != 0 || io->Tell() != int64_t(offset)) {
        lastError = SSRW_IO;
        return nullptr;
    }
    size_t got = io->Read(cache.data(), 1, S);
    if (got == 0) {
        lastError = SSRW_IO;
        return nullptr;
    }
    if (got == S) {
        cachedSector = n;
    } else {
        // The file ends inside this sector: what lies beyond reads as zero.
        std::memset(cache.data() + got, 0, S - got);
    }
    return cache.data();
}

SsrwResult SsrwFile::ReadSector(uint32_t n, uint8_t* buffer) {
    uint64_t offset = (uint64_t(n) + 1) * S;
    if (io->Seek(int64_t(offset), 0) != 0 || io->Read(buffer, S, 1) != 1) {
        lastError = SSRW_IO;
        return SSRW_IO;
    }
    return SSRW_OK;
}

SsrwResult SsrwFile::WriteSector(uint32_t n, const uint8_t* buffer) {
    uint64_t offset = (uint64_t(n) + 1) * S;
    if (io->Seek(int64_t(offset), 0) != 0 || io->Tell() != int64_t(offset)) return SSRW_IO;
    if (io->Write(buffer, S, 1) != 1) {
        if (cachedSector == int64_t(n)) cachedSector = -1;
        return SSRW_IO;
    }
    NoteOffset(offset);
    if (cachedSector == int64_t(n)) std::memcpy(cache.data(), buffer, S);
    return SSRW_OK;
}

SsrwResult SsrwFile::AllocateAndWrite(const uint8_t* buffer, bool noLimit, uint32_t* out) {
    uint32_t number;
    SsrwResult r = fat.Allocate(noLimit, &number);
    if (r) return r;
    uint64_t offset = (uint64_t(number) + 1) * S;
    if (cachedSector == int64_t(number)) std::memcpy(cache.data(), buffer, S);
    int seek = io->Seek(int64_t(offset), 0);
    if (seek != 0) {
        fat.FreeSet({number});
        // An offset the engine file functions cannot address is an I/O failure.
        return offset > uint64_t(INT32_MAX) ? SSRW_IO : seek;
    }
    if (io->Write(buffer, S, 1) != 1) {
        if (cachedSector == int64_t(number)) cachedSector = -1;
        fat.FreeSet({number});
        return SSRW_IO;
    }
    NoteOffset(offset);
    *out = number;
    return SSRW_OK;
}

SsrwResult SsrwFile::WriteAt(uint64_t offset, const uint8_t* bytes, size_t count) {
    if (io->Seek(int64_t(offset), 0) != 0 || io->Write(bytes, count, 1) != 1) return SSRW_IO;
    NoteOffset(offset);
    if (cachedSector >= 0) {
        uint64_t cs = (uint64_t(cachedSector) + 1) * S;
        if (offset < cs + S && offset + count > cs) cachedSector = -1;
    }
    return SSRW_OK;
}

SsrwResult SsrwFile::MarkDirty() {
    if (dirty) return SSRW_OK;
    // A file opened for reading is never changed.
    if (mode == SSRW_READ) return SSRW_INVALID;
    std::vector<uint32_t> set;
    set.insert(set.end(), difatSectors.begin(), difatSectors.end());
    set.insert(set.end(), fat.ownSectors.begin(), fat.ownSectors.end());
    set.insert(set.end(), miniFat.ownSectors.begin(), miniFat.ownSectors.end());
    set.insert(set.end(), dirSectors.begin(), dirSectors.end());
    SsrwResult r = fat.FreeSet(std::move(set));
    if (r) return r;
    difatSectors.clear();
    fat.ownSectors.clear();
    miniFat.ownSectors.clear();
    dirSectors.clear();
    dirty = true;
    return SSRW_OK;
}
