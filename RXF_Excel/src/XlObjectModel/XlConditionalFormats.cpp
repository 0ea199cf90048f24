// Conditional formats: owned blocks, ranges and formula arrays.
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "base/core/CsException.h"

void XlCondFmt::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlCf::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlDXf::~XlDXf() {
    delete m_userFormat;
    delete m_font;
    delete m_alignment;
    delete m_borders;
    delete m_pattern;
    delete m_protection;
}

XlCondFmt::~XlCondFmt() {
    ClearRefs();
    delete m_bound;
}

void XlCondFmt::AddRef(XlRef* r) {
    if (!r) throw CsException(CsError::MissingObject);
    m_ranges.Append(r);
}

void XlCondFmt::ClearRefs() {
    for (XlRef* r : m_ranges) delete r;
    m_ranges.RemoveAll();
}

XlCf::~XlCf() {
    delete m_dxf;
    delete[] m_formula1;
    delete[] m_formula2;
}

void XlCf::SetFormula1(uint8_t* bytes) {
    if (bytes != m_formula1) delete[] m_formula1;
    m_formula1 = bytes;
}

void XlCf::SetFormula2(uint8_t* bytes) {
    if (bytes != m_formula2) delete[] m_formula2;
    m_formula2 = bytes;
}

void XlConditionalFormatTable::AddFormat(XlConditionalFormat* f) {
    if (!f) throw CsException(CsError::MissingObject);
    m_formats.Append(f);
}

void XlConditionalFormatTable::Clear() {
    for (XlConditionalFormat* f : m_formats) delete f;
    m_formats.RemoveAll();
}
