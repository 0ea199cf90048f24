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

int32_t XlFormula::KindOf(uint32_t low, uint32_t high) {
    if ((high >> 16) != 0xFFFF) return kNumber;
    switch (low & 0xFF) {
        case 0: return kString;
        case 2: return kError;
        case 3: return kEmptyString;
        default: return kBoolean;
    }
}

void XlFormula::SetValue(uint32_t low, uint32_t high) {
    valueLow = low;
    valueHigh = high;
    resultKind = KindOf(low, high);
}

void XlFormula::SetNumber(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    valueLow = uint32_t(bits);
    valueHigh = uint32_t(bits >> 32);
    resultKind = kNumber;
}

void XlFormula::SetBoolean(bool value) {
    valueLow = 1u | (value ? 1u : 0u) << 16;
    valueHigh = 0xFFFF0000u;
    resultKind = kBoolean;
}

void XlFormula::SetError(uint16_t code) {
    valueLow = 2u | uint32_t(code) << 16;
    valueHigh = 0xFFFF0000u;
    resultKind = kError;
}

void XlFormula::SetEmptyString() {
    valueLow = 3u;
    valueHigh = 0xFFFF0000u;
    resultKind = kEmptyString;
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
