// Queries and edits of a worksheet's merged regions; the band sweep that splits a
// range into free blocks and merged regions.
#include "sheet/engine/MergedRegionList.h"

#include <algorithm>

namespace VRN::TL_Engine {

MergedRegionList& MergedRegionList::operator=(const MergedRegionList& o) {
    if (this != &o) {
        m_regions = o.m_regions;
        m_cache.reset();
        m_cachedRange = TCellRange();
    }
    return *this;
}

void MergedRegionList::Add(const TCellRange& region) {
    if (m_regions.emplace(region.m_br, region).second) m_cache.reset();
}

void MergedRegionList::Remove(const TCellRange& region) {
    if (m_regions.erase(region.m_br)) m_cache.reset();
}

void MergedRegionList::Replace(const TCellRange& oldRegion, const TCellRange& newRegion) {
    auto it = m_regions.find(oldRegion.m_br);
    if (it == m_regions.end()) return;
    m_regions.erase(it);
    m_regions.emplace(newRegion.m_br, newRegion);  // dropped when the corner is taken
    m_cache.reset();
}

void MergedRegionList::RemoveIntersecting(const TCellRange& range) {
    std::vector<TCellRange> hits = Query(range);
    for (const TCellRange& r : hits) m_regions.erase(r.m_br);
    if (!hits.empty()) m_cache.reset();
}

void MergedRegionList::Clear() {
    m_regions.clear();
    m_cache.reset();
}

const std::vector<TCellRange>& MergedRegionList::Query(const TCellRange& range) {
    if (m_cache && m_cachedRange == range) return *m_cache;
    m_cachedRange = range;
    m_cache = std::make_shared<std::vector<TCellRange>>();
    for (auto it = m_regions.lower_bound(range.m_tl); it != m_regions.end(); ++it) {
        const TCellRange& r = it->second;
        if (r.m_tl.m_nCol <= range.m_br.m_nCol && r.m_br.m_nCol >= range.m_tl.m_nCol && r.m_tl.m_nRow <= range.m_br.m_nRow)
            m_cache->push_back(r);
    }
    return *m_cache;
}

int16_t MergedRegionList::PositionFlags(const TCellRange& region, const TCellRef& cell) {
    if (cell.m_nRow < region.m_tl.m_nRow || cell.m_nRow > region.m_br.m_nRow || cell.m_nCol < region.m_tl.m_nCol ||
        cell.m_nCol > region.m_br.m_nCol)
        return 0;
    int16_t f = kRegionInside;
    if (cell.m_nRow == region.m_tl.m_nRow) f |= kRegionTop;
    if (cell.m_nRow == region.m_br.m_nRow) f |= kRegionBottom;
    if (cell.m_nCol == region.m_tl.m_nCol) f |= kRegionLeft;
    if (cell.m_nCol == region.m_br.m_nCol) f |= kRegionRight;
    return f;
}

const TCellRange* MergedRegionList::FindContaining(const TCellRange& range, const TCellRef& cell, int16_t& flags) {
    const std::vector<TCellRange>& q = Query(range);
    for (const TCellRange& r : q) {
        int16_t f = PositionFlags(r, cell);
        if (f) {
            flags = f;
            return &r;
        }
    }
    flags = 0;
    return nullptr;
}

bool MergedRegionList::IsInside(const TCellRange& a, const TCellRange& b) {
    return b.m_tl.m_nRow <= a.m_tl.m_nRow && b.m_tl.m_nCol <= a.m_tl.m_nCol && a.m_br.m_nRow <= b.m_br.m_nRow &&
           a.m_br.m_nCol <= b.m_br.m_nCol;
}

std::vector<TCellRange> MergedRegionList::All() const {
    std::vector<TCellRange> out;
    for (const auto& e : m_regions) out.push_back(e.second);
    return out;
}

std::vector<RegionPiece> MergedRegionList::Split(const TCellRange& range, bool withMerged) {
    std::vector<RegionPiece> out;
    if (!range.IsValid()) return out;
    const std::vector<TCellRange> q = Query(range);  // a copy: the sweep consumes it
    if (q.empty()) {
        out.emplace_back(false, range);
        return out;
    }
    const int32_t left = range.m_tl.m_nCol;
    int32_t qi = static_cast<int32_t>(q.size()) - 1;
    std::vector<TCellRange> carried;
    int32_t b = range.m_br.m_nRow;
    while (b >= range.m_tl.m_nRow) {
        int32_t t = range.m_tl.m_nRow;
        int32_t c = range.m_br.m_nCol;
        size_t pi = 0;
        std::vector<TCellRange> placed;
        std::vector<std::pair<int32_t, int32_t>> spans;
        while (c >= left) {
            const TCellRange* fromQ = nullptr;
            if (qi >= 0) {
                if (q[qi].m_br.m_nRow >= b)
                    fromQ = &q[qi];
                else
                    t = std::max(t, q[qi].m_br.m_nRow + 1);
            }
            const TCellRange* fromP = pi < carried.size() ? &carried[pi] : nullptr;
            TCellRange r;
            if (fromP && (!fromQ || fromP->m_br.m_nCol >= fromQ->m_br.m_nCol)) {
                r = *fromP;
                ++pi;
            } else if (fromQ) {
                r = *fromQ;
                --qi;
            } else {
                spans.emplace_back(left, c);
                break;
            }
            if (r.m_br.m_nCol < c) spans.emplace_back(r.m_br.m_nCol + 1, c);
            t = std::max(t, r.m_tl.m_nRow);
            placed.push_back(r);
            c = std::max(r.m_tl.m_nCol, left) - 1;
        }
        for (const auto& s : spans)
            out.emplace_back(false, TCellRange(std::min(t, b), s.first, std::max(t, b), s.second));
        carried.clear();
        for (const TCellRange& r : placed)
            if (r.m_tl.m_nRow < t) carried.push_back(r);
        b = t - 1;
    }
    if (withMerged)
        for (const TCellRange& r : q) out.emplace_back(true, MakeOrderedRange(r.m_tl, r.m_br));
    return out;
}

}  // namespace VRN::TL_Engine
