// Formula tokens: one class per kind of BIFF8 parsed-expression token, held in
// postfix order. The byte-stream reader makes them, the text parser emits them,
// the evaluator walks them and operand tokens carry values through functions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/CsString.h"
#include "sheet/formula/EvaluationContext.h"

namespace VRN::TL_Engine {
class BuiltInFunction;
}

namespace VRN::TL_Engine::FormulaEvaluation {

class TokenVisitor;
class OperandVisitor;

// Operators and control tokens.
class tAdd; class tSub; class tMul; class tDiv; class tPower; class tConcat; class tLT; class tLE; class tEQ;
class tGE; class tGT; class tNE; class tIsect; class tList; class tRange; class tUplus; class tUminus;
class tPercent; class tParen; class tExp; class tTbl; class tFunc; class tFuncVar; class tFuncCE; class tName;
class tNameX; class tMemArea; class tMemErr; class tMemNoMem; class tMemFunc; class tRefErr; class tAreaErr;
class tRefN; class tAreaN; class tMemAreaN; class tMemNoMemN; class tRefErr3d; class tAreaErr3d; class tExtended;
class tAttrVolatile; class tAttrIf; class tAttrChoose; class tAttrSkip; class tAttrSum; class tAttrAssign;
class tAttrSpace; class tAttrSpaceVolatile;
// Operands.
class tNum; class tBool; class tStr; class tMissArg; class tArray; class tErr; class tInt; class tRef; class tArea;
class tRef3d; class tArea3d; class tRefList; class Iteratable_tArea3d;

using ByteVector = std::vector<uint8_t>;

// Grid the token bytes can address.
constexpr int32_t kMaxTokenRow = 65535;
constexpr int32_t kMaxTokenColumn = 255;
// Units a tStr can hold in its one-byte length.
constexpr uint32_t kMaxTokenStringLength = 255;
// Units a text value may hold while it is computed.
constexpr uint32_t kMaxTextResultLength = 32767;

// Column-field bits.
constexpr uint16_t kColumnRelative = 0x4000;
constexpr uint16_t kRowRelative = 0x8000;
constexpr uint16_t kColumnMask = 0x00FF;

class FormulaToken {
public:
    virtual void Accept(TokenVisitor& visitor) const = 0;
    // Appends the token's bytes to tokens and its trailing data to extra.
    virtual void Serialize(ByteVector& tokens, ByteVector& extra) const = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint32_t GetExtraSize() const { return 0; }
    virtual ~FormulaToken() = default;
};

// Marks how many operands an operator token takes.
template <int N>
struct Consumes {
    static constexpr int kOperandCount = N;
};

class OperandToken : public FormulaToken {
public:
    virtual void AcceptOperand(OperandVisitor& visitor) const = 0;
    virtual OperandToken* Clone() const = 0;
};

class ConstantOperandToken : public OperandToken {
public:
    // Appends the token as one array-constant element.
    virtual void SerializeAsArrayElement(ByteVector& out) const = 0;
    virtual ConstantOperandToken* CloneConstant() const = 0;
};

class ReferenceToken3d : public OperandToken {
public:
    virtual ReferenceToken3d* Clone3d() const = 0;
    virtual uint16_t GetXti() const = 0;
};

// Where a value came from: out of a cell through a reference, out of an array.
struct ValueOrigin {
    bool m_bFromCell = false;
    bool m_bFromArray = false;
};

// tErr values.
enum ErrorValue : uint8_t {
    kErrNull = 0x00, kErrDiv0 = 0x07, kErrValue = 0x0F, kErrRef = 0x17, kErrName = 0x1D, kErrNum = 0x24,
    kErrNA = 0x2A, kErrEngine = 0xFF,
};

// Exception code of an error value (22530-22537), 0 for a value outside the table.
int32_t ErrorValueToCode(uint8_t value);
// Error value of an exception code 22529-22537 (22529 is "#VALUE!"); -1 otherwise.
int32_t CodeToErrorValue(int32_t code);
// Cell error index of an error value, and back.
int32_t ErrorValueToCellError(uint8_t value, bool& known);
uint8_t CellErrorToErrorValue(int32_t cellError, bool& known);

// ---- simple tokens --------------------------------------------------------

#define LM_FORMULA_SIMPLE_TOKEN(Name, Code, Base)                                    \
    class Name : public FormulaToken, public Base {                                  \
    public:                                                                          \
        static constexpr uint8_t kCode = Code;                                       \
        void Accept(TokenVisitor& visitor) const override;                           \
        void Serialize(ByteVector& tokens, ByteVector&) const override { tokens.push_back(kCode); } \
        uint32_t GetSize() const override { return 1; }                              \
    };

struct NoOperands {};
LM_FORMULA_SIMPLE_TOKEN(tAdd, 0x03, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tSub, 0x04, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tMul, 0x05, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tDiv, 0x06, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tPower, 0x07, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tConcat, 0x08, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tLT, 0x09, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tLE, 0x0A, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tEQ, 0x0B, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tGE, 0x0C, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tGT, 0x0D, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tNE, 0x0E, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tIsect, 0x0F, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tList, 0x10, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tRange, 0x11, Consumes<2>)
LM_FORMULA_SIMPLE_TOKEN(tUplus, 0x12, Consumes<1>)
LM_FORMULA_SIMPLE_TOKEN(tUminus, 0x13, Consumes<1>)
LM_FORMULA_SIMPLE_TOKEN(tPercent, 0x14, Consumes<1>)
LM_FORMULA_SIMPLE_TOKEN(tParen, 0x15, NoOperands)
#undef LM_FORMULA_SIMPLE_TOKEN

// A cell position token (tExp, tTbl).
template <uint8_t Code>
class CellPositionToken : public FormulaToken {
public:
    CellPositionToken(uint16_t row = 0, uint16_t col = 0) : m_row(row), m_col(col) {}
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 5; }
    uint16_t m_row;
    uint16_t m_col;
};
class tExp : public CellPositionToken<0x01> {
public:
    using CellPositionToken::CellPositionToken;
    void Accept(TokenVisitor& visitor) const override;
};
class tTbl : public CellPositionToken<0x02> {
public:
    using CellPositionToken::CellPositionToken;
    void Accept(TokenVisitor& visitor) const override;
};

class tExtended : public FormulaToken {
public:
    tExtended(uint8_t sub = 0, ByteVector payload = {}) : m_sub(sub), m_payload(std::move(payload)) {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 2 + static_cast<uint32_t>(m_payload.size()); }
    // Payload length that follows a sub-code.
    static uint32_t PayloadLength(uint8_t sub);
    uint8_t m_sub;
    ByteVector m_payload;
};

// ---- attribute tokens -----------------------------------------------------

class tAttr {
public:
    explicit tAttr(int32_t type) : m_nAttrType(type) {}
    int32_t m_nAttrType;
};

class AttrWordToken : public FormulaToken, public tAttr {
public:
    AttrWordToken(int32_t type, uint16_t data) : tAttr(type), m_data(data) {}
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 4; }
    uint16_t m_data;
};

#define LM_FORMULA_ATTR_TOKEN(Name, Type, Extra)                      \
    class Name : public AttrWordToken Extra {                         \
    public:                                                           \
        static constexpr uint8_t kType = Type;                        \
        explicit Name(uint16_t data = 0) : AttrWordToken(Type, data) {} \
        void Accept(TokenVisitor& visitor) const override;            \
    };
LM_FORMULA_ATTR_TOKEN(tAttrVolatile, 0x01, )
LM_FORMULA_ATTR_TOKEN(tAttrIf, 0x02, )
LM_FORMULA_ATTR_TOKEN(tAttrSkip, 0x08, )
LM_FORMULA_ATTR_TOKEN(tAttrAssign, 0x20, )
LM_FORMULA_ATTR_TOKEN(tAttrSpace, 0x40, )
LM_FORMULA_ATTR_TOKEN(tAttrSpaceVolatile, 0x41, )
#undef LM_FORMULA_ATTR_TOKEN
class tAttrSum : public AttrWordToken, public Consumes<1> {
public:
    static constexpr uint8_t kType = 0x10;
    explicit tAttrSum(uint16_t data = 0) : AttrWordToken(kType, data) {}
    void Accept(TokenVisitor& visitor) const override;
};

class tAttrChoose : public FormulaToken, public tAttr {
public:
    static constexpr uint8_t kType = 0x04;
    tAttrChoose() : tAttr(kType) {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 6 + 2 * static_cast<uint32_t>(m_offsets.size()); }
    std::vector<uint16_t> m_offsets;  // one per case
    uint16_t m_past = 0;              // past the last case
};

// ---- control tokens with a class code --------------------------------------

class tFunc : public FormulaToken {
public:
    tFunc(uint8_t code = 0x41, uint16_t index = 0, int32_t argCount = 0, BuiltInFunction* fn = nullptr)
        : m_code(code), m_index(index), m_argCount(argCount), m_pFunction(fn) {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 3; }
    int32_t m_code;
    uint16_t m_index;
    int32_t m_argCount;
    BuiltInFunction* m_pFunction;  // the registry's; null or unsupported for a function without one
};

class tFuncVar : public FormulaToken {
public:
    tFuncVar(uint8_t code = 0x42, uint16_t index = 0, int32_t argCount = 0, BuiltInFunction* fn = nullptr)
        : m_code(code), m_index(index), m_argCount(argCount), m_pFunction(fn) {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 4; }
    int32_t m_code;
    uint16_t m_index;  // low 15 bits
    int32_t m_argCount;  // low 7 bits
    BuiltInFunction* m_pFunction;
};

class tFuncCE : public FormulaToken {
public:
    tFuncCE(uint8_t code = 0x38, uint8_t b0 = 0, uint8_t b1 = 0) : m_code(code), m_bytes{b0, b1} {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 3; }
    int32_t m_code;
    uint8_t m_bytes[2];
};

class tName : public FormulaToken {
public:
    tName(uint8_t code = 0x43, uint16_t index = 0, uint16_t reserved = 0) : m_code(code), m_index(index), m_reserved(reserved) {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 5; }
    int32_t m_code;
    uint16_t m_index;  // 1-based
    uint16_t m_reserved;
};

class tNameX : public FormulaToken {
public:
    tNameX(uint8_t code = 0x59, uint16_t xti = 0, uint16_t index = 0, uint16_t reserved = 0)
        : m_code(code), m_xti(xti), m_index(index), m_reserved(reserved) {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 7; }
    int32_t m_code;
    uint16_t m_xti;
    uint16_t m_index;
    uint16_t m_reserved;
};

// tMemErr, tMemNoMem: reserved u32 and a sub-expression length.
template <uint8_t Code>
class MemToken : public FormulaToken {
public:
    MemToken(uint8_t code = Code, uint32_t reserved = 0, uint16_t length = 0)
        : m_code(code), m_reserved(reserved), m_length(length) {}
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 7; }
    int32_t m_code;
    uint32_t m_reserved;
    uint16_t m_length;
};
class tMemErr : public MemToken<0x27> {
public:
    using MemToken::MemToken;
    void Accept(TokenVisitor& visitor) const override;
};
class tMemNoMem : public MemToken<0x28> {
public:
    using MemToken::MemToken;
    void Accept(TokenVisitor& visitor) const override;
};

class tMemArea : public MemToken<0x26> {
public:
    using MemToken::MemToken;
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetExtraSize() const override { return 2 + static_cast<uint32_t>(m_rects.size()); }
    ByteVector m_rects;  // 8 bytes a rectangle
};

// tMemFunc, tMemAreaN, tMemNoMemN: a sub-expression length only.
template <uint8_t Code>
class ShortMemToken : public FormulaToken {
public:
    ShortMemToken(uint8_t code = Code, uint16_t length = 0) : m_code(code), m_length(length) {}
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 3; }
    int32_t m_code;
    uint16_t m_length;
};
class tMemFunc : public ShortMemToken<0x29> {
public:
    using ShortMemToken::ShortMemToken;
    void Accept(TokenVisitor& visitor) const override;
};
class tMemAreaN : public ShortMemToken<0x2E> {
public:
    using ShortMemToken::ShortMemToken;
    void Accept(TokenVisitor& visitor) const override;
};
class tMemNoMemN : public ShortMemToken<0x2F> {
public:
    using ShortMemToken::ShortMemToken;
    void Accept(TokenVisitor& visitor) const override;
};

// Error references: an optional XTI index and reserved bytes kept as read.
class tRefErr : public FormulaToken {
public:
    explicit tRefErr(uint8_t code = 0x2A) : m_code(code), m_reserved{} {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 5; }
    int32_t m_code;
    uint8_t m_reserved[4];
};
class tAreaErr : public FormulaToken {
public:
    explicit tAreaErr(uint8_t code = 0x2B) : m_code(code), m_reserved{} {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 9; }
    int32_t m_code;
    uint8_t m_reserved[8];
};
class tRefErr3d : public FormulaToken {
public:
    explicit tRefErr3d(uint8_t code = 0x3C, uint16_t xti = 0) : m_code(code), m_xti(xti), m_reserved{} {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 7; }
    int32_t m_code;
    uint16_t m_xti;
    uint8_t m_reserved[4];
};
class tAreaErr3d : public FormulaToken {
public:
    explicit tAreaErr3d(uint8_t code = 0x3D, uint16_t xti = 0) : m_code(code), m_xti(xti), m_reserved{} {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 11; }
    int32_t m_code;
    uint16_t m_xti;
    uint8_t m_reserved[8];
};

class tRefN : public FormulaToken {
public:
    tRefN(uint8_t code = 0x2C, uint16_t row = 0, uint16_t col = 0) : m_code(code), m_row(row), m_col(col) {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 5; }
    int32_t m_code;
    uint16_t m_row;
    uint16_t m_col;
};
class tAreaN : public FormulaToken {
public:
    tAreaN(uint8_t code = 0x2D) : m_code(code), m_firstRow(0), m_firstCol(0), m_lastRow(0), m_lastCol(0) {}
    void Accept(TokenVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 9; }
    int32_t m_code;
    uint16_t m_firstRow, m_firstCol, m_lastRow, m_lastCol;
};

// ---- operand tokens -------------------------------------------------------

class tMissArg : public ConstantOperandToken {
public:
    static constexpr uint8_t kCode = 0x16;
    ValueOrigin m_origin;
    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector&) const override { tokens.push_back(kCode); }
    uint32_t GetSize() const override { return 1; }
    OperandToken* Clone() const override { return new tMissArg(*this); }
    ConstantOperandToken* CloneConstant() const override { return new tMissArg(*this); }
    void SerializeAsArrayElement(ByteVector& out) const override;
};

class tStr : public ConstantOperandToken {
public:
    static constexpr uint8_t kCode = 0x17;
    tStr() = default;
    // Copies the text, cut to the longest text a value may hold.
    explicit tStr(const CsString& text);
    explicit tStr(const char* text) : tStr(CsString(text)) {}
    ValueOrigin m_origin;
    CsString m_text;
    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    // Fails with 22541 for a text longer than a token can hold.
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 3 + 2 * m_text.GetLength(); }
    OperandToken* Clone() const override { return new tStr(*this); }
    ConstantOperandToken* CloneConstant() const override { return new tStr(*this); }
    void SerializeAsArrayElement(ByteVector& out) const override;
};

class tErr : public ConstantOperandToken {
public:
    static constexpr uint8_t kCode = 0x1C;
    explicit tErr(uint8_t value = kErrValue) : m_value(value) {}
    uint8_t m_value;
    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector&) const override {
        tokens.push_back(kCode);
        tokens.push_back(m_value);
    }
    uint32_t GetSize() const override { return 2; }
    OperandToken* Clone() const override { return new tErr(*this); }
    ConstantOperandToken* CloneConstant() const override { return new tErr(*this); }
    void SerializeAsArrayElement(ByteVector& out) const override;
};

class tBool : public ConstantOperandToken {
public:
    static constexpr uint8_t kCode = 0x1D;
    explicit tBool(bool value = false) : m_value(value) {}
    ValueOrigin m_origin;
    bool m_value;
    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector&) const override {
        tokens.push_back(kCode);
        tokens.push_back(m_value ? 1 : 0);
    }
    uint32_t GetSize() const override { return 2; }
    OperandToken* Clone() const override { return new tBool(*this); }
    ConstantOperandToken* CloneConstant() const override { return new tBool(*this); }
    void SerializeAsArrayElement(ByteVector& out) const override;
};

class tInt : public OperandToken {
public:
    static constexpr uint8_t kCode = 0x1E;
    explicit tInt(uint16_t value = 0) : m_value(value) {}
    ValueOrigin m_origin;
    uint16_t m_value;
    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 3; }
    OperandToken* Clone() const override { return new tInt(*this); }
};

class tNum : public ConstantOperandToken {
public:
    static constexpr uint8_t kCode = 0x1F;
    explicit tNum(double value = 0) : m_value(value) {}
    ValueOrigin m_origin;
    double m_value;
    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 9; }
    OperandToken* Clone() const override { return new tNum(*this); }
    ConstantOperandToken* CloneConstant() const override { return new tNum(*this); }
    void SerializeAsArrayElement(ByteVector& out) const override;
};

class tRef : public OperandToken {
public:
    static constexpr uint8_t kCode = 0x24;
    tRef(uint8_t code = kCode, uint16_t row = 0, uint16_t col = 0) : m_code(code), m_row(row), m_col(col) {}
    int32_t m_code;
    uint16_t m_row;
    uint16_t m_col;  // column field

    int32_t Row() const { return m_row; }
    int32_t Column() const { return m_col & kColumnMask; }
    bool IsRowAbsolute() const { return (m_col & kRowRelative) == 0; }
    bool IsColumnAbsolute() const { return (m_col & kColumnRelative) == 0; }
    // Moves the reference; 22533 when it would leave the grid (then unchanged).
    void Offset(int32_t rows, int32_t cols, bool all);

    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 5; }
    OperandToken* Clone() const override { return new tRef(*this); }
};

class tArea : public OperandToken {
public:
    static constexpr uint8_t kCode = 0x25;
    tArea() : m_code(kCode) {}
    tArea(uint16_t r1, uint16_t c1, uint16_t r2, uint16_t c2)
        : m_code(kCode), m_first(tRef::kCode, r1, c1), m_last(tRef::kCode, r2, c2) {}
    tArea(const tRef& first, const tRef& last) : m_code(kCode), m_first(first), m_last(last) {}
    int32_t m_code;
    tRef m_first;
    tRef m_last;

    int32_t FirstRow() const { return m_first.Row(); }
    int32_t FirstColumn() const { return m_first.Column(); }
    int32_t LastRow() const { return m_last.Row(); }
    int32_t LastColumn() const { return m_last.Column(); }
    int32_t Width() const { return LastColumn() - FirstColumn() + 1; }
    int32_t Height() const { return LastRow() - FirstRow() + 1; }
    void Offset(int32_t rows, int32_t cols);
    tRef* FirstCell(bool keepFlags) const;
    tRef* LastCell(bool keepFlags) const;
    tRef* CellAt(int32_t rowOffset, int32_t colOffset) const;
    tArea* ColumnSlice(int32_t colOffset) const;
    tArea* RowSlice(int32_t rowOffset) const;
    bool Contains(const tRef& ref) const;

    class const_iterator {
    public:
        const_iterator(const tArea* area, int32_t row, int32_t col);
        const tRef& operator*() const { return m_current; }
        const tRef* operator->() const { return &m_current; }
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const { return m_row == o.m_row && m_col == o.m_col; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }
        int32_t m_row;
        int32_t m_col;

    private:
        const tArea* m_area;
        tRef m_current;
    };
    const_iterator begin() const { return const_iterator(this, FirstRow(), FirstColumn()); }
    const_iterator end() const { return const_iterator(this, LastRow() + 1, LastColumn() + 1); }

    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 9; }
    OperandToken* Clone() const override { return new tArea(*this); }
};

class tRef3d : public ReferenceToken3d {
public:
    static constexpr uint8_t kCode = 0x3A;
    tRef3d(uint8_t code = kCode, uint16_t xti = 0, uint16_t row = 0, uint16_t col = 0)
        : m_code(code), m_xti(xti), m_row(row), m_col(col) {}
    int32_t m_code;
    uint16_t m_xti;
    uint16_t m_row;
    uint16_t m_col;

    int32_t Row() const { return m_row; }
    int32_t Column() const { return m_col & kColumnMask; }
    bool IsRowAbsolute() const { return (m_col & kRowRelative) == 0; }
    bool IsColumnAbsolute() const { return (m_col & kColumnRelative) == 0; }
    void Offset(int32_t rows, int32_t cols, bool all);
    tRef AsRef() const { return tRef(tRef::kCode, m_row, m_col); }

    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 7; }
    OperandToken* Clone() const override { return new tRef3d(*this); }
    ReferenceToken3d* Clone3d() const override { return new tRef3d(*this); }
    uint16_t GetXti() const override { return m_xti; }
};

class tArea3d : public ReferenceToken3d {
public:
    static constexpr uint8_t kCode = 0x3B;
    tArea3d() : m_code(kCode), m_xti(0) {}
    tArea3d(uint16_t xti, uint16_t r1, uint16_t c1, uint16_t r2, uint16_t c2)
        : m_code(kCode), m_xti(xti), m_first(tRef::kCode, r1, c1), m_last(tRef::kCode, r2, c2) {}
    tArea3d(const tRef3d& first, const tRef3d& last)
        : m_code(kCode), m_xti(first.GetXti()), m_first(first.AsRef()), m_last(last.AsRef()) {}
    int32_t m_code;
    uint16_t m_xti;
    tRef m_first;
    tRef m_last;

    int32_t FirstRow() const { return m_first.Row(); }
    int32_t FirstColumn() const { return m_first.Column(); }
    int32_t LastRow() const { return m_last.Row(); }
    int32_t LastColumn() const { return m_last.Column(); }
    int32_t Width() const { return LastColumn() - FirstColumn() + 1; }
    int32_t Height() const { return LastRow() - FirstRow() + 1; }
    tArea AsArea() const { return tArea(m_first, m_last); }
    void Offset(int32_t rows, int32_t cols);
    tRef3d* FirstCell(bool keepFlags) const;
    tRef3d* LastCell(bool keepFlags) const;
    tRef3d* CellAt(int32_t rowOffset, int32_t colOffset) const;
    tArea3d* ColumnSlice(int32_t colOffset) const;
    tArea3d* RowSlice(int32_t rowOffset) const;

    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 11; }
    OperandToken* Clone() const override { return new tArea3d(*this); }
    ReferenceToken3d* Clone3d() const override { return new tArea3d(*this); }
    uint16_t GetXti() const override { return m_xti; }
};

// A 3-D area with the context that turns its XTI index into sheets.
class Iteratable_tArea3d : public tArea3d {
public:
    Iteratable_tArea3d(const tArea3d& area, EvaluationContext* context) : tArea3d(area), m_pContext(context) {}
    EvaluationContext* m_pContext;

    bool Contains(const tRef3d& ref) const;
    Iteratable_tArea3d* ColumnSlice(int32_t colOffset) const;
    Iteratable_tArea3d* RowSlice(int32_t rowOffset) const;
    OperandToken* Clone() const override { return new tArea3d(*this); }
    ReferenceToken3d* Clone3d() const override { return new tArea3d(*this); }

    class const_iterator {
    public:
        const tRef3d& operator*() const { return m_current; }
        const tRef3d* operator->() const { return &m_current; }
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const {
            return m_row == o.m_row && m_col == o.m_col && m_sheet == o.m_sheet && m_lastSheet == o.m_lastSheet;
        }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }
        int32_t m_row = 0, m_col = 0, m_sheet = 0, m_lastSheet = 0;

    private:
        friend class Iteratable_tArea3d;
        void Update();
        const Iteratable_tArea3d* m_area = nullptr;
        tRef3d m_current;
    };
    // 22533 when the XTI index names sheets beyond the workbook's.
    const_iterator begin() const;
    const_iterator end() const;
};

class tRefList : public ReferenceToken3d {
public:
    tRefList() = default;
    explicit tRefList(const ReferenceToken3d& one) { m_members.emplace_back(one.Clone3d()); }
    tRefList(const tRefList& other);
    tRefList(const tRefList& a, const tRefList& b);
    std::vector<std::unique_ptr<ReferenceToken3d>> m_members;

    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    // A reference list is never stored: both fail with 22541.
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override;
    OperandToken* Clone() const override { return new tRefList(*this); }
    ReferenceToken3d* Clone3d() const override { return new tRefList(*this); }
    uint16_t GetXti() const override;
};

class tArray : public ConstantOperandToken {
public:
    static constexpr uint8_t kCode = 0x60;
    tArray() : m_code(kCode), m_cols(1), m_rows(1) {}
    // Rows = tokens / columns; a leading array is taken whole.
    tArray(const std::vector<const ConstantOperandToken*>& tokens, int32_t columns);
    explicit tArray(double value);
    explicit tArray(const CsString& text);
    ValueOrigin m_origin;
    int32_t m_code;
    int32_t m_cols;  // 1-256
    int32_t m_rows;  // 1-65536
    ByteVector m_elements;

    class TransformFunctor {
    public:
        virtual ~TransformFunctor() = default;
        virtual ConstantOperandToken* Number(const tNum& value) = 0;
        virtual ConstantOperandToken* Boolean(const tBool& value) = 0;
        virtual ConstantOperandToken* String(const tStr& value) = 0;
        virtual ConstantOperandToken* Error(const tErr& value) = 0;
        virtual ConstantOperandToken* Empty(const tMissArg& value) = 0;
    };

    // New element token, null past the end.
    ConstantOperandToken* ElementAt(int32_t row, int32_t col) const;
    // Outside the array a new #N/A.
    ConstantOperandToken* GetElement(int32_t row, int32_t col) const;
    void VisitElementAt(int32_t row, int32_t col, OperandVisitor& visitor) const;
    void VisitAll(OperandVisitor& visitor) const;
    tArray* ExtractColumn(int32_t col) const;
    tArray* ExtractRow(int32_t row) const;
    tArray* Transform(TransformFunctor& functor) const;

    class const_iterator {
    public:
        const_iterator(const tArray* array, bool atEnd);
        const_iterator(const const_iterator& o);
        const_iterator& operator=(const const_iterator& o);
        const ConstantOperandToken* operator->() const { return m_current.get(); }
        const ConstantOperandToken& operator*() const { return *m_current; }
        const ConstantOperandToken* get() const { return m_current.get(); }
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const {
            return m_array == o.m_array && m_row == o.m_row && m_col == o.m_col;
        }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }
        int32_t m_row;
        int32_t m_col;

    private:
        void Decode();
        const tArray* m_array;
        size_t m_pos;
        std::unique_ptr<ConstantOperandToken> m_current;
    };
    const_iterator begin() const { return const_iterator(this, false); }
    const_iterator end() const { return const_iterator(this, true); }

    void Accept(TokenVisitor& visitor) const override;
    void AcceptOperand(OperandVisitor& visitor) const override;
    // Fails with 22541 for a shape the stored counts cannot hold.
    void Serialize(ByteVector& tokens, ByteVector& extra) const override;
    uint32_t GetSize() const override { return 8; }
    uint32_t GetExtraSize() const override { return 3 + static_cast<uint32_t>(m_elements.size()); }
    OperandToken* Clone() const override { return new tArray(*this); }
    ConstantOperandToken* CloneConstant() const override { return new tArray(*this); }
    void SerializeAsArrayElement(ByteVector& out) const override;
};

// Throws the exception code of an error value; returns the value when it has none.
uint8_t ThrowTokenError(const tErr& error);
// A new tErr for a code 22529-22537; any other code is thrown again.
tErr* MakeErrorToken(int32_t code);

}  // namespace VRN::TL_Engine::FormulaEvaluation
