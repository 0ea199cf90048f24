// The base library's doubly linked list: a heap sentinel node linked both ways
// serves as the end position, so decrementing the end reaches the last node. The
// word engine keeps its runs in lists of counted pointers.
#pragma once

#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "base/core/CsException.h"

template <class T>
struct ChListNode {
    ChListNode* m_next;
    ChListNode* m_prev;
    T m_value;

    ChListNode() : m_next(this), m_prev(this), m_value() {}
    explicit ChListNode(const T& v) : m_next(nullptr), m_prev(nullptr), m_value(v) {}
};

template <class T, class Ref = T&, class Ptr = T*>
class ChListIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = Ref;
    using pointer = Ptr;

    ChListNode<T>* m_node;

    ChListIterator() : m_node(nullptr) {}
    explicit ChListIterator(ChListNode<T>* node) : m_node(node) {}
    // A position of a list also serves as a read-only position.
    template <class R, class P>
        requires(std::is_same_v<Ref, const T&> && std::is_same_v<R, T&>)
    ChListIterator(const ChListIterator<T, R, P>& o) : m_node(o.m_node) {}

    Ref operator*() const { return m_node->m_value; }
    Ptr operator->() const { return &m_node->m_value; }

    ChListIterator& operator++() {
        m_node = m_node->m_next;
        return *this;
    }
    ChListIterator operator++(int) {
        ChListIterator before(*this);
        m_node = m_node->m_next;
        return before;
    }
    ChListIterator& operator--() {
        m_node = m_node->m_prev;
        return *this;
    }
    ChListIterator operator--(int) {
        ChListIterator before(*this);
        m_node = m_node->m_prev;
        return before;
    }

    template <class R, class P>
    bool operator==(const ChListIterator<T, R, P>& o) const {
        return m_node == o.m_node;
    }
};

template <class T>
class ChList {
public:
    using Iterator = ChListIterator<T, T&, T*>;
    using ConstIterator = ChListIterator<T, const T&, const T*>;
    using iterator = Iterator;
    using const_iterator = ConstIterator;

    ChList() : m_node(new ChListNode<T>()), m_nodeCount(0) {}
    ChList(const ChList& other) : ChList() {
        for (const T& v : other) PushBack(v);
    }
    ChList& operator=(const ChList& other) {
        if (this != &other) {
            ChList copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~ChList() {
        Clear();
        delete m_node;
    }

    void Swap(ChList& other) noexcept {
        std::swap(m_node, other.m_node);
        std::swap(m_nodeCount, other.m_nodeCount);
    }

    uint32_t GetCount() const { return m_nodeCount; }
    bool IsEmpty() const { return m_nodeCount == 0; }

    Iterator Begin() { return Iterator(m_node->m_next); }
    Iterator End() { return Iterator(m_node); }
    ConstIterator Begin() const { return ConstIterator(m_node->m_next); }
    ConstIterator End() const { return ConstIterator(m_node); }
    Iterator begin() { return Begin(); }
    Iterator end() { return End(); }
    ConstIterator begin() const { return Begin(); }
    ConstIterator end() const { return End(); }

    // CsException 1000 on an empty list.
    T& Front() { return Checked(m_node->m_next); }
    T& Back() { return Checked(m_node->m_prev); }
    const T& Front() const { return Checked(m_node->m_next); }
    const T& Back() const { return Checked(m_node->m_prev); }

    // A new node before pos; its position is returned.
    Iterator Insert(ConstIterator pos, const T& value) {
        ChListNode<T>* next = pos.m_node;
        ChListNode<T>* node = new ChListNode<T>(value);
        node->m_next = next;
        node->m_prev = next->m_prev;
        next->m_prev->m_next = node;
        next->m_prev = node;
        ++m_nodeCount;
        return Iterator(node);
    }
    void PushBack(const T& value) { Insert(End(), value); }
    void PushFront(const T& value) { Insert(Begin(), value); }

    // Removes the node at pos and returns the position after it. The end
    // position holds no element: CsException 1006.
    Iterator Erase(ConstIterator pos) {
        ChListNode<T>* node = pos.m_node;
        if (node == m_node || !node) throw CsException(CsError::IndexOutOfRange);
        ChListNode<T>* next = node->m_next;
        node->m_prev->m_next = next;
        next->m_prev = node->m_prev;
        --m_nodeCount;
        delete node;
        return Iterator(next);
    }
    void PopFront() {
        if (IsEmpty()) throw CsException(CsError::NoElement);
        Erase(Begin());
    }
    void PopBack() {
        if (IsEmpty()) throw CsException(CsError::NoElement);
        Erase(ConstIterator(m_node->m_prev));
    }

    void Clear() {
        ChListNode<T>* n = m_node->m_next;
        while (n != m_node) {
            ChListNode<T>* next = n->m_next;
            delete n;
            n = next;
        }
        m_node->m_next = m_node->m_prev = m_node;
        m_nodeCount = 0;
    }
    void RemoveAll() { Clear(); }

private:
    T& Checked(ChListNode<T>* n) const {
        if (m_nodeCount == 0) throw CsException(CsError::NoElement);
        return n->m_value;
    }

    ChListNode<T>* m_node;
    uint32_t m_nodeCount;
};
