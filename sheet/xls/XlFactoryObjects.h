// The sheet group readers' way to make the aggregates they fill: through the
// reader's object factory when it was given one, by their class otherwise.
#pragma once

#include <cstdint>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlObjectFactory.h"

namespace XlGroupObject {
constexpr uint32_t ConditionalFormat = 10;
constexpr uint32_t CustomView = 15;
constexpr uint32_t SheetPresentation = 49;
}  // namespace XlGroupObject

// An object of the factory's class for the type when the factory makes one of
// class T; a plain T when there is no factory or it makes none.
template <class T>
std::unique_ptr<T> MakeGroupObject(XlObjectFactory* factory, uint32_t type) {
    if (factory) {
        std::unique_ptr<XlObject> made(factory->CreateObject(type));
        if (T* object = dynamic_cast<T*>(made.get())) {
            made.release();
            return std::unique_ptr<T>(object);
        }
    }
    return std::make_unique<T>();
}
