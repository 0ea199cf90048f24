// The narrow view of a text in a shape or on a slide: paragraphs made of runs of
// UTF-16 units. Text positions (SimplifiedRichTextPosition) walk texts through it.
#pragma once

#include <cstdint>

namespace VRN {

class LM_AbstractSimplifiedRichText {
public:
    virtual ~LM_AbstractSimplifiedRichText() = default;

    virtual uint32_t ParagraphCount() = 0;
    virtual uint32_t RunCount(uint32_t paragraph) = 0;
    // Number of UTF-16 units of the run.
    virtual uint32_t RunLength(uint32_t paragraph, uint32_t run) = 0;
    // The unit at the offset, 0 when the offset is beyond the run.
    virtual char16_t CharAt(uint32_t paragraph, uint32_t run, uint32_t offset) = 0;
};

}  // namespace VRN
