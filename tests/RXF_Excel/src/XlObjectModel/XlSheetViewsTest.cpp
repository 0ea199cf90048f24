// Sheet views: WINDOW2 layouts by length and version, a default pane that no
// visitor sees, selections of one pane gathered, and a reset table.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "RXF_Excel/src/XlObjectModel/XlSheetViews.h"
#include "base/core/CsException.h"

TEST(XlWindow2, LayoutFollowsLengthAndVersion) {
    struct Case {
        uint8_t version;
        int32_t length;
        int32_t result;  // the version afterwards, or -1 for 8003
    } cases[] = {
        {9, 18, 9}, {9, 14, 0}, {9, 10, 8}, {9, 12, -1}, {0, 14, 0}, {0, 10, -1},
        {2, 10, 2}, {4, 10, 4}, {8, 10, 8}, {8, 18, -1}, {7, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.version) << "/" << c.length);
        XlWindow2 w(XlHeader(0x023E, c.length, c.version));
        if (c.result < 0) {
            try {
                w.ResolveLayout();
                FAIL();
            } catch (const CsException& e) {
                EXPECT_EQ(e.code, 8003);
            }
        } else {
            w.ResolveLayout();
            EXPECT_EQ(w.Version(), c.result);
        }
    }
}

namespace {
struct PaneCounter : XlEmptyDataModelVisitor {
    int panes = 0;
    void Visit(XlPane&) override { ++panes; }
};
}  // namespace

TEST(XlPane, DefaultPaneIsNotVisitedAndSplitKinds) {
    PaneCounter v;
    XlPane pane;
    pane.Accept(v);
    EXPECT_EQ(v.panes, 0);
    EXPECT_EQ(pane.GetSplitKind(), 0);
    void (*changes[])(XlPane&) = {
        [](XlPane& p) { p.horizontalSplit = 0; }, [](XlPane& p) { p.verticalSplit = 3; },
        [](XlPane& p) { p.topRow = 1; },          [](XlPane& p) { p.leftColumn = 1; },
        [](XlPane& p) { p.activePane = 0; },
    };
    for (auto change : changes) {
        XlPane p;
        change(p);
        p.Accept(v);
    }
    EXPECT_EQ(v.panes, 5);
    XlPane split;
    split.verticalSplit = 5;
    EXPECT_EQ(split.GetSplitKind(), 3);
    split.verticalSplit = 0;
    EXPECT_EQ(split.GetSplitKind(), 1);
    split.verticalSplit = 7;
    split.horizontalSplit = 0;
    EXPECT_EQ(split.GetSplitKind(), 2);
}

TEST(XlSheetPresentation, SelectionsOfOnePaneAreGatheredInOrder) {
    XlSheetPresentation p;
    for (uint16_t k = 0; k < 2; ++k) {
        auto* s = new XlSelection();
        s->pane = XlPaneId::BottomLeft;
        for (uint16_t i = 0; i < 2; ++i) {
            auto* r = new XlRef(true);
            r->firstRow = uint16_t(10 * k + i);
            s->AddRef(r);
        }
        p.AddSelection(s);
    }
    XlSelection* gathered = p.GetSelection(XlPaneId::BottomLeft);
    ASSERT_NE(gathered, nullptr);
    ASSERT_EQ(gathered->RefCount(), 4u);
    EXPECT_EQ(gathered->GetRef(0)->firstRow, 0);
    EXPECT_EQ(gathered->GetRef(3)->firstRow, 11);
    EXPECT_EQ(p.GetSelection(9), p.GetSelection(3));
    EXPECT_THROW(gathered->AddRef(nullptr), CsException);
    p.AddSelection(nullptr);
}

TEST(XlSheetPresentationTable, ResetLeavesOneDefaultWindow) {
    XlSheetPresentationTable t;
    for (int i = 0; i < 3; ++i) {
        auto* p = new XlSheetPresentation();
        p->SetPane(new XlPane());
        p->SetScl(new XlScl(XlHeader(0x00A0, 4, 9)));
        t.AddPresentation(p);
    }
    t.SetDrawingSelection(new XlGenericRecord(XlHeader(0x00ED, 0, 9)));
    t.Reset();
    ASSERT_EQ(t.PresentationCount(), 1u);
    XlSheetPresentation* p = t.GetPresentation(0);
    ASSERT_NE(p->Window2(), nullptr);
    EXPECT_EQ(p->Window2()->headerColor, 64u);
    EXPECT_EQ(p->Window2()->showGridlines, 1);
    EXPECT_EQ(p->Window2()->Length(), 18);
    EXPECT_EQ(p->Scl(), nullptr);
    EXPECT_EQ(p->Pane(), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->GetSelection(i), nullptr);
    EXPECT_EQ(t.DrawingSelection(), nullptr);
    EXPECT_THROW(t.GetPresentation(1), CsException);
    EXPECT_THROW(t.AddPresentation(nullptr), CsException);
}
