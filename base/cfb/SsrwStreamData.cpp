// Stream data paths: reads through regular sectors or the mini stream, writes
// through a one-sector buffer, growing and cutting streams, and moving small
// streams out of and back into the mini stream.
#include <algorithm>
#include <cstring>

#include "base/cfb/SsrwInternal.h"
#include "base/core/ChByteOrder.h"

using namespace ssrw;

namespace {

bool IsSmall(SsrwFile* f, uint32_t entry, SsrwStreamInfo* info) {
    if (!info->smallKnown) {
        const SsrwDirEntry& e = f->dir[entry];
        info->small = e.type != 5 && entry != 0 && (info->size >> 32) == 0 && info->size < f->header.miniStreamCutoff;
        info->smallKnown = true;
    }
    return info->small;
}

SsrwResult BuildList(SsrwStream* st) {
    SsrwFile* f = st->file;
    SsrwStreamInfo* info = st->info;
    bool small = IsSmall(f, st->entry, info);
    const SsrwFat& table = small ? f->miniFat : f->fat;
    uint64_t unit = small ? f->s : f->S;
    uint64_t L = (info->size + unit - 1) / unit;
    if (L > uint64_t(table.n)) return SSRW_INVALID;
    SsrwResult r = SSRW_OK;
    if (st->entry == 0 && !small && f->miniChainKnown && f->miniChain.size() >= L) {
        // The mini stream, opened again for each small stream that leaves it:
        // its chain is already known.
        info->sectors.assign(f->miniChain.begin(), f->miniChain.begin() + ptrdiff_t(L));
    } else if ((r = table.ChainToList(f->dir[st->entry].startSector, int64_t(L), &info->sectors))) {
        return r;
    }
    info->listBuilt = true;
    info->listIsMini = small;
    return SSRW_OK;
}

SsrwResult FlushBuffer(SsrwStream* st) {
    if (!st->pending) return SSRW_OK;
    SsrwFile* f = st->file;
    SsrwStreamInfo* info = st->info;
    uint64_t index = uint64_t(st->bufferedIndex);
    SsrwResult r;
    if (index < info->sectors.size()) {
        r = f->WriteSector(info->sectors[size_t(index)], st->buffer.data());
        if (r) return r;
    } else if (index == info->sectors.size()) {
        uint32_t sector;
        r = f->AllocateAndWrite(st->buffer.data(), false, &sector);
        if (r) return r;
        if (info->sectors.empty())
            f->dir[st->entry].startSector = sector;
        else
            r = f->fat.Link(info->sectors.back(), sector);
        if (r == SSRW_OK) r = f->fat.End(sector);
        if (r) return r;
        if (info->sectors.size() == info->sectors.capacity())
            info->sectors.reserve(std::max<size_t>(128, info->sectors.capacity() * 2));
        info->sectors.push_back(sector);
    } else {
        return SSRW_DAMAGED;
    }
    st->pending = false;
    st->bufferedIndex = -1;
    return SSRW_OK;
}

// Cuts or grows the stream's sector chain to hold newSize bytes.
SsrwResult SetSize(SsrwStream* st, uint64_t newSize) {
    SsrwResult r = FlushBuffer(st);
    if (r) return r;
    SsrwFile* f = st->file;
    SsrwStreamInfo* info = st->info;
    if (newSize == info->size) return SSRW_OK;
    r = f->MarkDirty();
    if (r) return r;
    SsrwDirEntry* e = &f->dir[st->entry];
    const bool mini = info->listIsMini;
    SsrwFat& table = mini ? f->miniFat : f->fat;
    const uint64_t unit = mini ? f->s : f->S;
    uint64_t k2 = (newSize + unit - 1) / unit;
    uint64_t k = info->sectors.size();
    if (k2 > k) {
        if (mini) return SSRW_INVALID;  // small streams read from the mini stream never grow
        if (!AllocationAllowed(k2, 4) || k2 > kSectorLimit) return SSRW_NO_MEMORY;
        std::vector<uint8_t> zero(f->S, 0);
        for (uint64_t i = k; i < k2; ++i) {
            std::memcpy(st->buffer.data(), zero.data(), f->S);
            st->bufferedIndex = int64_t(i);
            st->pending = true;
            r = FlushBuffer(st);
            if (r) {
                st->pending = false;
                st->bufferedIndex = -1;
                // Give back what was added and end the chain where it was.
                std::vector<uint32_t> added(info->sectors.begin() + k, info->sectors.end());
                info->sectors.resize(size_t(k));
                if (k == 0)
                    e->startSector = kFreeSect;
                else
                    f->fat.End(info->sectors.back());
                f->fat.FreeSet(std::move(added));
                return r;
            }
        }
    } else if (k2 < k) {
        r = table.FreeChain(info->sectors[size_t(k2)]);
        if (r) return r;
        if (k2 == 0)
            e->startSector = kFreeSect;
        else if ((r = table.End(info->sectors[size_t(k2 - 1)])))
            return r;
        info->sectors.resize(size_t(k2));
        if (st->bufferedIndex >= int64_t(k2)) st->bufferedIndex = -1;
    }
    info->size = newSize;
    return SSRW_OK;
}

SsrwResult ReadBytes(SsrwStream* st, uint8_t* out, uint32_t want, uint32_t* got);

SsrwResult OpenMini(SsrwStream* st) {
    if (st->info->mini) return SSRW_OK;
    SsrwStream* m = nullptr;
    // The mini stream is only ever read through this handle; its sectors are
    // written directly when small streams close.
    SsrwResult r = OpenHandle(st->file, 0, SSRW_READ, nullptr, &m);
    if (r) return r;
    st->info->mini = m;
    return SSRW_OK;
}

// Reads without the mode check; the moves between mini stream and sectors use it too.
SsrwResult ReadBytes(SsrwStream* st, uint8_t* out, uint32_t want, uint32_t* got) {
    *got = 0;
    SsrwFile* f = st->file;
    SsrwStreamInfo* info = st->info;
    if (want == 0) return SSRW_OK;
    if (st->position >= info->size) return SSRW_END_OF_STREAM;
    uint64_t n = std::min<uint64_t>(want, info->size - st->position);
    const bool mini = info->listIsMini;
    SsrwResult r;
    if (mini && (r = OpenMini(st))) return r;
    const uint64_t unit = mini ? f->s : f->S;
    std::vector<uint8_t> scratch;
    uint64_t done = 0;
    while (done < n) {
        uint64_t index = st->position / unit, offset = st->position % unit;
        if (index >= info->sectors.size()) {
            r = SSRW_DAMAGED;
            break;
        }
        uint64_t take = std::min<uint64_t>(unit - offset, n - done);
        if (mini) {
            if (scratch.empty()) scratch.resize(f->s);
            SsrwStream* m = info->mini;
            m->position = uint64_t(info->sectors[size_t(index)]) * f->s;
            uint32_t mgot = 0;
            r = ReadBytes(m, scratch.data(), f->s, &mgot);
            if (r == SSRW_OK && mgot < take + offset) r = SSRW_DAMAGED;
            if (r) break;
            std::memcpy(out + done, scratch.data() + offset, size_t(take));
        } else if (offset == 0 && take == unit) {
            // Whole sectors that lie one after another in the file are read in one go.
            uint64_t run = 1, maxRun = (n - done) / unit;
            uint32_t first = info->sectors[size_t(index)];
            while (run < maxRun && index + run < info->sectors.size() &&
                   info->sectors[size_t(index + run)] == first + run)
                ++run;
            uint64_t fileOffset = (uint64_t(first) + 1) * f->S;
            size_t whole = 0;
            if (f->io->Seek(int64_t(fileOffset), 0) == 0 && f->io->Tell() == int64_t(fileOffset))
                whole = f->io->Read(out + done, size_t(unit), size_t(run));
            if (whole == 0) {
                const uint8_t* sector = f->GetSector(first);
                if (!sector) {
                    r = f->lastError;
                    break;
                }
                std::memcpy(out + done, sector, size_t(unit));
                whole = 1;
            }
            take = whole * unit;
        } else {
            const uint8_t* sector = f->GetSector(info->sectors[size_t(index)]);
            if (!sector) {
                r = f->lastError;
                break;
            }
            std::memcpy(out + done, sector + offset, size_t(take));
        }
        done += take;
        st->position += take;
        r = SSRW_OK;
    }
    *got = uint32_t(done);
    return done == n ? SSRW_OK : r;
}

SsrwResult WriteBytes(SsrwStream* st, const uint8_t* in, uint32_t n, uint32_t* put) {
    *put = 0;
    SsrwFile* f = st->file;
    SsrwStreamInfo* info = st->info;
    SsrwResult r = f->MarkDirty();
    if (r) return r;
    if (st->position > info->size && (r = SetSize(st, st->position))) return r;
    const uint32_t S = f->S;
    uint32_t done = 0;
    while (done < n) {
        uint64_t index = st->position / S, offset = st->position % S;
        if (int64_t(index) != st->bufferedIndex) {
            if ((r = FlushBuffer(st))) break;
            if (index < info->sectors.size()) {
                const uint8_t* sector = f->GetSector(info->sectors[size_t(index)]);
                if (!sector) {
                    r = f->lastError;
                    break;
                }
                std::memcpy(st->buffer.data(), sector, S);
            } else {
                std::memset(st->buffer.data(), 0, S);
            }
            st->bufferedIndex = int64_t(index);
        }
        uint32_t take = uint32_t(std::min<uint64_t>(S - offset, n - done));
        std::memcpy(st->buffer.data() + offset, in + done, take);
        st->pending = true;
        done += take;
        st->position += take;
        info->size = std::max(info->size, st->position);
        if (offset + take == S && (r = FlushBuffer(st))) break;
    }
    *put = done;
    return r;
}

}  // namespace

namespace ssrw {

SsrwResult OpenHandle(SsrwFile* file, uint32_t entry, int mode, SsrwStorage* parent, SsrwStream** out) {
    SsrwDirEntry& e = file->dir[entry];
    if (e.type != 2 && e.type != 5) return SSRW_NOT_STREAM;
    SsrwStream* st = new (std::nothrow) SsrwStream;
    if (!st) return SSRW_NO_MEMORY;
    st->file = file;
    st->entry = entry;
    st->parent = parent;
    st->mode = mode;
    if (e.info) {
        st->info = e.info;
    } else {
        st->info = new (std::nothrow) SsrwStreamInfo;
        if (!st->info) {
            delete st;
            return SSRW_NO_MEMORY;
        }
        st->info->size = e.size;
        e.info = st->info;
    }
    st->info->refs++;
    SsrwResult r = SSRW_OK;
    if (file->mode != SSRW_READ) st->buffer.assign(file->S, 0);
    if (!st->info->listBuilt) r = BuildList(st);
    // A handle that may write moves its stream out of the mini stream at once and
    // reads the mini stream only for that (it opens it when it needs it); a reading
    // handle opens it here, so that a damaged mini stream fails the open.
    if (r == SSRW_OK && st->info->listIsMini && st->info->refs == 1 && mode == SSRW_READ) r = OpenMini(st);
    if (r == SSRW_OK && mode != SSRW_READ) r = MoveOutOfMini(st);
    if (r) {
        ReleaseHandle(st);
        return r;
    }
    *out = st;
    return SSRW_OK;
}

SsrwResult MoveOutOfMini(SsrwStream* st) {
    SsrwStreamInfo* info = st->info;
    SsrwFile* f = st->file;
    if (!info->listIsMini || info->refs >= 2) return SSRW_OK;
    if (info->size == 0) {
        info->listIsMini = false;
        info->sectors.clear();
        info->small = false;
        return SSRW_OK;
    }
    // The bytes come from the mini stream inside the file: a larger claim is damage.
    if (f->length && info->size > f->length) return SSRW_DAMAGED;
    std::vector<uint8_t> data(size_t(info->size));
    uint64_t savedPos = st->position;
    st->position = 0;
    uint32_t got = 0;
    SsrwResult r = ReadBytes(st, data.data(), uint32_t(info->size), &got);
    if (r == SSRW_OK && got != info->size) r = SSRW_END_OF_STREAM;
    if (r) {
        st->position = savedPos;
        return r;
    }
    SsrwDirEntry& e = f->dir[st->entry];
    std::vector<uint32_t> oldList = info->sectors;
    uint32_t oldStart = e.startSector;
    uint64_t oldSize = info->size;
    info->sectors.clear();
    info->listIsMini = false;
    info->size = 0;
    e.startSector = kFreeSect;
    st->position = 0;
    uint32_t put = 0;
    r = WriteBytes(st, data.data(), uint32_t(data.size()), &put);
    if (r == SSRW_OK) r = FlushBuffer(st);
    if (r) {
        st->pending = false;
        st->bufferedIndex = -1;
        f->fat.FreeChain(e.startSector);
        info->sectors = oldList;
        info->listIsMini = true;
        info->size = oldSize;
        e.startSector = oldStart;
        st->position = savedPos;
        return r;
    }
    f->miniFat.FreeChain(oldStart);
    if (info->mini) {
        SsrwStream* m = info->mini;
        info->mini = nullptr;
        CloseHandle(m);
    }
    info->small = false;
    st->position = savedPos;
    return SSRW_OK;
}

SsrwResult CloseHandle(SsrwStream* st) {
    SsrwFile* f = st->file;
    SsrwStreamInfo* info = st->info;
    SsrwResult r = SSRW_OK;
    if (st->mode != SSRW_READ) {
        r = SetSize(st, st->position);
        if (r == SSRW_OK && f->dirty) {
            SsrwDirEntry& e = f->dir[st->entry];
            e.size = info->size;
            e.SetTimesZero(true);
            info->smallKnown = false;
        }
    }
    if (r == SSRW_OK && st->mode != SSRW_READ && info->refs == 1 && !info->listIsMini &&
        IsSmall(f, st->entry, info) && info->size != 0) {
        // Into the mini stream, one mini sector at a time; pieces that land next to
        // each other in the file go out in one write.
        uint64_t pieces = (info->size + f->s - 1) / f->s;
        uint32_t first = kFreeSect, prev = kFreeSect;
        std::vector<uint8_t> piece(f->s), run;
        uint64_t runStart = 0;
        for (uint64_t i = 0; i < pieces && r == SSRW_OK; ++i) {
            uint64_t at = i * f->s;
            const uint8_t* sector = f->GetSector(info->sectors[size_t(at / f->S)]);
            if (!sector) {
                r = f->lastError;
                break;
            }
            std::memcpy(piece.data(), sector + at % f->S, f->s);
            uint32_t m;
            uint64_t offset;
            r = f->PlaceMiniSector(&m, &offset);
            if (r) break;
            if (prev == kFreeSect)
                first = m;
            else
                r = f->miniFat.Link(prev, m);
            prev = m;
            if (r == SSRW_OK && !run.empty() && runStart + run.size() != offset) {
                r = f->WriteAt(runStart, run.data(), run.size());
                run.clear();
            }
            if (r) break;
            if (run.empty()) runStart = offset;
            run.insert(run.end(), piece.begin(), piece.end());
        }
        if (r == SSRW_OK && !run.empty()) r = f->WriteAt(runStart, run.data(), run.size());
        if (r == SSRW_OK) {
            SsrwDirEntry& e = f->dir[st->entry];
            uint32_t oldStart = e.startSector;
            e.startSector = first;
            r = f->fat.FreeChain(oldStart);
            info->sectors.clear();
            info->listBuilt = false;
        } else if (first != kFreeSect) {
            f->miniFat.FreeChain(first);
        }
    }
    if (st->parent) {
        SsrwResult rr = RemoveChild(st->parent, st);
        if (rr) return r ? r : rr;
    }
    ReleaseHandle(st);
    return r;
}

void ReleaseHandle(SsrwStream* st) {
    SsrwStreamInfo* info = st->info;
    if (info && --info->refs <= 0) {
        SsrwDirEntry& e = st->file->dir[st->entry];
        if (e.info == info) e.info = nullptr;
        if (e.type == 0) st->file->NoteEntryFree(st->entry);
        if (info->mini) {
            SsrwStream* m = info->mini;
            info->mini = nullptr;
            CloseHandle(m);
        }
        delete info;
    }
    if (st->freed) *st->freed = true;
    delete st;
}

}  // namespace ssrw

SsrwResult SsrwFile::PlaceMiniSector(uint32_t* out, uint64_t* fileOffset) {
    uint32_t m;
    bool fromEnd = false;
    SsrwResult r = miniFat.Allocate(false, &m, &fromEnd);
    if (r) return r;
    SsrwDirEntry* root = &dir[0];
    const uint64_t per = S / s;
    uint64_t capacity = (root->size + S - 1) / S * S;
    uint32_t sector;
    if (uint64_t(m) * s < capacity) {
        if (uint64_t(m) * s / S == capacity / S - 1 && miniLast != kFreeSect) {
            sector = miniLast;
        } else {
            if (!miniChainKnown) {
                r = fat.ChainToList(root->startSector, -1, &miniChain);
                miniChainKnown = r == SSRW_OK;
            }
            uint64_t k = uint64_t(m) * s / S;
            if (r == SSRW_OK && k >= miniChain.size()) r = SSRW_DAMAGED;
            if (r) {
                miniFat.FreeSet({m});
                return r;
            }
            sector = miniChain[size_t(k)];
        }
        if (fromEnd) root->size = std::max<uint64_t>(root->size, (uint64_t(m) + 1) * s);
    } else {
        std::vector<uint8_t> zero(S, 0);
        r = AllocateAndWrite(zero.data(), false, &sector);
        if (r == SSRW_OK) {
            if (miniLast == kFreeSect)
                root->startSector = sector;
            else
                r = fat.Link(miniLast, sector);
        }
        if (r) {
            miniFat.FreeSet({m});
            return r;
        }
        fat.End(sector);
        miniLast = sector;
        if (miniChainKnown) miniChain.push_back(sector);
        root->size = std::max<uint64_t>(root->size, uint64_t(m) / per * S + s);
        if (root->info && root->info->listBuilt) root->info->sectors.push_back(sector);
    }
    if (root->info) root->info->size = root->size;
    *fileOffset = (uint64_t(sector) + 1) * S + (m % per) * s;
    *out = m;
    return SSRW_OK;
}

// --- Public stream operations ------------------------------------------------

#define SSRW_GUARD_BEGIN try {
#define SSRW_GUARD_END \
    }                  \
    catch (...) {      \
        return SSRW_NO_MEMORY; \
    }

SsrwResult SsrwStreamRead(SsrwStream* st, void* buffer, uint32_t* length) {
    if (!st || !length || (!buffer && *length)) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    if (st->mode == SSRW_WRITE) {
        *length = 0;
        return SSRW_INVALID;
    }
    uint32_t got = 0;
    SsrwResult r = ReadBytes(st, static_cast<uint8_t*>(buffer), *length, &got);
    *length = got;
    return r;
    SSRW_GUARD_END
}

SsrwResult SsrwStreamWrite(SsrwStream* st, const void* buffer, uint32_t* length) {
    if (!st || !length || (!buffer && *length)) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    if (st->mode == SSRW_READ || st->file->mode == SSRW_READ || st->info->listIsMini) {
        *length = 0;
        return SSRW_INVALID;
    }
    uint32_t put = 0;
    SsrwResult r = WriteBytes(st, static_cast<const uint8_t*>(buffer), *length, &put);
    *length = put;
    return r;
    SSRW_GUARD_END
}

SsrwResult SsrwStreamSeek(SsrwStream* st, int64_t offset, int origin) {
    if (!st) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    int64_t base;
    if (origin == 0)
        base = 0;
    else if (origin == 1)
        base = int64_t(st->position);
    else if (origin == 2)
        base = int64_t(st->info->size);
    else
        return SSRW_INVALID;
    if (origin == 0 && offset < 0) return SSRW_INVALID;
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return SSRW_INVALID;
    if (st->mode != SSRW_READ && st->pending) {
        SsrwResult r = FlushBuffer(st);
        if (r) return r;
    }
    st->position = uint64_t(target);
    return SSRW_OK;
    SSRW_GUARD_END
}

SsrwResult SsrwStreamSeek32(SsrwStream* st, int32_t offset, int origin) { return SsrwStreamSeek(st, offset, origin); }

SsrwResult SsrwStreamTell(SsrwStream* st, uint64_t* out) {
    if (!st || !out) return SSRW_INVALID;
    *out = st->position;
    return SSRW_OK;
}

SsrwResult SsrwStreamTell32(SsrwStream* st, uint32_t* out) {
    if (!st || !out) return SSRW_INVALID;
    *out = uint32_t(st->position);
    return SSRW_OK;
}

SsrwResult SsrwStreamRemaining(SsrwStream* st, uint32_t* out) {
    if (!st || !out || st->mode == SSRW_WRITE) return SSRW_INVALID;
    *out = st->position >= st->info->size ? 0 : uint32_t(st->info->size - st->position);
    return SSRW_OK;
}

SsrwResult SsrwStreamSetClass(SsrwStream* st, const SsrwClsid* clsid) {
    if (!st || !clsid || st->mode == SSRW_READ) return SSRW_INVALID;
    SsrwResult r = st->file->MarkDirty();
    if (r) return r;
    st->file->dir[st->entry].clsid = *clsid;
    return SSRW_OK;
}

SsrwResult SsrwStreamGetStat(SsrwStream* st, SsrwStat** out) {
    if (!st || !out) return SSRW_INVALID;
    SsrwStat* stat = new (std::nothrow) SsrwStat[1];
    if (!stat) return SSRW_NO_MEMORY;
    SsrwResult r = st->file->Stat(st->entry, stat);
    if (r) {
        SsrwFreeStatArray(&stat, 1);
        return r;
    }
    stat->size = st->info->size;
    *out = stat;
    return SSRW_OK;
}

SsrwResult SsrwStreamWatch(SsrwStream* st, bool* freed) {
    if (!st) return SSRW_INVALID;
    st->freed = freed;
    return SSRW_OK;
}

SsrwResult SsrwCloseStream(SsrwStream** stream) {
    if (!stream || !*stream) return SSRW_INVALID;
    SSRW_GUARD_BEGIN
    SsrwStream* st = *stream;
    bool registered = true;
    if (st->parent) {
        registered = false;
        for (auto& c : st->parent->children) registered = registered || c.handle == st;
    }
    SsrwResult r = CloseHandle(st);
    if (registered) *stream = nullptr;
    return r;
    SSRW_GUARD_END
}

// --- Typed reads and writes ---------------------------------------------------

namespace {
SsrwResult ReadExact(SsrwStream* st, uint8_t* bytes, uint32_t width) {
    if (!st) return SSRW_INVALID;
    uint32_t n = width;
    SsrwResult r = SsrwStreamRead(st, bytes, &n);
    if (r) return r;
    return n < width ? SSRW_END_OF_STREAM : SSRW_OK;
}
SsrwResult WriteExact(SsrwStream* st, const uint8_t* bytes, uint32_t width) {
    if (!st) return SSRW_INVALID;
    uint32_t n = width;
    return SsrwStreamWrite(st, bytes, &n);
}
}  // namespace

SsrwResult SsrwReadInt16(SsrwStream* st, int16_t* out) {
    uint8_t b[2];
    if (!out) return SSRW_INVALID;
    SsrwResult r = ReadExact(st, b, 2);
    if (!r) *out = ChReadInt16LE(b);
    return r;
}
SsrwResult SsrwReadUInt16(SsrwStream* st, uint16_t* out) {
    uint8_t b[2];
    if (!out) return SSRW_INVALID;
    SsrwResult r = ReadExact(st, b, 2);
    if (!r) *out = ChReadUInt16LE(b);
    return r;
}
SsrwResult SsrwReadWChar(SsrwStream* st, wchar_t* out) {
    uint8_t b[2];
    if (!out) return SSRW_INVALID;
    SsrwResult r = ReadExact(st, b, 2);
    if (!r) *out = wchar_t(ChReadUInt16LE(b));
    return r;
}
SsrwResult SsrwReadWString(SsrwStream* st, wchar_t* out, uint32_t* count) {
    if (!st || !out || !count) return SSRW_INVALID;
    uint32_t stored = 0;
    SsrwResult r = SSRW_OK;
    while (stored < *count) {
        wchar_t c;
        if ((r = SsrwReadWChar(st, &c))) break;
        out[stored++] = c;
        if (c == 0) break;
    }
    *count = stored;
    return r;
}
SsrwResult SsrwReadUInt32(SsrwStream* st, uint32_t* out) {
    uint8_t b[4];
    if (!out) return SSRW_INVALID;
    SsrwResult r = ReadExact(st, b, 4);
    if (!r) *out = ChReadUInt32LE(b);
    return r;
}
SsrwResult SsrwReadInt32(SsrwStream* st, int32_t* out) {
    uint8_t b[4];
    if (!out) return SSRW_INVALID;
    SsrwResult r = ReadExact(st, b, 4);
    if (!r) *out = ChReadInt32LE(b);
    return r;
}
SsrwResult SsrwReadFloat(SsrwStream* st, uint32_t* outBits) { return SsrwReadUInt32(st, outBits); }
SsrwResult SsrwReadUInt64(SsrwStream* st, uint64_t* out) {
    uint8_t b[8];
    if (!out) return SSRW_INVALID;
    SsrwResult r = ReadExact(st, b, 8);
    if (!r) *out = ChReadUInt64LE(b);
    return r;
}
SsrwResult SsrwWriteInt16(SsrwStream* st, int16_t v) { return SsrwWriteUInt16(st, uint16_t(v)); }
SsrwResult SsrwWriteUInt16(SsrwStream* st, uint16_t v) {
    uint8_t b[2];
    ChWriteUInt16LE(v, b);
    return WriteExact(st, b, 2);
}
SsrwResult SsrwWriteWChar(SsrwStream* st, wchar_t v) { return SsrwWriteUInt16(st, uint16_t(uint32_t(v) & 0xFFFF)); }
SsrwResult SsrwWriteUInt32(SsrwStream* st, uint32_t v) {
    uint8_t b[4];
    ChWriteUInt32LE(v, b);
    return WriteExact(st, b, 4);
}
SsrwResult SsrwWriteInt32(SsrwStream* st, int32_t v) { return SsrwWriteUInt32(st, uint32_t(v)); }
SsrwResult SsrwWriteFloat(SsrwStream* st, uint32_t bits) { return SsrwWriteUInt32(st, bits); }
SsrwResult SsrwWriteUInt64(SsrwStream* st, uint64_t v) {
    uint8_t b[8];
    ChWriteUInt32LE(uint32_t(v), b);
    ChWriteUInt32LE(uint32_t(v >> 32), b + 4);
    return WriteExact(st, b, 8);
}
SsrwResult SsrwWriteWString(SsrwStream* st, const wchar_t* text, uint32_t* count) {
    if (!st || !text || !count) return SSRW_INVALID;
    uint32_t total = *count;
    if (total == 0) {
        while (text[total]) ++total;
        ++total;  // the NUL
    }
    uint32_t written = 0;
    SsrwResult r = SSRW_OK;
    while (written < total) {
        if ((r = SsrwWriteWChar(st, text[written]))) break;
        ++written;
    }
    *count = written;
    return r;
}
