// The evaluator's final conversion, the error search that every operator starts
// with, and operand text for concatenation and the formula printer.
#include "sheet/formula/OperandConversions.h"

#include "base/core/CsException.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaReferences.h"

namespace VRN::TL_Engine::FormulaEvaluation {
namespace {

void VisitOwned(OperandToken* token, OperandVisitor& visitor) {
    std::unique_ptr<OperandToken> holder(token);
    if (holder) holder->AcceptOperand(visitor);
}

}  // namespace

tErr* ErrorTokenFromException(int32_t code) { return MakeErrorToken(code); }

void ResolvingVisitor::Visit(const tRef3d& token) { VisitOwned(Resolve3dCellReference(token, m_context), *this); }
void ResolvingVisitor::Visit(const tArea3d& token) { VisitOwned(Resolve3dAreaReference(token, m_context), *this); }
void ResolvingVisitor::Visit(const tRefList&) {
    tErr e(kErrValue);
    e.AcceptOperand(*this);
}

void ConvertToTCellData::Visit(const tMissArg& token) {
    m_out = token.m_origin.m_bFromCell ? TCellValue() : TCellValue::Number(0);
}

void ConvertToTCellData::Visit(const tStr& token) {
    CWorkbook* wb = m_context.sheet ? m_context.sheet->GetWorkbook() : nullptr;
    if (!wb) throw CsException(SheetError::BadIndex);
    m_out = TCellValue::String(wb->GetStringTable().AddString(token.m_text.Clone()));
}

void ConvertToTCellData::Visit(const tErr& token) {
    bool known = false;
    int32_t e = ErrorValueToCellError(token.m_value, known);
    if (known) m_out = TCellValue::Error(e);
}

void ConvertToTCellData::Visit(const tBool& token) { m_out = TCellValue::Boolean(token.m_value); }
void ConvertToTCellData::Visit(const tInt& token) { m_out = TCellValue::Number(token.m_value); }
void ConvertToTCellData::Visit(const tNum& token) { m_out = TCellValue::Number(token.m_value); }
void ConvertToTCellData::Visit(const tArray& token) { token.VisitElementAt(0, 0, *this); }

unsigned ErrorLiteralIndex(uint8_t value) {
    switch (value) {
        case kErrNull: return 9;
        case kErrDiv0: return 3;
        case kErrValue: return 5;
        case kErrRef: return 7;
        case kErrName: return 6;
        case kErrNum: return 4;
        case kErrNA: return 8;
        default: return 2;
    }
}

void StringifyOperandToken::AppendLiteral(unsigned index) {
    IWorkbookStrings* strings = nullptr;
    if (m_context.sheet && m_context.sheet->GetWorkbook()) strings = m_context.sheet->GetWorkbook()->GetWorkbookStrings();
    if (strings) {
        std::unique_ptr<CsString> text(strings->GetLiteral(index));
        if (text) m_output.Append(*text);
        return;
    }
    static const char* const kDefaults[] = {"TRUE", "FALSE", "#ERR", "#DIV/0!", "#NUM!", "#VALUE!", "#NAME?", "#REF!", "#N/A", "#NULL!"};
    if (index < 10) m_output.Append(kDefaults[index]);
}

void StringifyOperandToken::Visit(const tMissArg&) {
    if (m_missingAsZero) m_output.Append(u'0');
}
void StringifyOperandToken::Visit(const tStr& token) { m_output.Append(token.m_text); }
void StringifyOperandToken::Visit(const tErr& token) {
    if (m_errorsRaise) {
        int32_t code = ErrorValueToCode(token.m_value);
        if (code != 0) throw CsException(code);
        return;
    }
    AppendLiteral(ErrorLiteralIndex(token.m_value));
}
void StringifyOperandToken::Visit(const tBool& token) { AppendLiteral(token.m_value ? kLiteralTrue : kLiteralFalse); }
void StringifyOperandToken::Visit(const tInt& token) { FormatFormulaNumber(m_output, token.m_value, m_form); }
void StringifyOperandToken::Visit(const tNum& token) { FormatFormulaNumber(m_output, token.m_value, m_form); }
void StringifyOperandToken::Visit(const tArray& token) {
    if (m_elementRow >= 0 && m_elementRow < token.m_rows && m_elementColumn >= 0 && m_elementColumn < token.m_cols) {
        token.VisitElementAt(m_elementRow, m_elementColumn, *this);
        return;
    }
    tErr na(kErrNA);
    na.AcceptOperand(*this);
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
