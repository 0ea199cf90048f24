// Tests of the counted pointer: reference counts through copies and
// assignments, deletion on the last release through the right destructor.
#include "base/core/SmartPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChList.h"

namespace {

using VRN::RefCount;
using VRN::Smart_ptr;

std::vector<std::string> g_destroyed;

// Counted object with virtual functions: the count follows the table pointer.
class TextRun : public ChAutoPointable, public RefCount {
public:
    explicit TextRun(std::string n) : name(std::move(n)) {}
    ~TextRun() override { g_destroyed.push_back("Run " + name); }
    std::string name;
    Smart_ptr<TextRun> next;  // an object kept alive by another
};

class Paragraph : public TextRun {
public:
    using TextRun::TextRun;
    ~Paragraph() override { g_destroyed.push_back("Paragraph " + name); }
};

// Counted record without virtual functions.
struct Props : RefCount {
    int size = 12;
    ~Props() { g_destroyed.push_back("Props"); }
};

class SmartPtrTest : public ::testing::Test {
protected:
    void SetUp() override { g_destroyed.clear(); }
};

TEST_F(SmartPtrTest, CountsFollowCopiesAndLastReleaseDeletes) {
    Props* raw = new Props;
    EXPECT_EQ(raw->GetRefCount(), 0u);
    Smart_ptr<Props> a(raw);
    EXPECT_EQ(raw->GetRefCount(), 1u);
    {
        Smart_ptr<Props> b(a);
        Smart_ptr<Props> c;
        c = b;
        EXPECT_EQ(raw->GetRefCount(), 3u);
        EXPECT_TRUE(c == a);
        EXPECT_EQ(c->size, 12);
        EXPECT_EQ((*c).size, 12);
    }
    EXPECT_EQ(raw->GetRefCount(), 1u);
    EXPECT_TRUE(g_destroyed.empty());
    a.Release();
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"Props"}));
}

TEST_F(SmartPtrTest, ReleaseOfNullAndSelfAssignment) {
    Smart_ptr<Props> none;
    none.Release();
    EXPECT_EQ(none.get(), nullptr);
    none = none;
    EXPECT_EQ(none.get(), nullptr);

    Smart_ptr<Props> a(new Props), b(a);
    a = a;
    a = b;
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_TRUE(g_destroyed.empty());
}

TEST_F(SmartPtrTest, ReplacingTheOnlyOwnerOfTheNewObject) {
    Smart_ptr<TextRun> head(new TextRun("head"));
    head->next = Smart_ptr<TextRun>(new TextRun("tail"));
    TextRun* tail = head->next.get();
    EXPECT_EQ(tail->GetRefCount(), 1u);
    // The tail lives only through the head, which this assignment destroys.
    head = head->next;
    EXPECT_EQ(head.get(), tail);
    EXPECT_EQ(tail->GetRefCount(), 1u);
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"Run head"}));
    EXPECT_EQ(head->name, "tail");
}

TEST_F(SmartPtrTest, SubclassDeletedThroughItsBase) {
    {
        Smart_ptr<TextRun> run(new Paragraph("p1"));
        Smart_ptr<Paragraph> para(run);  // from its base run: its own reference
        EXPECT_EQ(run->GetRefCount(), 2u);
        Smart_ptr<TextRun> back = para;
        EXPECT_EQ(run->GetRefCount(), 3u);
        EXPECT_TRUE(back == para);
    }
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"Paragraph p1", "Run p1"}));
}

TEST_F(SmartPtrTest, CopiedObjectStartsWithCountZero) {
    Smart_ptr<Props> a(new Props), b(a);
    Props copy(*a);
    EXPECT_EQ(copy.GetRefCount(), 0u);
    Smart_ptr<Props> c(new Props);
    *c = *a;  // assignment keeps the target's own count
    EXPECT_EQ(c->GetRefCount(), 1u);
}

TEST_F(SmartPtrTest, ListOfCountedRunsDropsItsReferences) {
    {
        ChList<Smart_ptr<TextRun>> runs;
        Smart_ptr<TextRun> kept(new TextRun("kept"));
        runs.PushBack(kept);
        runs.PushBack(Smart_ptr<TextRun>(new TextRun("owned")));
        EXPECT_EQ(kept->GetRefCount(), 2u);
        runs.Erase(runs.Begin());
        EXPECT_EQ(kept->GetRefCount(), 1u);
        EXPECT_TRUE(g_destroyed.empty());
    }
    EXPECT_EQ(g_destroyed.size(), 2u);
}

}  // namespace
