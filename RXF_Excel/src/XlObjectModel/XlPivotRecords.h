// Pivot-table records. For now the formula holder SXFMLA, which data validation
// also uses for its two formulas, and SXSTRING, which external queries use too.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

class XlSxString : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00CD;
    explicit XlSxString(const XlHeader& header) : XlRecord(header) {}
    ~XlSxString() override { delete m_string; }
    void Accept(XlDataModelVisitor& visitor) override;
    void SetString(XlString* s) {
        if (s != m_string) delete m_string;
        m_string = s;
    }
    XlString* String() const { return m_string; }

private:
    XlString* m_string = nullptr;
};

class XlSxFmla : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00F9;
    XlSxFmla(uint16_t number, int32_t length, uint8_t version) : XlRecord(number, length, version) {}
    explicit XlSxFmla(const XlHeader& header) : XlRecord(header) {}
    ~XlSxFmla() override { delete[] m_formula; }
    void Accept(XlDataModelVisitor& visitor) override;

    uint16_t nameCount = 0;
    // Takes a new[] block; the one before is freed.
    void SetFormula(uint8_t* bytes, uint16_t length) {
        if (bytes != m_formula) delete[] m_formula;
        m_formula = bytes;
        m_length = bytes ? length : 0;
    }
    const uint8_t* Formula() const { return m_formula; }
    uint16_t FormulaLength() const { return m_length; }

private:
    uint8_t* m_formula = nullptr;
    uint16_t m_length = 0;
};
