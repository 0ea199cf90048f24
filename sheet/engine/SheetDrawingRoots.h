// The drawing root and the chart collection that every worksheet carries. The
// charts keep their records in stacking order and answer which overlap a range;
// the drawing group is filled in by the drawing model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/core/SmartPtr.h"
#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

// Root group of a worksheet's drawing objects.
class TL_GroupShape {
public:
    virtual ~TL_GroupShape() = default;
};

// The drawn form of a chart, shared with whatever shows it.
class TL_ChartDrawing : public VRN::RefCount {
public:
    virtual ~TL_ChartDrawing() = default;
};

struct TL_ChartSeries {
    std::u16string m_name;
    std::u16string m_categories;
    std::u16string m_values;
    std::vector<std::u16string> m_points;
};

// One chart placed on a sheet: the cells it covers and its stacking order.
struct TL_Chart {
    int32_t m_nFirstColumn = 0;
    int32_t m_nFirstRow = 0;
    int32_t m_nLastColumn = 0;
    int32_t m_nLastRow = 0;
    int32_t m_nOrder = 0;
    std::vector<TL_ChartSeries> m_series;
    Smart_ptr<TL_ChartDrawing> m_drawing;
};

class ICharts {
public:
    virtual ~ICharts() = default;
    // Takes ownership; a null chart is ignored.
    virtual void AddChart(TL_Chart* chart) = 0;
    // The charts whose cells overlap range, in collection order (still owned here).
    virtual std::vector<TL_Chart*> FindCharts(const TCellRange& range) = 0;
    virtual std::vector<TL_Chart*> GetAllCharts() = 0;
    virtual int GetChartCount() = 0;
};

// Charts in descending stacking order; among equal orders the newest first.
class TL_Charts : public ICharts {
public:
    TL_Charts() = default;
    ~TL_Charts() override;
    TL_Charts(const TL_Charts&) = delete;
    TL_Charts& operator=(const TL_Charts&) = delete;

    void AddChart(TL_Chart* chart) override;
    std::vector<TL_Chart*> FindCharts(const TCellRange& range) override;
    std::vector<TL_Chart*> GetAllCharts() override { return m_charts; }
    int GetChartCount() override { return static_cast<int>(m_charts.size()); }

private:
    std::vector<TL_Chart*> m_charts;
};

}  // namespace VRN::TL_Engine
