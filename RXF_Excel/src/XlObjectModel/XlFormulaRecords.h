// Formula-carrying records (FORMULA, STRING, SHRFMLA, ARRAY, TABLE) and
// XlFormulaInfo, the formula part of a cell. Each keeps its token bytes (rgce then
// rgcb) in one owned buffer with its size and the token length.
#pragma once

#include <cstdint>

#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"

// An owned formula byte buffer.
class XlFormulaBytes {
public:
    XlFormulaBytes() = default;
    XlFormulaBytes(const XlFormulaBytes&) = delete;
    XlFormulaBytes& operator=(const XlFormulaBytes&) = delete;
    ~XlFormulaBytes() { delete[] m_bytes; }

    // Takes a new[] block of size bytes whose first tokenLength bytes are the tokens.
    void SetBytes(uint8_t* bytes, uint32_t size, uint16_t tokenLength);
    // Gives the bytes up without freeing them: no bytes, size 0, token length 0xFFFF.
    uint8_t* DetachBytes();
    const uint8_t* Bytes() const { return m_bytes; }
    uint8_t* MutableBytes() { return m_bytes; }
    uint32_t Size() const { return m_size; }
    uint16_t TokenLength() const { return m_tokenLength; }

private:
    uint8_t* m_bytes = nullptr;
    uint32_t m_size = 0;
    uint16_t m_tokenLength = 0;
};

// Result kinds of a FORMULA record's cached value.
namespace XlFormulaResult {
constexpr int32_t Number = 1;
constexpr int32_t String = 2;
constexpr int32_t Boolean = 4;
constexpr int32_t EmptyString = 8;
constexpr int32_t Error = 16;
}  // namespace XlFormulaResult

class XlFormula : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0006;
    XlFormula() : XlRecord(kRecordNumber, 22, 9) {}
    explicit XlFormula(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    XlFormulaBytes formula;
    uint32_t valueLow = 0;
    uint32_t valueHigh = 0xFFFF0000;
    uint16_t row = 0;
    uint16_t column = 0;
    uint16_t xf = 0;
    uint8_t alwaysCalc = 0;
    uint8_t calcOnOpen = 0;
    uint8_t shared = 0;
    uint8_t clearErrors = 0;
    int32_t resultKind = 0;

    // Result kinds of the cached value.
    static constexpr int32_t kNumber = 1, kString = 2, kBoolean = 4, kEmptyString = 8, kError = 16;
    // The kind the 8 value bytes stand for: a number unless the top two bytes
    // are 0xFFFF, else by the type byte (0 text, 1 boolean, 2 error, 3 empty text;
    // any other type counts as a boolean).
    static int32_t KindOf(uint32_t low, uint32_t high);

    // The cached value is a number unless its top two bytes are 0xFFFF.
    bool HoldsNumber() const { return (valueHigh >> 16) != 0xFFFF; }
    double NumberValue() const;
    // Stores the 8 value bytes and the kind they stand for.
    void SetValue(uint32_t low, uint32_t high);
    void SetNumber(double value);
    void SetBoolean(bool value);
    void SetError(uint16_t code);
    void SetEmptyString();
    double GetNumber() const { return NumberValue(); }
    bool GetBoolean() const { return ValueByte2() != 0; }
    // The error code for an error result, else 255. The kind is taken from the
    // value bytes, so a value stored field by field answers the same.
    uint8_t GetError() const { return KindOf(valueLow, valueHigh) == kError ? ValueByte2() : 255; }
    uint8_t ValueType() const { return uint8_t(valueLow & 0xFF); }
    uint8_t ValueByte2() const { return uint8_t((valueLow >> 16) & 0xFF); }
};

class XlFmlaString : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0207;
    XlFmlaString() : XlRecord(kRecordNumber, 2, 9) {}
    explicit XlFmlaString(const XlHeader& header) : XlRecord(header) {}
    ~XlFmlaString() override { delete m_string; }
    void Accept(XlDataModelVisitor& visitor) override;

    void SetString(XlString* s) {
        if (s != m_string) delete m_string;
        m_string = s;
    }
    XlString* String() const { return m_string; }
    XlString* DetachString() {
        XlString* s = m_string;
        m_string = nullptr;
        return s;
    }

private:
    XlString* m_string = nullptr;
};

class XlShrFmla : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x04BC;
    explicit XlShrFmla(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    XlFormulaBytes formula;
    XlRef range{true};
};

class XlArray : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0221;
    explicit XlArray(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    XlFormulaBytes formula;
    XlRef range{true};
    uint32_t chn = 0;
    uint8_t alwaysCalc = 0;
    uint8_t calcOnOpen = 0;
};

class XlTable : public XlRecord {
public:
    static constexpr uint16_t kRecordNumber = 0x0236;
    explicit XlTable(const XlHeader& header) : XlRecord(header) {}
    void Accept(XlDataModelVisitor& visitor) override;

    XlRef range{true};
    uint8_t alwaysCalc = 0;
    uint8_t calcOnOpen = 0;
    uint8_t rowInput = 0;
    uint8_t twoInput = 0;
    uint16_t rowInputRow = 0;
    uint16_t rowInputColumn = 0;
    uint16_t columnInputRow = 0;
    uint16_t columnInputColumn = 0;
};

// States of an XlFormulaInfo.
namespace XlFormulaState {
constexpr int32_t Plain = 0;
constexpr int32_t SharedOrArray = 1;  // starts with an exp token
constexpr int32_t DataTable = 2;      // starts with a tbl token
}  // namespace XlFormulaState

class XlFormulaInfo : public XlObject {
public:
    XlFormulaInfo() = default;
    XlFormulaInfo(const XlFormulaInfo&) = delete;
    XlFormulaInfo& operator=(const XlFormulaInfo&) = delete;
    ~XlFormulaInfo() override;

    int32_t state = XlFormulaState::Plain;
    uint8_t alwaysCalc = 0;
    uint8_t calcOnOpen = 0;
    uint8_t shared = 0;
    uint8_t clearErrors = 0;

    void SetBytes(uint8_t* bytes, uint32_t size, uint16_t tokenLength) { m_bytes.SetBytes(bytes, size, tokenLength); }
    const XlFormulaBytes& Bytes() const { return m_bytes; }
    XlFormulaBytes& Bytes() { return m_bytes; }
    // Each deletes the record it held and takes the new one (null allowed).
    void SetSharedFormula(XlShrFmla* record);
    void SetArray(XlArray* record);
    void SetTable(XlTable* record);
    // Give the record up without deleting it.
    XlShrFmla* TakeSharedFormula() {
        XlShrFmla* r = m_shared;
        m_shared = nullptr;
        return r;
    }
    XlArray* TakeArray() {
        XlArray* r = m_array;
        m_array = nullptr;
        return r;
    }
    XlShrFmla* SharedFormula() const { return m_shared; }
    XlArray* Array() const { return m_array; }
    XlTable* Table() const { return m_table; }

private:
    XlFormulaBytes m_bytes;
    XlShrFmla* m_shared = nullptr;
    XlArray* m_array = nullptr;
    XlTable* m_table = nullptr;
};
