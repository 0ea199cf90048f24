// Positions in simplified rich texts: tests at each kind of place, clamping,
// moving by units and runs, distances, and that failed moves change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/core/SimplifiedRichTextPosition.h"

namespace {

class VectorText : public VRN::LM_AbstractSimplifiedRichText {
public:
    explicit VectorText(std::vector<std::vector<std::u16string>> paragraphs) : m_paragraphs(std::move(paragraphs)) {}
    uint32_t ParagraphCount() override { return static_cast<uint32_t>(m_paragraphs.size()); }
    uint32_t RunCount(uint32_t p) override { return p < m_paragraphs.size() ? m_paragraphs[p].size() : 0; }
    uint32_t RunLength(uint32_t p, uint32_t r) override {
        return p < m_paragraphs.size() && r < m_paragraphs[p].size() ? m_paragraphs[p][r].size() : 0;
    }
    char16_t CharAt(uint32_t p, uint32_t r, uint32_t o) override {
        return o < RunLength(p, r) ? m_paragraphs[p][r][o] : 0;
    }

private:
    std::vector<std::vector<std::u16string>> m_paragraphs;
};

// abc|defg / (no runs) / (empty run)|hi / j: ten units.
VectorText Sample() { return VectorText({{u"abc", u"defg"}, {}, {u"", u"hi"}, {u"j"}}); }

struct Place {
    uint32_t paragraph, run, offset;
    int32_t absolute;
};

void ExpectAt(const SimplifiedRichTextPosition& p, Place want, const char* what) {
    EXPECT_EQ(p.Paragraph(), want.paragraph) << what;
    EXPECT_EQ(p.Run(), want.run) << what;
    EXPECT_EQ(p.Offset(), want.offset) << what;
    EXPECT_EQ(p.Absolute(), want.absolute) << what;
}

}  // namespace

TEST(SimplifiedRichTextPosition, PlaceTests) {
    VectorText text = Sample();
    struct Case {
        Place at;
        bool onCharacter, hasRun, runEnd, paragraphEnd, end;
        char16_t character;
    } cases[] = {
        {{0, 0, 0, 0}, true, true, false, false, false, u'a'},
        {{0, 0, 3, 0}, false, true, true, false, false, 0},
        {{0, 1, 3, 0}, true, true, false, false, false, u'g'},
        {{0, 1, 4, 0}, false, true, true, true, false, 0},
        {{0, 2, 0, 0}, false, false, false, true, false, 0},
        {{1, 0, 0, 0}, false, false, false, true, false, 0},
        {{2, 0, 0, 0}, false, true, true, false, false, 0},
        {{3, 0, 0, 0}, true, true, false, false, false, u'j'},
        {{3, 0, 1, 0}, false, true, true, true, true, 0},
        {{3, 5, 0, 0}, false, false, false, true, true, 0},
        {{4, 0, 0, 0}, false, false, false, false, true, 0},
    };
    for (const auto& c : cases) {
        SimplifiedRichTextPosition p;
        p.Set(&text, c.at.paragraph, c.at.run, c.at.offset, 0);
        const std::string where =
            std::to_string(c.at.paragraph) + "/" + std::to_string(c.at.run) + "/" + std::to_string(c.at.offset);
        EXPECT_EQ(p.IsOnCharacter(), c.onCharacter) << where;
        EXPECT_EQ(p.HasRun(), c.hasRun) << where;
        EXPECT_EQ(p.IsAtRunEnd(), c.runEnd) << where;
        EXPECT_EQ(p.IsAtParagraphEnd(), c.paragraphEnd) << where;
        EXPECT_EQ(p.IsAtEnd(), c.end) << where;
        EXPECT_EQ(p.Character(), c.character) << where;
    }
    SimplifiedRichTextPosition none;
    EXPECT_TRUE(none.IsAtEnd());
    EXPECT_FALSE(none.IsOnCharacter());
    EXPECT_FALSE(none.HasRun());
    EXPECT_FALSE(none.IsAtRunEnd());
    EXPECT_FALSE(none.IsAtParagraphEnd());
    EXPECT_EQ(none.Character(), 0);
}

TEST(SimplifiedRichTextPosition, ClampPullsIntoTheText) {
    VectorText text({{u"ab"}, {u"c", u"de"}, {u"fgh"}});
    SimplifiedRichTextPosition p;
    p.Set(&text, 7, 0, 0, 11);
    p.Clamp();
    ExpectAt(p, {2, 0, 3, 11}, "paragraph past the text");
    p.Set(1, 9, 0, 0);
    p.Clamp();
    ExpectAt(p, {1, 1, 2, 0}, "run past the paragraph");
    p.Set(0, 0, 99, 0);
    p.Clamp();
    ExpectAt(p, {0, 0, 2, 0}, "offset past the run");

    VectorText empty(std::vector<std::vector<std::u16string>>{});
    p.Set(&empty, 3, 4, 5, 0);
    p.Clamp();
    ExpectAt(p, {0, 0, 0, 0}, "no paragraphs");
    VectorText noRuns(std::vector<std::vector<std::u16string>>(1));
    p.Set(&noRuns, 0, 4, 5, 0);
    p.Clamp();
    ExpectAt(p, {0, 0, 0, 0}, "no runs");
}

TEST(SimplifiedRichTextPosition, SkipFindsTheFirstCharacterOrTheEnd) {
    VectorText oneEmpty(std::vector<std::vector<std::u16string>>(1));
    SimplifiedRichTextPosition p(&oneEmpty, true);
    EXPECT_TRUE(p.IsAtEnd());
    ExpectAt(p, {0, 0, 0, 0}, "one empty paragraph");

    VectorText none(std::vector<std::vector<std::u16string>>{});
    SimplifiedRichTextPosition q(&none, true);
    EXPECT_TRUE(q.IsAtEnd());

    VectorText leading({{}, {u"", u""}, {u"", u"xy"}});
    SimplifiedRichTextPosition r(&leading, true);
    ExpectAt(r, {2, 1, 0, 0}, "past empty paragraphs and runs");
    EXPECT_EQ(r.Character(), u'x');

    VectorText allEmpty({{u""}, {}, {u"", u""}});
    SimplifiedRichTextPosition s(&allEmpty, true);
    EXPECT_TRUE(s.IsAtEnd());
    ExpectAt(s, {2, 1, 0, 0}, "nothing but empty runs");
}

TEST(SimplifiedRichTextPosition, MoveForwardAcrossRunsAndParagraphs) {
    VectorText text = Sample();
    struct Case {
        Place from;
        uint32_t n;
        Place to;
    } cases[] = {
        {{0, 0, 2, 10}, 5, {0, 1, 4, 15}},  // one unit of "abc", four of "defg"
        {{0, 0, 2, 10}, 3, {0, 1, 2, 13}},
        {{0, 0, 0, 0}, 3, {0, 0, 3, 0 + 3}},
        {{0, 0, 0, 0}, 8, {2, 1, 1, 8}},   // across a paragraph without runs and an empty run
        {{0, 0, 0, 0}, 10, {3, 0, 1, 10}},
        {{0, 0, 0, 0}, 50, {3, 0, 1, 10}},  // stops at the end, counting only what it passed
        {{2, 1, 1, 3}, 0, {2, 1, 1, 3}},
        {{0, 9, 0, 0}, 2, {2, 1, 2, 2}},   // a run index past its paragraph starts at the next one
    };
    for (const auto& c : cases) {
        SimplifiedRichTextPosition p;
        p.Set(&text, c.from.paragraph, c.from.run, c.from.offset, c.from.absolute);
        p.MoveForward(c.n);
        ExpectAt(p, c.to, ("forward " + std::to_string(c.n)).c_str());
    }
}

TEST(SimplifiedRichTextPosition, FailedForwardMovesChangeNothing) {
    VectorText text = Sample();
    SimplifiedRichTextPosition p;
    p.Set(&text, 0, 0, 7, 1);  // offset beyond its run
    EXPECT_ANY_THROW(p.MoveForward(1));
    ExpectAt(p, {0, 0, 7, 1}, "offset beyond the run");

    p.Set(0, 0, 0, INT32_MAX - 2);
    EXPECT_ANY_THROW(p.MoveForward(5));
    ExpectAt(p, {0, 0, 0, INT32_MAX - 2}, "absolute overflow");
    p.MoveForward(2);
    EXPECT_EQ(p.Absolute(), INT32_MAX);

    SimplifiedRichTextPosition none;
    EXPECT_ANY_THROW(none.MoveForward(1));
    EXPECT_ANY_THROW(none.MoveBackward(1));
    EXPECT_ANY_THROW(none.Clamp());
    EXPECT_ANY_THROW(none.NextRun(false));
    EXPECT_ANY_THROW(none.MoveTo(0, 0, 0));
    EXPECT_ANY_THROW(none.SkipToCharacter());
    EXPECT_ANY_THROW(none.StepToNextRun());
    EXPECT_ANY_THROW(SimplifiedRichTextPosition(nullptr, true));
}

TEST(SimplifiedRichTextPosition, MoveBackward) {
    VectorText text = Sample();
    struct Case {
        Place from;
        uint32_t n;
        Place to;
    } cases[] = {
        {{3, 0, 1, 10}, 1, {3, 0, 0, 9}},
        {{3, 0, 1, 10}, 2, {2, 1, 1, 8}},
        {{3, 0, 1, 10}, 4, {0, 1, 3, 6}},   // back over "hi", the empty run and the paragraph without runs
        {{3, 0, 1, 10}, 10, {0, 0, 0, 0}},
        {{3, 0, 1, 20}, 50, {0, 0, 0, 10}},  // stops at the start; the rest is dropped
        {{9, 9, 9, 10}, 1, {3, 0, 0, 9}},    // clamped first
        {{0, 1, 0, 3}, 1, {0, 0, 2, 2}},
    };
    for (const auto& c : cases) {
        SimplifiedRichTextPosition p;
        p.Set(&text, c.from.paragraph, c.from.run, c.from.offset, c.from.absolute);
        p.MoveBackward(c.n);
        ExpectAt(p, c.to, ("backward " + std::to_string(c.n)).c_str());
    }
}

TEST(SimplifiedRichTextPosition, MovingBackPastAbsoluteZeroThrowsAndChangesNothing) {
    VectorText text = Sample();
    SimplifiedRichTextPosition p;
    p.Set(&text, 3, 0, 1, 4);
    EXPECT_ANY_THROW(p.MoveBackward(10));
    ExpectAt(p, {3, 0, 1, 4}, "after the failed move");
    p.MoveBackward(4);
    ExpectAt(p, {0, 1, 3, 0}, "back exactly to absolute 0");
}

TEST(SimplifiedRichTextPosition, Distance) {
    VectorText text = Sample();
    VectorText sameContent = Sample();
    VectorText otherLengths({{u"abcd", u"defg"}, {}, {u"", u"hi"}, {u"j"}});
    auto at = [](VRN::LM_AbstractSimplifiedRichText* t, uint32_t p, uint32_t r, uint32_t o) {
        SimplifiedRichTextPosition pos;
        pos.Set(t, p, r, o, 0);
        return pos;
    };
    const SimplifiedRichTextPosition start = at(&text, 0, 0, 0);
    const SimplifiedRichTextPosition late = at(&text, 2, 1, 1);
    EXPECT_EQ(SimplifiedRichTextPosition::Distance(start, late), 8);
    EXPECT_EQ(SimplifiedRichTextPosition::Distance(late, start), -8);
    EXPECT_EQ(SimplifiedRichTextPosition::Distance(late, late), 0);
    EXPECT_EQ(SimplifiedRichTextPosition::Distance(at(&text, 0, 0, 3), at(&text, 0, 1, 0)), 0);
    EXPECT_EQ(SimplifiedRichTextPosition::Distance(at(&text, 0, 1, 1), at(&text, 0, 1, 3)), 2);
    EXPECT_EQ(SimplifiedRichTextPosition::Distance(at(&text, 0, 0, 1), at(&text, 9, 9, 9)), 9);  // clamped
    EXPECT_EQ(SimplifiedRichTextPosition::Distance(start, at(&sameContent, 3, 0, 1)), 10);

    EXPECT_ANY_THROW(SimplifiedRichTextPosition::Distance(start, at(&otherLengths, 3, 0, 1)));
    EXPECT_ANY_THROW(SimplifiedRichTextPosition::Distance(start, SimplifiedRichTextPosition()));

    VectorText empty(std::vector<std::vector<std::u16string>>{});
    EXPECT_EQ(SimplifiedRichTextPosition::Distance(at(&empty, 1, 2, 3), at(&empty, 0, 0, 0)), 0);
}

TEST(SimplifiedRichTextPosition, NextRun) {
    VectorText text = Sample();
    struct Case {
        Place from;
        bool skip;
        Place to;
    } cases[] = {
        {{0, 0, 1, 1}, false, {0, 1, 0, 3}},
        {{0, 1, 1, 4}, false, {1, 0, 0, 7}},  // into the paragraph without runs
        {{0, 1, 1, 4}, true, {2, 0, 0, 7}},   // past it, onto the empty run
        {{2, 0, 0, 7}, true, {2, 1, 0, 7}},
        {{2, 1, 1, 8}, true, {3, 0, 0, 9}},
        {{3, 0, 0, 9}, true, {3, 0, 1, 10}},  // no next run: the end of the text
    };
    for (const auto& c : cases) {
        SimplifiedRichTextPosition p;
        p.Set(&text, c.from.paragraph, c.from.run, c.from.offset, c.from.absolute);
        p.NextRun(c.skip);
        ExpectAt(p, c.to, c.skip ? "next run, skipping" : "next run");
    }
}

TEST(SimplifiedRichTextPosition, MoveToCountsTheSignedDistance) {
    VectorText text = Sample();
    SimplifiedRichTextPosition p;
    p.Set(&text, 0, 1, 1, 100);
    p.MoveTo(3, 0, 0);
    ExpectAt(p, {3, 0, 0, 105}, "forward");
    p.MoveTo(0, 0, 1);
    ExpectAt(p, {0, 0, 1, 97}, "backward");
    p.MoveTo(8, 0, 0);
    ExpectAt(p, {3, 0, 1, 106}, "clamped");

    p.Set(0, 0, 0, INT32_MAX);
    EXPECT_ANY_THROW(p.MoveTo(0, 0, 2));
    ExpectAt(p, {0, 0, 0, INT32_MAX}, "overflow leaves it unchanged");
}

TEST(SimplifiedRichTextPosition, ForwardThenBackwardAgreesWithDistance) {
    VectorText text({{u"one", u"", u"three"}, {}, {u"x"}, {u"", u"sixty"}});
    const int32_t total = SimplifiedRichTextPosition::Distance(SimplifiedRichTextPosition(&text),
                                                               [&] {
                                                                   SimplifiedRichTextPosition e(&text);
                                                                   e.Set(99, 0, 0, 0);
                                                                   return e;
                                                               }());
    ASSERT_EQ(total, 14);
    for (uint32_t n = 0; n <= 16; ++n) {
        SimplifiedRichTextPosition p(&text);
        p.MoveForward(n);
        const int32_t expected = static_cast<int32_t>(std::min<uint32_t>(n, 14));
        EXPECT_EQ(p.Absolute(), expected) << n;
        EXPECT_EQ(SimplifiedRichTextPosition::Distance(SimplifiedRichTextPosition(&text), p), expected) << n;
        p.MoveBackward(n);
        EXPECT_EQ(p.Absolute(), 0) << n;
    }
}
