// A worksheet's chart collection: insertion by stacking order and the overlap
// test of a chart's cells with a range.
#include "sheet/engine/SheetDrawingRoots.h"

namespace VRN::TL_Engine {

namespace {
bool Within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
}  // namespace

TL_Charts::~TL_Charts() {
    for (TL_Chart* c : m_charts) delete c;
}

void TL_Charts::AddChart(TL_Chart* chart) {
    if (!chart) return;
    auto at = m_charts.begin();
    while (at != m_charts.end() && (*at)->m_nOrder > chart->m_nOrder) ++at;
    try {
        m_charts.insert(at, chart);
    } catch (...) {
        delete chart;
        throw;
    }
}

std::vector<TL_Chart*> TL_Charts::FindCharts(const TCellRange& range) {
    const int32_t C1 = range.m_tl.m_nCol, C2 = range.m_br.m_nCol, R1 = range.m_tl.m_nRow, R2 = range.m_br.m_nRow;
    std::vector<TL_Chart*> found;
    for (TL_Chart* c : m_charts) {
        const int32_t c1 = c->m_nFirstColumn, c2 = c->m_nLastColumn, r1 = c->m_nFirstRow, r2 = c->m_nLastRow;
        bool corner = (Within(c1, C1, C2) || Within(c2, C1, C2)) && (Within(r1, R1, R2) || Within(r2, R1, R2));
        bool rangeInside = Within(C1, c1, c2) && Within(C2, c1, c2) && Within(R1, r1, r2) && Within(R2, r1, r2);
        bool columnEdge = (Within(c1, C1, C2) || Within(c2, C1, C2)) && r1 <= R1 && r2 >= R2;
        bool rowEdge = (Within(r1, R1, R2) || Within(r2, R1, R2)) && c1 <= C1 && c2 >= C2;
        if (corner || rangeInside || columnEdge || rowEdge) found.push_back(c);
    }
    return found;
}

}  // namespace VRN::TL_Engine
