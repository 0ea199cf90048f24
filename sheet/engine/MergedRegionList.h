// A worksheet's merged regions, keyed by their bottom-right corner, with the
// result of the last range query kept for the drawing and hit-testing that ask
// the same range again and again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

struct RegionPiece {
    bool m_bMerged;
    TCellRange m_range;

    RegionPiece(bool merged, const TCellRange& r) : m_bMerged(merged), m_range(r) {}
    bool operator==(const RegionPiece& o) const { return m_bMerged == o.m_bMerged && m_range == o.m_range; }
};

// Position flags of a cell inside a region.
enum : int16_t {
    kRegionInside = 1,
    kRegionLeft = 2,
    kRegionRight = 4,
    kRegionTop = 8,
    kRegionBottom = 16,
};

class MergedRegionList {
public:
    MergedRegionList() = default;
    // A copy holds the same regions and starts without a cached query.
    MergedRegionList(const MergedRegionList& o) : m_regions(o.m_regions) {}
    MergedRegionList& operator=(const MergedRegionList& o);

    void Add(const TCellRange& region);
    void Remove(const TCellRange& region);
    void Replace(const TCellRange& oldRegion, const TCellRange& newRegion);
    void RemoveIntersecting(const TCellRange& range);
    void Clear();
    int Count() const { return static_cast<int>(m_regions.size()); }

    // The regions intersecting range, by bottom-right corner.
    const std::vector<TCellRange>& Query(const TCellRange& range);
    // The first queried region holding cell (flags non-zero), or null and flags 0.
    const TCellRange* FindContaining(const TCellRange& range, const TCellRef& cell, int16_t& flags);
    // The parts of range outside merged regions, bottom band first and right to
    // left within a band, then (withMerged) the merged regions themselves.
    std::vector<RegionPiece> Split(const TCellRange& range, bool withMerged);

    // a lies within b.
    static bool IsInside(const TCellRange& a, const TCellRange& b);
    // b lies within a.
    static bool Encloses(const TCellRange& a, const TCellRange& b) { return IsInside(b, a); }
    // Position flags of cell inside region; 0 when outside.
    static int16_t PositionFlags(const TCellRange& region, const TCellRef& cell);

    // All regions, by bottom-right corner.
    std::vector<TCellRange> All() const;

private:
    std::map<TCellRef, TCellRange> m_regions;
    std::shared_ptr<std::vector<TCellRange>> m_cache;
    TCellRange m_cachedRange;
};

}  // namespace VRN::TL_Engine
