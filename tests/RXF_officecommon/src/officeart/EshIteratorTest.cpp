// Iterators over drawing objects: the empty iterator and positioning a children
// iterator at an index, past the last child included.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RXF_officecommon/src/officeart/EshIterator.h"
#include "RXF_officecommon/src/officeart/EshObject.h"

namespace {

// Iterates over a list of objects, each of which has no children.
class ListIterator : public EshIterator<EshObject> {
public:
    explicit ListIterator(std::vector<EshObject*> objects) : m_objects(std::move(objects)) {}
    EshIterator<EshObject>* getChildrenIterator() override { return new NullEshIterator<EshObject>(); }
    EshObject* current() override { return isDone() ? nullptr : m_objects[m_at]; }
    void next() override {
        if (!isDone()) ++m_at;
    }
    bool isDone() override { return m_at >= m_objects.size(); }

private:
    std::vector<EshObject*> m_objects;
    size_t m_at = 0;
};

class Parent : public EshIterator<EshObject> {
public:
    std::vector<EshObject*> children;
    EshIterator<EshObject>* getChildrenIterator() override { return new ListIterator(children); }
    EshObject* current() override { return nullptr; }
    void next() override {}
    bool isDone() override { return true; }
};

}  // namespace

TEST(EshIterator, NullIteratorIsDone) {
    NullEshIterator<EshObject> it;
    EXPECT_TRUE(it.isDone());
    EXPECT_EQ(it.current(), nullptr);
    it.next();
    EXPECT_EQ(it.getChildrenIterator(), nullptr);
    EXPECT_EQ(it.getChildrenIteratorAt(3), nullptr);
}

TEST(EshIterator, ChildrenIteratorAtIndex) {
    EshObject a(7), b(6), c(12);
    Parent parent;
    parent.children = {&a, &b, &c};
    std::unique_ptr<EshIterator<EshObject>> second(parent.getChildrenIteratorAt(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->current(), &b);
    std::unique_ptr<EshIterator<EshObject>> past(parent.getChildrenIteratorAt(5));
    EXPECT_TRUE(past->isDone());
    EXPECT_EQ(past->current(), nullptr);
}
