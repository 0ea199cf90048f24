// The engines' intrusive counted pointer: counted objects carry a VRN::RefCount
// and live while a Smart_ptr holds them. Counts are plain integers: counted
// objects are only touched by the thread that holds their document's lock.
#pragma once

#include <cstdint>
#include <type_traits>

namespace VRN {

class RefCount {
public:
    RefCount() : m_count(0) {}
    // A copy belongs to nobody until a pointer takes it.
    RefCount(const RefCount&) : m_count(0) {}
    RefCount& operator=(const RefCount&) { return *this; }

    uint32_t GetRefCount() const { return m_count; }
    uint32_t AddRef() { return ++m_count; }
    uint32_t ReleaseRef() { return --m_count; }

protected:
    ~RefCount() = default;

private:
    uint32_t m_count;
};

// The ordinary delete, through the virtual destructor where T has one.
template <class T>
struct sp_traits_normal {
    static void Delete(T* p) { delete p; }
};

template <class T, class Traits = sp_traits_normal<T>>
class Smart_ptr {
public:
    Smart_ptr() : m_ptr(nullptr) {}
    Smart_ptr(T* p) : m_ptr(p) {
        if (m_ptr) m_ptr->AddRef();
    }
    Smart_ptr(const Smart_ptr& o) : m_ptr(o.m_ptr) {
        if (m_ptr) m_ptr->AddRef();
    }
    Smart_ptr(Smart_ptr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }

    // From a pointer of a related class: implicit towards a base, explicit
    // towards a subclass (a paragraph from its base run). Takes its own reference.
    template <class U, class UT>
        requires(std::is_convertible_v<U*, T*> || std::is_base_of_v<T, U> || std::is_base_of_v<U, T>)
    explicit(!std::is_convertible_v<U*, T*>) Smart_ptr(const Smart_ptr<U, UT>& o)
        : m_ptr(static_cast<T*>(o.get())) {
        if (m_ptr) m_ptr->AddRef();
    }

    ~Smart_ptr() { Release(); }

    // The new object gains its reference before the old one is dropped, so an
    // object kept alive only by the one being replaced survives the assignment.
    Smart_ptr& operator=(const Smart_ptr& o) {
        if (o.m_ptr == m_ptr) return *this;
        T* next = o.m_ptr;
        if (next) next->AddRef();
        T* old = m_ptr;
        m_ptr = next;
        Drop(old);
        return *this;
    }
    Smart_ptr& operator=(Smart_ptr&& o) noexcept {
        if (this == &o) return *this;
        if (o.m_ptr == m_ptr) {
            o.Release();
            return *this;
        }
        T* old = m_ptr;
        m_ptr = o.m_ptr;
        o.m_ptr = nullptr;
        Drop(old);
        return *this;
    }
    Smart_ptr& operator=(T* p) { return *this = Smart_ptr(p); }

    // Drops the reference (deleting the object on the last one); null afterwards.
    void Release() {
        T* old = m_ptr;
        m_ptr = nullptr;
        Drop(old);
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    template <class U, class UT>
    bool operator==(const Smart_ptr<U, UT>& o) const {
        return m_ptr == o.get();
    }
    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }

private:
    static void Drop(T* p) {
        if (p && p->ReleaseRef() == 0) Traits::Delete(p);
    }

    T* m_ptr;
};

}  // namespace VRN
