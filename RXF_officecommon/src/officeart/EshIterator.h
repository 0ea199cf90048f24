// The iterator interface over drawing objects that renderers and format filters
// walk, its empty form, and the positioning of a children iterator at an index.
#pragma once

#include <cstdint>

#include "base/core/ChAutoPointable.h"

template <class T>
class EshIterator;
class EshObject;

class EshChildrenIteratorCreator : public ChAutoPointable {
public:
    // A new iterator over the current object's children, owned by the caller.
    virtual EshIterator<EshObject>* getChildrenIterator() = 0;

    // The children iterator advanced index times, or until it is done.
    EshIterator<EshObject>* getChildrenIteratorAt(uint32_t index);
};

template <class T>
class EshIterator : public EshChildrenIteratorCreator {
public:
    virtual T* current() = 0;
    virtual void next() = 0;
    virtual bool isDone() = 0;
};

template <class T>
class NullEshIterator : public EshIterator<T> {
public:
    EshIterator<EshObject>* getChildrenIterator() override { return nullptr; }
    T* current() override { return nullptr; }
    void next() override {}
    bool isDone() override { return true; }
};

inline EshIterator<EshObject>* EshChildrenIteratorCreator::getChildrenIteratorAt(uint32_t index) {
    EshIterator<EshObject>* it = getChildrenIterator();
    for (uint32_t i = 0; it && i < index && !it->isDone(); ++i) it->next();
    return it;
}
