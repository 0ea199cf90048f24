// Property sets kept with a storage: sections loaded from their streams on first
// use, single values got and set through the property table, and the write-back at storage close.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/cfb/SsrwInternal.h"
#include "base/cfb/SsrwPropSet.h"
#include "base/core/ChByteOrder.h"

namespace {

const wchar_t kSummaryStream[] = L"\x0005SummaryInformation";
const wchar_t kDocumentSummaryStream[] = L"\x0005" L"DocumentSummaryInformation";
const char kLinkBaseName[] = "_PID_LINKBASE";
const char kHyperlinksName[] = "_PID_HLINKS";
constexpr uint32_t kLinkBaseId = 4096;
constexpr uint32_t kHyperlinksId = 4097;

enum Set { kSummary, kDocumentSummary, kUserDefined };

// What a storage keeps of its property sets, from first use to its close.
struct PropSets {
    std::unique_ptr<SsrwPropSection> sections[3];
    SsrwStream* summaryStream = nullptr;
    SsrwStream* documentStream = nullptr;
    bool summaryCreated = false;
    bool documentCreated = false;
    // The callers' open handles on these sections, cut loose when the storage closes.
    std::vector<SsrwPropSectionHandle*> handles;
};

// A storage handle has no room of its own for this, so the bookkeeping is found
// by the handle's address; the storage close removes it (SsrwClosePropertySets).
std::mutex gLock;
std::unordered_map<SsrwStorage*, std::unique_ptr<PropSets>>& Registry() {
    static std::unordered_map<SsrwStorage*, std::unique_ptr<PropSets>> registry;
    return registry;
}

PropSets* Find(SsrwStorage* storage) {
    std::lock_guard<std::mutex> guard(gLock);
    auto it = Registry().find(storage);
    return it == Registry().end() ? nullptr : it->second.get();
}

bool SetOf(const SsrwFormatId& id, Set* out) {
    if (SsrwSameFormatId(id, kSsrwSummaryInformation))
        *out = kSummary;
    else if (SsrwSameFormatId(id, kSsrwDocumentSummaryInformation))
        *out = kDocumentSummary;
    else if (SsrwSameFormatId(id, kSsrwUserDefinedProperties))
        *out = kUserDefined;
    else
        return false;
    return true;
}

// The property table: which type a property of a set must have.
struct TableRow {
    int set;  // -1: every set
    uint32_t first, last;
    uint16_t type;
};
const TableRow kTable[] = {
    {-1, 1, 1, SSRW_VT_I2},
    {kSummary, 2, 9, SSRW_VT_LPSTR},
    {kSummary, 10, 13, SSRW_VT_FILETIME},
    {kSummary, 14, 16, SSRW_VT_I4},
    {kSummary, 17, 17, SSRW_VT_CF},
    {kSummary, 18, 18, SSRW_VT_LPSTR},
    {kSummary, 19, 19, SSRW_VT_I4},
    {kDocumentSummary, 2, 3, SSRW_VT_LPSTR},
    {kDocumentSummary, 4, 10, SSRW_VT_I4},
    {kDocumentSummary, 11, 11, SSRW_VT_BOOL},
    {kDocumentSummary, 14, 15, SSRW_VT_LPSTR},
    {kDocumentSummary, 16, 16, SSRW_VT_BOOL},
    {kUserDefined, kLinkBaseId, kLinkBaseId, SSRW_VT_BLOB},
    {kUserDefined, kHyperlinksId, kHyperlinksId, SSRW_VT_BLOB},
};

const TableRow* RowFor(Set set, uint32_t id) {
    for (const TableRow& row : kTable)
        if ((row.set < 0 || row.set == set) && id >= row.first && id <= row.last) return &row;
    return nullptr;
}

const char* NamedIdName(const SsrwPropSection* s, uint32_t id) {
    Set set;
    if (!SetOf(s->formatId, &set) || set != kUserDefined) return nullptr;
    return id == kLinkBaseId ? kLinkBaseName : id == kHyperlinksId ? kHyperlinksName : nullptr;
}

bool IdOfName(const SsrwPropSection* s, const char* name, uint32_t* id) {
    for (uint32_t k = 0; k < s->dictCount; ++k) {
        if (s->dict[k].name && std::strcmp(s->dict[k].name, name) == 0) {
            *id = s->dict[k].id;
            return true;
        }
    }
    return false;
}

SsrwPropEntry* EntryOf(SsrwPropSection* s, uint32_t id) {
    for (uint32_t i = 0; i < s->count; ++i)
        if (s->props[i].id == id) return &s->props[i];
    return nullptr;
}

// Reads a whole stream from its start, growing only with the bytes it really gives.
SsrwResult ReadWholeStream(SsrwStream* stream, std::vector<uint8_t>* out) {
    SsrwResult r = SsrwStreamSeek(stream, 0, 0);
    if (r) return r;
    out->clear();
    uint8_t chunk[16384];
    for (;;) {
        uint32_t n = sizeof chunk;
        r = SsrwStreamRead(stream, chunk, &n);
        out->insert(out->end(), chunk, chunk + n);
        if (r == SSRW_END_OF_STREAM || (r == SSRW_OK && n < sizeof chunk)) return SSRW_OK;
        if (r) return r;
    }
}

SsrwResult LoadSection(SsrwStream* stream, SsrwPropSection* s) {
    std::vector<uint8_t> bytes;
    SsrwResult r = ReadWholeStream(stream, &bytes);
    if (r == SSRW_OK) r = SsrwParsePropertySection(bytes.data(), bytes.size(), s->formatId, s);
    return r == SSRW_END_OF_STREAM ? SSRW_OK : r;
}

void SetCodePage(SsrwPropSection* s, uint16_t codePage) {
    SsrwPropEntry& e = s->props[s->count++];
    e.id = 1;
    e.value.type = SSRW_VT_I2;
    e.value.word0 = codePage;
}

SsrwResult WriteStream(SsrwStream* stream, const std::vector<uint8_t>& bytes) {
    SsrwResult r = SsrwStreamSeek(stream, 0, 0);
    if (r) return r;
    uint32_t n = uint32_t(bytes.size());
    r = SsrwStreamWrite(stream, bytes.data(), &n);
    if (r == SSRW_OK && n != bytes.size()) r = SSRW_IO;
    return r;
}

}  // namespace

// --- Sections of a storage ----------------------------------------------------

SsrwResult SsrwOpenPropertySection(SsrwStorage* storage, const SsrwFormatId& formatId, SsrwPropSectionHandle** out) {
    if (!storage || !storage->file || !out) return SSRW_INVALID;
    Set set;
    if (!SetOf(formatId, &set)) return SSRW_PROP_TYPE;
    try {
        PropSets* bk = Find(storage);
        if (!bk) {
            auto made = std::make_unique<PropSets>();
            bk = made.get();
            std::lock_guard<std::mutex> guard(gLock);
            Registry()[storage] = std::move(made);
        }
        const int mode = storage->mode;
        SsrwStream*& stream = set == kSummary ? bk->summaryStream : bk->documentStream;
        bool& created = set == kSummary ? bk->summaryCreated : bk->documentCreated;
        std::unique_ptr<SsrwPropSection>& slot = bk->sections[set];
        if (!stream && !slot) {
            const wchar_t* name = set == kSummary ? kSummaryStream : kDocumentSummaryStream;
            SsrwResult r = SSRW_NOT_FOUND;
            if (mode == SSRW_READ || mode == SSRW_READWRITE) r = SsrwOpenStream(storage, name, &stream);
            if (r && (mode == SSRW_WRITE || mode == SSRW_READWRITE)) {
                stream = nullptr;
                r = SsrwCreateStream(storage, name, &stream);
                created = r == SSRW_OK;
            }
            if (r) {
                stream = nullptr;
                return SSRW_PROP_ABSENT;
            }
        }
        if (!slot) {
            auto s = std::make_unique<SsrwPropSection>();
            s->formatId = formatId;
            s->mode = mode;
            s->stream = stream;
            if (!created && mode != SSRW_WRITE) {
                SsrwResult r = LoadSection(stream, s.get());
                if (r) return r;
            } else if (set != kUserDefined) {
                SetCodePage(s.get(), 1252);
                s->changed = true;
            }
            slot = std::move(s);
        }
        auto h = std::make_unique<SsrwPropSectionHandle>();
        h->section = slot.get();
        h->file = storage->file;
        h->storage = storage;
        bk->handles.push_back(h.get());
        *out = h.release();
        return SSRW_OK;
    } catch (...) {
        return SSRW_NO_MEMORY;
    }
}

SsrwResult SsrwClosePropertySection(SsrwPropSectionHandle** handle) {
    if (!handle || !*handle) return SSRW_INVALID;
    if (PropSets* bk = (*handle)->storage ? Find((*handle)->storage) : nullptr) {
        auto& list = bk->handles;
        list.erase(std::remove(list.begin(), list.end(), *handle), list.end());
    }
    delete *handle;
    *handle = nullptr;
    return SSRW_OK;
}

SsrwResult SsrwPropGetValue(SsrwPropSection* s, uint32_t id, SsrwPropVariant* out) {
    if (!s || !out) return SSRW_INVALID;
    if (const char* name = NamedIdName(s, id)) {
        if (!IdOfName(s, name, &id)) return SSRW_PROP_ABSENT;
    }
    for (uint32_t i = 0; i < s->count; ++i) {
        const SsrwPropEntry& e = s->props[i];
        if (e.id == id && e.id != 0 && e.value.type != SSRW_VT_EMPTY && e.value.type != SSRW_VT_ERROR)
            return SsrwPropVariantCopy(out, &e.value);
    }
    return SSRW_PROP_ABSENT;
}

SsrwResult SsrwPropSetValue(SsrwPropSectionHandle* h, uint32_t id, const SsrwPropVariant* value) {
    if (!h || !h->section || !h->file || !value) return SSRW_INVALID;
    SsrwPropSection* s = h->section;
    if (s->mode == SSRW_READ) return SSRW_INVALID;
    SsrwResult r = h->file->MarkDirty();
    if (r) return r;
    Set set;
    if (!SetOf(s->formatId, &set)) return SSRW_PROP_TYPE;
    if (const TableRow* row = RowFor(set, id)) {
        if (value->type != row->type) return SSRW_PROP_MISMATCH;
    } else if (value->type == SSRW_VT_ERROR) {
        return SSRW_PROP_TYPE;
    }
    if (id == 0) return SSRW_INVALID;  // the dictionary's own slot
    const char* name = NamedIdName(s, id);
    if (name && !IdOfName(s, name, &id)) id = 0;
    if (SsrwPropEntry* e = id ? EntryOf(s, id) : nullptr) {
        if ((r = SsrwPropVariantCopy(&e->value, value))) return r;
        s->changed = true;
        return SSRW_OK;
    }
    if (s->count >= kSsrwMaxProperties) return SSRW_PROP_TYPE;
    if (set == kUserDefined && s->count == 0) {
        s->props[0] = SsrwPropEntry{};
        s->count = 1;
        if (s->count >= kSsrwMaxProperties) return SSRW_PROP_TYPE;
    }
    if (id == 0) {
        // A named property new to the set: one above every id in use, at least 3.
        if (s->dictCount >= kSsrwMaxNames) return SSRW_PROP_TYPE;
        uint32_t largest = 2;
        for (uint32_t i = 0; i < s->count; ++i)
            if (s->props[i].id > largest && s->props[i].id < 0x80000000u) largest = s->props[i].id;
        for (uint32_t k = 0; k < s->dictCount; ++k)
            if (s->dict[k].id > largest && s->dict[k].id < 0x80000000u) largest = s->dict[k].id;
        id = largest + 1;
        if ((r = SsrwPropSetName(s, id, name))) return r;
    }
    SsrwPropEntry& e = s->props[s->count];
    e = SsrwPropEntry{};
    e.id = id;
    if ((r = SsrwPropVariantCopy(&e.value, value))) return r;
    ++s->count;
    s->changed = true;
    return SSRW_OK;
}

SsrwResult SsrwPropSetName(SsrwPropSection* s, uint32_t id, const char* name) {
    if (!s || !name) return SSRW_INVALID;
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return SSRW_NO_MEMORY;
    std::memcpy(copy, name, length + 1);
    for (uint32_t k = 0; k < s->dictCount; ++k) {
        if (s->dict[k].id == id) {
            std::free(s->dict[k].name);
            s->dict[k].name = copy;
            s->changed = true;
            return SSRW_OK;
        }
    }
    if (s->dictCount >= kSsrwMaxNames) {
        std::free(copy);
        return SSRW_PROP_TYPE;
    }
    s->dict[s->dictCount].name = copy;
    s->dict[s->dictCount].id = id;
    ++s->dictCount;
    s->changed = true;
    return SSRW_OK;
}

SsrwResult SsrwPropGetName(SsrwPropSection* s, uint32_t index, uint32_t* id, char** name) {
    if (!s || !id || !name) return SSRW_INVALID;
    if (index >= s->dictCount) return SSRW_PROP_ABSENT;
    const SsrwDictEntry& d = s->dict[index];
    if (d.id == 0 || d.id == 0xFFFFFFFFu) return SSRW_PROP_ABSENT;
    const char* text = d.name ? d.name : "";
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return SSRW_NO_MEMORY;
    std::memcpy(copy, text, length + 1);
    *id = d.id;
    *name = copy;
    return SSRW_OK;
}

uint32_t SsrwPropCount(const SsrwPropSection* s) { return s ? s->count : 0; }
uint32_t SsrwPropNameCount(const SsrwPropSection* s) { return s ? s->dictCount : 0; }

// --- Write-back ----------------------------------------------------------------

SsrwResult SsrwFlushPropertySets(SsrwStorage* storage) {
    if (!storage) return SSRW_INVALID;
    PropSets* bk = Find(storage);
    if (!bk || (storage->mode != SSRW_WRITE && storage->mode != SSRW_READWRITE)) return SSRW_OK;
    try {
        std::vector<uint8_t> bytes;
        SsrwResult r;
        // Sets that were only read are left as they are in the file.
        SsrwPropSection* summary = bk->sections[kSummary].get();
        if (summary && summary->changed && bk->summaryStream) {
            if ((r = SsrwSerializePropertySets(summary, nullptr, &bytes))) return r;
            if ((r = WriteStream(bk->summaryStream, bytes))) return r;
            summary->changed = false;
        }
        auto& document = bk->sections[kDocumentSummary];
        auto& user = bk->sections[kUserDefined];
        const bool changed = (document && document->changed) || (user && user->changed);
        if (changed && bk->documentStream) {
            for (Set other : {kDocumentSummary, kUserDefined}) {
                if (bk->sections[other]) continue;
                // Load the section nobody asked for, so that the write keeps it.
                auto s = std::make_unique<SsrwPropSection>();
                s->formatId = other == kDocumentSummary ? kSsrwDocumentSummaryInformation : kSsrwUserDefinedProperties;
                s->mode = storage->mode;
                s->stream = bk->documentStream;
                if (!bk->documentCreated && (r = LoadSection(bk->documentStream, s.get()))) return r;
                bk->sections[other] = std::move(s);
            }
            if ((r = SsrwSerializePropertySets(document.get(), user.get(), &bytes))) return r;
            if ((r = WriteStream(bk->documentStream, bytes))) return r;
            document->changed = false;
            user->changed = false;
        }
        return SSRW_OK;
    } catch (...) {
        return SSRW_NO_MEMORY;
    }
}

SsrwResult SsrwClosePropertySets(SsrwStorage* storage) {
    if (!storage) return SSRW_INVALID;
    SsrwResult r = SsrwFlushPropertySets(storage);
    SsrwDiscardPropertySets(storage);
    return r;
}

void SsrwDiscardPropertySets(SsrwStorage* storage) {
    std::unique_ptr<PropSets> gone;
    std::lock_guard<std::mutex> guard(gLock);
    auto it = Registry().find(storage);
    if (it == Registry().end()) return;
    gone = std::move(it->second);
    Registry().erase(it);
    for (SsrwPropSectionHandle* h : gone->handles) {
        h->section = nullptr;
        h->file = nullptr;
        h->storage = nullptr;
    }
}

// --- Single values of a file ----------------------------------------------------

namespace {

SsrwResult OpenSet(SsrwFile* file, int set, SsrwPropSectionHandle** h) {
    SsrwFormatId id;
    if (!SsrwFormatIdForSet(set, &id)) return SSRW_INVALID;
    SsrwStorage* root = nullptr;
    SsrwResult r = SsrwGetRootStorage(file, &root);
    if (r) return r;
    return SsrwOpenPropertySection(root, id, h);
}

// The caller's bytes of a kind as a value of the kind's type.
SsrwResult FromKind(int kind, const uint8_t* p, bool sized, uint32_t size, SsrwPropVariant* v) {
    switch (kind) {
        case SSRW_KIND_I2:
            v->type = SSRW_VT_I2;
            v->word0 = ChReadUInt16LE(p);
            return SSRW_OK;
        case SSRW_KIND_I4:
            v->type = SSRW_VT_I4;
            v->word0 = ChReadUInt32LE(p);
            return SSRW_OK;
        case SSRW_KIND_STRING:
            return SsrwPropVariantSetString(v, p, sized ? size : uint32_t(std::strlen(reinterpret_cast<const char*>(p))));
        case SSRW_KIND_TIME: {
            const uint64_t t = ssrw::SecondsToFileTime(ChReadInt32LE(p));
            v->type = SSRW_VT_FILETIME;
            v->word0 = uint32_t(t);
            v->word1 = uint32_t(t >> 32);
            return SSRW_OK;
        }
        case SSRW_KIND_CF: {
            const uint32_t cfSize = ChReadUInt32LE(p);
            if (cfSize < 4) return SSRW_INVALID;
            SsrwResult r = SsrwPropVariantSetString(v, p + 8, cfSize - 4);
            if (r) return r;
            v->type = SSRW_VT_CF;
            v->word0 = ChReadUInt32LE(p + 4);
            return SSRW_OK;
        }
        case SSRW_KIND_BOOL:
            v->type = SSRW_VT_BOOL;
            v->word0 = ChReadUInt16LE(p);
            return SSRW_OK;
        case SSRW_KIND_BLOB: {
            SsrwResult r = SsrwPropVariantSetString(v, p + 4, ChReadUInt32LE(p));
            if (r) return r;
            v->type = SSRW_VT_BLOB;
            return SSRW_OK;
        }
        default:
            return SSRW_INVALID;
    }
}

SsrwResult ToKind(const SsrwPropVariant& v, int* kind, void** bytes, uint32_t* size) {
    uint64_t n;
    switch (v.type) {
        case SSRW_VT_I2: case SSRW_VT_BOOL: n = 2; break;
        case SSRW_VT_I4: n = 4; break;
        case SSRW_VT_R8: n = 8; break;
        case SSRW_VT_FILETIME: n = 4; break;
        case SSRW_VT_LPSTR: n = uint64_t(v.size) + 2; break;
        case SSRW_VT_BLOB: n = uint64_t(v.size) + 4; break;
        case SSRW_VT_CF: n = uint64_t(v.size) + 8; break;
        default: return SSRW_PROP_TYPE;
    }
    auto* p = static_cast<uint8_t*>(std::malloc(size_t(n)));
    if (!p) return SSRW_NO_MEMORY;
    uint32_t given = uint32_t(n);
    switch (v.type) {
        case SSRW_VT_I2:
            *kind = SSRW_KIND_I2;
            ChWriteUInt16LE(uint16_t(v.word0), p);
            break;
        case SSRW_VT_BOOL:
            *kind = SSRW_KIND_BOOL;
            ChWriteUInt16LE(uint16_t(v.word0), p);
            break;
        case SSRW_VT_I4:
            *kind = SSRW_KIND_I4;
            ChWriteUInt32LE(v.word0, p);
            break;
        case SSRW_VT_R8:
            *kind = SSRW_KIND_R8;
            ChWriteUInt32LE(v.word0, p);
            ChWriteUInt32LE(v.word1, p + 4);
            break;
        case SSRW_VT_FILETIME:
            *kind = SSRW_KIND_TIME;
            ChWriteInt32LE(ssrw::FileTimeToSeconds((uint64_t(v.word1) << 32) | v.word0), p);
            break;
        case SSRW_VT_LPSTR:
            *kind = SSRW_KIND_STRING;
            if (v.size) std::memcpy(p, v.bytes, v.size);
            p[v.size] = 0;
            p[size_t(v.size) + 1] = 0;
            given = v.size;
            break;
        case SSRW_VT_BLOB:
            *kind = SSRW_KIND_BLOB;
            ChWriteUInt32LE(v.size, p);
            if (v.size) std::memcpy(p + 4, v.bytes, v.size);
            break;
        case SSRW_VT_CF:
            *kind = SSRW_KIND_CF;
            ChWriteUInt32LE(v.size + 4, p);
            ChWriteUInt32LE(v.word0, p + 4);
            if (v.size) std::memcpy(p + 8, v.bytes, v.size);
            break;
    }
    *bytes = p;
    if (size) *size = given;
    return SSRW_OK;
}

SsrwResult SetPropertyOf(SsrwFile* file, int set, uint32_t id, int kind, const void* bytes, bool sized,
                         uint32_t size) {
    if (!file || !bytes || set < 1 || set > 3 || kind < 0 || kind > 6) return SSRW_INVALID;
    SsrwPropVariant v;
    SsrwResult r = FromKind(kind, static_cast<const uint8_t*>(bytes), sized, size, &v);
    if (r == SSRW_OK) {
        SsrwPropSectionHandle* h = nullptr;
        r = OpenSet(file, set, &h);
        if (r == SSRW_OK) r = SsrwPropSetValue(h, id, &v);
        if (h) SsrwClosePropertySection(&h);
    }
    SsrwPropVariantClear(&v);
    return r;
}

}  // namespace

SsrwResult SsrwSetProperty(SsrwFile* file, int set, uint32_t id, int kind, const void* bytes) {
    return SetPropertyOf(file, set, id, kind, bytes, false, 0);
}

SsrwResult SsrwSetPropertySized(SsrwFile* file, int set, uint32_t id, int kind, const void* bytes, uint32_t size) {
    return SetPropertyOf(file, set, id, kind, bytes, true, size);
}

SsrwResult SsrwGetPropertySized(SsrwFile* file, int set, uint32_t id, int* kind, void** bytes, uint32_t* size) {
    if (!file || !kind || !bytes || set < 1 || set > 3) return SSRW_INVALID;
    *bytes = nullptr;
    SsrwPropSectionHandle* h = nullptr;
    SsrwResult r = OpenSet(file, set, &h);
    if (r) return r;
    SsrwPropVariant v;
    r = SsrwPropGetValue(h->section, id, &v);
    SsrwClosePropertySection(&h);
    if (r == SSRW_OK) r = ToKind(v, kind, bytes, size);
    SsrwPropVariantClear(&v);
    return r;
}

SsrwResult SsrwGetProperty(SsrwFile* file, int set, uint32_t id, int* kind, void** bytes) {
    return SsrwGetPropertySized(file, set, id, kind, bytes, nullptr);
}

void SsrwFreeBuffer(void* buffer) { std::free(buffer); }
