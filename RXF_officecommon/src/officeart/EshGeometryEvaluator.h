// Evaluation of one shape's geometry for drawing: guide formulas computed once in
// index order, formula and adjust references resolved, the stretch limits applied
// and vertex coordinates handed out one by one, mapped from the geometry space
// into the shape's device rectangle.
#pragma once

#include <cstdint>

#include "RXF_officecommon/src/officeart/EshPropVal.h"
#include "base/core/ChVector.h"
#include "base/core/CsGeometry.h"

class EshGeometryProperties;

// A double as a 32-bit integer: truncated toward zero, saturated outside the
// range, 0 for a value that is not a number.
int32_t EshTruncToInt32(double v);

class EshGeometryEvaluator {
public:
    EshGeometryEvaluator() : m_results(10) {}

    // The geometry (not owned), the shape's device rectangle and its coordinate
    // space (for a shape, the geometry rectangle).
    void Init(EshGeometryProperties* geometry, const CsRect<long>& target, const CsRect<long>& space);
    // The segments, built from the vertices when the shape has none.
    EshTablePropVal<EshPathCommand>* Segments();
    // Applies the stretch limits, evaluates the formulas and attaches the vertices.
    EshPathParamTable* Prepare();
    void EvaluateFormulas();
    int32_t OperandValue(const EshFormula::Operand& operand) const;

    int32_t NextCoordinate(bool stretch);
    int32_t NextMappedCoordinate();
    CsPoint<double> NextPoint();
    void NextPoint(CsPoint<double>& out);
    CsRect<long> NextRect();
    int32_t NextRawValue() { return NextCoordinate(false); }

    const CsRect<long>& GetSpace() const { return m_space; }
    const CsRect<long>& GetTarget() const { return m_target; }
    int32_t GetXStretch() const { return m_xStretch; }
    int32_t GetYStretch() const { return m_yStretch; }
    const ChVector<long>& GetResults() const { return m_results; }

private:
    bool HasXLimo() const;
    bool HasYLimo() const;
    long Evaluate(const EshFormula& f) const;

    EshGeometryProperties* m_geometry = nullptr;
    CsRect<long> m_target;
    CsRect<long> m_space;
    EshPathParamTable* m_vertices = nullptr;
    int32_t m_cursor = 0;
    ChVector<long> m_results;
    int32_t m_xStretch = 0;
    int32_t m_yStretch = 0;
};
