// The base library's ordered containers over one red-black tree: ChMap (unique
// keys to values, entries kept as ChPair), ChSet and ChBinaryTree (distinct
// values). They own their nodes and the values in them, never the objects that
// pointer values point to. Every walk is a loop, so no operation recurses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChPair.h"
#include "base/core/CsException.h"

template <class T>
struct CsLess {
    bool operator()(const T& a, const T& b) const { return a < b; }
};

namespace ch_detail {

template <class Value>
struct RbNode {
    RbNode* parent;
    RbNode* left;
    RbNode* right;
    bool red;
    Value value;

    explicit RbNode(const Value& v) : parent(nullptr), left(nullptr), right(nullptr), red(true), value(v) {}
};

// Position in a tree: a node, or null for the end position (whose predecessor is
// the largest entry).
template <class Value, class Ref, class Ptr, class Tree>
class RbIterator {
public:
    using Node = RbNode<Value>;
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using reference = Ref;
    using pointer = Ptr;

    RbIterator() : m_node(nullptr), m_tree(nullptr) {}
    RbIterator(Node* n, const Tree* t) : m_node(n), m_tree(t) {}
    template <class R, class P>
        requires(std::is_same_v<Ref, const Value&> && std::is_same_v<R, Value&>)
    RbIterator(const RbIterator<Value, R, P, Tree>& o) : m_node(o.m_node), m_tree(o.m_tree) {}

    Ref operator*() const { return m_node->value; }
    Ptr operator->() const { return &m_node->value; }

    RbIterator& operator++() {
        Node* n = m_node;
        if (n->right) {
            n = n->right;
            while (n->left) n = n->left;
        } else {
            Node* p = n->parent;
            while (p && n == p->right) {
                n = p;
                p = p->parent;
            }
            n = p;
        }
        m_node = n;
        return *this;
    }
    RbIterator operator++(int) {
        RbIterator before(*this);
        ++*this;
        return before;
    }
    RbIterator& operator--() {
        Node* n = m_node;
        if (!n) {
            n = m_tree->Root();
            while (n && n->right) n = n->right;
        } else if (n->left) {
            n = n->left;
            while (n->right) n = n->right;
        } else {
            Node* p = n->parent;
            while (p && n == p->left) {
                n = p;
                p = p->parent;
            }
            n = p;
        }
        m_node = n;
        return *this;
    }
    RbIterator operator--(int) {
        RbIterator before(*this);
        --*this;
        return before;
    }

    template <class R, class P>
    bool operator==(const RbIterator<Value, R, P, Tree>& o) const {
        return m_node == o.m_node;
    }

    Node* m_node;
    const Tree* m_tree;
};

// KeyOf gives the key of a stored value.
template <class Key, class Value, class KeyOf, class Less>
class RbTree {
public:
    using Node = RbNode<Value>;
    using Iterator = RbIterator<Value, Value&, Value*, RbTree>;
    using ConstIterator = RbIterator<Value, const Value&, const Value*, RbTree>;

    RbTree() : m_root(nullptr), m_count(0) {}
    RbTree(const RbTree& o) : RbTree() { CopyFrom(o); }
    RbTree& operator=(const RbTree& o) {
        if (this != &o) {
            RbTree copy(o);
            Swap(copy);
        }
        return *this;
    }
    ~RbTree() { Clear(); }

    void Swap(RbTree& o) noexcept {
        std::swap(m_root, o.m_root);
        std::swap(m_count, o.m_count);
    }

    Node* Root() const { return m_root; }
    uint32_t GetCount() const { return m_count; }

    Iterator Begin() { return Iterator(Leftmost(), this); }
    Iterator End() { return Iterator(nullptr, this); }
    ConstIterator Begin() const { return ConstIterator(Leftmost(), this); }
    ConstIterator End() const { return ConstIterator(nullptr, this); }

    // The lowest entry whose key is not less than key.
    Node* LowerBound(const Key& key) const {
        Node* n = m_root;
        Node* found = nullptr;
        while (n) {
            if (!m_less(KeyOf()(n->value), key)) {
                found = n;
                n = n->left;
            } else {
                n = n->right;
            }
        }
        return found;
    }

    Node* FindNode(const Key& key) const {
        Node* n = LowerBound(key);
        return (n && !m_less(key, KeyOf()(n->value))) ? n : nullptr;
    }

    // The new node, or the one already holding the key (flag false, nothing changes).
    std::pair<Node*, bool> Insert(const Value& v) {
        const Key& key = KeyOf()(v);
        Node* parent = nullptr;
        Node* n = m_root;
        bool left = true;
        while (n) {
            parent = n;
            if (m_less(key, KeyOf()(n->value))) {
                left = true;
                n = n->left;
            } else if (m_less(KeyOf()(n->value), key)) {
                left = false;
                n = n->right;
            } else {
                return {n, false};
            }
        }
        Node* z = new Node(v);
        z->parent = parent;
        if (!parent)
            m_root = z;
        else if (left)
            parent->left = z;
        else
            parent->right = z;
        ++m_count;
        InsertFixup(z);
        return {z, true};
    }

    // Unlinks and deletes z; returns its successor.
    Node* Erase(Node* z) {
        Node* next = Successor(z);
        Node* x;
        Node* xParent;
        bool removedRed = z->red;
        if (!z->left) {
            x = z->right;
            xParent = z->parent;
            Transplant(z, z->right);
        } else if (!z->right) {
            x = z->left;
            xParent = z->parent;
            Transplant(z, z->left);
        } else {
            Node* y = z->right;
            while (y->left) y = y->left;
            removedRed = y->red;
            x = y->right;
            if (y->parent == z) {
                xParent = y;
            } else {
                xParent = y->parent;
                Transplant(y, y->right);
                y->right = z->right;
                y->right->parent = y;
            }
            Transplant(z, y);
            y->left = z->left;
            y->left->parent = y;
            y->red = z->red;
        }
        if (!removedRed) EraseFixup(x, xParent);
        delete z;
        --m_count;
        return next;
    }

    // Releases every node, walking down to leaves and deleting on the way up.
    void Clear() {
        Node* n = m_root;
        while (n) {
            if (n->left) {
                n = n->left;
            } else if (n->right) {
                n = n->right;
            } else {
                Node* p = n->parent;
                if (p) (p->left == n ? p->left : p->right) = nullptr;
                delete n;
                n = p;
            }
        }
        m_root = nullptr;
        m_count = 0;
    }

    // Black height, or -1 when a red node has a red child or two paths differ;
    // for tests of the balancing.
    int CheckBalance() const {
        if (m_root && m_root->red) return -1;
        int height = -1;
        for (ConstIterator it = Begin(); it != End(); ++it) {
            Node* n = it.m_node;
            if (n->red && ((n->left && n->left->red) || (n->right && n->right->red))) return -1;
            if (n->left && n->right) continue;
            int h = 0;
            for (Node* p = n; p; p = p->parent) h += p->red ? 0 : 1;
            if (height < 0) height = h;
            if (h != height) return -1;
        }
        return height < 0 ? 0 : height;
    }

private:
    Node* Leftmost() const {
        Node* n = m_root;
        while (n && n->left) n = n->left;
        return n;
    }

    static Node* Successor(Node* n) {
        if (n->right) {
            n = n->right;
            while (n->left) n = n->left;
            return n;
        }
        Node* p = n->parent;
        while (p && n == p->right) {
            n = p;
            p = p->parent;
        }
        return p;
    }

    static bool IsRed(Node* n) { return n && n->red; }

    void CopyFrom(const RbTree& o) {
        for (ConstIterator it = o.Begin(); it != o.End(); ++it) Insert(*it);
    }

    void RotateLeft(Node* x) {
        Node* y = x->right;
        x->right = y->left;
        if (y->left) y->left->parent = x;
        y->parent = x->parent;
        if (!x->parent)
            m_root = y;
        else if (x == x->parent->left)
            x->parent->left = y;
        else
            x->parent->right = y;
        y->left = x;
        x->parent = y;
    }

    void RotateRight(Node* x) {
        Node* y = x->left;
        x->left = y->right;
        if (y->right) y->right->parent = x;
        y->parent = x->parent;
        if (!x->parent)
            m_root = y;
        else if (x == x->parent->right)
            x->parent->right = y;
        else
            x->parent->left = y;
        y->right = x;
        x->parent = y;
    }

    void Transplant(Node* u, Node* v) {
        if (!u->parent)
            m_root = v;
        else if (u == u->parent->left)
            u->parent->left = v;
        else
            u->parent->right = v;
        if (v) v->parent = u->parent;
    }

    void InsertFixup(Node* z) {
        while (IsRed(z->parent)) {
            Node* p = z->parent;
            Node* g = p->parent;
            if (p == g->left) {
                Node* u = g->right;
                if (IsRed(u)) {
                    p->red = false;
                    u->red = false;
                    g->red = true;
                    z = g;
                    continue;
                }
                if (z == p->right) {
                    z = p;
                    RotateLeft(z);
                    p = z->parent;
                }
                p->red = false;
                g->red = true;
                RotateRight(g);
            } else {
                Node* u = g->left;
                if (IsRed(u)) {
                    p->red = false;
                    u->red = false;
                    g->red = true;
                    z = g;
                    continue;
                }
                if (z == p->left) {
                    z = p;
                    RotateRight(z);
                    p = z->parent;
                }
                p->red = false;
                g->red = true;
                RotateLeft(g);
            }
        }
        m_root->red = false;
    }

    void EraseFixup(Node* x, Node* xp) {
        while (x != m_root && !IsRed(x)) {
            if (x == xp->left) {
                Node* w = xp->right;
                if (IsRed(w)) {
                    w->red = false;
                    xp->red = true;
                    RotateLeft(xp);
                    w = xp->right;
                }
                if (!IsRed(w->left) && !IsRed(w->right)) {
                    w->red = true;
                    x = xp;
                    xp = x->parent;
                } else {
                    if (!IsRed(w->right)) {
                        w->left->red = false;
                        w->red = true;
                        RotateRight(w);
                        w = xp->right;
                    }
                    w->red = xp->red;
                    xp->red = false;
                    w->right->red = false;
                    RotateLeft(xp);
                    x = m_root;
                }
            } else {
                Node* w = xp->left;
                if (IsRed(w)) {
                    w->red = false;
                    xp->red = true;
                    RotateRight(xp);
                    w = xp->left;
                }
                if (!IsRed(w->left) && !IsRed(w->right)) {
                    w->red = true;
                    x = xp;
                    xp = x->parent;
                } else {
                    if (!IsRed(w->left)) {
                        w->right->red = false;
                        w->red = true;
                        RotateLeft(w);
                        w = xp->left;
                    }
                    w->red = xp->red;
                    xp->red = false;
                    w->left->red = false;
                    RotateRight(xp);
                    x = m_root;
                }
            }
        }
        if (x) x->red = false;
    }

    Node* m_root;
    uint32_t m_count;
    Less m_less;
};

template <class K, class V>
struct FirstOf {
    const K& operator()(const ChPair<K, V>& p) const { return p.first; }
};
template <class T>
struct Itself {
    const T& operator()(const T& v) const { return v; }
};

// The set-like containers: distinct values under Less.
template <class T, class Less>
class RbValueTree : public ChAutoPointable {
    using Tree = RbTree<T, T, Itself<T>, Less>;

public:
    // Values are keys: they cannot be changed in place.
    using Iterator = typename Tree::ConstIterator;
    using ConstIterator = typename Tree::ConstIterator;

    uint32_t GetCount() const { return m_tree.GetCount(); }
    bool IsEmpty() const { return m_tree.GetCount() == 0; }
    ConstIterator Begin() const { return m_tree.Begin(); }
    ConstIterator End() const { return m_tree.End(); }
    ConstIterator begin() const { return Begin(); }
    ConstIterator end() const { return End(); }

    ChPair<ConstIterator, bool> Insert(const T& v) {
        auto r = m_tree.Insert(v);
        return ChPair<ConstIterator, bool>(ConstIterator(r.first, &m_tree), r.second);
    }
    ConstIterator Insert(ConstIterator /*hint*/, const T& v) { return Insert(v).first; }
    ConstIterator Find(const T& v) const { return ConstIterator(m_tree.FindNode(v), &m_tree); }
    bool Contains(const T& v) const { return m_tree.FindNode(v) != nullptr; }
    ConstIterator LowerBound(const T& v) const { return ConstIterator(m_tree.LowerBound(v), &m_tree); }

    uint32_t Erase(const T& v) {
        auto* n = m_tree.FindNode(v);
        if (!n) return 0;
        m_tree.Erase(n);
        return 1;
    }
    // The position after the erased entry; the end position throws CsException 1006.
    ConstIterator Erase(ConstIterator pos) {
        if (!pos.m_node) throw CsException(CsError::IndexOutOfRange);
        return ConstIterator(m_tree.Erase(pos.m_node), &m_tree);
    }
    void Clear() { m_tree.Clear(); }

    int CheckBalance() const { return m_tree.CheckBalance(); }

private:
    Tree m_tree;
};

}  // namespace ch_detail

template <class K, class V, class Less = CsLess<K>>
class ChMap : public ChAutoPointable {
    using Entry = ChPair<K, V>;
    using Tree = ch_detail::RbTree<K, Entry, ch_detail::FirstOf<K, V>, Less>;

public:
    using Iterator = typename Tree::Iterator;
    using ConstIterator = typename Tree::ConstIterator;

    uint32_t GetCount() const { return m_tree.GetCount(); }
    bool IsEmpty() const { return m_tree.GetCount() == 0; }
    Iterator Begin() { return m_tree.Begin(); }
    Iterator End() { return m_tree.End(); }
    ConstIterator Begin() const { return m_tree.Begin(); }
    ConstIterator End() const { return m_tree.End(); }
    Iterator begin() { return Begin(); }
    Iterator end() { return End(); }
    ConstIterator begin() const { return Begin(); }
    ConstIterator end() const { return End(); }

    // The flag is false when the key was present; its value is then kept.
    ChPair<Iterator, bool> Insert(const Entry& e) {
        auto r = m_tree.Insert(e);
        return ChPair<Iterator, bool>(Iterator(r.first, &m_tree), r.second);
    }
    ChPair<Iterator, bool> Insert(const K& k, const V& v) { return Insert(Entry(k, v)); }
    Iterator Insert(ConstIterator /*hint*/, const Entry& e) { return Insert(e).first; }

    Iterator Find(const K& k) { return Iterator(m_tree.FindNode(k), &m_tree); }
    ConstIterator Find(const K& k) const { return ConstIterator(m_tree.FindNode(k), &m_tree); }
    bool Contains(const K& k) const { return m_tree.FindNode(k) != nullptr; }
    Iterator LowerBound(const K& k) { return Iterator(m_tree.LowerBound(k), &m_tree); }

    // The value of k, inserted value-initialised (0, null) when absent.
    V& operator[](const K& k) {
        auto* n = m_tree.FindNode(k);
        if (!n) n = m_tree.Insert(Entry(k, V())).first;
        return n->value.second;
    }

    // The value of k into out; false (out untouched) when absent.
    bool Lookup(const K& k, V& out) const {
        auto* n = m_tree.FindNode(k);
        if (!n) return false;
        out = n->value.second;
        return true;
    }

    uint32_t Erase(const K& k) {
        auto* n = m_tree.FindNode(k);
        if (!n) return 0;
        m_tree.Erase(n);
        return 1;
    }
    // The position after the erased entry; the end position throws CsException 1006.
    Iterator Erase(ConstIterator pos) {
        if (!pos.m_node) throw CsException(CsError::IndexOutOfRange);
        return Iterator(m_tree.Erase(pos.m_node), &m_tree);
    }
    void Clear() { m_tree.Clear(); }

    int CheckBalance() const { return m_tree.CheckBalance(); }

private:
    Tree m_tree;
};

template <class T, class Less = CsLess<T>>
class ChSet : public ch_detail::RbValueTree<T, Less> {};

// Collects distinct items (for example distinct warnings) as copies.
template <class T, class Less = CsLess<T>>
class ChBinaryTree : public ch_detail::RbValueTree<T, Less> {};
