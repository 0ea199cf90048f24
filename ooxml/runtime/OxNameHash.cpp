// The name hash, the bisection over the compiled known-name table and the
// process-wide registry of other names, which a lock guards because documents
// are parsed on worker threads (previews) while the editor reads or writes.
#include "ooxml/runtime/OxNameHash.h"

#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "base/core/CsException.h"
#include "ooxml/runtime/OxLimits.h"

namespace VRN::OfficeOpenXML {

namespace {

const KnownNameEntry kKnownNames[] = {
#include "ooxml/runtime/OxKnownNames.inc"
};
constexpr size_t kKnownNameCount = sizeof(kKnownNames) / sizeof(kKnownNames[0]);

struct Registry {
    std::shared_mutex lock;
    std::map<uint32_t, lmstring> names;
    size_t units = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// One step of the hash over a unit; the state lives in the caller's registers.
inline void Mix(uint32_t u, uint32_t& crc, uint32_t& s1, uint32_t& s2) {
    uint32_t x = (((crc >> 8) | (crc << 8)) ^ u) & 0xFFFFu;
    x ^= (x & 0xFFu) >> 4;
    x ^= (x << 12) & 0xFFFFu;
    crc = (x ^ ((x & 0xFFu) << 5)) & 0xFFFFu;
    s1 += (crc ^ u) % 0xFFFFu;
    s2 += s1 % 0xFFFFu;
}

inline uint32_t Finish(uint32_t crc, uint32_t s1, uint32_t s2) {
    return ((s2 & 0xFFu) << 24) | ((s1 & 0xFFFu) << 12) | (crc & 0xFFFu);
}

}  // namespace

uint32_t HashName(const char16_t* units, const char16_t** end) {
    uint32_t crc = 0, s1 = 0xFFFF, s2 = 0xFFFF;
    const char16_t* p = units;
    if (p) {
        for (; *p != 0 && *p != u'\n'; ++p) Mix(*p, crc, s1, s2);
    }
    if (end) *end = p;
    return Finish(crc, s1, s2);
}

uint32_t HashName(const char16_t* units, size_t length, size_t* consumed) {
    uint32_t crc = 0, s1 = 0xFFFF, s2 = 0xFFFF;
    size_t i = 0;
    for (; i < length && units[i] != 0 && units[i] != u'\n'; ++i) Mix(units[i], crc, s1, s2);
    if (consumed) *consumed = i;
    return Finish(crc, s1, s2);
}

const KnownNameEntry* KnownNames() { return kKnownNames; }
size_t KnownNameCount() { return kKnownNameCount; }

const char32_t* LookupKnownName(uint32_t hash) {
    if (hash == 0) return U"";
    size_t low = 0, high = kKnownNameCount;  // half-open [low, high)
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        uint32_t h = kKnownNames[middle].hash;
        if (h == hash) return kKnownNames[middle].name;
        if (hash < h) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return nullptr;
}

namespace {

bool FindName(uint32_t hash, lmstring* out) {
    if (const char32_t* known = LookupKnownName(hash)) {
        if (out) {
            out->clear();
            for (const char32_t* c = known; *c; ++c) out->push_back(static_cast<char16_t>(*c));
        }
        return true;
    }
    Registry& r = TheRegistry();
    std::shared_lock guard(r.lock);
    auto it = r.names.find(hash);
    if (it == r.names.end()) return false;
    if (out) *out = it->second;
    return true;
}

}  // namespace

lmstring NameForHash(uint32_t hash) {
    lmstring text;
    FindName(hash, &text);
    return text;
}

bool IsNameKnown(uint32_t hash) { return FindName(hash, nullptr); }

lmstring RequireNameForHash(uint32_t hash) {
    lmstring text;
    if (!FindName(hash, &text)) throw CsException(1);
    return text;
}

void RegisterName(uint32_t hash, const lmstring& name) {
    if (LookupKnownName(hash)) return;
    if (name.size() > kMaxRegisteredNameLength) return;
    Registry& r = TheRegistry();
    {
        std::shared_lock guard(r.lock);
        if (r.names.count(hash)) return;
    }
    std::unique_lock guard(r.lock);
    if (r.names.size() >= kMaxRegisteredNames || r.units + name.size() > kMaxRegisteredUnits) return;
    if (r.names.emplace(hash, name).second) r.units += name.size();  // the first text stays
}

uint32_t HashAndRegister(const lmstring& name) {
    size_t length = 0;
    uint32_t hash = HashName(name.data(), name.size(), &length);
    if (length == name.size()) {
        RegisterName(hash, name);
    } else {
        RegisterName(hash, lmstring(name.data(), length));
    }
    return hash;
}

namespace {

// Namespace URIs come with nearly every name of a part and are long, so the last
// few met on this thread are kept with their hashes (already registered); a hit
// costs a compare instead of a hash and a registry lookup. Short names are cheap
// to hash and go straight through.
struct RecentSegment {
    uint32_t length;
    uint32_t hash;
    char16_t text[120];
};
constexpr size_t kRecentSlots = 16;
constexpr size_t kRecentMinimumLength = 12;
constexpr size_t kRecentMaximumLength = 120;
// Plain storage, so that thread-local access needs no initialisation check.
thread_local RecentSegment tRecent[kRecentSlots];

uint32_t HashAndRegisterSegment(const char16_t* start, const char16_t** end) {
    const char16_t* p = start;
    while (*p != 0 && *p != u'\n') ++p;
    *end = p;
    size_t length = static_cast<size_t>(p - start);
    RecentSegment* slot = nullptr;
    if (length >= kRecentMinimumLength && length <= kRecentMaximumLength) {
        slot = &tRecent[(length * 31u + start[length - 1] * 7u + start[length - 5]) % kRecentSlots];
        if (slot->length == length && std::memcmp(slot->text, start, length * sizeof(char16_t)) == 0) {
            return slot->hash;
        }
    }
    uint32_t hash = HashName(start, length, nullptr);
    if (!LookupKnownName(hash)) RegisterName(hash, lmstring(start, length));
    if (slot) {
        std::memcpy(slot->text, start, length * sizeof(char16_t));
        slot->length = static_cast<uint32_t>(length);
        slot->hash = hash;
    }
    return hash;
}

}  // namespace

QualifiedNameHash SplitQualifiedName(const char16_t* text) {
    QualifiedNameHash q;
    const char16_t* end = nullptr;
    uint32_t first = HashAndRegisterSegment(text, &end);
    if (*end != u'\n') {
        q.local = first;
        return q;
    }
    q.ns = first;
    q.local = HashAndRegisterSegment(end + 1, &end);
    if (*end == u'\n') q.prefix = HashAndRegisterSegment(end + 1, &end);
    return q;
}

size_t RegisteredNameCount() {
    Registry& r = TheRegistry();
    std::shared_lock guard(r.lock);
    return r.names.size();
}

}  // namespace VRN::OfficeOpenXML
