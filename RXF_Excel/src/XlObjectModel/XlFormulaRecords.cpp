// Ownership of formula bytes and of the base-formula records a formula carries.
#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"

#include <cstring>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"

void XlFormulaBytes::SetBytes(uint8_t* bytes, uint32_t size, uint16_t tokenLength) {
    if (bytes != m_bytes) delete[] m_bytes;
    m_bytes = bytes;
    m_size = bytes ? size : 0;
    m_tokenLength = tokenLength;
}

uint8_t* XlFormulaBytes::DetachBytes() {
    uint8_t* b = m_bytes;
    m_bytes = nullptr;
    m_size = 0;
    m_tokenLength = 0xFFFF;
    return b;
}

double XlFormula::NumberValue() const {
    const uint64_t bits = (uint64_t(valueHigh) << 32) | valueLow;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void XlFormula::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlFmlaString::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlShrFmla::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlArray::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }
void XlTable::Accept(XlDataModelVisitor& visitor) { visitor.Visit(*this); }

XlFormulaInfo::~XlFormulaInfo() {
    delete m_shared;
    delete m_array;
    delete m_table;
}

void XlFormulaInfo::SetSharedFormula(XlShrFmla* record) {
    if (record != m_shared) delete m_shared;
    m_shared = record;
}

void XlFormulaInfo::SetArray(XlArray* record) {
    if (record != m_array) delete m_array;
    m_array = record;
}

void XlFormulaInfo::SetTable(XlTable* record) {
    if (record != m_table) delete m_table;
    m_table = record;
}
