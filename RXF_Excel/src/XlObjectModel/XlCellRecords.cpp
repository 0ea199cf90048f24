// Cell records' owned arrays and strings, RK packing, and the cell value's setters.
#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"

#include <cmath>
#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"

namespace {
uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double FromBits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// x as an integer in the RK integer range, when it is one exactly.
bool ThirtyBitInteger(double x, int32_t& n) {
    if (!std::isfinite(x)) return false;
    const double t = std::trunc(x);
    if (t != x) return false;
    if (t < -536870912.0 || t >= 536870912.0) return false;
    n = int32_t(t);
    return true;
}
}  // namespace

double RkToDouble(int32_t rk) {
    double d;
    if (rk & 2) {
        d = double(rk >> 2);
    } else {
        d = FromBits(uint64_t(uint32_t(rk) & 0xFFFFFFFCu) << 32);
    }
    if (rk & 1) d /= 100.0;
    return d;
}

int32_t DoubleToRk(double x) {
    const uint64_t b = Bits(x);
    const uint32_t hi = uint32_t(b >> 32), lo = uint32_t(b);
    if (lo == 0 && (hi & 3) == 0) return int32_t(hi);
    int32_t n;
    if ((lo & 0xFFFF) == 0 && ThirtyBitInteger(x, n)) return int32_t((uint32_t(n) << 2) | 2);
    const double y = x * 100.0;
    const uint64_t yb = Bits(y);
    const uint32_t yhi = uint32_t(yb >> 32), ylo = uint32_t(yb);
    if (ylo == 0 && (yhi & 3) == 0) return int32_t(yhi | 1);
    if (ThirtyBitInteger(y, n)) return int32_t((uint32_t(n) << 2) | 3);
    return 1;
}

void XlMulBlank::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlMulBlank::SetXfs(uint16_t* xfs, uint32_t count) {
    if (xfs != m_xfs) delete[] m_xfs;
    m_xfs = xfs;
    m_count = xfs ? count : 0;
}

XlMulRk::~XlMulRk() {
    delete[] m_rks;
    delete[] m_xfs;
}

void XlMulRk::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlMulRk::SetCells(int32_t* rks, uint16_t* xfs, uint32_t count) {
    if (rks != m_rks) delete[] m_rks;
    if (xfs != m_xfs) delete[] m_xfs;
    m_rks = rks;
    m_xfs = xfs;
    m_count = (rks && xfs) ? count : 0;
}

void XlLabel::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlLabel::SetString(XlString* s) {
    if (s != m_string) delete m_string;
    m_string = s;
}

uint16_t XlLabel::ComputeLength() const { return uint16_t(m_string ? 6 + m_string->ComputeLength() : 8); }

XlRString::~XlRString() {
    delete m_string;
    ClearRuns();
}

void XlRString::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

void XlRString::SetString(XlString* s) {
    if (s != m_string) delete m_string;
    m_string = s;
}

void XlRString::AddRun(uint8_t firstChar, uint8_t font) {
    XlShortRun* run = new XlShortRun{firstChar, font};
    try {
        m_runs.Append(run);
    } catch (...) {
        delete run;
        throw;
    }
}

void XlRString::ClearRuns() {
    for (XlShortRun* r : m_runs) delete r;
    m_runs.RemoveAll();
}

void XlCell::ClearValue() {
    if (m_ownsString) delete m_string;
    m_string = nullptr;
    m_ownsString = 0;
    m_kind = XlCellKind::None;
    m_number = 0;
    m_error = 255;
    m_boolean = 0;
}

void XlCell::ClearFormula() {
    if (m_ownsFormula) delete m_formula;
    m_formula = nullptr;
    m_ownsFormula = 0;
}

void XlCell::SetBlank() {
    ClearValue();
    m_kind = XlCellKind::Blank;
}

void XlCell::SetBoolean(uint8_t value) {
    ClearValue();
    m_kind = XlCellKind::Boolean;
    m_boolean = value;
}

void XlCell::SetError(int32_t code) {
    ClearValue();
    m_kind = XlCellKind::Error;
    m_error = code;
}

void XlCell::SetNumber(double value) {
    ClearValue();
    m_kind = XlCellKind::Number;
    m_number = value;
}

void XlCell::SetString(XlString* s) {
    if (s == m_string) {
        m_ownsString = 1;
        m_kind = XlCellKind::String;
        return;
    }
    ClearValue();
    m_string = s;
    m_ownsString = 1;
    m_kind = XlCellKind::String;
}

void XlCell::SetFormulaInfo(XlFormulaInfo* f) {
    if (f != m_formula && m_ownsFormula) delete m_formula;
    m_formula = f;
    m_ownsFormula = 1;
}
