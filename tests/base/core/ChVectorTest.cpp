// Tests of the growable array and the owning heap vectors: growth steps, the
// CsException codes of bad indexes and empty holders, and who deletes what.
#include "base/core/ChHeapVector.h"
#include "base/core/ChVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/CsString.h"

namespace {

template <class F>
int32_t CodeOf(F f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

std::vector<int> Items(const ChVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

TEST(ChVector, EmptyVectorAccessThrows) {
    ChVector<int> v;
    EXPECT_EQ(v.GetCount(), 0u);
    EXPECT_EQ(v.GetCapacity(), 0u);
    EXPECT_EQ(CodeOf([&] { v.At(0); }), 1006);
    EXPECT_EQ(CodeOf([&] { v.Last(); }), 1000);
    EXPECT_EQ(CodeOf([&] { v.RemoveAt(0); }), 1006);
    v.Reserve(4);  // an array but no element
    EXPECT_EQ(CodeOf([&] { v.Last(); }), 1000);
    EXPECT_EQ(CodeOf([&] { v[0]; }), 1006);
}

TEST(ChVector, AppendGrowsByTheStep) {
    struct Case {
        uint32_t step;
        std::vector<uint32_t> capacities;  // after appends 1, 2, ...
    } cases[] = {
        {10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}},
        {3, {3, 3, 3, 6, 6, 6, 9}},
        {0, {1, 2, 3}},  // a step of 0 is taken as 1
    };
    for (const Case& c : cases) {
        ChVector<int> v(c.step);
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            v.Append(static_cast<int>(i));
            EXPECT_EQ(v.GetCapacity(), c.capacities[i]) << c.step << " after " << i + 1;
        }
        EXPECT_EQ(v.Last(), static_cast<int>(c.capacities.size() - 1));
    }
    ChVector<int> v;
    for (int i = 0; i < 25; ++i) v.Append(i);
    EXPECT_EQ(v.GetCapacity(), 30u);
    EXPECT_EQ(v.At(24), 24);
    EXPECT_EQ(CodeOf([&] { v.At(25); }), 1006);
}

TEST(ChVector, AppendOfOwnElementAcrossAGrowth) {
    ChVector<std::string> v(1);
    v.Append("first element, long enough to live on the heap");
    v.Append(v.At(0));
    EXPECT_EQ(v.At(1), v.At(0));
    v.InsertAt(0, v.At(1));
    EXPECT_EQ(v.At(0), "first element, long enough to live on the heap");
}

TEST(ChVector, InsertAt) {
    ChVector<int> v;
    for (int i = 0; i < 10; ++i) v.Append(i);
    ASSERT_EQ(v.GetCapacity(), 10u);
    v.InsertAt(10, 10);  // at count: appends, a full vector grows by one
    EXPECT_EQ(v.GetCapacity(), 11u);
    v.InsertAt(0, -1);
    v.InsertAt(5, 99);
    EXPECT_EQ(Items(v), (std::vector<int>{-1, 0, 1, 2, 3, 99, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(CodeOf([&] { v.InsertAt(v.GetCount() + 1, 7); }), 1006);
    EXPECT_EQ(v.GetCount(), 13u);
    EXPECT_EQ(v.Last(), 10);
}

TEST(ChVector, RemoveAt) {
    ChVector<int> v;
    for (int i = 0; i < 5; ++i) v.Append(i);
    v.RemoveAt(0);
    v.RemoveAt(3);
    v.RemoveAt(1);
    EXPECT_EQ(Items(v), (std::vector<int>{1, 3}));
    EXPECT_EQ(CodeOf([&] { v.RemoveAt(2); }), 1006);
    EXPECT_EQ(Items(v), (std::vector<int>{1, 3}));
}

TEST(ChVector, RemovingAPointerLeavesTheObjectAlive) {
    int alive = 5;
    ChVector<int*> v;
    v.Append(&alive);
    v.RemoveAt(0);
    EXPECT_EQ(alive, 5);  // ASan would report a delete of a stack object
    EXPECT_EQ(v.GetCount(), 0u);
}

TEST(ChVector, ReserveAndSetCount) {
    ChVector<int> v;
    v.Append(7);
    ASSERT_EQ(v.GetCapacity(), 10u);
    v.Reserve(14);
    EXPECT_EQ(v.GetCapacity(), 14u);
    v.Reserve(2);
    EXPECT_EQ(v.GetCapacity(), 14u);
    v.SetCount(16);
    EXPECT_EQ(v.GetCount(), 16u);
    EXPECT_EQ(v.GetCapacity(), 16u);
    EXPECT_EQ(v.At(0), 7);
    v.At(15) = 3;
    v.SetSize(2);  // a smaller count only lowers the count
    EXPECT_EQ(v.GetCount(), 2u);
    EXPECT_EQ(v.GetCapacity(), 16u);
    EXPECT_EQ(CodeOf([&] { v.At(2); }), 1006);

    ChVector<CsString> strings;
    strings.SetCount(3);
    EXPECT_EQ(strings.At(2).GetCount(), 0u);  // default-constructed
}

TEST(ChVector, AssignmentCopiesElementsNotTheStep) {
    ChVector<int> a(3), b(7);
    for (int i = 0; i < 5; ++i) a.Append(i);
    b.Append(42);
    b = a;
    EXPECT_EQ(Items(b), Items(a));
    EXPECT_EQ(b.GetBlockSize(), 7u);
    b = b;
    EXPECT_EQ(Items(b), (std::vector<int>{0, 1, 2, 3, 4}));
    a.At(0) = 100;
    EXPECT_EQ(b.At(0), 0);
    ChVector<int> c(a);
    EXPECT_EQ(Items(c), Items(a));

    ChVector<CsString> s1, s2;
    s1.Append(CsString(u"x"));
    s2 = s1;
    s1.At(0).Append(u'y');
    EXPECT_TRUE(s2.At(0) == u"x");
}

struct Tracked {
    static std::vector<int>* log;
    int id;
    explicit Tracked(int i) : id(i) {}
    virtual ~Tracked() { log->push_back(id); }
    virtual Tracked* Clone() const { return new Tracked(id + 100); }
    bool operator==(const Tracked& o) const { return id == o.id; }
};
std::vector<int>* Tracked::log = nullptr;

struct NullClone : Tracked {
    using Tracked::Tracked;
    Tracked* Clone() const override { return nullptr; }
};

class HeapVectorTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::log = &deleted; }
    std::vector<int> deleted;
};

TEST_F(HeapVectorTest, AddTakesTheObjectAndEmptyHolderThrows1005) {
    CsSimpleHeapVector<Tracked> v;
    ChAutoPtr<Tracked> holder(new Tracked(1));
    v.Add(holder);
    EXPECT_TRUE(holder.IsNull());
    EXPECT_EQ(v.GetCount(), 1u);
    EXPECT_EQ(CodeOf([&] { v.Add(holder); }), 1005);
    EXPECT_EQ(v.GetCount(), 1u);
    EXPECT_EQ(v.At(0)->id, 1);
    EXPECT_EQ(CodeOf([&] { v.At(1); }), 1006);

    ChVector<Tracked*> records;
    ChAutoPtr<Tracked> empty;
    EXPECT_EQ(CodeOf([&] { records.AppendOwned(empty); }), 1005);
    EXPECT_EQ(records.GetCount(), 0u);
}

TEST_F(HeapVectorTest, DestroysLastToFirstAndSkipsNulledSlots) {
    {
        CsSimpleHeapVector<Tracked> v;
        for (int i = 1; i <= 4; ++i) v.Add(ChAutoPtr<Tracked>(new Tracked(i)));
        Tracked* taken = v.At(1);
        v.At(1) = nullptr;  // taken back out
        delete taken;
        EXPECT_EQ(deleted, (std::vector<int>{2}));
        Tracked* detached = v.Detach(0);
        EXPECT_EQ(v.GetCount(), 3u);
        delete detached;
    }
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 4, 3}));
}

TEST_F(HeapVectorTest, RemoveAllEmptiesAndVectorStaysUsable) {
    CsSimpleHeapVector<Tracked> v;
    for (int i = 1; i <= 3; ++i) v.Add(ChAutoPtr<Tracked>(new Tracked(i)));
    v.RemoveAll();
    EXPECT_EQ(deleted, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(v.GetCount(), 0u);
    v.Add(ChAutoPtr<Tracked>(new Tracked(9)));
    EXPECT_EQ(v.At(0)->id, 9);
}

TEST_F(HeapVectorTest, DeepCopyClonesAndSelfAssignmentKeepsObjects) {
    CsHeapVector<Tracked> a;
    for (int i = 1; i <= 3; ++i) a.Add(ChAutoPtr<Tracked>(new Tracked(i)));
    Tracked* first = a.At(0);
    a = a;
    EXPECT_EQ(a.At(0), first);
    EXPECT_TRUE(deleted.empty());

    CsHeapVector<Tracked> b;
    b.Add(ChAutoPtr<Tracked>(new Tracked(50)));
    b = a;
    EXPECT_EQ(deleted, (std::vector<int>{50}));
    ASSERT_EQ(b.GetCount(), 3u);
    EXPECT_EQ(b.At(0)->id, 101);
    EXPECT_EQ(b.At(2)->id, 103);
    EXPECT_NE(b.At(0), a.At(0));
    EXPECT_EQ(b.Find(Tracked(102)), 1);
    EXPECT_EQ(b.Find(Tracked(2)), -1);

    CsHeapVector<Tracked> c(b);
    EXPECT_EQ(c.At(1)->id, 202);
}

TEST_F(HeapVectorTest, NullCloneThrows1005AndKeepsTheTarget) {
    CsHeapVector<Tracked> src;
    src.Add(ChAutoPtr<Tracked>(new Tracked(1)));
    src.Add(ChAutoPtr<Tracked>(new NullClone(2)));
    CsHeapVector<Tracked> dst;
    dst.Add(ChAutoPtr<Tracked>(new Tracked(7)));
    EXPECT_EQ(CodeOf([&] { dst = src; }), 1005);
    ASSERT_EQ(dst.GetCount(), 1u);
    EXPECT_EQ(dst.At(0)->id, 7);
    EXPECT_EQ(deleted, (std::vector<int>{101}));  // the clone made before the failure
}

TEST_F(HeapVectorTest, ComparableEquality) {
    CsComparableHeapVector<Tracked> a, b;
    a.Add(ChAutoPtr<Tracked>(new Tracked(1)));
    b.Add(ChAutoPtr<Tracked>(new Tracked(1)));
    EXPECT_TRUE(a == b);
    b.Add(ChAutoPtr<Tracked>(new Tracked(2)));
    EXPECT_FALSE(a == b);
}

TEST(ChAutoPtr, ResetAndRelease) {
    std::vector<int> deleted;
    Tracked::log = &deleted;
    ChAutoPtr<Tracked> p(new Tracked(1));
    Tracked* same = p.Get();
    p.Reset(same);
    EXPECT_TRUE(deleted.empty());
    p.Reset(new Tracked(2));
    EXPECT_EQ(deleted, (std::vector<int>{1}));
    Tracked* released = p.Release();
    EXPECT_TRUE(p.IsNull());
    delete released;
    p.Reset(nullptr);
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
}

}  // namespace
