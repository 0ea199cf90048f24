// Formula text input: the tokenizer that cuts typed or file text into lexical
// tokens, the parser that checks it against the formula grammar and builds an
// element tree, and the emitter that writes the tree as token bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/engine/CellFormula.h"
#include "sheet/engine/FormulaGrammar.h"
#include "sheet/formula/FormulaUtilities.h"
#include "sheet/formula/TokenVisitor.h"

namespace VRN::TL_Engine {

class ISpreadSheet;

// The tokenizer's token for a defined name: a constant of this type whose value is
// the name's 1-based index (the grammar takes it wherever a constant may stand).
constexpr int32_t kConstantDefinedName = 5;
// Constants of this type are error values (the value is the error code).
constexpr int32_t kConstantError = 4;

class CXlFormulaTokenizer {
public:
    explicit CXlFormulaTokenizer(NumberTextForm form = NumberTextForm::Display) : m_form(form) {}
    virtual ~CXlFormulaTokenizer() = default;
    // 22541 for a null context.
    void SetContext(EvaluationContext* context);
    // The text without its first unit (the typed "="), up to the first NUL.
    void SetText(const CsString& text);
    virtual int32_t NextToken(FormulaTokenValue& value);
    int32_t ReadToken(FormulaTokenValue& value);
    virtual int32_t NextTokenText(FormulaTokenValue& value, CsString& text);
    // Position in the text given to SetText (after its "="), in units.
    uint32_t Position() const { return m_pos; }

    // (row, column, absolute flags) of an A1 address; row and column -1 when invalid.
    static void CellRefReader(const CsString& word, int32_t& row, int32_t& column, bool& rowAbsolute,
                              bool& columnAbsolute);
    // Row-only ("$5") or column-only ("C", "$AB") references: 1 row, 2 column, 0 none.
    static int32_t RowOrColumnRefReader(const CsString& word, int32_t& index, bool& absolute);

private:
    bool ReadNumber(FormulaTokenValue& value);
    bool ReadSheet(FormulaTokenValue& value);
    void ReadString(FormulaTokenValue& value);
    bool ReadError(FormulaTokenValue& value);
    bool IsSingle(char16_t u) const;
    char16_t Peek(uint32_t at) const { return at < m_text.GetLength() ? m_text.At(at) : 0; }

    NumberTextForm m_form;
    EvaluationContext* m_context = nullptr;
    CsString m_text;
    uint32_t m_pos = 0;
    int32_t m_lastCode = 0;
    CsString m_true;
    CsString m_false;
};

// Where and why a formula text did not parse.
struct FormulaParseError {
    int32_t result = 0;    // 0 parsed, 1 syntax error, 2 nesting too deep
    uint32_t position = 0;  // units from the start of the text, its "=" included
};

// One parse of one text into one formula record: the grammar's parser calls the
// actions, which build an element tree that Emit writes as token bytes.
class FormulaDeStringifier : public IXlFormulaParser {
public:
    FormulaDeStringifier(EvaluationContext* context, const CsString& text, NumberTextForm form = NumberTextForm::Display);
    ~FormulaDeStringifier();
    void Prepare();
    // 0 when the text is one complete formula, 1 on a syntax error, 2 when nesting
    // is too deep; the error position is kept.
    int32_t Parse();
    const FormulaParseError& GetError() const { return m_error; }
    // Writes the tree as token bytes; 22538 for an argument count a function
    // does not take, 22541 for a sheet the external-sheet table cannot place.
    void Emit(TCellFormula& formula);

    int NextToken(FormulaTokenValue& value) override;
    void ParseError() override;
    void AddCell(ISpreadSheet* sheet, const FormulaTokenValue& cell) override;
    void AddRange(ISpreadSheet* sheet1, const FormulaTokenValue& cell1, ISpreadSheet* sheet2,
                  const FormulaTokenValue& cell2) override;
    void AddArea3d(ISpreadSheet* sheet1, const FormulaTokenValue& cell1, ISpreadSheet* sheet2,
                   const FormulaTokenValue& cell2) override;
    void AddConstant(const FormulaTokenValue& value) override;
    void Add() override;
    void Subtract() override;
    void Multiply() override;
    void Divide() override;
    void Negate() override;
    void UnaryPlus() override;
    void Parentheses() override;
    void Percent() override;
    void Power() override;
    void BeginArguments() override;
    void CountArgument() override;
    void Concatenate() override;
    void Equal() override;
    void NotEqual() override;
    void Greater() override;
    void Less() override;
    void GreaterOrEqual() override;
    void LessOrEqual() override;
    void Intersect() override;
    void EndFunctionCall(int32_t functionIndex) override;
    void AddLeadingEmptyArgument() override;
    void MarkTrailingEmptyArgument() override;
    void HoldRowReference(const FormulaTokenValue& row) override;
    void HoldRowNumber(int32_t row) override;
    void AddWholeRows(ISpreadSheet* sheet) override;
    void AddWholeColumns(ISpreadSheet* sheet, const FormulaTokenValue& column1,
                         const FormulaTokenValue& column2) override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    FormulaParseError m_error;
};

// Parses text (with its "=") into the formula; throws 22538 when it does not
// parse and fills error when given.
void ParseFormulaInto(TCellFormula& formula, const CsString& text, EvaluationContext& context, NumberTextForm form,
                      FormulaParseError* error = nullptr);


}  // namespace VRN::TL_Engine
