// The drawing root and the chart collection that every worksheet carries; the
// drawing model and the charts fill them in.
#pragma once

#include <memory>

namespace VRN::TL_Engine {

// Root group of a worksheet's drawing objects.
class TL_GroupShape {
public:
    virtual ~TL_GroupShape() = default;
};

// A worksheet's charts, created on first request.
class TL_Charts {
public:
    virtual ~TL_Charts() = default;
};

}  // namespace VRN::TL_Engine
