// How the renderer obtains decoded pictures: the provider interface, and the
// caching provider that keeps each decoded picture, by identifier and variant,
// within a byte budget until a drawing pass no longer asks for it.
#pragma once

#include <cstdint>

#include "LM_GDD/LGD_Declarations.h"
#include "base/core/ChTree.h"

class EshObjectProvider {
public:
    using Bitmap = VRN::LM_GDD::LGD_RasterBitmap;

    virtual ~EshObjectProvider() = default;
    // The decoded picture, owned by the provider, or null; extra is the fetcher's value.
    virtual Bitmap* GetObject(void* source, uint32_t id, uint8_t variant, uint32_t& extra) = 0;
    virtual void BeginPass() {}
    virtual void EndPass() {}
    virtual void Trim() {}
    virtual void SetCacheLimit(int32_t bytes) {}
};

class CachingEshObjectProvider : public EshObjectProvider {
public:
    struct Key {
        uint32_t id = 0;
        uint8_t variant = 0;
        bool operator<(const Key& o) const { return id != o.id ? id < o.id : variant < o.variant; }
    };
    struct Blip {
        Bitmap* object = nullptr;  // owned by the provider through the entry
        uint8_t used = 0;
        uint32_t extra = 0;
    };

    CachingEshObjectProvider() = default;
    CachingEshObjectProvider(const CachingEshObjectProvider&) = delete;
    CachingEshObjectProvider& operator=(const CachingEshObjectProvider&) = delete;
    ~CachingEshObjectProvider() override;

    Bitmap* GetObject(void* source, uint32_t id, uint8_t variant, uint32_t& extra) override;
    // Marks every entry unused; EndPass then drops those no GetObject asked for.
    void BeginPass() override;
    void EndPass() override;
    // Evicts unused entries, then any, in ascending key order until the cached
    // bitmaps fit the limit.
    void Trim() override;
    void SetCacheLimit(int32_t bytes) override { m_limit = bytes; }

    int32_t GetCacheLimit() const { return m_limit; }
    uint32_t GetEntryCount() const { return m_cache.GetCount(); }
    // Four bytes a pixel of every cached bitmap.
    int64_t GetCachedBytes() const;
    static int64_t SizeOf(const Bitmap* bitmap);

protected:
    // Decodes a picture the cache does not hold; null when it cannot. The caller owns the result.
    virtual Bitmap* Fetch(void* source, uint32_t id, uint8_t variant, uint32_t& extra) = 0;

private:
    ChMap<Key, Blip, CsLess<Key>> m_cache;
    int32_t m_limit = 0;
};
