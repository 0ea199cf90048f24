// The text a cell shows for its value under an Excel number-format code: the
// workbook's cell display and the number-format previews call it with the
// cell's parsed format (ExcelContentFormat).
#pragma once

#include <cstdint>
#include <memory>

#include "base/core/CsString.h"
#include "sheet/engine/CellRef.h"
#include "sheet/numberformat/ExcelContentFormat.h"

namespace VRN::TL_Engine {

class TL_StringTable;

struct FormatRenderContext {
    int32_t dateSystem = 1900;  // 1904 selects the 1904 date system
    const void* workbook = nullptr;
    const TL_StringTable* strings = nullptr;  // text values are looked up here
};

using FormattedText = std::unique_ptr<CsString>;

// Never fails: a code it cannot render gives "###". With plainSign set,
// parentheses are dropped and negative numbers keep their own minus sign.
FormattedText formatValueWithFormatCode(const FormatRenderContext& context, const TCellValue& value,
                                        const ExcelContentFormat& format, bool plainSign);

FormattedText MakeOverflowText();
FormattedText MakeEmptyText();
FormattedText MakeErrorText();
FormattedText MakeBooleanText();

}  // namespace VRN::TL_Engine
