// The hand-written end step of the test schema's item: it marks the builder's end
// with an extra text chunk before the usual end, showing a departure's place.
#include "tests/ooxml/schema/generated/pattern/OxPatternCheck.h"

namespace VRN::PatternCheck {

void CT_Item_State::End(const QualifiedNameHash& name) {
    if (builder) {
        builder->AppendText(lmstring(u"|end"));
        builder->End(name);
    }
    delete this;
}

}  // namespace VRN::PatternCheck
