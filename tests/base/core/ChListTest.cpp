// Tests of the linked list and its iterator: the sentinel linked both ways,
// insertion and erasure positions, copies.
#include "base/core/ChList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Items(const ChList<int>& l) { return std::vector<int>(l.begin(), l.end()); }

TEST(ChList, EmptyListBeginIsEnd) {
    ChList<int> l;
    EXPECT_TRUE(l.Begin() == l.End());
    EXPECT_EQ(l.GetCount(), 0u);
    EXPECT_THROW(l.Front(), CsException);
    EXPECT_THROW(l.PopBack(), CsException);
    try {
        l.Erase(l.End());
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
}

TEST(ChList, InsertEraseAndOrder) {
    ChList<int> l;
    l.PushBack(2);
    l.PushBack(4);
    l.PushFront(1);
    auto it = l.Begin();
    ++it;
    ++it;
    auto three = l.Insert(it, 3);  // before 4
    EXPECT_EQ(*three, 3);
    EXPECT_EQ(Items(l), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(l.GetCount(), 4u);
    auto after = l.Erase(three);
    EXPECT_EQ(*after, 4);
    l.PopFront();
    EXPECT_EQ(Items(l), (std::vector<int>{2, 4}));
    EXPECT_EQ(l.Front(), 2);
    EXPECT_EQ(l.Back(), 4);
    l.Clear();
    EXPECT_TRUE(l.IsEmpty());
    l.PushBack(9);
    EXPECT_EQ(Items(l), (std::vector<int>{9}));
}

TEST(ChListIterator, PostfixAndDecrementFromEnd) {
    ChList<int> l;
    for (int i = 1; i <= 3; ++i) l.PushBack(i);
    ChList<int>::Iterator it = l.Begin();
    ChList<int>::Iterator old = it++;
    EXPECT_EQ(*old, 1);
    EXPECT_EQ(*it, 2);
    ChList<int>::Iterator end = l.End();
    --end;
    EXPECT_EQ(*end, 3);  // the head is linked both ways
    ChList<int>::Iterator e2 = l.End();
    ChList<int>::Iterator before = e2--;
    EXPECT_TRUE(before == l.End());
    EXPECT_EQ(*e2, 3);
    ++e2;
    EXPECT_TRUE(e2 == l.End());
    ++e2;  // past the end wraps round to the first node
    EXPECT_EQ(*e2, 1);
    *l.Begin() = 10;
    EXPECT_EQ(l.Front(), 10);
    ChList<int>::ConstIterator c = l.Begin();
    EXPECT_TRUE(c == l.Begin());
    EXPECT_TRUE(c != it);
}

TEST(ChList, CopiesAreDeep) {
    ChList<int> a;
    for (int i = 0; i < 4; ++i) a.PushBack(i);
    ChList<int> b(a);
    b.PopBack();
    a.Front() = 7;
    EXPECT_EQ(Items(b), (std::vector<int>{0, 1, 2}));
    b = a;
    EXPECT_EQ(Items(b), (std::vector<int>{7, 1, 2, 3}));
    b = b;
    EXPECT_EQ(b.GetCount(), 4u);
}

}  // namespace
