// A group of the shape tree over an application's own shape base T: the group's
// properties and its members, which the application's shape classes supply.
#pragma once

#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>

#include "drawing/model/LM_ShapeNvProps.h"
#include "drawing/model/LM_ShapeProps.h"

namespace VRN::LM_DOM {

// Applications derive their group from their shape base first and this second.
// The group owns its members; nothing points back from a member to its group.
template <class T>
class LM_GroupShape : private boost::noncopyable {
public:
    LM_GroupShape() = default;
    virtual ~LM_GroupShape() = default;

    // A hook for hosts that keep more with a group; no group answers anything
    // but null so far.
    virtual const void* GetGroupExtension() const { return nullptr; }

    // Members in document (z) order.
    std::vector<std::shared_ptr<T>> children;
    LM_GroupShapeNvProps nvGrpSpPr;
    LM_GroupShapeProps grpSpPr;
};

}  // namespace VRN::LM_DOM
