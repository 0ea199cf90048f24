// Record model: header words, the record-type range, child access and search of
// containers, copies, and the errors of leaf objects.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshObject.h"
#include "RXF_officecommon/src/officeart/EshRawAtom.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "base/core/CsException.h"

namespace {

int CodeOf(auto&& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

}  // namespace

TEST(EshHeader, VersionAndInstanceWord) {
    struct Case {
        uint16_t word;
        uint8_t version;
        uint16_t instance;
    } cases[] = {{0x0F00, 0, 0xF0}, {0x001F, 15, 1}, {0xFFFF, 15, 0xFFF}, {0x0000, 0, 0}};
    for (const Case& c : cases) {
        EshHeader h;
        h.SetVersionInstanceWord(c.word);
        EXPECT_EQ(h.version, c.version) << c.word;
        EXPECT_EQ(h.instance, c.instance) << c.word;
        EXPECT_EQ(h.GetVersionInstanceWord(), c.word);
    }
}

TEST(EshHeader, EmptyAndEnds) {
    EshHeader h;
    EXPECT_TRUE(h.IsEmpty());
    h = EshHeader(15, 0, 0xF000, 0xFFFFFFFF, 0xFFFFFFF0);
    EXPECT_FALSE(h.IsEmpty());
    EXPECT_EQ(h.RecordEnd(), 0xFFFFFFFFull + 0xFFFFFFF0ull + 8);  // no 32-bit wrap
    h.Clear();
    EXPECT_TRUE(h.IsEmpty());
}

TEST(EshRecordType, Range) {
    EXPECT_TRUE(IsEsherRecordType(0xF000));
    EXPECT_TRUE(IsEsherRecordType(0xF122));
    EXPECT_FALSE(IsEsherRecordType(0xEFFF));
    EXPECT_FALSE(IsEsherRecordType(0xF123));
    EXPECT_FALSE(IsEsherRecordType(7));
    EshRawAtom raw(0xF122, 0);
    EXPECT_TRUE(raw.IsEsherRecordType());
    EshObject shape(EshObjectKind::Shape);
    EXPECT_FALSE(shape.IsEsherRecordType());
    EXPECT_TRUE(IsClientRecordType(0xF015));
    EXPECT_FALSE(IsClientRecordType(0xF00E));
}

TEST(EshObject, LeafHasNoChildren) {
    EshSp sp;
    EXPECT_EQ(sp.GetChildCount(), 0u);
    EXPECT_EQ(CodeOf([&] { sp.GetChildType(0); }), CsError::IndexOutOfRange);
    EXPECT_EQ(CodeOf([&] { sp.GetChildVersion(0); }), CsError::IndexOutOfRange);
    EXPECT_EQ(CodeOf([&] { sp.GetChildInstance(0); }), CsError::IndexOutOfRange);
    EXPECT_EQ(sp.GetChildHeader(0), nullptr);
    EXPECT_EQ(sp.FindChild(0, 0xF00A, 0xFFFF), EshNoChild);
    EXPECT_TRUE(sp.IsAtom());
    EXPECT_FALSE(sp.IsContainer());
}

TEST(EshRecord, KindFollowsType) {
    EshSp sp;
    EXPECT_EQ(sp.GetKind(), 0xF00A);
    EXPECT_EQ(sp.GetVersion(), 2);
    sp.SetType(0xF00F);
    EXPECT_EQ(sp.GetKind(), 0xF00F);
    sp.SetHeader(EshHeader(1, 0xFFF, 0xF009, 16, 100));
    EXPECT_EQ(sp.GetKind(), 0xF009);
    EXPECT_EQ(sp.GetInstance(), 0x0FFF);
    EXPECT_EQ(sp.GetPosition(), 100u);
    EshSp other;
    other = sp;
    EXPECT_EQ(other.GetLength(), 16u);
    EXPECT_EQ(other.GetKind(), 0xF009);
}

class EshContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        c.AddChildHeader(EshHeader(2, 0, 0xF00A, 8, 10));   // A
        c.AddChildHeader(EshHeader(3, 7, 0xF00B, 0, 20));   // t, instance 7
        c.AddChildHeader(EshHeader(3, 5, 0xF00B, 0, 30));   // t, instance 5
    }
    EshContainer c{0xF004};
};

TEST_F(EshContainerTest, IndexSearch) {
    EXPECT_EQ(c.FindChild(0, 0xF00B, 0xFFFF), 1u);
    EXPECT_EQ(c.FindChild(2, 0xF00B, 0xFFFF), 2u);
    EXPECT_EQ(c.FindChild(3, 0xF00B, 0xFFFF), EshNoChild);
    EXPECT_EQ(c.FindChild(0, 0xF00B, 5), 2u);
    EXPECT_EQ(c.FindChild(0, 0xF00C, 0xFFFF), EshNoChild);
}

TEST_F(EshContainerTest, HeaderSearch) {
    ASSERT_NE(c.FindChild(0xF00B, 5), nullptr);
    EXPECT_EQ(c.FindChild(0xF00B, 5)->position, 30u);
    EXPECT_EQ(c.FindChild(0xF00B)->position, 20u);
    EXPECT_EQ(c.FindChild(0xF00B, 6), nullptr);
    EXPECT_EQ(c.FindChild(0xF00D), nullptr);
}

TEST_F(EshContainerTest, ChildAccessAndErrors) {
    EXPECT_EQ(c.GetVersion(), 15);
    EXPECT_FALSE(c.IsAtom());
    EXPECT_TRUE(c.IsContainer());
    EXPECT_EQ(c.GetChildCount(), 3u);
    EXPECT_EQ(c.GetChildType(0), 0xF00A);
    EXPECT_EQ(c.GetChildVersion(1), 3);
    EXPECT_EQ(c.GetChildInstance(1), 7);
    EXPECT_EQ(CodeOf([&] { c.GetChildType(3); }), CsError::IndexOutOfRange);
    EXPECT_EQ(CodeOf([&] { c.GetChildHeader(3); }), CsError::IndexOutOfRange);
    EXPECT_EQ(CodeOf([&] { c.DeleteChild(3); }), CsError::IndexOutOfRange);
    EXPECT_EQ(CodeOf([&] { c.SetChildType(3, 1); }), CsError::IndexOutOfRange);
    c.SetChildType(0, 0xF00F);
    EXPECT_EQ(c.GetChildType(0), 0xF00F);
    c.DeleteChild(0);
    EXPECT_EQ(c.GetChildCount(), 2u);
    EXPECT_EQ(c.GetChildInstance(0), 7);
    c.DeleteChildren();
    EXPECT_EQ(c.GetChildCount(), 0u);
}

TEST_F(EshContainerTest, AddChildOfObjectsAndRecords) {
    EshObject shape(EshObjectKind::Shape);
    c.AddChild(shape);
    const EshHeader* h = c.GetChildHeader(3);
    EXPECT_EQ(h->type, 7);
    EXPECT_EQ(h->version, 0);
    EXPECT_EQ(h->instance, 0);
    EXPECT_EQ(h->length, 0u);
    EXPECT_EQ(h->position, 0u);
    EshSp sp;
    sp.SetHeader(EshHeader(2, 202, 0xF00A, 8, 44));
    c.AddChild(sp);
    EXPECT_EQ(c.GetChildHeader(4)->instance, 202);
    EXPECT_EQ(c.GetChildHeader(4)->position, 44u);
}

TEST_F(EshContainerTest, CopyFromReplacesChildren) {
    EshContainer target(0xF002);
    target.AddChildHeader(EshHeader(0, 0, 0xF008, 8, 0));
    target.AddChildHeader(EshHeader(0, 0, 0xF008, 8, 16));
    target.CopyFrom(c);
    EXPECT_EQ(target.GetType(), 0xF004);
    ASSERT_EQ(target.GetChildCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(target.GetChildHeader(i)->position, c.GetChildHeader(i)->position);
        EXPECT_NE(target.GetChildHeader(i), c.GetChildHeader(i));  // copies, not shared
    }
    EshContainer copy(c);
    c.DeleteChildren();
    EXPECT_EQ(copy.GetChildCount(), 3u);
    target.CopyFrom(target);
    EXPECT_EQ(target.GetChildCount(), 3u);
}

TEST(EshQuickTimeData, Construction) {
    EshQuickTimeData q;
    EXPECT_EQ(q.GetType(), 0xF121);
    EXPECT_EQ(q.GetVersion(), 3);
    EXPECT_EQ(q.GetInstance(), 1);
    EXPECT_EQ(q.GetData().size, 0u);
}
