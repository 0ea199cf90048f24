// Guide formula operations, special operands, stretch limits and the mapping of
// geometry coordinates into device coordinates. Integer arithmetic is done in 64
// bits and saturated, so no formula overflows; zero-sized rectangles map every
// coordinate to the target's edge instead of dividing by zero.
#include "RXF_officecommon/src/officeart/EshGeometryEvaluator.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshPropertyGroups.h"
#include "base/core/CsException.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int32_t kNoLimo = static_cast<int32_t>(0x80000000u);

int32_t Saturate(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

double Radians(double degrees) { return degrees / 180.0 * kPi; }

}  // namespace

int32_t EshTruncToInt32(double v) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

void EshGeometryEvaluator::Init(EshGeometryProperties* geometry, const CsRect<long>& target,
                                const CsRect<long>& space) {
    m_geometry = geometry;
    m_target = target;
    m_space = space;
    m_vertices = nullptr;
    m_cursor = 0;
    m_results.RemoveAll();
    m_xStretch = m_yStretch = 0;
}

bool EshGeometryEvaluator::HasXLimo() const { return m_geometry && m_geometry->xLimo != kNoLimo; }
bool EshGeometryEvaluator::HasYLimo() const { return m_geometry && m_geometry->yLimo != kNoLimo; }

EshTablePropVal<EshPathCommand>* EshGeometryEvaluator::Segments() {
    if (!m_geometry) throw CsException(CsError::MissingObject);
    return m_geometry->GetSegments();
}

EshPathParamTable* EshGeometryEvaluator::Prepare() {
    if (!m_geometry) throw CsException(CsError::MissingObject);
    const int64_t w = static_cast<int64_t>(m_target.right()) - m_target.left();
    const int64_t h = static_cast<int64_t>(m_target.bottom()) - m_target.top();
    const int64_t gw = static_cast<int64_t>(m_space.right()) - m_space.left();
    const int64_t gh = static_cast<int64_t>(m_space.bottom()) - m_space.top();
    if (h != 0 && gh != 0 && w != 0) {
        const bool wider = std::fabs(static_cast<double>(w) / h) > std::fabs(static_cast<double>(gw) / gh);
        if (wider && HasXLimo()) {
            m_xStretch = Saturate(std::llabs((w * gh) / h) - std::llabs(gw));
            m_space.right() = Saturate(static_cast<int64_t>(m_space.right()) + m_xStretch);
        } else if (!wider && HasYLimo()) {
            m_yStretch = Saturate(std::llabs((gw * h) / w) - std::llabs(gh));
            m_space.bottom() = Saturate(static_cast<int64_t>(m_space.bottom()) + m_yStretch);
        }
    }
    EvaluateFormulas();
    m_vertices = m_geometry->GetVertices();
    return m_vertices;
}

int32_t EshGeometryEvaluator::OperandValue(const EshFormula::Operand& op) const {
    switch (op.kind) {
        case EshFormula::Literal:
            return op.value;
        case EshFormula::AdjustValue:
            if (op.value >= 10) throw CsException(EshError::MalformedGeometry);
            return m_geometry->adjustValues[op.value];
        case EshFormula::Guide:
            if (op.value >= m_results.GetCount()) throw CsException(EshError::MalformedGeometry);
            return static_cast<int32_t>(m_results[op.value]);
        case EshFormula::Special: {
            const int64_t l = m_space.left(), t = m_space.top(), r = m_space.right(), b = m_space.bottom();
            switch (op.value) {
                case 0x0140: return Saturate(std::llabs(l + r) / 2);
                case 0x0141: return Saturate(std::llabs(t + b) / 2);
                case 0x0142: return Saturate(std::llabs(r - l));
                case 0x0143: return Saturate(std::llabs(b - t));
                case 0x0153: return m_geometry->xLimo;
                case 0x0154: return m_geometry->yLimo;
                default: return 0;
            }
        }
        default:
            return 0;
    }
}

long EshGeometryEvaluator::Evaluate(const EshFormula& f) const {
    const int64_t a = OperandValue(f.operands[0]);
    const int64_t b = OperandValue(f.operands[1]);
    const int64_t c = OperandValue(f.operands[2]);
    const double da = static_cast<double>(a), db = static_cast<double>(b), dc = static_cast<double>(c);
    switch (f.operation) {
        case 0: return Saturate(a + b - c);
        case 1: return Saturate(c != 0 ? (a * b) / c : a * b);
        case 2: return Saturate((a + b) / 2);
        case 3: return Saturate(std::llabs(a));
        case 4: return a < b ? a : b;
        case 5: return a > b ? a : b;
        case 6: return a > 0 ? b : c;
        case 7: return EshTruncToInt32(std::sqrt(da * da + db * db + dc * dc));
        case 8: return Saturate(static_cast<int64_t>(EshTruncToInt32(std::atan2(db, da) * 180.0 / kPi)) * 65536);
        case 9: return EshTruncToInt32(da * std::sin(Radians(db / 65536.0)));
        case 10: return EshTruncToInt32(da * std::cos(Radians(db / 65536.0)));
        case 11: return EshTruncToInt32(da * std::cos(std::atan2(dc, db)));
        case 12: return EshTruncToInt32(da * std::sin(std::atan2(dc, db)));
        case 13: return a < 0 ? 0 : EshTruncToInt32(std::sqrt(da));
        case 14: return Saturate(a + b * 65536 - c * 65536);
        case 15:
            if (b == 0 || std::llabs(a) > std::llabs(b)) return 0;
            return EshTruncToInt32(dc * std::sqrt(1.0 - (da / db) * (da / db)));
        case 16: return EshTruncToInt32(da * std::tan(Radians(static_cast<double>(b / 65536))));
        default: return 0;
    }
}

void EshGeometryEvaluator::EvaluateFormulas() {
    EshTablePropVal<EshFormula>* guides = m_geometry ? m_geometry->GetGuides() : nullptr;
    const uint32_t n = guides ? guides->GetCount() : 0;
    // A formula read before it is computed in this pass reads 0.
    m_results.RemoveAll();
    for (uint32_t i = 0; i < n; ++i) m_results.Append(0);
    for (uint32_t i = 0; i < n; ++i) {
        const EshFormula& f = guides->At(i);
        if (f.operation > 16) continue;
        m_results[i] = Evaluate(f);
    }
}

int32_t EshGeometryEvaluator::NextCoordinate(bool stretch) {
    if (!m_vertices) throw CsException(CsError::IndexOutOfRange);
    const EshComputedValue& v = m_vertices->At(static_cast<uint32_t>(m_cursor));
    ++m_cursor;
    const bool isX = (m_cursor & 1) != 0;
    if (v.isGuide) {
        if (v.value >= 0 && static_cast<uint32_t>(v.value) < m_results.GetCount())
            return static_cast<int32_t>(m_results[static_cast<uint32_t>(v.value)]);
        return 0;
    }
    if (!stretch) return v.value;
    if (isX && HasXLimo() && v.value > m_geometry->xLimo) return Saturate(static_cast<int64_t>(v.value) + m_xStretch);
    if (!isX && HasYLimo() && v.value > m_geometry->yLimo) return Saturate(static_cast<int64_t>(v.value) + m_yStretch);
    return v.value;
}

int32_t EshGeometryEvaluator::NextMappedCoordinate() {
    const int32_t v = NextCoordinate(true);
    const bool isX = (m_cursor & 1) != 0;
    const double targetStart = isX ? m_target.left() : m_target.top();
    const double targetSize = isX ? static_cast<double>(m_target.right()) - m_target.left()
                                  : static_cast<double>(m_target.bottom()) - m_target.top();
    const double spaceStart = isX ? m_space.left() : m_space.top();
    const double spaceSize = isX ? static_cast<double>(m_space.right()) - m_space.left()
                                 : static_cast<double>(m_space.bottom()) - m_space.top();
    if (targetSize == 0 || spaceSize == 0) return EshTruncToInt32(targetStart);
    return EshTruncToInt32(targetStart + (v - spaceStart) / spaceSize * targetSize);
}

CsPoint<double> EshGeometryEvaluator::NextPoint() {
    CsPoint<double> p;
    NextPoint(p);
    return p;
}

void EshGeometryEvaluator::NextPoint(CsPoint<double>& out) {
    const int32_t x = NextMappedCoordinate();
    const int32_t y = NextMappedCoordinate();
    out.Set(x, y);
}

CsRect<long> EshGeometryEvaluator::NextRect() {
    const long left = NextMappedCoordinate();
    const long top = NextMappedCoordinate();
    const long right = NextMappedCoordinate();
    const long bottom = NextMappedCoordinate();
    return CsRect<long>(left, top, right, bottom);
}
