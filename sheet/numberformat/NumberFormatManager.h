// Number-format codes as text: decimal places, negative-number styles,
// sections, thousands separators and currency symbols written into or read back
// out of a code, and samples rendered with a code. The number-format model
// composes and parses its codes with these; the dialogs' samples come from here.
#pragma once

#include <cstdint>
#include <vector>

#include "base/core/CsString.h"

namespace VRN::TL_Engine {

class NumberFormatManager {
public:
    // Negative styles: minus sign, red, parentheses, red parentheses.
    enum NegativeStyle : int32_t { kMinus = 0, kRed = 1, kParentheses = 2, kRedParentheses = 3 };

    // Appends "." and `places` zeros; nothing for 0 or fewer places.
    static void ApplyDecimalPrecision(CsString& code, int32_t places);
    // Wraps the code in a negative style; a style outside 0 to 3 leaves it.
    static void ApplyNegativeStyle(int32_t style, CsString& code);
    // Splits at every ";" (quotes and brackets do not protect it): at most four
    // sections and then the rest of the code as a fifth.
    static void GetSections(const CsString& code, std::vector<CsString>& sections);
    // The unbroken "0"s after the first ".".
    static uint32_t ParseDecimalPrecision(const CsString& code);
    // Whether the code holds a "#" or a "," anywhere.
    static bool ParseUseThousandSeparator(const CsString& code);
    // The style of a two-section code (0 for any other).
    static int32_t ParseNegativeStyle(const CsString& code);
    // The currency part of the first section: "$", or a bracketed "[$...]" directive.
    static CsString* ParseCurrencySymbol(const CsString& code);
    // The text of a number, or of a text, under the code (1900 date system).
    static CsString* FormatNumber(double value, const CsString& code);
    static CsString* FormatString(const CsString& text, const CsString& code);
    // Kept for the model's callers; accounting forms are composed elsewhere.
    static void ApplyAccountingFormat(CsString& code, int32_t number);
    void GetFormatShortForm(int32_t number) const;
};

}  // namespace VRN::TL_Engine
