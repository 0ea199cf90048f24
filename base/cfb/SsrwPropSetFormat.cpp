// The property-set stream layout: typed values, parsing one section out of a
// stream's bytes and laying sections out again. The storage side (SsrwPropSetStorage.cpp) moves those bytes.
//
// Parsing contract: every size, count and offset taken from the bytes is
// compared with what remains after its position before anything is copied or
// allocated; a section never holds more than kSsrwMaxProperties values and
// kSsrwMaxNames names, so a damaged set costs at most the stream's own bytes.
#include <cstdlib>
#include <cstring>

#include "base/cfb/SsrwPropSet.h"
#include "base/core/ChByteOrder.h"

const SsrwFormatId kSsrwSummaryInformation = {0xF29F85E0u, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
const SsrwFormatId kSsrwDocumentSummaryInformation = {
    0xD5CDD502u, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
const SsrwFormatId kSsrwUserDefinedProperties = {
    0xD5CDD505u, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};

bool SsrwSameFormatId(const SsrwFormatId& a, const SsrwFormatId& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

bool SsrwFormatIdForSet(int set, SsrwFormatId* out) {
    const SsrwFormatId* id = set == 1   ? &kSsrwSummaryInformation
                             : set == 2 ? &kSsrwDocumentSummaryInformation
                             : set == 3 ? &kSsrwUserDefinedProperties
                                        : nullptr;
    if (!id) return false;
    if (out) *out = *id;
    return true;
}

// --- Values ------------------------------------------------------------------

namespace {

bool OwnsBytes(uint16_t type) {
    return type == SSRW_VT_LPSTR || type == SSRW_VT_BLOB || type == SSRW_VT_CF || type == SSRW_VT_BSTR;
}

bool KnownType(uint16_t type) {
    switch (type) {
        case SSRW_VT_EMPTY: case SSRW_VT_I2: case SSRW_VT_I4: case SSRW_VT_R8: case SSRW_VT_ERROR:
        case SSRW_VT_BOOL: case SSRW_VT_I1: case SSRW_VT_FILETIME: case SSRW_VT_INT:
            return true;
        default:
            return OwnsBytes(type);
    }
}

// A copy of n bytes followed by two zero bytes, so text of either unit size ends.
uint8_t* CopyWithTerminator(const uint8_t* src, uint32_t n) {
    auto* p = static_cast<uint8_t*>(std::malloc(size_t(n) + 2));
    if (!p) return nullptr;
    if (n) std::memcpy(p, src, n);
    p[n] = 0;
    p[size_t(n) + 1] = 0;
    return p;
}

}  // namespace

SsrwResult SsrwPropVariantClear(SsrwPropVariant* v) {
    if (!v) return SSRW_INVALID;
    const bool known = KnownType(v->type);
    std::free(v->bytes);
    *v = SsrwPropVariant{};
    return known ? SSRW_OK : SSRW_PROP_TYPE;
}

SsrwResult SsrwPropVariantCopy(SsrwPropVariant* dst, const SsrwPropVariant* src) {
    if (!dst || !src) return SSRW_INVALID;
    if (dst == src) return SSRW_OK;
    if (!KnownType(src->type)) return SSRW_PROP_TYPE;
    SsrwPropVariant copy = *src;
    copy.bytes = nullptr;
    if (OwnsBytes(src->type)) {
        if (src->size && !src->bytes) return SSRW_INVALID;
        copy.bytes = CopyWithTerminator(src->bytes, src->size);
        if (!copy.bytes) return SSRW_NO_MEMORY;
    } else {
        copy.size = 0;
    }
    SsrwPropVariantClear(dst);
    *dst = copy;
    return SSRW_OK;
}

SsrwResult SsrwPropVariantSetString(SsrwPropVariant* v, const void* text, uint32_t n) {
    if (!v || (!text && n)) return SSRW_INVALID;
    uint8_t* bytes = CopyWithTerminator(static_cast<const uint8_t*>(text), n);
    if (!bytes) return SSRW_NO_MEMORY;
    SsrwPropVariantClear(v);
    v->type = SSRW_VT_LPSTR;
    v->bytes = bytes;
    v->size = n;
    return SSRW_OK;
}

// --- Sections ----------------------------------------------------------------

SsrwPropSection::~SsrwPropSection() { Reset(); }

void SsrwPropSection::Reset() {
    for (uint32_t i = 0; i < count; ++i) SsrwPropVariantClear(&props[i].value);
    for (uint32_t i = 0; i < dictCount; ++i) {
        std::free(dict[i].name);
        dict[i] = SsrwDictEntry{};
    }
    count = 0;
    dictCount = 0;
}

uint16_t SsrwPropSection::CodePage() const {
    for (uint32_t i = 0; i < count; ++i)
        if (props[i].id == 1 && props[i].value.type == SSRW_VT_I2) return uint16_t(props[i].value.word0);
    return 0;
}

namespace {

// Reads little-endian values at absolute positions, refusing any that would run
// past the end.
struct Bytes {
    const uint8_t* p;
    uint64_t n;
    bool Has(uint64_t at, uint64_t width) const { return at <= n && width <= n - at; }
    uint16_t U16(uint64_t at) const { return ChReadUInt16LE(p + at); }
    uint32_t U32(uint64_t at) const { return ChReadUInt32LE(p + at); }
};

void ReadFormatId(const Bytes& b, uint64_t at, SsrwFormatId* id) {
    id->data1 = b.U32(at);
    id->data2 = b.U16(at + 4);
    id->data3 = b.U16(at + 6);
    std::memcpy(id->data4, b.p + at + 8, 8);
}

// Bytes of a text of `length` counted bytes before its terminator: in a UTF-16
// set the whole text up to its first NUL unit, otherwise up to its first NUL byte.
uint32_t TextBytes(const uint8_t* text, uint32_t length, bool unicode) {
    if (unicode) {
        uint32_t i = 0;
        while (i + 1 < length && (text[i] | text[i + 1])) i += 2;
        return i + 1 < length ? i : length & ~1u;
    }
    uint32_t i = 0;
    while (i < length && text[i]) ++i;
    return i;
}

// One dictionary: names are kept as 8-bit text; a UTF-16 set's names are
// narrowed unit by unit (units above 0xFF become '?').
SsrwResult ReadDictionary(const Bytes& b, uint64_t at, bool unicode, SsrwPropSection* s) {
    if (!b.Has(at, 4)) return SSRW_END_OF_STREAM;
    const uint32_t entries = b.U32(at);
    if (entries > kSsrwMaxNames) return SSRW_PROP_TYPE;
    at += 4;
    for (uint32_t k = 0; k < entries; ++k) {
        if (!b.Has(at, 8)) return SSRW_END_OF_STREAM;
        const uint32_t id = b.U32(at);
        const uint32_t length = b.U32(at + 4);
        at += 8;
        const uint64_t nameBytes = unicode ? uint64_t(length) * 2 : length;
        if (!b.Has(at, nameBytes)) return SSRW_END_OF_STREAM;
        auto* name = static_cast<char*>(std::malloc(size_t(length) + 1));
        if (!name) return SSRW_NO_MEMORY;
        for (uint32_t i = 0; i < length; ++i) {
            uint32_t unit = unicode ? b.U16(at + 2 * uint64_t(i)) : b.p[at + i];
            name[i] = char(unit > 0xFF ? '?' : unit);
        }
        name[length] = 0;
        s->dict[s->dictCount].name = name;
        s->dict[s->dictCount].id = id;
        ++s->dictCount;
        at += nameBytes;
        if (unicode && (nameBytes & 3)) at += 4 - (nameBytes & 3);
    }
    return SSRW_OK;
}

// One value at `at`; answers 15 when it runs past the end (the value stays empty).
SsrwResult ReadValue(const Bytes& b, uint64_t at, bool unicode, SsrwPropVariant* v) {
    if (!b.Has(at, 4)) return SSRW_END_OF_STREAM;
    const uint32_t type = b.U32(at);
    at += 4;
    switch (type) {
        case SSRW_VT_I2:
        case SSRW_VT_BOOL:
            if (!b.Has(at, 2)) return SSRW_END_OF_STREAM;
            v->word0 = b.U16(at);
            break;
        case SSRW_VT_I4:
        case SSRW_VT_INT:
            if (!b.Has(at, 4)) return SSRW_END_OF_STREAM;
            v->word0 = b.U32(at);
            break;
        case SSRW_VT_R8:
        case SSRW_VT_FILETIME:
            if (!b.Has(at, 8)) return SSRW_END_OF_STREAM;
            v->word0 = b.U32(at);
            v->word1 = b.U32(at + 4);
            break;
        case SSRW_VT_LPSTR: {
            if (!b.Has(at, 4)) return SSRW_END_OF_STREAM;
            const uint32_t length = b.U32(at);
            if (length == 0) return SSRW_OK;
            if (!b.Has(at + 4, length)) return SSRW_END_OF_STREAM;
            const uint8_t* text = b.p + at + 4;
            v->bytes = CopyWithTerminator(text, length);
            if (!v->bytes) return SSRW_NO_MEMORY;
            v->size = TextBytes(text, length, unicode);
            // Cut the copy at the end of the text so it is NUL-terminated there.
            v->bytes[v->size] = 0;
            v->bytes[v->size + 1] = 0;
            break;
        }
        case SSRW_VT_BLOB:
        case SSRW_VT_CF: {
            if (!b.Has(at, 4)) return SSRW_END_OF_STREAM;
            uint32_t size = b.U32(at);
            if (size == 0) return SSRW_OK;
            if (!b.Has(at + 4, size)) return SSRW_END_OF_STREAM;
            const uint8_t* data = b.p + at + 4;
            if (type == SSRW_VT_CF) {
                // The size counts the format word before the data.
                if (size < 4) return SSRW_OK;
                v->word0 = ChReadUInt32LE(data);
                data += 4;
                size -= 4;
            }
            v->bytes = CopyWithTerminator(data, size);
            if (!v->bytes) return SSRW_NO_MEMORY;
            v->size = size;
            break;
        }
        default:
            return SSRW_OK;  // a type this library does not keep reads as empty
    }
    v->type = uint16_t(type);
    return SSRW_OK;
}

}  // namespace

SsrwResult SsrwParsePropertySection(const uint8_t* data, size_t size, const SsrwFormatId& formatId,
                                    SsrwPropSection* s) {
    if (!s || (!data && size)) return SSRW_INVALID;
    s->Reset();
    s->offset = 0;
    const Bytes b{data, size};
    if (!b.Has(0, 28)) return SSRW_END_OF_STREAM;
    const uint32_t declared = b.U32(24);
    // One entry is looked at even under a count of 0, when it is there.
    const uint32_t sections = declared ? declared : 1;
    uint64_t offset = 0;
    bool found = false;
    for (uint64_t k = 0; k < sections && !found; ++k) {
        const uint64_t at = 28 + 20 * k;
        if (!b.Has(at, 20)) return declared ? SSRW_END_OF_STREAM : SSRW_OK;
        SsrwFormatId id;
        ReadFormatId(b, at, &id);
        if (SsrwSameFormatId(id, formatId)) {
            found = true;
            offset = b.U32(at + 16);
        }
    }
    if (!found || offset == 0) return SSRW_OK;
    s->offset = uint32_t(offset);
    if (!b.Has(offset, 8)) return SSRW_END_OF_STREAM;
    const uint32_t count = b.U32(offset + 4);
    if (count > kSsrwMaxProperties) return SSRW_PROP_TYPE;

    SsrwResult result = SSRW_OK;
    uint32_t listed = 0;
    while (listed < count && b.Has(offset + 8 + 8 * uint64_t(listed), 8)) ++listed;
    if (listed < count) result = SSRW_END_OF_STREAM;

    // The code page decides how strings and names are read, wherever it is listed.
    // The first readable one counts, as in SsrwPropSection::CodePage.
    bool unicode = false;
    for (uint32_t i = 0; i < listed; ++i) {
        const uint64_t at = offset + 8 + 8 * uint64_t(i);
        if (b.U32(at) != 1) continue;
        const uint64_t value = offset + b.U32(at + 4);
        if (b.Has(value, 6) && b.U32(value) == SSRW_VT_I2) {
            unicode = b.U16(value + 4) == kSsrwUnicodeCodePage;
            break;
        }
    }

    for (uint32_t i = 0; i < listed; ++i) {
        const uint64_t at = offset + 8 + 8 * uint64_t(i);
        SsrwPropEntry& e = s->props[s->count++];
        e.id = b.U32(at);
        e.offset = b.U32(at + 4);
        const uint64_t value = offset + e.offset;
        SsrwResult r;
        if (e.id == 0) {
            r = s->dictCount == 0 ? ReadDictionary(b, value, unicode, s) : SSRW_OK;
            if (r == SSRW_PROP_TYPE) return r;
        } else {
            r = ReadValue(b, value, unicode, &e.value);
        }
        if (r == SSRW_NO_MEMORY) return r;
        if (r) result = SSRW_END_OF_STREAM;
    }
    return result;
}

// --- Layout ------------------------------------------------------------------

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    uint8_t b[2];
    ChWriteUInt16LE(v, b);
    out.insert(out.end(), b, b + 2);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    ChWriteUInt32LE(v, b);
    out.insert(out.end(), b, b + 4);
}

void PadTo4(std::vector<uint8_t>& out, size_t start) {
    while ((out.size() - start) & 3) out.push_back(0);
}

void PutFormatId(std::vector<uint8_t>& out, const SsrwFormatId& id) {
    Put32(out, id.data1);
    Put16(out, id.data2);
    Put16(out, id.data3);
    out.insert(out.end(), id.data4, id.data4 + 8);
}

void RemoveName(SsrwPropSection* s, uint32_t id) {
    for (uint32_t k = 0; k < s->dictCount;) {
        if (s->dict[k].id == id) {
            std::free(s->dict[k].name);
            for (uint32_t j = k + 1; j < s->dictCount; ++j) s->dict[j - 1] = s->dict[j];
            s->dict[--s->dictCount] = SsrwDictEntry{};
        } else {
            ++k;
        }
    }
}

// Drops empty and error values with their names; keeps a dictionary slot
// where names remain (or in the user-defined set).
SsrwResult Prune(SsrwPropSection* s) {
    uint32_t kept = 0;
    bool hasSlot = false;
    for (uint32_t i = 0; i < s->count; ++i) {
        SsrwPropEntry& e = s->props[i];
        const bool slot = e.id == 0;
        if (!slot && (e.value.type == SSRW_VT_EMPTY || e.value.type == SSRW_VT_ERROR)) {
            RemoveName(s, e.id);
            SsrwPropVariantClear(&e.value);
            continue;
        }
        if (slot && hasSlot) continue;
        hasSlot = hasSlot || slot;
        if (kept != i) {
            s->props[kept] = e;
            e.value = SsrwPropVariant{};
        }
        ++kept;
    }
    s->count = kept;
    if (!hasSlot && s->dictCount > 0) {
        if (s->count == kSsrwMaxProperties) return SSRW_PROP_TYPE;
        for (uint32_t i = s->count; i > 0; --i) {
            s->props[i] = s->props[i - 1];
        }
        s->props[0] = SsrwPropEntry{};
        ++s->count;
    }
    // A user-defined set left with nothing but its dictionary slot is empty.
    if (s->count == 1 && s->props[0].id == 0 && s->dictCount == 0) s->count = 0;
    return SSRW_OK;
}

SsrwResult LayOutValue(const SsrwPropSection* s, const SsrwPropEntry& e, bool unicode, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    if (e.id == 0) {
        Put32(out, s->dictCount);
        for (uint32_t k = 0; k < s->dictCount; ++k) {
            const char* name = s->dict[k].name ? s->dict[k].name : "";
            const uint32_t chars = uint32_t(std::strlen(name)) + 1;
            Put32(out, s->dict[k].id);
            Put32(out, chars);
            const size_t entry = out.size();
            for (uint32_t i = 0; i < chars; ++i) {
                if (unicode)
                    Put16(out, uint8_t(name[i]));
                else
                    out.push_back(uint8_t(name[i]));
            }
            if (unicode) PadTo4(out, entry);
        }
        PadTo4(out, start);
        return SSRW_OK;
    }
    const SsrwPropVariant& v = e.value;
    Put32(out, v.type);
    switch (v.type) {
        case SSRW_VT_I2:
        case SSRW_VT_BOOL:
            Put16(out, uint16_t(v.word0));
            break;
        case SSRW_VT_I4:
        case SSRW_VT_INT:
            Put32(out, v.word0);
            break;
        case SSRW_VT_R8:
        case SSRW_VT_FILETIME:
            Put32(out, v.word0);
            Put32(out, v.word1);
            break;
        case SSRW_VT_LPSTR: {
            const uint32_t terminator = unicode ? 2 : 1;
            Put32(out, v.size + terminator);
            if (v.size) out.insert(out.end(), v.bytes, v.bytes + v.size);
            out.insert(out.end(), terminator, 0);
            break;
        }
        case SSRW_VT_BLOB:
            Put32(out, v.size);
            if (v.size) out.insert(out.end(), v.bytes, v.bytes + v.size);
            break;
        case SSRW_VT_CF:
            Put32(out, v.size + 4);
            Put32(out, v.word0);
            if (v.size) out.insert(out.end(), v.bytes, v.bytes + v.size);
            break;
        default:
            return SSRW_PROP_TYPE;
    }
    PadTo4(out, start);
    return SSRW_OK;
}

SsrwResult LayOutSection(const SsrwPropSection* s, std::vector<uint8_t>& out) {
    const bool unicode = s->CodePage() == kSsrwUnicodeCodePage;
    std::vector<uint8_t> values;
    std::vector<uint32_t> offsets;
    const uint32_t head = 8 + 8 * s->count;
    for (uint32_t i = 0; i < s->count; ++i) {
        offsets.push_back(head + uint32_t(values.size()));
        SsrwResult r = LayOutValue(s, s->props[i], unicode, values);
        if (r) return r;
    }
    if (uint64_t(head) + values.size() > UINT32_MAX) return SSRW_NO_MEMORY;
    Put32(out, head + uint32_t(values.size()));
    Put32(out, s->count);
    for (uint32_t i = 0; i < s->count; ++i) {
        Put32(out, s->props[i].id);
        Put32(out, offsets[i]);
    }
    out.insert(out.end(), values.begin(), values.end());
    return SSRW_OK;
}

}  // namespace

SsrwResult SsrwSerializePropertySets(SsrwPropSection* first, SsrwPropSection* second, std::vector<uint8_t>* out) {
    if (!first || !out) return SSRW_INVALID;
    try {
        SsrwPropSection* all[2] = {first, second};
        std::vector<uint8_t> bodies[2];
        const SsrwPropSection* written[2] = {};
        int n = 0;
        for (SsrwPropSection* s : all) {
            if (!s) continue;
            SsrwResult r = Prune(s);
            if (r) return r;
            if (s->count == 0) continue;
            if ((r = LayOutSection(s, bodies[n]))) return r;
            written[n++] = s;
        }
        out->clear();
        Put16(*out, 0xFFFE);
        Put16(*out, 0);
        Put32(*out, 0x00020005);
        out->insert(out->end(), 16, 0);
        Put32(*out, uint32_t(n));
        uint64_t at = 28 + 20 * uint64_t(n);
        for (int k = 0; k < n; ++k) {
            PutFormatId(*out, written[k]->formatId);
            if (at > UINT32_MAX) return SSRW_NO_MEMORY;
            Put32(*out, uint32_t(at));
            at += bodies[k].size();
        }
        for (int k = 0; k < n; ++k) out->insert(out->end(), bodies[k].begin(), bodies[k].end());
        return SSRW_OK;
    } catch (...) {
        return SSRW_NO_MEMORY;
    }
}
