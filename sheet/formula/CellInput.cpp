// Cell input, in order: empty, a cell formatted as text, a formula, a logical
// word, a date or time, a plain number, a number with separators or currency,
// and otherwise a string.
#include "sheet/formula/CellInput.h"

#include <memory>

#include "platform/foundation/Locale.h"
#include "sheet/engine/Commands.h"
#include "sheet/engine/FormatActions.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/formula/FormulaUtilities.h"
#include "sheet/formula/SharedRoutines.h"
#include "sheet/functions/DateText.h"
#include "sheet/functions/FunctionArguments.h"

namespace VRN::TL_Engine {
namespace {

const ExcelContentFormat* NumberFormatOf(const CWorkbook& wb, int32_t cellFormat) {
    if (cellFormat < 0 || cellFormat >= static_cast<int32_t>(wb.GetCellFormats().GetCount())) return nullptr;
    int32_t nf = wb.GetCellFormats().At(cellFormat).m_nNumberFormat;
    if (!IsValidPoolIndex(wb.GetContentFormats(), nf)) return nullptr;
    return wb.GetContentFormats().At(nf);
}

bool IsTextFormat(const ExcelContentFormat* f) {
    if (!f) return false;
    const ExcelContentFormatClause* first = f->GetSection(0);
    return first && f->GetTextSectionIndex() == 0 && first->GetKind() == ExcelContentFormatClause::kText;
}

bool Equal(const CsString& a, const CsString& b) {
    return CompareText(false, a.GetBuffer(), a.GetLength(), b.GetBuffer(), b.GetLength()) == 0;
}

// A number written with grouping separators, a currency symbol before it or a
// percent sign after it; the code that shows it the same way.
bool ReadFormattedNumber(const CsString& text, double& value, CsString& code) {
    const platform::foundation::Locale locale = platform::foundation::Locale::current();
    const std::u16string& currency = locale.currencySymbol();
    char16_t group = locale.groupingSeparator(), dec = locale.decimalSeparator();
    CsString body;
    uint32_t i = 0, n = text.GetLength();
    bool negative = false, hasCurrency = false, hasGroup = false, percent = false;
    if (i < n && text.At(i) == u'-') negative = true, ++i;
    if (!currency.empty() && n - i >= currency.size() &&
        std::u16string(text.GetBuffer() + i, currency.size()) == currency) {
        hasCurrency = true;
        i += static_cast<uint32_t>(currency.size());
    }
    int32_t decimals = -1;
    for (; i < n; ++i) {
        char16_t u = text.At(i);
        if (u == group && decimals < 0) {
            hasGroup = true;
            continue;
        }
        if (u == u'%' && i + 1 == n) {
            percent = true;
            continue;
        }
        if (u == dec && decimals < 0) decimals = 0;
        else if (IsDecimalDigit(u) && decimals >= 0) ++decimals;
        else if (!IsDecimalDigit(u)) return false;
        body.Append(u);
    }
    if (!hasCurrency && !hasGroup && !percent) return false;
    if (!ParseNumberText(body, value) || body.IsEmpty()) return false;
    if (negative) value = -value;
    if (percent) value /= 100;
    code.Empty();
    if (hasCurrency) code.Append(CsString(currency.c_str()));
    code.Append(hasGroup || hasCurrency ? "#,##0" : "0");
    if (decimals > 0) {
        code.Append(u'.');
        for (int32_t k = 0; k < decimals; ++k) code.Append(u'0');
    }
    if (percent) code.Append(u'%');
    return true;
}

}  // namespace

CsString InterpretCellText(const CsString& text, TCellData& cell, ISpreadSheet& sheet, TL_CompoundCommand& undo) {
    CWorkbook& wb = *sheet.GetWorkbook();
    if (text.IsEmpty()) {
        cell.m_nFormula = -1;
        cell.m_value = TCellValue();
        return CsString();
    }
    if (IsTextFormat(NumberFormatOf(wb, cell.m_nFormat))) {
        cell.m_nFormula = -1;
        cell.m_value = TCellValue::String(addString(wb, undo, text));
        return CsString();
    }
    if (text.At(0) == u'=' && text.GetLength() >= 2) {
        TCellRef at(cell.Row(), cell.Column());
        EvaluationContext context(&at, &sheet);
        auto formula = std::make_unique<TCellFormula>();
        SetCellFormulaText(*formula, text, context);
        cell.m_nFormula = addFormula(wb, undo, formula.release());
        return CsString();
    }
    cell.m_nFormula = -1;
    IWorkbookStrings* strings = wb.GetWorkbookStrings();
    std::unique_ptr<CsString> yes(strings ? strings->GetLiteral(kLiteralTrue) : new CsString("TRUE"));
    std::unique_ptr<CsString> no(strings ? strings->GetLiteral(kLiteralFalse) : new CsString("FALSE"));
    if (Equal(text, *yes)) {
        cell.m_value = TCellValue::Boolean(true);
        return CsString();
    }
    if (Equal(text, *no)) {
        cell.m_value = TCellValue::Boolean(false);
        return CsString();
    }
    double serial = 0;
    int32_t proposed = -1;
    if (!FormulaEvaluation::TextLooksNumeric(text).plainNumber &&
        TextToDateSerialAndFormat(text, serial, proposed, strings, wb)) {
        cell.m_value = TCellValue::Number(serial);
        const ExcelContentFormat* current = NumberFormatOf(wb, cell.m_nFormat);
        if (proposed >= 0 && (!current || !IsDateFormat(*current))) {
            TCellFormat format = cell.m_nFormat >= 0 && cell.m_nFormat < static_cast<int32_t>(wb.GetCellFormats().GetCount())
                                     ? wb.GetCellFormats().At(cell.m_nFormat)
                                     : TCellFormat();
            format.m_nNumberFormat = proposed;
            auto* add = new TL_Command_AddCellFormat(format);
            if (ExecuteCommand(wb, undo, add) && add->GetIndex() >= 1) cell.m_nFormat = add->GetIndex();
        }
        return CsString();
    }
    double number = 0;
    if (ParseNumberText(text, number)) {
        cell.m_value = TCellValue::Number(number);
        return CsString();
    }
    CsString code;
    if (ReadFormattedNumber(text, number, code)) {
        cell.m_value = TCellValue::Number(number);
        return code;
    }
    cell.m_value = TCellValue::String(addString(wb, undo, text));
    return CsString();
}

CsString ExecuteSetCellText(const SetCellTextRequest& request, CWorkbook& workbook, TL_CompoundCommand& undo) {
    ISpreadSheet* sheet = workbook.GetSheet(request.m_nSheet);
    if (!sheet) return CsString();
    auto [row, col] = request.m_position;
    TCellData cell(row, col);
    if (!sheet->GetCell(cell)) {
        cell = TCellData(row, col);
        cell.m_nFormat = GetDefaultCellFormatIndex(*sheet, row, col);
    }
    CsString proposed = InterpretCellText(request.m_text, cell, *sheet, undo);
    if (!ExecuteCommand(workbook, undo, new TL_Command_SetCell(request.m_nSheet, cell))) return CsString();
    return proposed;
}

}  // namespace VRN::TL_Engine
