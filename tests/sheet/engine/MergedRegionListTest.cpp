// Merged-region list: keyed by bottom-right corner, cached queries, position
// flags and the band split of a range.
#include <gtest/gtest.h>

#include "sheet/engine/MergedRegionList.h"

using namespace VRN::TL_Engine;

namespace {
// A1-style helper: rows and columns from 0.
TCellRange R(int top, int left, int bottom, int right) { return TCellRange(top, left, bottom, right); }
}  // namespace

TEST(MergedRegionList, AddRefusesSameCorner) {
    MergedRegionList l;
    l.Add(R(0, 0, 1, 1));
    l.Add(R(0, 0, 1, 1));
    l.Add(R(1, 1, 1, 1));  // same bottom-right corner
    EXPECT_EQ(l.Count(), 1);
    l.Remove(R(5, 5, 6, 6));
    EXPECT_EQ(l.Count(), 1);
}

TEST(MergedRegionList, ReplaceOntoTakenCornerDropsRegion) {
    MergedRegionList l;
    l.Add(R(0, 0, 1, 1));  // A1:B2
    l.Add(R(3, 3, 3, 3));  // D4 holds C3:D4's corner
    l.Replace(R(0, 0, 1, 1), R(2, 2, 3, 3));
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.All()[0], R(3, 3, 3, 3));
}

TEST(MergedRegionList, QueryReturnsIntersectingOnly) {
    MergedRegionList l;
    l.Add(R(0, 0, 1, 1));  // A1:B2
    l.Add(R(3, 3, 4, 4));  // D4:E5
    const auto& q = l.Query(R(1, 1, 2, 2));  // B2:C3
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0], R(0, 0, 1, 1));

    MergedRegionList m;
    m.Add(R(0, 0, 0, 0));  // A1
    EXPECT_TRUE(m.Query(R(0, 1, 0, 2)).empty());  // B1:C1
}

TEST(MergedRegionList, CacheDroppedOnChange) {
    MergedRegionList l;
    EXPECT_TRUE(l.Query(R(0, 0, 9, 9)).empty());
    l.Add(R(2, 2, 3, 3));
    EXPECT_EQ(l.Query(R(0, 0, 9, 9)).size(), 1u);
    MergedRegionList copy(l);
    l.Clear();
    EXPECT_TRUE(l.Query(R(0, 0, 9, 9)).empty());
    EXPECT_EQ(copy.Query(R(0, 0, 9, 9)).size(), 1u);
}

TEST(MergedRegionList, FindContainingFlags) {
    MergedRegionList l;
    l.Add(R(1, 1, 3, 3));  // B2:D4
    struct Case {
        TCellRef cell;
        int16_t flags;
    } cases[] = {
        {TCellRef(1, 1), kRegionInside | kRegionTop | kRegionLeft},
        {TCellRef(3, 3), kRegionInside | kRegionBottom | kRegionRight},
        {TCellRef(2, 2), kRegionInside},
        {TCellRef(0, 0), 0},
    };
    for (const Case& c : cases) {
        int16_t flags = -1;
        const TCellRange* hit = l.FindContaining(TCellRange(c.cell, c.cell), c.cell, flags);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(hit != nullptr, c.flags != 0);
    }
    MergedRegionList one;
    one.Add(R(5, 5, 5, 5));
    int16_t f = 0;
    one.FindContaining(R(5, 5, 5, 5), TCellRef(5, 5), f);
    EXPECT_EQ(f, 31);
}

TEST(MergedRegionList, SplitBandsAndMerged) {
    MergedRegionList l;
    l.Add(R(1, 1, 2, 2));  // B2:C3
    auto pieces = l.Split(R(0, 0, 2, 2), true);  // A1:C3
    std::vector<RegionPiece> expected = {
        {false, R(1, 0, 2, 0)},  // A2:A3
        {false, R(0, 0, 0, 2)},  // A1:C1
        {true, R(1, 1, 2, 2)},   // B2:C3
    };
    EXPECT_EQ(pieces, expected);
}

TEST(MergedRegionList, SplitWithoutRegionsAndInvalid) {
    MergedRegionList l;
    auto pieces = l.Split(R(0, 0, 4, 4), true);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], RegionPiece(false, R(0, 0, 4, 4)));
    EXPECT_TRUE(l.Split(R(-1, 0, 4, 4), false).empty());
}

TEST(MergedRegionList, SplitCoversRangeExactlyOnce) {
    // Every cell of the range lies in exactly one free piece or merged region.
    MergedRegionList l;
    l.Add(R(0, 1, 2, 2));
    l.Add(R(4, 0, 5, 1));
    l.Add(R(3, 3, 6, 4));
    l.Add(R(7, 1, 7, 3));
    const TCellRange range(1, 0, 7, 5);
    auto pieces = l.Split(range, true);
    for (int r = range.m_tl.m_nRow; r <= range.m_br.m_nRow; ++r)
        for (int c = range.m_tl.m_nCol; c <= range.m_br.m_nCol; ++c) {
            int hits = 0;
            for (const auto& p : pieces)
                if (p.m_range.Contains(TCellRef(r, c))) ++hits;
            EXPECT_EQ(hits, 1) << r << "," << c;
        }
    for (const auto& p : pieces)
        if (!p.m_bMerged) {
            EXPECT_GE(p.m_range.m_tl.m_nRow, range.m_tl.m_nRow);
            EXPECT_LE(p.m_range.m_br.m_nCol, range.m_br.m_nCol);
        }
}

TEST(MergedRegionList, InsideAndEncloses) {
    EXPECT_TRUE(MergedRegionList::IsInside(R(1, 1, 2, 2), R(0, 0, 3, 3)));
    EXPECT_FALSE(MergedRegionList::IsInside(R(0, 0, 3, 3), R(1, 1, 2, 2)));
    EXPECT_TRUE(MergedRegionList::Encloses(R(0, 0, 3, 3), R(1, 1, 2, 2)));
}
