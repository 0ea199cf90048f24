// The drawing root and the chart collection that every worksheet carries. The
// root is a group of the common drawing model over the spreadsheet's shape base;
// the charts keep their records in stacking order and answer which overlap a range.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/core/SmartPtr.h"
#include "drawing/model/LM_GroupShape.h"
#include "drawing/model/LM_OpaqueData.h"
#include "sheet/engine/CellRef.h"

namespace VRN::TL_Engine {

class TL_ShapeBase;
class TL_GroupShape;

// What a shape's owner hangs on it; owners derive their own kinds.
class TL_ShapeAttachment {
public:
    virtual ~TL_ShapeAttachment() = default;
};

// One operation per kind of shape. The fallback takes shapes of kinds that have
// no operation of their own; the group operation comes fourth in the table,
// after the destructor pair and the fallback.
class TL_ShapeVisitor {
public:
    virtual ~TL_ShapeVisitor() = default;
    virtual void Visit(TL_ShapeBase&) {}
    virtual void Visit(TL_GroupShape&) {}
};

class TL_ShapeConstVisitor {
public:
    virtual ~TL_ShapeConstVisitor() = default;
    virtual void Visit(const TL_ShapeBase&) {}
    virtual void Visit(const TL_GroupShape&) {}
};

// Base of the spreadsheet's shapes. The opaque data keeps what a file filter read
// of the shape without parsing it.
class TL_ShapeBase : public virtual LM_DOM::LM_OpaqueDataHolder {
public:
    TL_ShapeBase() = default;
    TL_ShapeBase(const TL_ShapeBase&) = delete;
    TL_ShapeBase& operator=(const TL_ShapeBase&) = delete;

    virtual void Accept(TL_ShapeVisitor& visitor) = 0;
    virtual void Accept(TL_ShapeConstVisitor& visitor) const = 0;
    virtual ~TL_ShapeBase() = default;
    // The attached object, still owned by the shape; null when none.
    virtual TL_ShapeAttachment* GetAttachment() const { return m_attachment.get(); }
    // Shares attachment, dropping the previous one.
    virtual void SetAttachment(std::shared_ptr<TL_ShapeAttachment> attachment) {
        m_attachment = std::move(attachment);
    }

private:
    std::shared_ptr<TL_ShapeAttachment> m_attachment;
};

// A group of spreadsheet shapes; every worksheet's drawing root is one. It owns
// its children through their shared pointers.
class TL_GroupShape : public TL_ShapeBase, public LM_DOM::LM_GroupShape<TL_ShapeBase> {
public:
    TL_GroupShape() = default;
    ~TL_GroupShape() override = default;

    void Accept(TL_ShapeVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(TL_ShapeConstVisitor& visitor) const override { visitor.Visit(*this); }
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
