// A worksheet's chart collection: stacking order, the overlap query and the
// drawing objects released with their charts.
#include <gtest/gtest.h>

#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/SheetDrawingRoots.h"

using namespace VRN::TL_Engine;

namespace {

TL_Chart* Chart(int order, int c1 = 0, int r1 = 0, int c2 = 0, int r2 = 0) {
    auto* c = new TL_Chart;
    c->m_nOrder = order;
    c->m_nFirstColumn = c1;
    c->m_nFirstRow = r1;
    c->m_nLastColumn = c2;
    c->m_nLastRow = r2;
    return c;
}

std::vector<int> Orders(const std::vector<TL_Chart*>& charts) {
    std::vector<int> out;
    for (TL_Chart* c : charts) out.push_back(c->m_nOrder);
    return out;
}

struct CountedDrawing : TL_ChartDrawing {
    static int& Alive() {
        static int n = 0;
        return n;
    }
    CountedDrawing() { ++Alive(); }
    ~CountedDrawing() override { --Alive(); }
};

TEST(SheetCharts, StackingOrder) {
    TL_Charts charts;
    EXPECT_EQ(charts.GetChartCount(), 0);
    EXPECT_TRUE(charts.GetAllCharts().empty());
    TL_Chart* first2 = Chart(2);
    charts.AddChart(Chart(1));
    charts.AddChart(Chart(3));
    charts.AddChart(first2);
    EXPECT_EQ(Orders(charts.GetAllCharts()), (std::vector<int>{3, 2, 1}));
    TL_Chart* second2 = Chart(2);
    charts.AddChart(second2);
    charts.AddChart(nullptr);
    std::vector<TL_Chart*> all = charts.GetAllCharts();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1], second2);  // the newest of equal orders comes first
    EXPECT_EQ(all[2], first2);
}

TEST(SheetCharts, Overlap) {
    TL_Charts charts;
    charts.AddChart(Chart(1, 1, 1, 3, 3));  // B2:D4
    struct Case {
        TCellRange range;
        bool found;
    } cases[] = {
        {TCellRange(3, 3, 8, 5), true},    // D4:F9 shares the corner cell
        {TCellRange(2, 2, 2, 2), true},    // C3 inside the chart
        {TCellRange(4, 4, 8, 5), false},   // E5:F9
        {TCellRange(0, 2, 9, 2), true},    // a column crossing it
        {TCellRange(2, 0, 2, 9), true},    // a row crossing it
        {TCellRange(0, 0, 9, 9), true},    // around it
        {TCellRange(0, 0, 0, 9), false},   // the row above
    };
    for (const Case& c : cases)
        EXPECT_EQ(charts.FindCharts(c.range).size(), c.found ? 1u : 0u)
            << c.range.m_tl.m_nRow << "," << c.range.m_tl.m_nCol;
}

TEST(SheetCharts, ChartsAndTheirDrawingsGoWithTheSheet) {
    {
        CSpreadSheet sheet(nullptr, 0);
        TL_Charts* charts = sheet.GetCharts();
        EXPECT_EQ(sheet.GetCharts(), charts);
        TL_Chart* c = Chart(1);
        c->m_drawing = VRN::Smart_ptr<TL_ChartDrawing>(new CountedDrawing);
        c->m_series.push_back({u"name", u"A1:A3", u"B1:B3", {u"1", u"2"}});
        charts->AddChart(c);
        EXPECT_EQ(CountedDrawing::Alive(), 1);
    }
    EXPECT_EQ(CountedDrawing::Alive(), 0);
}

}  // namespace
