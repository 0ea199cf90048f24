// Locks that a document sets on drawing objects: what an editor must not let the
// user do with a group. Shapes, pictures and frames get their own lock records.
#pragma once

#include "ooxml/runtime/OxValueRecords.h"

namespace VRN::LM_DOM {

// The locks of a group; each is unset until a document states it.
class LM_GroupLocking {
public:
    LM_GroupLocking() = default;
    LM_GroupLocking(const LM_GroupLocking&) = default;
    LM_GroupLocking& operator=(const LM_GroupLocking&) = default;
    virtual ~LM_GroupLocking() = default;

    OptionalImpl<bool> noChangeAspect;
    OptionalImpl<bool> noGrp;
    OptionalImpl<bool> noMove;
    OptionalImpl<bool> noResize;
    OptionalImpl<bool> noRot;
    OptionalImpl<bool> noSelect;
    OptionalImpl<bool> noUngrp;
};

}  // namespace VRN::LM_DOM
