// A place in a simplified rich text (paragraph, run, offset in the run) that
// moves by units, runs and paragraphs while counting the units it passes.
// Inconsistencies (no text, an offset past its run, a count that would overflow,
// two texts that disagree) throw this component's own assertion exception; the
// moves leave the position as it was when they throw.
#pragma once

#include <cstdint>

#include "base/core/LM_AbstractSimplifiedRichText.h"

class SimplifiedRichTextPosition {
public:
    SimplifiedRichTextPosition() = default;
    // At paragraph 0, run 0, offset 0 with absolute 0; with skip, moved onto the
    // first character (or the end).
    explicit SimplifiedRichTextPosition(VRN::LM_AbstractSimplifiedRichText* text, bool skip = false);

    void Clear() { *this = SimplifiedRichTextPosition(); }
    void Set(VRN::LM_AbstractSimplifiedRichText* text, uint32_t paragraph, uint32_t run, uint32_t offset,
             int32_t absolute);
    void Set(uint32_t paragraph, uint32_t run, uint32_t offset, int32_t absolute);

    VRN::LM_AbstractSimplifiedRichText* Text() const { return m_text; }
    uint32_t Paragraph() const { return m_paragraph; }
    uint32_t Run() const { return m_run; }
    uint32_t Offset() const { return m_offset; }
    int32_t Absolute() const { return m_absolute; }

    bool IsOnCharacter() const;
    bool HasRun() const;
    bool IsAtRunEnd() const;
    bool IsAtParagraphEnd() const;
    bool IsAtEnd() const;
    // The unit under the position, 0 when it is on none.
    char16_t Character() const;

    // Pulls paragraph, run and offset into the text; absolute is kept.
    void Clamp();
    // From the end of a run to the start of the next (or of the next paragraph).
    void StepToNextRun();
    void SkipToCharacter();
    // By n units; absolute changes by the units actually passed. Forward stops at
    // the end of the text, backward at its start.
    void MoveForward(uint32_t n);
    void MoveBackward(uint32_t n);
    // To offset 0 of the next run; with skipEmpty, past paragraphs without runs.
    void NextRun(bool skipEmpty);
    void MoveTo(uint32_t paragraph, uint32_t run, uint32_t offset);

    // Units from `from` to `to`, negative when `to` lies before `from`. Both texts
    // are read side by side and must agree on everything read.
    static int32_t Distance(const SimplifiedRichTextPosition& from, const SimplifiedRichTextPosition& to);

private:
    void RequireText() const;
    bool SamePlace(const SimplifiedRichTextPosition& other) const {
        return m_paragraph == other.m_paragraph && m_run == other.m_run && m_offset == other.m_offset;
    }

    VRN::LM_AbstractSimplifiedRichText* m_text = nullptr;
    uint32_t m_paragraph = 0;
    uint32_t m_run = 0;
    uint32_t m_offset = 0;
    int32_t m_absolute = 0;
};

// The name the shape renderer's text layout knows positions by.
using RichTextPosition = SimplifiedRichTextPosition;
