// Movements and distances of simplified rich-text positions. Every loop here
// walks the text's own paragraphs and runs, so its length is bounded by the text;
// loops that step until a condition also stop when a step changes nothing.
#include "base/core/SimplifiedRichTextPosition.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace VRN {
namespace {

class AssertException {};

// Reads two texts side by side and answers only what both say.
class DoubleRichText : public LM_AbstractSimplifiedRichText {
public:
    DoubleRichText(LM_AbstractSimplifiedRichText* first, LM_AbstractSimplifiedRichText* second)
        : m_first(first), m_second(second) {}

    uint32_t ParagraphCount() override { return Agree(m_first->ParagraphCount(), m_second->ParagraphCount()); }
    uint32_t RunCount(uint32_t paragraph) override {
        return Agree(m_first->RunCount(paragraph), m_second->RunCount(paragraph));
    }
    uint32_t RunLength(uint32_t paragraph, uint32_t run) override {
        return Agree(m_first->RunLength(paragraph, run), m_second->RunLength(paragraph, run));
    }
    char16_t CharAt(uint32_t paragraph, uint32_t run, uint32_t offset) override {
        return Agree(m_first->CharAt(paragraph, run, offset), m_second->CharAt(paragraph, run, offset));
    }

private:
    template <typename T>
    static T Agree(T a, T b) {
        if (a != b) throw AssertException();
        return a;
    }

    LM_AbstractSimplifiedRichText* m_first;
    LM_AbstractSimplifiedRichText* m_second;
};

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

int32_t CheckedAbsolute(int64_t value) {
    if (value > INT32_MAX || value < INT32_MIN) throw AssertException();
    return static_cast<int32_t>(value);
}

}  // namespace
}  // namespace VRN

using VRN::AssertException;
using VRN::CheckedAbsolute;
using VRN::kMax;

SimplifiedRichTextPosition::SimplifiedRichTextPosition(VRN::LM_AbstractSimplifiedRichText* text, bool skip)
    : m_text(text) {
    if (skip) SkipToCharacter();
}

void SimplifiedRichTextPosition::Set(VRN::LM_AbstractSimplifiedRichText* text, uint32_t paragraph, uint32_t run,
                                     uint32_t offset, int32_t absolute) {
    m_text = text;
    Set(paragraph, run, offset, absolute);
}

void SimplifiedRichTextPosition::Set(uint32_t paragraph, uint32_t run, uint32_t offset, int32_t absolute) {
    m_paragraph = paragraph;
    m_run = run;
    m_offset = offset;
    m_absolute = absolute;
}

void SimplifiedRichTextPosition::RequireText() const {
    if (!m_text) throw AssertException();
}

bool SimplifiedRichTextPosition::HasRun() const {
    return m_text && m_paragraph < m_text->ParagraphCount() && m_run < m_text->RunCount(m_paragraph);
}

bool SimplifiedRichTextPosition::IsOnCharacter() const {
    return HasRun() && m_offset < m_text->RunLength(m_paragraph, m_run);
}

bool SimplifiedRichTextPosition::IsAtRunEnd() const {
    return HasRun() && m_offset >= m_text->RunLength(m_paragraph, m_run);
}

bool SimplifiedRichTextPosition::IsAtParagraphEnd() const {
    if (!m_text || m_paragraph >= m_text->ParagraphCount()) return false;
    const uint32_t runs = m_text->RunCount(m_paragraph);
    if (m_run >= runs) return true;
    return m_run == runs - 1 && m_offset >= m_text->RunLength(m_paragraph, m_run);
}

bool SimplifiedRichTextPosition::IsAtEnd() const {
    if (!m_text) return true;
    const uint32_t paragraphs = m_text->ParagraphCount();
    if (m_paragraph >= paragraphs) return true;
    if (m_paragraph != paragraphs - 1) return false;
    const uint32_t runs = m_text->RunCount(m_paragraph);
    if (m_run >= runs) return true;
    return m_run == runs - 1 && m_offset >= m_text->RunLength(m_paragraph, m_run);
}

char16_t SimplifiedRichTextPosition::Character() const {
    return IsOnCharacter() ? m_text->CharAt(m_paragraph, m_run, m_offset) : 0;
}

void SimplifiedRichTextPosition::Clamp() {
    RequireText();
    const uint32_t paragraphs = m_text->ParagraphCount();
    if (m_paragraph >= paragraphs) {
        if (paragraphs == 0) {
            m_paragraph = m_run = m_offset = 0;
            return;
        }
        m_paragraph = paragraphs - 1;
        m_run = m_offset = kMax;
    }
    const uint32_t runs = m_text->RunCount(m_paragraph);
    if (m_run >= runs) {
        if (runs == 0) {
            m_run = m_offset = 0;
            return;
        }
        m_run = runs - 1;
        m_offset = kMax;
    }
    m_offset = std::min(m_offset, m_text->RunLength(m_paragraph, m_run));
}

void SimplifiedRichTextPosition::StepToNextRun() {
    RequireText();
    SimplifiedRichTextPosition p = *this;
    if (p.m_paragraph >= m_text->ParagraphCount()) return;
    if (p.IsAtRunEnd()) {
        ++p.m_run;
        p.m_offset = 0;
    }
    if (p.m_run >= m_text->RunCount(p.m_paragraph)) {
        ++p.m_paragraph;
        p.m_run = p.m_offset = 0;
    }
    p.Clamp();
    *this = p;
}

void SimplifiedRichTextPosition::SkipToCharacter() {
    RequireText();
    SimplifiedRichTextPosition p = *this;
    while (!p.IsOnCharacter() && !p.IsAtEnd()) {
        const SimplifiedRichTextPosition before = p;
        p.StepToNextRun();
        if (p.SamePlace(before)) break;
    }
    *this = p;
}

void SimplifiedRichTextPosition::MoveForward(uint32_t n) {
    RequireText();
    if (n == 0) return;
    SimplifiedRichTextPosition p = *this;
    int64_t absolute = p.m_absolute;
    const uint32_t paragraphs = m_text->ParagraphCount();
    for (; p.m_paragraph < paragraphs; ++p.m_paragraph, p.m_run = 0, p.m_offset = 0) {
        const uint32_t runs = m_text->RunCount(p.m_paragraph);
        for (; p.m_run < runs; ++p.m_run, p.m_offset = 0) {
            const uint32_t length = m_text->RunLength(p.m_paragraph, p.m_run);
            if (p.m_offset > length) throw AssertException();
            const uint32_t rest = length - p.m_offset;
            if (rest < n) {
                absolute += rest;
                n -= rest;
                continue;
            }
            p.m_offset += n;
            p.m_absolute = CheckedAbsolute(absolute + n);
            p.Clamp();
            *this = p;
            return;
        }
    }
    p.m_absolute = CheckedAbsolute(absolute);
    p.Clamp();
    *this = p;
}

void SimplifiedRichTextPosition::MoveBackward(uint32_t n) {
    RequireText();
    SimplifiedRichTextPosition p = *this;
    p.Clamp();
    const uint32_t paragraphs = m_text->ParagraphCount();
    if (paragraphs == 0) {
        *this = p;
        return;
    }
    p.m_paragraph = std::min(p.m_paragraph, paragraphs - 1);
    while (n > 0) {
        if (p.m_offset == 0) {
            if (p.m_run > 0) {
                --p.m_run;
                p.m_offset = kMax;
            } else if (p.m_paragraph > 0) {
                --p.m_paragraph;
                p.m_run = p.m_offset = kMax;
            } else {
                break;
            }
        }
        const uint32_t runs = m_text->RunCount(p.m_paragraph);
        if (runs == 0) {
            p.m_run = p.m_offset = 0;
            continue;
        }
        p.m_run = std::min(p.m_run, runs - 1);
        p.m_offset = std::min(p.m_offset, m_text->RunLength(p.m_paragraph, p.m_run));
        const uint32_t step = std::min(n, p.m_offset);
        p.m_offset -= step;
        if (p.m_absolute < static_cast<int64_t>(step)) throw AssertException();
        p.m_absolute -= static_cast<int32_t>(step);
        n -= step;
    }
    *this = p;
}

void SimplifiedRichTextPosition::NextRun(bool skipEmpty) {
    RequireText();
    SimplifiedRichTextPosition p = *this;
    for (;;) {
        const SimplifiedRichTextPosition before = p;
        ++p.m_run;
        p.m_offset = 0;
        if (p.m_paragraph < m_text->ParagraphCount() && p.m_run >= m_text->RunCount(p.m_paragraph)) {
            ++p.m_paragraph;
            p.m_run = 0;
        }
        p.Clamp();
        if (!skipEmpty || p.HasRun() || p.IsAtEnd() || p.SamePlace(before)) break;
    }
    const int32_t d = Distance(*this, p);
    if (d < 0) throw AssertException();
    p.m_absolute = CheckedAbsolute(static_cast<int64_t>(m_absolute) + d);
    *this = p;
}

void SimplifiedRichTextPosition::MoveTo(uint32_t paragraph, uint32_t run, uint32_t offset) {
    RequireText();
    SimplifiedRichTextPosition p(m_text, true);
    p.Set(paragraph, run, offset, 0);
    p.Clamp();
    const int32_t d = Distance(*this, p);
    p.m_absolute = CheckedAbsolute(static_cast<int64_t>(m_absolute) + d);
    *this = p;
}

int32_t SimplifiedRichTextPosition::Distance(const SimplifiedRichTextPosition& from,
                                             const SimplifiedRichTextPosition& to) {
    if (!from.m_text || !to.m_text) throw AssertException();
    VRN::DoubleRichText text(from.m_text, to.m_text);
    const uint32_t paragraphs = text.ParagraphCount();
    if (paragraphs == 0) return 0;

    SimplifiedRichTextPosition first = from, second = to;
    first.m_text = second.m_text = &text;
    first.Clamp();
    second.Clamp();
    if (first.SamePlace(second)) return 0;

    auto before = [](const SimplifiedRichTextPosition& a, const SimplifiedRichTextPosition& b) {
        if (a.m_paragraph != b.m_paragraph) return a.m_paragraph < b.m_paragraph;
        if (a.m_run != b.m_run) return a.m_run < b.m_run;
        return a.m_offset < b.m_offset;
    };
    const bool swapped = before(second, first);
    if (swapped) std::swap(first, second);

    int64_t sum = 0;
    for (uint32_t paragraph = first.m_paragraph; paragraph <= second.m_paragraph; ++paragraph) {
        const uint32_t runs = text.RunCount(paragraph);
        const uint32_t firstRun = paragraph == first.m_paragraph ? first.m_run : 0;
        const bool lastParagraph = paragraph == second.m_paragraph;
        for (uint32_t run = firstRun; run < runs && (!lastParagraph || run <= second.m_run); ++run) {
            const bool atFirst = paragraph == first.m_paragraph && run == first.m_run;
            const bool atSecond = lastParagraph && run == second.m_run;
            const uint32_t start = atFirst ? first.m_offset : 0;
            const uint32_t end = atSecond ? second.m_offset : text.RunLength(paragraph, run);
            if (end > start) sum += end - start;
            if (sum > INT32_MAX) throw AssertException();
        }
        if (paragraph == kMax) break;
    }
    return static_cast<int32_t>(swapped ? -sum : sum);
}
