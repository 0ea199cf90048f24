// Where the engine gets every text it shows or reads: boolean and error texts,
// names of new sheets and styles, formula operator texts, function names,
// built-in number-format codes and currency symbols.
#pragma once

#include "base/core/CsString.h"

namespace VRN::TL_Engine {

// Indexes of GetLiteral that the engine asks for by name.
enum WorkbookLiteral : unsigned {
    kLiteralTrue = 0,
    kLiteralFalse = 1,
    kLiteralErrFirst = 2,  // "#ERR"; 2 + cell error index up to "#NULL!" at 9
    kLiteralUnsupported = 10,
    kLiteralSheet = 11,
    kLiteralStyleFirst = 12,  // names of the nine named styles, 12 + k
    kLiteralClipboard = 21,
    kLiteralOperatorFirst = 22,  // operator and punctuation texts 22 to 45
    kLiteralDatePattern = 46,
    kLiteralTimePattern = 47,
    kLiteralDefaultFont = 48,
    kLiteralCount = 51,
};

constexpr unsigned kFunctionNameCount = 122;
constexpr unsigned kBuiltInNumberFormatCount = 36;
constexpr unsigned kCurrencySymbolCount = 5;

// Each operation returns a new string the caller deletes; an index outside the
// table gives an empty string, never null.
class IWorkbookStrings {
public:
    virtual ~IWorkbookStrings() = default;
    virtual CsString* GetLiteral(unsigned index) = 0;
    virtual CsString* GetFunctionName(unsigned index) = 0;
    virtual CsString* GetNumberFormat(unsigned index) = 0;
    virtual CsString* GetCurrencySymbol(unsigned index) = 0;
};

// Built-in number-format identifier of table position k: k up to 22, k + 14 after.
inline int BuiltInNumberFormatId(unsigned k) { return k <= 22 ? static_cast<int>(k) : static_cast<int>(k) + 14; }

}  // namespace VRN::TL_Engine
