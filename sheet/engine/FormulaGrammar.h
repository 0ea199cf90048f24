// The grammar of formula text: the token codes the formula tokenizer returns,
// the reader interface whose actions the parser calls on each reduced rule, and
// ParseFormulaText, the table-driven LALR(1) parser over them.
#pragma once

#include <cstdint>

#include "sheet/engine/EngineLimits.h"

namespace VRN::TL_Engine {

class ISpreadSheet;

// Codes of named tokens; single characters are their own codes, 0 the end.
enum FormulaTokenCode : int {
    kTokEnd = 0,
    kTokFunction = 258,
    kTokConstant = 259,
    kTokCell = 260,
    kTokRow = 261,
    kTokColumn = 262,
    kTokSheet = 263,
    kTokSeparator = 264,
    kTokLE = 265,
    kTokGE = 266,
    kTokNE = 267,
};

// A token's value as the tokenizer fills it.
struct FormulaTokenValue {
    int32_t m_nType = 0;  // constants: 1 number, 2 boolean, 3 string (shared-string index in m_dValue)
    double m_dValue = 0;
    int32_t m_nFunction = -1;  // function-name index
    int32_t m_nRow = -1;
    int32_t m_nCol = -1;
    uint8_t m_bRowAbsolute = 0;
    uint8_t m_bColAbsolute = 0;
    ISpreadSheet* m_pSheet = nullptr;
};

// The formula text reader as the parser drives it. Each action appends its
// tokens in reverse Polish order; an exception from an action ends the parse
// and reaches the caller.
class IXlFormulaParser {
public:
    virtual ~IXlFormulaParser() = default;
    virtual int NextToken(FormulaTokenValue& value) = 0;
    virtual void ParseError() {}
    virtual void AddCell(ISpreadSheet* sheet, const FormulaTokenValue& cell) = 0;
    virtual void AddRange(ISpreadSheet* sheet1, const FormulaTokenValue& cell1, ISpreadSheet* sheet2,
                          const FormulaTokenValue& cell2) = 0;
    virtual void AddArea3d(ISpreadSheet* sheet1, const FormulaTokenValue& cell1, ISpreadSheet* sheet2,
                           const FormulaTokenValue& cell2) = 0;
    virtual void AddConstant(const FormulaTokenValue& value) = 0;
    virtual void Add() = 0;
    virtual void Subtract() = 0;
    virtual void Multiply() = 0;
    virtual void Divide() = 0;
    virtual void Negate() = 0;
    virtual void UnaryPlus() = 0;
    virtual void Parentheses() = 0;
    virtual void Percent() = 0;
    virtual void Power() = 0;
    virtual void BeginArguments() = 0;
    virtual void CountArgument() = 0;
    virtual void Concatenate() = 0;
    virtual void Equal() = 0;
    virtual void NotEqual() = 0;
    virtual void Greater() = 0;
    virtual void Less() = 0;
    virtual void GreaterOrEqual() = 0;
    virtual void LessOrEqual() = 0;
    virtual void Intersect() = 0;
    virtual void EndFunctionCall(int32_t nameIndex) = 0;
    virtual void AddLeadingEmptyArgument() = 0;
    virtual void MarkTrailingEmptyArgument() = 0;
    virtual void HoldRowReference(const FormulaTokenValue& row) = 0;
    virtual void HoldRowNumber(int32_t row) = 0;
    virtual void AddWholeRows(ISpreadSheet* sheet) = 0;
    virtual void AddWholeColumns(ISpreadSheet* sheet, const FormulaTokenValue& column1,
                                 const FormulaTokenValue& column2) = 0;
};

enum FormulaParseResult : int {
    kParseOk = 0,
    kParseSyntaxError = 1,
    kParseStackFull = 2,
};

// Parses one formula from the parser's tokens: 0 a complete formula, 1 the first
// syntax error (also an undefined token or a bad row number), 2 nesting beyond
// the stacks. No error recovery.
int ParseFormulaText(IXlFormulaParser& parser);

}  // namespace VRN::TL_Engine
