// The engines' growable array: grows by a fixed step, checks every index and
// throws CsException on a bad one, so record readers stop on malformed files
// instead of reading outside an array. It owns its arrays, never the objects its
// pointer elements point to (the heap vectors in ChHeapVector.h do).
#pragma once

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChAutoPtr.h"
#include "base/core/CsException.h"

template <class T>
class ChVector : public ChAutoPointable {
public:
    explicit ChVector(uint32_t blockSize = 10)
        : m_vector(nullptr), m_tmpVector(nullptr), m_count(0), m_size(0), m_blockSize(blockSize ? blockSize : 1) {}

    ChVector(const ChVector& other) : ChVector(other.m_blockSize) { CopyFrom(other); }
    ChVector(ChVector&& other) noexcept
        : m_vector(other.m_vector), m_tmpVector(nullptr), m_count(other.m_count), m_size(other.m_size),
          m_blockSize(other.m_blockSize) {
        other.m_vector = nullptr;
        other.m_count = 0;
        other.m_size = 0;
    }

    ~ChVector() override {
        delete[] m_vector;
        delete[] m_tmpVector;
        m_vector = nullptr;
        m_tmpVector = nullptr;
        m_count = 0;
        m_size = 0;
        m_blockSize = 0;
    }

    // Copies the elements; this vector keeps its own growth step.
    ChVector& operator=(const ChVector& other) {
        CopyFrom(other);
        return *this;
    }
    ChVector& operator=(ChVector&& other) noexcept {
        if (this != &other) {
            std::swap(m_vector, other.m_vector);
            std::swap(m_count, other.m_count);
            std::swap(m_size, other.m_size);
        }
        return *this;
    }

    // Empties this vector (keeping its array) and appends every element of other.
    void CopyFrom(const ChVector& other) {
        if (this == &other) return;
        m_count = 0;
        for (uint32_t i = 0; i < other.m_count; ++i) Append(other.m_vector[i]);
    }

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_size; }
    uint32_t GetBlockSize() const { return m_blockSize; }
    bool IsEmpty() const { return m_count == 0; }

    T& At(uint32_t i) {
        if (i >= m_count) throw CsException(CsError::IndexOutOfRange);
        return m_vector[i];
    }
    const T& At(uint32_t i) const {
        if (i >= m_count) throw CsException(CsError::IndexOutOfRange);
        return m_vector[i];
    }
    T& operator[](uint32_t i) { return At(i); }
    const T& operator[](uint32_t i) const { return At(i); }

    T& Last() {
        if (m_count == 0 || !m_vector) throw CsException(CsError::NoElement);
        return m_vector[m_count - 1];
    }
    const T& Last() const {
        if (m_count == 0 || !m_vector) throw CsException(CsError::NoElement);
        return m_vector[m_count - 1];
    }

    void Append(const T& value) {
        if (m_count + 1 > m_size) {
            T copy(value);  // value may be one of our own elements
            if (m_size > std::numeric_limits<uint32_t>::max() - m_blockSize) throw std::bad_alloc();
            Grow(m_size + m_blockSize);
            m_vector[m_count] = std::move(copy);
        } else {
            m_vector[m_count] = value;
        }
        ++m_count;
    }

    // Inserts before element i; i == count appends. A full vector grows by one.
    void InsertAt(uint32_t i, const T& value) {
        if (i > m_count) throw CsException(CsError::IndexOutOfRange);
        if (m_count == std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
        T copy(value);
        Reserve(m_count + 1);
        for (uint32_t j = m_count; j > i; --j) m_vector[j] = std::move(m_vector[j - 1]);
        m_vector[i] = std::move(copy);
        ++m_count;
    }

    // Removes element i and shifts the later ones down. A pointed object is not deleted.
    void RemoveAt(uint32_t i) {
        if (i >= m_count) throw CsException(CsError::IndexOutOfRange);
        for (uint32_t j = i; j + 1 < m_count; ++j) m_vector[j] = std::move(m_vector[j + 1]);
        --m_count;
    }

    // Count 0; the array and the pointed objects stay.
    void RemoveAll() { m_count = 0; }

    // Grows the capacity to exactly n when it is below n.
    void Reserve(uint32_t n) {
        if (m_size < n) Grow(n);
    }

    // Elements added this way hold zero (default-constructed for a class) until assigned.
    void SetCount(uint32_t n) {
        Reserve(n);
        m_count = n;
    }
    void SetSize(uint32_t n) { SetCount(n); }

    // An owning holder's object appended to a vector of pointers; the holder is
    // left empty. An empty holder throws and appends nothing.
    template <class U>
    void AppendOwned(ChAutoPtr<U>& holder) {
        if (holder.IsNull()) throw CsException(CsError::OutOfRange);
        Append(holder.Get());
        holder.Release();
    }

    T* Data() { return m_vector; }
    const T* Data() const { return m_vector; }
    T* begin() { return m_vector; }
    T* end() { return m_vector + m_count; }
    const T* begin() const { return m_vector; }
    const T* end() const { return m_vector + m_count; }

private:
    // Moves the elements into a new array of n slots (n > count).
    void Grow(uint32_t n) {
        m_tmpVector = new T[n]();
        try {
            for (uint32_t i = 0; i < m_count; ++i) m_tmpVector[i] = m_vector[i];
        } catch (...) {
            delete[] m_tmpVector;
            m_tmpVector = nullptr;
            throw;
        }
        delete[] m_vector;
        m_vector = m_tmpVector;
        m_tmpVector = nullptr;
        m_size = n;
    }

    T* m_vector;
    T* m_tmpVector;
    uint32_t m_count;
    uint32_t m_size;
    uint32_t m_blockSize;
};
