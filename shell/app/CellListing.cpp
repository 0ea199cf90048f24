// Cell rows of a loaded workbook: values and their types read from the cell
// records, displayed texts from the number-format renderer, formulas printed in
// the locale-neutral form files use.
#include "shell/app/CellListing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "base/core/CsException.h"
#include "base/core/PlatformString.h"
#include "sheet/engine/CellTextReader.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/EvaluationContext.h"
#include "sheet/formula/FormulaEvaluator.h"

namespace lumora::app {

using namespace VRN::TL_Engine;

const char* const kCellListingHeader = "sheet,cell,type,value,text,formula";

namespace {

std::string Utf8(const CsString& s) {
    if (s.IsEmpty() || !s.GetBuffer()) return std::string();
    return PlatformStringFromLmstring(lmstring(s.GetBuffer(), s.GetLength()));
}

std::string Utf8(const CsString* s) { return s ? Utf8(*s) : std::string(); }

// Quoted when the field holds the separator, a quote or a line break; quotes
// inside are doubled.
void WriteField(std::ostream& out, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out << field;
        return;
    }
    out << '"';
    for (char c : field) {
        if (c == '"') out << '"';
        out << c;
    }
    out << '"';
}

struct Row {
    std::string type, value, text, formula;
};

// The type and value columns of a cell's value; booleans count as the numbers
// 1 and 0 (their text says TRUE or FALSE), errors have no value.
void DescribeValue(CWorkbook& workbook, const TCellData& cell, bool formula, Row& row) {
    const TCellValue& v = cell.m_value;
    const char* kind = "text";
    switch (v.m_nType) {
        case kValueNumber:
            kind = "number";
            row.value = CellListingNumber(v.m_dNumber);
            break;
        case kValueBoolean:
            kind = "number";
            row.value = v.m_bBoolean ? "1" : "0";
            break;
        case kValueString: {
            const CsString* s = workbook.GetStringTable().GetString(v.m_nString);
            row.value = Utf8(s);
            break;
        }
        case kValueError: kind = "error"; break;
        default: break;  // a formula whose result reads as empty: an empty text
    }
    row.type = formula ? std::string("formula-") + kind : std::string(kind);
}

std::string FormulaText(CWorkbook& workbook, ISpreadSheet* sheet, const TCellData& cell) {
    const TCellFormula* formula = workbook.GetFormulas().At(cell.m_nFormula);
    if (!formula) return std::string();
    // The range's formula is shown at its first cell only, as the values tables do.
    if (formula->IsArrayMember()) return "{array}";
    TCellRef at(cell.Row(), cell.Column());
    EvaluationContext context(&at, sheet);
    try {
        std::unique_ptr<CsString> text(GetCellFormulaFileText(*formula, context));
        return Utf8(text.get());
    } catch (const CsException&) {
        // Tokens the printer does not know: the row still shows the cell.
        return "{unprintable}";
    }
}

void WriteSheet(CWorkbook& workbook, ISpreadSheet* sheet, std::ostream& out) {
    const std::string name = Utf8(sheet->GetName());
    for (auto it = sheet->CellsBegin(); it != sheet->CellsEnd(); ++it) {
        const TCellData& cell = it->second;
        const bool hasFormula = cell.m_nFormula >= 0;
        if (!hasFormula && cell.m_value.m_nType != kValueNumber && cell.m_value.m_nType != kValueBoolean &&
            cell.m_value.m_nType != kValueString && cell.m_value.m_nType != kValueError)
            continue;
        Row row;
        DescribeValue(workbook, cell, hasFormula, row);
        CellTextReader reader(sheet, TCellRef(cell.Row(), cell.Column()));
        std::unique_ptr<CsString> shown(reader.GetDisplayText(false));
        row.text = Utf8(shown.get());
        if (hasFormula) row.formula = FormulaText(workbook, sheet, cell);
        WriteField(out, name);
        out << ',' << CellListingAddress(cell.Row(), cell.Column()) << ',' << row.type << ',';
        WriteField(out, row.value);
        out << ',';
        WriteField(out, row.text);
        out << ',';
        WriteField(out, row.formula);
        out << "\r\n";
    }
}

}  // namespace

std::string CellListingNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return std::string(buf, r.ptr);
    }
    // Shortest round-trip digits, laid out as fixed or exponent form by where
    // the decimal point falls: fixed from 1e-4 up to below 1e16.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    const bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    const size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const int point = exponent + 1;  // digits before the decimal point
    std::string out = negative ? "-" : "";
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
        } else if (static_cast<size_t>(point) >= digits.size()) {
            out += digits + std::string(static_cast<size_t>(point) - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
}

std::string CellListingAddress(int row, int column) {
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

void WriteCellListing(CWorkbook& workbook, std::ostream& out) {
    out << kCellListingHeader << "\r\n";
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (ISpreadSheet* sheet = workbook.GetSheet(i)) WriteSheet(workbook, sheet, out);
}

}  // namespace lumora::app
