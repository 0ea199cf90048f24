// Two public values side by side; the ordered containers hand out positions and
// map entries as pairs.
#pragma once

#include "base/core/ChAutoPointable.h"

template <class A, class B>
class ChPair : public ChAutoPointable {
public:
    A first;
    B second;

    ChPair() : first(), second() {}
    ChPair(const A& a, const B& b) : first(a), second(b) {}
    ChPair(const ChPair&) = default;
    ChPair& operator=(const ChPair&) = default;

    bool operator==(const ChPair& o) const { return first == o.first && second == o.second; }
};
