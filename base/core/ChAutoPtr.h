// The owning holder of one heap object. Heap vectors take objects out of it, so
// an object is owned by exactly one holder or container at any time.
#pragma once

#include <utility>

template <class T>
class ChAutoPtr {
public:
    T* m_pInstance;

    explicit ChAutoPtr(T* p = nullptr) : m_pInstance(p) {}
    ChAutoPtr(ChAutoPtr&& other) noexcept : m_pInstance(other.m_pInstance) { other.m_pInstance = nullptr; }
    ChAutoPtr& operator=(ChAutoPtr&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ChAutoPtr(const ChAutoPtr&) = delete;
    ChAutoPtr& operator=(const ChAutoPtr&) = delete;
    ~ChAutoPtr() { delete m_pInstance; }

    T* Get() const { return m_pInstance; }
    T* operator->() const { return m_pInstance; }
    T& operator*() const { return *m_pInstance; }
    bool IsNull() const { return m_pInstance == nullptr; }

    // Gives the object up without deleting it; the holder is empty afterwards.
    T* Release() {
        T* p = m_pInstance;
        m_pInstance = nullptr;
        return p;
    }

    // Owns p instead; the previous object is deleted unless it is p itself.
    void Reset(T* p = nullptr) {
        if (p == m_pInstance) return;
        T* old = m_pInstance;
        m_pInstance = p;
        delete old;
    }
};
