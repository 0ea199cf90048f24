// The tables behind the workbook texts; their order is the interface (callers ask
// by index).
#include "sheet/app/WorkbookStrings.h"

#include "base/core/PlatformString.h"
#include "sheet/functions/BuiltInFunction.h"

namespace VRN::TL_App {
namespace {

const char* const kLiterals[VRN::TL_Engine::kLiteralCount] = {
    "TRUE", "FALSE", "#ERR", "#DIV/0!", "#NUM!", "#VALUE!", "#NAME?", "#REF!", "#N/A", "#NULL!", "#UNSUPPORTED",
    "Sheet", "Text", "Bold text", "Number", "Money", "Percentage", "Col header", "Date", "Time", "Date & time",
    "Clipboard", "+", "+", "-", "-", "*", "/", "^", "<", "<=", "=", ">=", ">", "<>", ":", " ", "%", "&", ",", "(",
    ")", "%", ".", ",", ";", "M/d/yyyy", "h:mm:ss a", "Arial", "d/m/yy h:mm AM/PM;@", "yyyy/m/d h:mm AM/PM;@",
};

const char* const kNumberFormats[VRN::TL_Engine::kBuiltInNumberFormatCount] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "\"$\"#,##0_);(\"$\"#,##0)",
    "\"$\"#,##0_);[Red](\"$\"#,##0)",
    "\"$\"#,##0.00_);(\"$\"#,##0.00)",
    "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?\?/?\?",
    "m/d/yyyy",
    "d-mmm-yy",
    "d-mmm",
    "mmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yyyy h:mm",
    "_(#,##0_);(#,##0)",
    "_(#,##0_);[Red](#,##0)",
    "_(#,##0.00_);(#,##0.00)",
    "_(#,##0.00_);[Red](#,##0.00)",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
    "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "##0.0E+0",
    "@",
};

const char* const kCurrencyKeys[VRN::TL_Engine::kCurrencySymbolCount] = {
    "SymbolDirectiveDollar", "SymbolDirectivePound", "SymbolDirectiveEuro", "SymbolDirectiveYen",
    "SymbolDirectiveYuan",
};

template <size_t N>
CsString* FromTable(const char* const (&table)[N], unsigned index) {
    return index < N ? new CsString(table[index]) : new CsString();
}

}  // namespace

CsString* WorkbookStrings::GetLiteral(unsigned index) { return FromTable(kLiterals, index); }
CsString* WorkbookStrings::GetFunctionName(unsigned index) {
    const char* name = VRN::TL_Engine::BuiltInFunctionNameAt(index);
    return new CsString(name ? name : "");
}
CsString* WorkbookStrings::GetNumberFormat(unsigned index) { return FromTable(kNumberFormats, index); }

CsString* WorkbookStrings::GetCurrencySymbol(unsigned index) {
    auto* s = new CsString();
    if (index < VRN::TL_Engine::kCurrencySymbolCount && m_lookup) {
        std::string utf8 = m_lookup(kCurrencyKeys[index]);
        lmstring u16 = LmstringFromPlatformString(utf8);
        s->Append(u16.data(), static_cast<uint32_t>(u16.size()));
    }
    return s;
}

}  // namespace VRN::TL_App
