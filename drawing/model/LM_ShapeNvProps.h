// Non-visual properties of drawing objects: identity, name, description, hidden
// flag and hyperlinks, with the locks each kind of object adds.
#pragma once

#include <memory>

#include <boost/noncopyable.hpp>

#include "base/core/lmstring.h"
#include "drawing/model/LM_Locking.h"
#include "drawing/model/LM_OpaqueData.h"
#include "drawing/model/LM_PrimitiveType.h"

namespace VRN::LM_DOM {

class LM_Hyperlink;

// What every drawing object carries besides its looks. Opaque data holds what a
// reader kept unparsed of the element (its extensions) for the round trip.
class LM_CommonShapeNvProps : public LM_OpaqueDataHolder, private boost::noncopyable {
public:
    // An id of this value has not been assigned; writers put out 0 for it.
    static constexpr unsigned int kUnassignedId = 0xFFFFFFFFu;

    LM_CommonShapeNvProps() = default;
    virtual ~LM_CommonShapeNvProps() = default;

    LM_UnsignedIndex id{kUnassignedId};
    lmstring name;
    // Alternative text; not written when empty.
    lmstring descr;
    bool hidden = false;
    std::shared_ptr<LM_Hyperlink> hlinkClick;
    std::shared_ptr<LM_Hyperlink> hlinkHover;
};

class LM_GroupShapeNvProps : public LM_CommonShapeNvProps {
public:
    LM_GroupShapeNvProps() = default;
    ~LM_GroupShapeNvProps() override = default;

    std::shared_ptr<LM_GroupLocking> grpSpLocks;
};

}  // namespace VRN::LM_DOM
