// Owning vectors of heap objects: every object handed in through a ChAutoPtr
// belongs to the vector until it is removed, and clearing deletes from the last
// to the first. CsHeapVector adds deep copies through the elements' Clone.
#pragma once

#include <cstdint>
#include <utility>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChAutoPtr.h"
#include "base/core/ChVector.h"
#include "base/core/CsException.h"

template <class T>
class CsSimpleHeapVector : public ChAutoPointable {
public:
    CsSimpleHeapVector() : m_vector(10) {}
    CsSimpleHeapVector(const CsSimpleHeapVector&) = delete;
    CsSimpleHeapVector& operator=(const CsSimpleHeapVector&) = delete;
    ~CsSimpleHeapVector() override { RemoveAll(); }

    // Takes the object out of the holder and appends it; an empty holder throws
    // CsException 1005 and changes nothing.
    void Add(ChAutoPtr<T>& holder) { m_vector.AppendOwned(holder); }
    void Add(ChAutoPtr<T>&& holder) { m_vector.AppendOwned(holder); }
    void AppendOwned(ChAutoPtr<T>& holder) { m_vector.AppendOwned(holder); }

    uint32_t GetCount() const { return m_vector.GetCount(); }
    bool IsEmpty() const { return m_vector.GetCount() == 0; }

    // The slot of element i: null it before taking the object away, or the
    // vector deletes it later.
    T*& At(uint32_t i) { return m_vector.At(i); }
    T* At(uint32_t i) const { return m_vector.At(i); }
    T* operator[](uint32_t i) const { return m_vector.At(i); }

    // Hands element i back to the caller and removes its slot.
    T* Detach(uint32_t i) {
        T* p = m_vector.At(i);
        m_vector.RemoveAt(i);
        return p;
    }

    void Reserve(uint32_t n) { m_vector.Reserve(n); }

    // Deletes every object, last first, and empties the vector.
    void RemoveAll() {
        while (m_vector.GetCount() > 0) {
            T*& slot = m_vector.Last();
            T* p = slot;
            slot = nullptr;
            delete p;
            m_vector.SetCount(m_vector.GetCount() - 1);
        }
    }
    void Clear() { RemoveAll(); }

    ChVector<T*>& GetVector() { return m_vector; }
    const ChVector<T*>& GetVector() const { return m_vector; }

    T* const* begin() const { return m_vector.begin(); }
    T* const* end() const { return m_vector.end(); }

protected:
    void SwapWith(CsSimpleHeapVector& other) noexcept { std::swap(m_vector, other.m_vector); }

    ChVector<T*> m_vector;
};

// Element-wise comparison and search by value (T's operator==).
template <class T>
class CsComparableHeapVector : public CsSimpleHeapVector<T> {
public:
    CsComparableHeapVector() = default;

    // Index of the first element equal to value, or -1.
    int32_t Find(const T& value) const {
        for (uint32_t i = 0; i < this->GetCount(); ++i) {
            const T* p = this->At(i);
            if (p && *p == value) return static_cast<int32_t>(i);
        }
        return -1;
    }

    bool operator==(const CsComparableHeapVector& other) const {
        if (this->GetCount() != other.GetCount()) return false;
        for (uint32_t i = 0; i < this->GetCount(); ++i) {
            const T* a = this->At(i);
            const T* b = other.At(i);
            if (a == b) continue;
            if (!a || !b || !(*a == *b)) return false;
        }
        return true;
    }
};

// Deep copies: T offers a virtual Clone returning a new heap copy.
template <class T>
class CsHeapVector : public CsComparableHeapVector<T> {
public:
    CsHeapVector() = default;
    CsHeapVector(const CsHeapVector& other) : CsComparableHeapVector<T>() { CopyFrom(other); }

    CsHeapVector& operator=(const CsHeapVector& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    // Replaces the contents by clones of other's objects. The clones are made
    // first, so a failed or null clone (CsException 1005) leaves this vector as it was.
    void CopyFrom(const CsHeapVector& other) {
        if (this == &other) return;
        CsHeapVector copy(0);
        copy.Reserve(other.GetCount());
        for (uint32_t i = 0; i < other.GetCount(); ++i) {
            const T* src = other.At(i);
            if (!src) throw CsException(CsError::OutOfRange);
            ChAutoPtr<T> clone(static_cast<T*>(src->Clone()));
            copy.Add(clone);
        }
        this->RemoveAll();
        this->SwapWith(copy);
    }

private:
    explicit CsHeapVector(int) {}
};
