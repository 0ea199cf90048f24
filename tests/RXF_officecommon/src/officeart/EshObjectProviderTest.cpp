// The caching picture provider with a stand-in fetcher and stand-in bitmaps: hits
// and misses by identifier and variant, failed fetches retried, the drawing pass
// that keeps what it asked for, and the trim to the byte budget.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "RXF_officecommon/src/officeart/EshObjectProvider.h"

namespace {

int g_liveBitmaps = 0;

class StandInBitmap : public VRN::LM_GDD::LGD_RasterBitmap {
public:
    StandInBitmap(int32_t w, int32_t h) {
        m_width = w;
        m_height = h;
        ++g_liveBitmaps;
    }
    ~StandInBitmap() override { --g_liveBitmaps; }
};

// Fetches a bitmap of the size its table gives for an identifier, or none.
class StandInProvider : public CachingEshObjectProvider {
public:
    std::map<uint32_t, std::pair<int32_t, int32_t>> sizes;
    std::vector<uint32_t> fetched;

protected:
    Bitmap* Fetch(void* source, uint32_t id, uint8_t variant, uint32_t& extra) override {
        fetched.push_back(id);
        auto it = sizes.find(id);
        if (it == sizes.end()) return nullptr;
        extra = id * 10 + variant;
        return new StandInBitmap(it->second.first, it->second.second);
    }
};

std::vector<uint32_t> Keys(StandInProvider& p, std::initializer_list<uint32_t> ids) {
    // Which of the ids are still cached: a cached one is returned without a fetch.
    std::vector<uint32_t> kept;
    for (uint32_t id : ids) {
        const size_t before = p.fetched.size();
        uint32_t extra = 0;
        p.GetObject(nullptr, id, 0, extra);
        if (p.fetched.size() == before) kept.push_back(id);
    }
    return kept;
}

}  // namespace

TEST(CachingEshObjectProvider, HitsMissesAndVariants) {
    {
        StandInProvider p;
        p.sizes = {{1, {2, 3}}};
        uint32_t extra = 0;
        auto* first = p.GetObject(nullptr, 1, 0, extra);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(extra, 10u);
        extra = 0;
        EXPECT_EQ(p.GetObject(nullptr, 1, 0, extra), first);  // a hit returns the stored extra
        EXPECT_EQ(extra, 10u);
        auto* variant = p.GetObject(nullptr, 1, 2, extra);  // another variant is another entry
        EXPECT_NE(variant, first);
        EXPECT_EQ(extra, 12u);
        EXPECT_EQ(p.fetched, (std::vector<uint32_t>{1, 1}));
        EXPECT_EQ(p.GetEntryCount(), 2u);
        EXPECT_EQ(p.GetCachedBytes(), 2 * 2 * 3 * 4);

        // A failed fetch caches nothing and is tried again.
        EXPECT_EQ(p.GetObject(nullptr, 7, 0, extra), nullptr);
        p.sizes[7] = {1, 1};
        EXPECT_NE(p.GetObject(nullptr, 7, 0, extra), nullptr);
        EXPECT_EQ(p.fetched, (std::vector<uint32_t>{1, 1, 7, 7}));
        EXPECT_EQ(g_liveBitmaps, 3);
    }
    EXPECT_EQ(g_liveBitmaps, 0);  // destruction deletes every cached picture
}

TEST(CachingEshObjectProvider, PassKeepsExactlyWhatItAskedFor) {
    StandInProvider p;
    p.sizes = {{1, {1, 1}}, {2, {1, 1}}, {3, {1, 1}}};
    Keys(p, {1, 2, 3});
    p.BeginPass();
    uint32_t extra = 0;
    p.GetObject(nullptr, 2, 0, extra);
    p.EndPass();
    EXPECT_EQ(p.GetEntryCount(), 1u);
    EXPECT_EQ(Keys(p, {2}), (std::vector<uint32_t>{2}));
    EXPECT_EQ(g_liveBitmaps, 1);
    // A pass that asks for nothing empties the cache.
    p.BeginPass();
    p.EndPass();
    EXPECT_EQ(p.GetEntryCount(), 0u);
    EXPECT_EQ(g_liveBitmaps, 0);
}

TEST(CachingEshObjectProvider, TrimEvictsUnusedFirstThenByKey) {
    struct Case {
        const char* name;
        int32_t limit;
        std::vector<uint32_t> used;  // asked for since the pass began
        std::vector<uint32_t> kept;
    };
    // Four 10 x 10 bitmaps of 400 bytes each, ids 1 to 4.
    const Case cases[] = {
        {"fits", 1600, {}, {1, 2, 3, 4}},
        {"unused go first", 800, {1, 2}, {1, 2}},
        {"unused in key order", 1200, {4}, {2, 3, 4}},
        {"then used ones by key", 400, {1, 3}, {3}},
        {"limit zero", 0, {1, 2, 3, 4}, {}},
        {"one byte short", 1599, {1, 2, 3, 4}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInProvider p;
        p.sizes = {{1, {10, 10}}, {2, {10, 10}}, {3, {10, 10}}, {4, {10, 10}}};
        Keys(p, {1, 2, 3, 4});
        p.BeginPass();
        uint32_t extra;
        for (uint32_t id : c.used) p.GetObject(nullptr, id, 0, extra);
        p.SetCacheLimit(c.limit);
        p.Trim();
        std::vector<uint32_t> kept;
        for (uint32_t id = 1; id <= 4; ++id) {
            const size_t before = p.fetched.size();
            // Look without fetching: an absent id is not in the size table for this probe.
            auto size = p.sizes[id];
            p.sizes.erase(id);
            if (p.GetObject(nullptr, id, 0, extra)) kept.push_back(id);
            p.sizes[id] = size;
            if (p.fetched.size() != before) p.fetched.pop_back();
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(g_liveBitmaps, static_cast<int>(c.kept.size()));
    }
}

TEST(CachingEshObjectProvider, EmptyBitmapsStayUnderAZeroLimit) {
    StandInProvider p;
    p.sizes = {{1, {0, 50}}, {2, {3, 3}}, {3, {-5, 9}}};
    Keys(p, {1, 2, 3});
    p.BeginPass();
    p.Trim();  // limit 0 after construction
    EXPECT_EQ(p.GetCacheLimit(), 0);
    EXPECT_EQ(p.GetCachedBytes(), 0);
    // The walk in key order drops the empty 1 on its way to 2 and stops there: 3 stays.
    EXPECT_EQ(p.GetEntryCount(), 1u);
    EXPECT_EQ(g_liveBitmaps, 1);
    EXPECT_EQ(CachingEshObjectProvider::SizeOf(nullptr), 0);
}
