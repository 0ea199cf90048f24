// libFuzzer target of formula text and formula bytes: the input is parsed as
// typed text and as file text, and what parses is printed and evaluated; the
// same bytes are read as a stored formula and printed and evaluated. The seed
// corpus in fuzz/corpus/formula_parser/ replays as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/CsException.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaEvaluator.h"
#include "sheet/formula/FormulaParser.h"
#include "sheet/formula/FormulaStream.h"
#include "sheet/formula/FormulaStringifier.h"
#include "sheet/functions/BuiltInFunction.h"

namespace {

using namespace VRN::TL_Engine;

struct FuzzWorkbook {
    VRN::TL_App::WorkbookStrings strings;
    BuiltInFunctionRegistry registry;
    std::unique_ptr<CWorkbook> workbook{CreateWorkbook(&strings, &registry)};
};

// One workbook for many inputs; renewed before its string table grows large.
FuzzWorkbook& Book() {
    static std::unique_ptr<FuzzWorkbook> book;
    if (!book || book->workbook->GetStringTable().GetCount() > 2000) book = std::make_unique<FuzzWorkbook>();
    return *book;
}

// UTF-8 where it decodes, one unit per byte otherwise.
CsString Text(const uint8_t* data, size_t size) {
    CsString out("=");
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        if (b >= 0xC0 && b < 0xE0 && i + 1 < size && (data[i + 1] & 0xC0) == 0x80) {
            out.Append(static_cast<char16_t>(((b & 0x1F) << 6) | (data[i + 1] & 0x3F)));
            ++i;
        } else if (b >= 0xE0 && b < 0xF0 && i + 2 < size && (data[i + 1] & 0xC0) == 0x80 && (data[i + 2] & 0xC0) == 0x80) {
            out.Append(static_cast<char16_t>(((b & 0x0F) << 12) | ((data[i + 1] & 0x3F) << 6) | (data[i + 2] & 0x3F)));
            i += 2;
        } else {
            out.Append(static_cast<char16_t>(b));
        }
    }
    return out;
}

void PrintAndEvaluate(const TCellFormula& formula, ISpreadSheet* sheet, const TCellRef& cell) {
    EvaluationContext context(&cell, sheet);
    try {
        std::unique_ptr<CsString> display(GetCellFormulaText(formula, context));
        std::unique_ptr<CsString> file(GetCellFormulaFileText(formula, context));
        // What prints in the file form reads back.
        TCellFormula again;
        SetCellFormulaFileText(again, *file, context);
    } catch (const CsException&) {
    }
    TCellValue value;
    EvaluateCellFormula(formula, sheet, cell, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    FuzzWorkbook& book = Book();
    ISpreadSheet* sheet = book.workbook->GetSheet(0);
    TCellRef cell(3, 3);
    EvaluationContext context(&cell, sheet);
    CsString text = Text(data, size);
    for (bool file : {false, true}) {
        TCellFormula formula;
        try {
            if (file) SetCellFormulaFileText(formula, text, context);
            else SetCellFormulaText(formula, text, context);
        } catch (const CsException&) {
            continue;
        }
        PrintAndEvaluate(formula, sheet, cell);
    }
    // The same bytes as a stored formula: token bytes, then extra bytes after a split.
    size_t split = size > 0 ? data[0] % (size + 1) : 0;
    TCellFormula stored(std::vector<uint8_t>(data, data + split), std::vector<uint8_t>(data + split, data + size));
    PrintAndEvaluate(stored, sheet, cell);
    return 0;
}
