// Edit and display texts of a cell: formulas print as "=" and their text, dates
// under a date format as the locale's date and time, other numbers plainly;
// display texts come from the number-format renderer.
#include "sheet/engine/CellTextReader.h"

#include <cmath>
#include <memory>
#include <string>

#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/Workbook.h"
#include "sheet/numberformat/NumberFormatRenderer.h"
#include "sheet/numberformat/NumberText.h"
#include "sheet/numberformat/SerialDate.h"

namespace VRN::TL_Engine {
namespace {

constexpr double kOneMicrosecond = 1.1574074074074074e-11;

void AppendNumber(CsString& out, int64_t v, int minDigits) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < minDigits) s.insert(s.begin(), '0');
    out.Append(s.c_str());
}

const ExcelContentFormat* NumberFormatOf(CWorkbook& wb, int32_t cellFormat) {
    TCellFormat f;
    wb.GetCellFormats().GetFormat(cellFormat, f);
    return wb.GetContentFormats().At(f.m_nNumberFormat);
}

}  // namespace

CsString FormatSerialWithPattern(double serial, int32_t dateSystem, const CsString& pattern) {
    const SerialDateTime t = FromSerial(serial, dateSystem);
    CsString out;
    const uint32_t n = pattern.GetLength();
    uint32_t i = 0;
    while (i < n) {
        const char16_t c = pattern.At(i);
        uint32_t run = 1;
        while (i + run < n && pattern.At(i + run) == c) ++run;
        switch (c) {
            case u'M': AppendNumber(out, t.Month(), static_cast<int>(run)); break;
            case u'd': AppendNumber(out, t.Day(), static_cast<int>(run)); break;
            case u'y': AppendNumber(out, run == 2 ? t.Year() % 100 : t.Year(), static_cast<int>(run)); break;
            case u'h': {
                int h = t.Hour() % 12;
                AppendNumber(out, h == 0 ? 12 : h, static_cast<int>(run));
                break;
            }
            case u'H': AppendNumber(out, t.Hour(), static_cast<int>(run)); break;
            case u'm': AppendNumber(out, t.Minute(), static_cast<int>(run)); break;
            case u's': AppendNumber(out, t.Second(), static_cast<int>(run)); break;
            case u'a': out.Append(t.Hour() < 12 ? "AM" : "PM"); break;
            default:
                for (uint32_t k = 0; k < run; ++k) out.Append(c);
                break;
        }
        i += run;
    }
    return out;
}

CellTextReader::CellTextReader(ISpreadSheet* sheet, const TCellRef& cell) : m_pSheet(sheet), m_cell(cell.m_nRow, cell.m_nCol) {
    if (m_pSheet) m_pSheet->GetCell(m_cell);
}

CsString* CellTextReader::Literal(unsigned index) const {
    IWorkbookStrings* strings = m_pSheet && m_pSheet->GetWorkbook() ? m_pSheet->GetWorkbook()->GetWorkbookStrings() : nullptr;
    return strings ? strings->GetLiteral(index) : new CsString();
}

CsString* CellTextReader::ErrorText() const {
    const int32_t e = m_cell.m_value.m_nError;
    return Literal(e >= 1 && e <= 7 ? kLiteralErrFirst + static_cast<unsigned>(e) : kLiteralErrFirst);
}

CsString* CellTextReader::NumberEditText() const {
    const double v = m_cell.m_value.m_dNumber;
    CWorkbook* wb = m_pSheet->GetWorkbook();
    const ExcelContentFormat* nf = wb ? NumberFormatOf(*wb, m_cell.m_nFormat) : nullptr;
    auto* out = new CsString();
    std::unique_ptr<CsString> guard(out);
    if (nf && IsDateFormat(*nf) && v >= 0 && v < kFirstSerialAfter9999) {
        std::unique_ptr<CsString> datePattern(Literal(kLiteralDatePattern));
        std::unique_ptr<CsString> timePattern(Literal(kLiteralTimePattern));
        if (v >= 1) {
            out->Append(FormatSerialWithPattern(v, wb->GetDateSystem(), *datePattern));
            if (v - std::floor(v) >= kOneMicrosecond) {
                out->Append(u' ');
                out->Append(FormatSerialWithPattern(v, wb->GetDateSystem(), *timePattern));
            }
        } else {
            out->Append(FormatSerialWithPattern(v, wb->GetDateSystem(), *timePattern));
        }
    } else {
        AppendGeneralNumber(*out, v);
    }
    return guard.release();
}

CsString* CellTextReader::GetEditText() const {
    if (!m_pSheet) return new CsString();
    if (m_cell.m_nFormula >= 0) {
        CWorkbook* wb = m_pSheet->GetWorkbook();
        const TCellFormula* f = wb ? wb->GetFormulas().At(m_cell.m_nFormula) : nullptr;
        if (!f) return new CsString();
        return f->GetText(m_pSheet, TCellRef(m_cell.Row(), m_cell.Column()));
    }
    switch (m_cell.m_value.m_nType) {
        case kValueNumber: return NumberEditText();
        case kValueBoolean: return Literal(m_cell.m_value.m_bBoolean ? kLiteralTrue : kLiteralFalse);
        case kValueString: {
            CWorkbook* wb = m_pSheet->GetWorkbook();
            const CsString* s = wb ? wb->GetStringTable().GetString(m_cell.m_value.m_nString) : nullptr;
            return s ? new CsString(*s) : new CsString();
        }
        case kValueError: return ErrorText();
        default: return new CsString();
    }
}

CsString* CellTextReader::GetDisplayText(bool flag) const {
    if (!m_pSheet) return new CsString();
    switch (m_cell.m_value.m_nType) {
        case kValueNumber:
        case kValueString: {
            CWorkbook* wb = m_pSheet->GetWorkbook();
            if (!wb) return new CsString();
            const ExcelContentFormat* nf = NumberFormatOf(*wb, m_cell.m_nFormat);
            if (!nf) return new CsString();
            FormatRenderContext ctx;
            ctx.dateSystem = wb->GetDateSystem();
            ctx.workbook = wb;
            ctx.strings = &wb->GetStringTable();
            return formatValueWithFormatCode(ctx, m_cell.m_value, *nf, flag).release();
        }
        case kValueBoolean: return Literal(m_cell.m_value.m_bBoolean ? kLiteralTrue : kLiteralFalse);
        case kValueError: return ErrorText();
        default: return new CsString();
    }
}

}  // namespace VRN::TL_Engine
