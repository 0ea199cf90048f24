// Visual properties of drawing objects: the transform as five optional members,
// black-and-white mode, fill, effects and 3-D scene; groups add a child space.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/noncopyable.hpp>

#include "drawing/model/LM_PrimitiveType.h"
#include "ooxml/runtime/OxValueRecords.h"

namespace VRN::LM_DOM {

class LM_FillProperty;
class LM_EffectList;
class LM_Scene3D;

// What shapes and groups share. A transform is present when any of ext, off,
// rot, flipH and flipV is set; a null sub-record means its element is absent.
class LM_CommonShapeProps : private boost::noncopyable {
public:
    // Numbered in the model's own order, not the schema's.
    enum class BlackWhiteMode : uint8_t {
        grayWhite = 0,
        invGray = 1,
        auto_ = 2,
        blackGray = 3,
        ltGray = 4,
        black = 5,
        blackWhite = 6,
        gray = 7,
        white = 8,
        hidden = 9,
        clr = 10,
    };

    OptionalImpl<BlackWhiteMode> bwMode;
    std::shared_ptr<LM_FillProperty> fill;
    OptionalImpl<LM_PositiveSize2D> ext;
    OptionalImpl<LM_Point2D> off;
    // In 1/60000 degree.
    OptionalImpl<LM_Angle> rot;
    OptionalImpl<bool> flipH;
    OptionalImpl<bool> flipV;
    std::shared_ptr<LM_EffectList> effects;
    std::shared_ptr<LM_Scene3D> scene3d;

    bool HasTransform() const {
        return ext.IsSet() || off.IsSet() || rot.IsSet() || flipH.IsSet() || flipV.IsSet();
    }

protected:
    LM_CommonShapeProps() = default;
    // Only ever a base; never deleted through this type.
    ~LM_CommonShapeProps() = default;
};

// A group's visual properties. Its children are placed in the child space given
// by chOff and chExt, which the group's own off and ext map onto the page.
class LM_GroupShapeProps : public LM_CommonShapeProps {
public:
    LM_GroupShapeProps() = default;
    virtual ~LM_GroupShapeProps() = default;

    OptionalImpl<LM_PositiveSize2D> chExt;
    OptionalImpl<LM_Point2D> chOff;
};

}  // namespace VRN::LM_DOM
