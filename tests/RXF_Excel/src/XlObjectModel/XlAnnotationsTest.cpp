// Range annotations: a hyperlink's target dropped with a change of kind, label
// ranges that are only lent, and the tables that hold DV and HLINK records.
#include <gtest/gtest.h>

#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "base/core/CsException.h"

namespace {
XlString* Text(const char* s) {
    auto* t = new XlString();
    t->SetAnsiText(s);
    return t;
}
}  // namespace

TEST(XlHLink, ANewKindDropsTheTarget) {
    XlHLink link(XlHeader(0x01B8, 0, 9));
    EXPECT_EQ(link.Kind(), XlHLinkKind::None);
    link.SetKind(XlHLinkKind::File);
    link.SetTarget(Text("C:\\data\\book.xls"));
    link.SetShortPath(Text("BOOK.XLS"));
    link.upLevels = 2;
    link.SetDisplayName(Text("Book"));
    link.SetKind(XlHLinkKind::StringMoniker);
    EXPECT_EQ(link.Target(), nullptr);
    EXPECT_EQ(link.ShortPath(), nullptr);
    EXPECT_EQ(link.upLevels, 0);
    ASSERT_NE(link.DisplayName(), nullptr);  // not part of the target
}

TEST(XlLabelRanges, LentRangesOutliveTheRecord) {
    std::unique_ptr<XlRef> row(new XlRef()), column(new XlRef());
    {
        XlLabelRanges ranges(XlHeader(0x015F, 0, 9));
        ranges.AddRowRange(row.get());
        ranges.AddColumnRange(column.get());
        EXPECT_THROW(ranges.AddRowRange(nullptr), CsException);
        EXPECT_THROW(ranges.GetColumnRange(1), CsException);
        ranges.ownsRowRanges = 0;
        ranges.ownsColumnRanges = 0;
    }
    row->firstRow = 3;  // still alive
    column->firstColumn = 4;
}

TEST(XlDataValidity, TablesHoldTheirRecords) {
    XlDataValidityTable table;
    auto* dv = new XlDV(XlHeader(0x01BE, 0, 8));
    dv->comparison = 0 + 1;  // between, as read
    dv->SetFormula1(dv->NewFormula());
    dv->Formula1()->SetFormula(new uint8_t[3]{0x1E, 5, 0}, 3);
    EXPECT_EQ(dv->Formula1()->RecordNumber(), 0x00F9);
    EXPECT_EQ(dv->Formula1()->Version(), 8);
    dv->SetPromptTitle(Text("Enter"));
    dv->AddRef(new XlRef());
    EXPECT_THROW(dv->GetRef(1), CsException);
    table.Add(dv);
    table.SetDVal(new XlDVal(XlHeader(0x01B2, 18, 9)));
    EXPECT_EQ(table.Count(), 1u);
    XlHyperlinkTable links;
    links.Add(new XlHLink(XlHeader(0x01B8, 0, 9)));
    links.Add(new XlHLinkToolTip(XlHeader(0x0800, 0, 9)));
    EXPECT_EQ(links.Count(), 2u);
    EXPECT_EQ(links.Record(1)->RecordNumber(), 0x0800);
}
