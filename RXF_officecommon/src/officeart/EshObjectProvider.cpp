// The picture cache: hits, fetches on a miss, the pass that keeps only the
// pictures asked for since it began, and the trim to the byte budget.
#include "RXF_officecommon/src/officeart/EshObjectProvider.h"

CachingEshObjectProvider::~CachingEshObjectProvider() {
    for (auto it = m_cache.Begin(); it != m_cache.End(); ++it) delete it->second.object;
}

int64_t CachingEshObjectProvider::SizeOf(const Bitmap* bitmap) {
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return 0;
    return static_cast<int64_t>(bitmap->Width()) * bitmap->Height() * 4;
}

int64_t CachingEshObjectProvider::GetCachedBytes() const {
    int64_t sum = 0;
    for (auto it = m_cache.Begin(); it != m_cache.End(); ++it) sum += SizeOf(it->second.object);
    return sum;
}

EshObjectProvider::Bitmap* CachingEshObjectProvider::GetObject(void* source, uint32_t id, uint8_t variant,
                                                             uint32_t& extra) {
    const Key key{id, variant};
    auto found = m_cache.Find(key);
    if (found != m_cache.End()) {
        found->second.used = 1;
        extra = found->second.extra;
        return found->second.object;
    }
    uint32_t fetchedExtra = extra;
    Bitmap* object = Fetch(source, id, variant, fetchedExtra);
    if (!object) return nullptr;
    Blip entry;
    entry.object = object;
    entry.used = 1;
    entry.extra = fetchedExtra;
    try {
        m_cache.Insert(key, entry);
    } catch (...) {
        delete object;
        throw;
    }
    extra = fetchedExtra;
    return object;
}

void CachingEshObjectProvider::BeginPass() {
    for (auto it = m_cache.Begin(); it != m_cache.End(); ++it) it->second.used = 0;
}

void CachingEshObjectProvider::EndPass() {
    for (auto it = m_cache.Begin(); it != m_cache.End();) {
        if (it->second.used) {
            ++it;
            continue;
        }
        delete it->second.object;
        it = m_cache.Erase(it);
    }
}

void CachingEshObjectProvider::Trim() {
    int64_t sum = GetCachedBytes();
    if (sum < m_limit) return;
    for (auto it = m_cache.Begin(); it != m_cache.End() && sum > m_limit;) {
        if (it->second.used) {
            ++it;
            continue;
        }
        sum -= SizeOf(it->second.object);
        delete it->second.object;
        it = m_cache.Erase(it);
    }
    for (auto it = m_cache.Begin(); it != m_cache.End() && sum > m_limit;) {
        sum -= SizeOf(it->second.object);
        delete it->second.object;
        it = m_cache.Erase(it);
    }
}
