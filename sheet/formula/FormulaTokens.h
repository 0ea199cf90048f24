// Formula tokens: one class per kind of BIFF8 parsed-expression token, held in
// postfix order. The byte-stream reader makes them, the text parser emits them,
// the evaluator walks them and operand tokens carry values through functions.
#pragma once

#include <cstdint>
#include <vector>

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

class FormulaToken {
public:
    virtual void Accept(TokenVisitor& visitor) = 0;
    // Appends the token's bytes to tokens and its trailing data to extra.
    virtual void Serialize(ByteVector& tokens, ByteVector& extra) const = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint32_t GetExtraSize() const { return 0; }
    virtual ~FormulaToken() = default;
};

class OperandToken : public FormulaToken {
public:
    virtual void AcceptOperand(OperandVisitor& visitor) = 0;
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

// tErr values.
enum ErrorValue : uint8_t {
    kErrNull = 0x00, kErrDiv0 = 0x07, kErrValue = 0x0F, kErrRef = 0x17, kErrName = 0x1D, kErrNum = 0x24,
    kErrNA = 0x2A, kErrEngine = 0xFF,
};

}  // namespace VRN::TL_Engine::FormulaEvaluation
