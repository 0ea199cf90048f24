// Value records of the bindings: an optional value built in place only while set,
// and the leaf records that carry a value with the alternate-content data around it.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "ooxml/runtime/OxParsingState.h"

namespace VRN {

// A value of T stored in place, followed by its set flag; the T exists only while
// the flag is set, so a value with a destructor is made when set and destroyed
// when cleared. Reading gives a view: the value's address, or null when unset.
template <class T>
class OptionalImpl {
public:
    OptionalImpl() = default;
    OptionalImpl(const T& value) { Set(value); }
    OptionalImpl(const OptionalImpl& other) {
        if (other.set) Set(*other.Ptr());
    }
    ~OptionalImpl() { Clear(); }

    OptionalImpl& operator=(const OptionalImpl& other) {
        if (this == &other) return *this;
        if (!other.set) {
            Clear();
        } else if (set) {
            *Ptr() = *other.Ptr();
        } else {
            Set(*other.Ptr());
        }
        return *this;
    }
    OptionalImpl& operator=(const T& value) {
        if (set) {
            *Ptr() = value;
        } else {
            Set(value);
        }
        return *this;
    }

    // Destroys any held value and copies the new one in.
    void Set(const T& value) {
        Clear();
        new (storage) T(value);
        set = true;
    }
    void Clear() {
        if (!set) return;
        Ptr()->~T();
        set = false;
    }
    // Takes a nullable view: null clears, the member's own value does nothing.
    void Assign(const T* view) {
        if (!view) {
            Clear();
        } else if (view != Ptr() || !set) {
            *this = *view;
        }
    }

    bool IsSet() const { return set; }
    const T* Get() const { return set ? Ptr() : nullptr; }
    T* Get() { return set ? Ptr() : nullptr; }
    // The value; only meaningful while set.
    const T& Value() const { return *Ptr(); }

private:
    T* Ptr() { return std::launder(reinterpret_cast<T*>(storage)); }
    const T* Ptr() const { return std::launder(reinterpret_cast<const T*>(storage)); }

    alignas(T) unsigned char storage[sizeof(T)];
    bool set = false;
};

}  // namespace VRN

namespace VRN::OfficeOpenXML {

// A leaf value as read, with the alternate-content data under which its element
// stood (empty unless it came out of an mc:Fallback).
template <class T>
struct AlternateContentValue {
    T value;
    AlternateContentData alternateContent;
};

// A leaf value to write: unset writes nothing; data makes the element be written
// inside mc:AlternateContent.
template <class T>
struct LeafValueHolder {
    LeafValueHolder() = default;
    LeafValueHolder(const T& v, AlternateContentData data = nullptr) : value(v), alternateContent(std::move(data)) {}

    VRN::OptionalImpl<T> value;
    AlternateContentData alternateContent;
};

}  // namespace VRN::OfficeOpenXML
