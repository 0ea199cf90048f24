// Tests of the ordered containers: unique keys, value-initialised access,
// ascending walks, erasure, and the red-black balance after mixed edits.
#include "base/core/ChTree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "base/core/CsString.h"

namespace {

TEST(ChMap, InsertExistingKeyKeepsTheOldValue) {
    ChMap<int, int> m;
    auto r = m.Insert(5, 50);
    EXPECT_TRUE(r.second);
    EXPECT_EQ(r.first->second, 50);
    auto again = m.Insert(ChPair<int, int>(5, 99));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, 50);
    EXPECT_TRUE(again.first == r.first);
    EXPECT_EQ(m.GetCount(), 1u);
}

TEST(ChMap, FindAccessAndErase) {
    ChMap<unsigned long, CsString*> names;
    CsString a(u"a");
    EXPECT_TRUE(names.Find(3) == names.End());
    EXPECT_EQ(names[3], nullptr);  // inserted as null
    EXPECT_EQ(names.GetCount(), 1u);
    names[3] = &a;
    names[1] = nullptr;
    EXPECT_EQ(names.Find(3)->second, &a);
    CsString* out = nullptr;
    EXPECT_TRUE(names.Lookup(3, out));
    EXPECT_EQ(out, &a);
    EXPECT_FALSE(names.Lookup(2, out));
    EXPECT_EQ(names.Erase(2), 0u);
    EXPECT_EQ(names.Erase(3), 1u);
    EXPECT_TRUE(names.Find(3) == names.End());
    names.Clear();  // does not delete the strings it pointed to
    EXPECT_EQ(names.GetCount(), 0u);
    EXPECT_TRUE(a == u"a");

    ChMap<int, int> m;
    EXPECT_THROW(m.Erase(m.End()), CsException);
}

struct ByLength {
    bool operator()(const std::string& a, const std::string& b) const { return a.size() < b.size(); }
};

TEST(ChMap, OrderAndEquivalenceFollowLess) {
    ChMap<std::string, int, ByLength> m;
    m.Insert("ccc", 3);
    m.Insert("a", 1);
    EXPECT_FALSE(m.Insert("z", 9).second);  // same length: the same key
    m.Insert("bb", 2);
    std::vector<int> values;
    for (const auto& e : m) values.push_back(e.second);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.Find("q")->first, "a");
}

TEST(ChMap, MatchesAReferenceMapThroughRandomEditsAndStaysBalanced) {
    std::mt19937 rng(1234);
    ChMap<int, int> m;
    std::map<int, int> ref;
    for (int step = 0; step < 20000; ++step) {
        int key = static_cast<int>(rng() % 500);
        switch (rng() % 4) {
            case 0:
            case 1:
                EXPECT_EQ(m.Insert(key, step).second, ref.emplace(key, step).second);
                break;
            case 2:
                EXPECT_EQ(m.Erase(key), ref.erase(key));
                break;
            case 3: {
                auto it = m.LowerBound(key);
                if (it != m.End()) {
                    ref.erase(it->first);
                    m.Erase(it);
                }
                break;
            }
        }
        if (step % 1000 == 0) {
            ASSERT_GE(m.CheckBalance(), 0) << step;
        }
    }
    ASSERT_EQ(m.GetCount(), ref.size());
    auto r = ref.begin();
    for (auto it = m.Begin(); it != m.End(); ++it, ++r) {
        EXPECT_EQ(it->first, r->first);
        EXPECT_EQ(it->second, r->second);
    }
    EXPECT_GE(m.CheckBalance(), 0);
    // Walking backwards from the end.
    auto back = m.End();
    auto rr = ref.rbegin();
    while (back != m.Begin()) {
        --back;
        EXPECT_EQ(back->first, rr->first);
        ++rr;
    }
}

TEST(ChMap, SortedInsertionStaysShallow) {
    ChMap<int, int> m;
    for (int i = 0; i < 100000; ++i) m.Insert(i, i);
    int blackHeight = m.CheckBalance();
    EXPECT_GT(blackHeight, 0);
    EXPECT_LE(blackHeight, 17);  // log2(100000) + 1
    ChMap<int, int> copy(m);
    for (int i = 0; i < 100000; i += 2) copy.Erase(i);
    EXPECT_EQ(copy.GetCount(), 50000u);
    EXPECT_GE(copy.CheckBalance(), 0);
    EXPECT_EQ(m.GetCount(), 100000u);
}

TEST(ChSet, DistinctValuesInOrder) {
    ChBinaryTree<int> warnings;
    for (int w : {7, 3, 7, 1, 3, 9}) warnings.Insert(w);
    std::vector<int> seen(warnings.begin(), warnings.end());
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 7, 9}));
    EXPECT_TRUE(warnings.Contains(7));
    EXPECT_FALSE(warnings.Insert(3).second);

    ChSet<int> s;
    s.Insert(2);
    s.Insert(4);
    EXPECT_EQ(*s.Erase(s.Find(2)), 4);
    EXPECT_EQ(s.Erase(4), 1u);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.Begin() == s.End());
}

}  // namespace
