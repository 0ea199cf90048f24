// Cell records that own arrays or strings (MULBLANK, MULRK, LABEL, RSTRING), the
// RK number packing, and XlCell, the one value into which every cell record folds.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

class XlFormulaInfo;

// The double an RK value stands for.
double RkToDouble(int32_t rk);
// The RK value that gives x back exactly, or 1 when none does.
int32_t DoubleToRk(double x);

class XlMulBlank : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00BE;
    explicit XlMulBlank(const XlHeader& header) : XlRecord(header) {}
    ~XlMulBlank() override { delete[] m_xfs; }
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes a new[] array of count XF indexes.
    void SetXfs(uint16_t* xfs, uint32_t count);
    const uint16_t* Xfs() const { return m_xfs; }
    uint32_t Count() const { return m_count; }

    uint16_t row = 0;
    uint16_t firstColumn = 0;
    uint16_t lastColumn = 0;

private:
    uint16_t* m_xfs = nullptr;
    uint32_t m_count = 0;
};

class XlMulRk : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00BD;
    explicit XlMulRk(const XlHeader& header) : XlRecord(header) {}
    ~XlMulRk() override;
    void Accept(XlDataModelVisitor& visitor) override;

    // Takes two new[] arrays of count entries each.
    void SetCells(int32_t* rks, uint16_t* xfs, uint32_t count);
    const int32_t* Rks() const { return m_rks; }
    const uint16_t* Xfs() const { return m_xfs; }
    uint32_t Count() const { return m_count; }

    uint16_t row = 0;
    uint16_t firstColumn = 0;
    uint16_t lastColumn = 0;

private:
    int32_t* m_rks = nullptr;
    uint16_t* m_xfs = nullptr;
    uint32_t m_count = 0;
};

class XlLabel : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0204;
    XlLabel() : XlRecord(kRecordNumber, 8, 9) {}
    explicit XlLabel(const XlHeader& header) : XlRecord(header) {}
    ~XlLabel() override { delete m_string; }
    void Accept(XlDataModelVisitor& visitor) override;

    // Replaces (and deletes) the string held; null is allowed.
    void SetString(XlString* s);
    XlString* String() const { return m_string; }
    // Gives the string up to the caller.
    XlString* DetachString() {
        XlString* s = m_string;
        m_string = nullptr;
        return s;
    }
    // Payload bytes for writing, modulo 65536.
    uint16_t ComputeLength() const;

    uint16_t row = 0;
    uint16_t column = 0;
    uint16_t xf = 0;

private:
    XlString* m_string = nullptr;
};

struct XlShortRun {
    uint8_t firstChar = 0;
    uint8_t font = 0;
};

class XlRString : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x00D6;
    explicit XlRString(const XlHeader& header) : XlRecord(header) {}
    ~XlRString() override;
    void Accept(XlDataModelVisitor& visitor) override;

    void SetString(XlString* s);
    XlString* String() const { return m_string; }
    XlString* DetachString() {
        XlString* s = m_string;
        m_string = nullptr;
        return s;
    }
    void AddRun(uint8_t firstChar, uint8_t font);
    uint32_t RunCount() const { return m_runs.GetCount(); }
    const XlShortRun& Run(uint32_t i) const { return *m_runs.At(i); }
    void ClearRuns();

    uint16_t row = 0;
    uint16_t column = 0;
    uint16_t xf = 0;

private:
    XlString* m_string = nullptr;
    ChVector<XlShortRun*> m_runs{10};
};

// Value kinds of an XlCell.
namespace XlCellKind {
constexpr int32_t None = 0;
constexpr int32_t Blank = 1;
constexpr int32_t Boolean = 2;
constexpr int32_t Error = 4;
constexpr int32_t Number = 8;
constexpr int32_t String = 16;
}  // namespace XlCellKind

class XlCell : public XlObject {
public:
    XlCell() = default;
    XlCell(const XlCell&) = delete;
    XlCell& operator=(const XlCell&) = delete;
    ~XlCell() override { Reset(); }

    uint16_t row = 0x00FF;
    uint16_t column = 0xFFFF;
    uint16_t xf = 0xFFFF;

    int32_t Kind() const { return m_kind; }
    double Number() const { return m_number; }
    XlString* String() const { return m_string; }
    int32_t ErrorCode() const { return m_error; }
    uint8_t Boolean() const { return m_boolean; }
    XlFormulaInfo* FormulaInfo() const { return m_formula; }
    bool OwnsString() const { return m_ownsString != 0; }
    bool OwnsFormula() const { return m_ownsFormula != 0; }
    // Leaves the string with the cell but stops it deleting it.
    void SetOwnsString(bool owns) { m_ownsString = owns ? 1 : 0; }
    void SetOwnsFormula(bool owns) { m_ownsFormula = owns ? 1 : 0; }

    void ClearValue();
    void ClearFormula();
    void Reset() {
        ClearValue();
        ClearFormula();
    }
    void SetBlank();
    void SetBoolean(uint8_t value);
    void SetError(int32_t code);
    void SetNumber(double value);
    // Takes ownership of s.
    void SetString(XlString* s);
    // Takes ownership of f; the value kind stays (it is the formula's cached result).
    void SetFormulaInfo(XlFormulaInfo* f);

private:
    int32_t m_kind = XlCellKind::None;
    double m_number = 0;
    XlString* m_string = nullptr;
    int32_t m_error = 255;
    XlFormulaInfo* m_formula = nullptr;
    uint8_t m_boolean = 0;
    uint8_t m_ownsString = 0;
    uint8_t m_ownsFormula = 0;
};
