// Common root of the base library's heap objects: owners delete them through a
// base pointer, so the virtual destructor is the only operation it brings.
#pragma once

class ChAutoPointable {
public:
    ChAutoPointable() = default;
    ChAutoPointable(const ChAutoPointable&) = default;
    ChAutoPointable& operator=(const ChAutoPointable&) = default;
    virtual ~ChAutoPointable() = default;
};
