// Row and column run lists: set and clear cut, split and merge runs; colour
// values compare by kind and the members of their kind.
#include <gtest/gtest.h>

#include <vector>

#include "sheet/engine/RowOrColumnRangeInfo.h"
#include "sheet/functions/TL_Color.h"

using namespace VRN::TL_Engine;

namespace {

struct RunSpan {
    int first, last, size;
};

std::vector<RunSpan> Runs(const RowOrColumnRangeInfoList& l) {
    std::vector<RunSpan> out;
    for (uint32_t i = 0; i < l.GetCount(); ++i) out.push_back({l.At(i).m_nFirst, l.At(i).m_nLast, l.At(i).m_info.m_nSize});
    return out;
}

bool operator==(const RunSpan& a, const RunSpan& b) { return a.first == b.first && a.last == b.last && a.size == b.size; }

RowOrColumnInfo Size(int s) { return RowOrColumnInfo(s, -1, 0, false); }

}  // namespace

TEST(RowOrColumnRuns, SetRangeCases) {
    struct Case {
        std::vector<RunSpan> before;
        int first, last, size;
        std::vector<RunSpan> after;
    } cases[] = {
        {{}, 5, 10, 1, {{5, 10, 1}}},
        {{{5, 10, 1}}, 8, 12, 2, {{5, 7, 1}, {8, 12, 2}}},
        {{{5, 10, 1}}, 8, 12, 1, {{5, 12, 1}}},
        {{{5, 10, 1}}, 7, 8, 2, {{5, 6, 1}, {7, 8, 2}, {9, 10, 1}}},
        {{{5, 10, 1}}, 7, 8, 1, {{5, 10, 1}}},
        {{{5, 10, 1}, {12, 15, 3}}, 1, 20, 4, {{1, 20, 4}}},
        {{{1, 2, 1}, {9, 9, 1}}, 3, 8, 1, {{1, 9, 1}}},
    };
    for (const Case& c : cases) {
        RowOrColumnRangeInfoList l;
        for (const RunSpan& r : c.before) l.SetRange(r.first, r.last, Size(r.size));
        l.SetRange(c.first, c.last, Size(c.size));
        EXPECT_EQ(Runs(l), c.after) << c.first << ".." << c.last;
    }
}

TEST(RowOrColumnRuns, ClearRangeCases) {
    RowOrColumnRangeInfoList l;
    l.SetRange(5, 10, Size(1));
    l.ClearRange(6, 6);
    EXPECT_EQ(Runs(l), (std::vector<RunSpan>{{5, 5, 1}, {7, 10, 1}}));
    l.ClearRange(5, 10);
    EXPECT_TRUE(Runs(l).empty());
}

TEST(RowOrColumnRuns, FindAndSize) {
    RowOrColumnRangeInfoList l;
    l.SetRange(3, 4, Size(500));
    l.SetRange(8, 8, RowOrColumnInfo(-1, 7, 0, false));
    EXPECT_EQ(l.FindRange(2), -1);
    EXPECT_EQ(l.FindRange(4), 0);
    EXPECT_EQ(l.FindRange(8), 1);
    EXPECT_EQ(l.SizeAt(3, 240), 500);
    EXPECT_EQ(l.SizeAt(8, 240), 240);  // size -1 is the default
    EXPECT_EQ(l.FormatAt(8), 7);
    EXPECT_EQ(l.FormatAt(9), -1);
}

TEST(TLColor, EqualityAndOrdering) {
    EXPECT_TRUE(TL_Color::Indexed(8) < TL_Color::RGB(0));
    EXPECT_TRUE(TL_Color::Theme(3, 0.1) < TL_Color::Theme(3, 0.2));
    EXPECT_NE(TL_Color::Theme(3, 0.1), TL_Color::Theme(3, 0.2));
    EXPECT_EQ(TL_Color::RGB(255), TL_Color::RGB(255));
    EXPECT_NE(TL_Color::RGB(0), TL_Color::Indexed(0));
    EXPECT_TRUE(TL_Color().IsAutomatic());
    TL_Color copy(TL_Color::Theme(2, -0.5));
    EXPECT_EQ(copy.GetKind(), TL_Color::kTheme);
    EXPECT_EQ(copy.GetTint(), -0.5);
}
