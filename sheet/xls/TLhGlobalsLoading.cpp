// Loading the workbook globals: shared strings, palette, fonts, number formats
// and cell formats into the engine's tables, each filling its index map so the
// later conversions and the sheets translate BIFF indices to engine positions.
#include <memory>
#include <string>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/core/CsException.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/Workbook.h"
#include "sheet/numberformat/ExcelContentFormat.h"
#include "sheet/xls/TLhFilterLoading.h"

namespace VRN::XlsFilter {

using namespace VRN::TL_Engine;

namespace {

constexpr int32_t kUtf16CodePage = 1;
constexpr uint16_t kAutomaticColourIndex = 0x7FFF;

bool Mapped(const IndexMap& map, int32_t key, int32_t& value) { return map.Lookup(key, value); }

TL_Color MappedColour(const IndexMap& colours, int32_t index) {
    int32_t position = -1;
    return Mapped(colours, index, position) ? TL_Color::Indexed(position) : TL_Color::Indexed(-1);
}

int32_t UnderlineKind(int32_t uls) {
    switch (uls) {
        case 0x01: return kUnderlineSingle;
        case 0x02: return kUnderlineDouble;
        case 0x21: return kUnderlineSingleAccounting;
        case 0x22: return kUnderlineDoubleAccounting;
        default: return 0;
    }
}

TCellFormat::THorAlign HorizontalAlignment(int32_t alc) {
    switch (alc) {
        case 1: return TCellFormat::kHorLeft;
        case 2: return TCellFormat::kHorCentre;
        case 3: return TCellFormat::kHorRight;
        case 4: return TCellFormat::kHorFill;
        case 5: return TCellFormat::kHorJustify;
        case 6: return TCellFormat::kHorCentreAcross;
        case 7: return TCellFormat::kHorDistributed;
        default: return TCellFormat::kHorGeneral;
    }
}

TCellFormat::TVerAlign VerticalAlignment(int32_t alcV) {
    switch (alcV) {
        case 0: return TCellFormat::kVerTop;
        case 2: return TCellFormat::kVerBottom;
        case 3: return TCellFormat::kVerJustify;
        case 4: return TCellFormat::kVerDistributed;
        default: return TCellFormat::kVerCentre;
    }
}

TCellFormat::TBorderStyles BorderStyle(int32_t dg) { return static_cast<TCellFormat::TBorderStyles>(dg); }

}  // namespace

CsString TextToString(const OcText& text) {
    if (text.length == 0 || !text.data) return CsString();
    std::u16string units;
    units.reserve(text.length);
    if (text.codePage == kUtf16CodePage || text.codePage == 1200) {
        for (uint32_t i = 0; i < text.length; ++i) units.push_back(char16_t(text.UnitAt(i)));
    } else if (text.codePage == 0 || text.codePage == 2) {
        // The compressed form and the model's default: one byte a character.
        for (uint32_t i = 0; i < text.length; ++i) units.push_back(char16_t(text.UnitAt(i) & 0xFF));
    } else {
        OcText wide(text);
        wide.ConvertCodePage(kUtf16CodePage);
        for (uint32_t i = 0; i < wide.length; ++i) units.push_back(char16_t(wide.UnitAt(i)));
    }
    return CsString(units.data(), uint32_t(units.size()));
}

// --- progress ----------------------------------------------------------------------

void LoadProgress::Set(unsigned value) {
    m_value = value;
    if (m_report) m_report(value);
}

void LoadProgress::BeginSheets(uint32_t sheetCount) {
    m_sheets = sheetCount ? sheetCount : 1;
    m_step = 70 / m_sheets;
    m_blocks = 0;
    m_interval = 5;
    m_bound = 100 - (m_sheets - 1) * m_step;
    Set(100 - m_sheets * m_step);
}

void LoadProgress::RowBlockDone() {
    ++m_blocks;
    if (m_blocks % m_interval == 0 && m_value < m_bound) {
        ++m_value;
        m_interval += 10;
    }
    Set(m_value);
}

void LoadProgress::SheetDone(uint32_t sheetNumber) {
    const unsigned end = 100 - (m_sheets - sheetNumber) * m_step;
    m_blocks = 0;
    m_interval = 5;
    m_bound = sheetNumber < m_sheets ? 100 - (m_sheets - sheetNumber - 1) * m_step : 100;
    Set(end);
}

// --- globals -----------------------------------------------------------------------

void LoadSharedStrings(const XlStringTable& strings, CWorkbook& workbook, LoadProgress* progress) {
    TL_StringTable& table = workbook.GetStringTable();
    table.Clear();
    const uint32_t n = strings.HeldCount();
    for (uint32_t i = 0; i < n; ++i) {
        const XlString* s = strings.Get(i);
        auto text = std::make_unique<CsString>(TextToString(s->Text()));
        std::unique_ptr<TL_StringTable::Runs> runs;
        if (s->RunCount()) {
            runs = std::make_unique<TL_StringTable::Runs>();
            runs->reserve(size_t(s->RunCount()) * 2);
            for (uint32_t r = 0; r < s->RunCount(); ++r) {
                runs->push_back(s->Run(r).firstChar);
                runs->push_back(s->Run(r).font);
            }
        }
        table.AddRichString(text.release(), runs.release());
        if (progress) progress->Set(7 + unsigned((20ull * i) / n));
    }
}

void LoadPalette(const XlColorTable& colours, CWorkbook& workbook, LoadMaps& maps) {
    auto& pool = workbook.GetPalette();
    const uint32_t count = colours.GetColorCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t rgb =
            uint32_t(colours.GetRed(i)) | uint32_t(colours.GetGreen(i)) << 8 | uint32_t(colours.GetBlue(i)) << 16;
        pool.SetAt(int32_t(i), rgb);
        maps.colours[int32_t(i)] = int32_t(i);
    }
}

void LoadFonts(const XlFontTable& fonts, CWorkbook& workbook, LoadMaps& maps) {
    TCellFontList& list = workbook.GetFonts();
    const uint32_t count = fonts.GetFontCount();
    for (uint32_t k = 0; k < count; ++k) {
        TCellFont font;
        font.m_nName = 0;
        font.m_nHeight = 0;
        font.m_nWeight = 0;
        font.m_nFlags = 0;
        if (k == 4) {
            list.Append(font);
            continue;
        }
        const XlFont& f = *fonts.GetFont(k);
        font.m_nHeight = f.height;
        if (f.underline != 0 || f.oldUnderline) font.m_nFlags |= uint32_t(UnderlineKind(f.underline));
        int32_t colour = -1;
        if (f.colorIndex != kAutomaticColourIndex && Mapped(maps.colours, f.colorIndex, colour))
            font.m_colour = TL_Color::Indexed(colour);
        const OcText* name = fonts.GetFontName(k);
        font.m_nName = uint32_t(workbook.AddFontName(new CsString(TextToString(name ? *name : fonts.defaultName))));
        if (f.italic) font.m_nFlags |= kFontItalic;
        if (f.strikeOut) font.m_nFlags |= kFontStrike;
        if (f.outline) font.m_nFlags |= kFontOutline;
        if (f.shadow) font.m_nFlags |= kFontShadow;
        if (f.escapement == 2) font.m_nFlags |= kFontSubscript;
        if (f.escapement == 1) font.m_nFlags |= kFontSuperscript;
        font.m_nFamily = f.family;
        font.m_nCharSet = f.charSet;
        if (f.oldBold || f.weight > 400) font.m_nWeight = 700;
        maps.fonts[int32_t(k)] = list.Append(font);
    }
    if (list.GetCount() == 4) {
        TCellFont placeholder;
        placeholder.m_nHeight = 0;
        placeholder.m_nWeight = 0;
        list.Append(placeholder);
    }
}

void LoadNumberFormats(const XlContentFormatTable& formats, CWorkbook& workbook, LoadMaps& maps) {
    auto& pool = workbook.GetContentFormats();
    IWorkbookStrings* strings = workbook.GetWorkbookStrings();
    for (unsigned k = 0; k < kBuiltInNumberFormatCount; ++k) {
        std::unique_ptr<CsString> code(strings ? strings->GetNumberFormat(k) : new CsString());
        pool.Add(new ExcelContentFormat(BuiltInNumberFormatId(k), code ? *code : CsString()));
    }
    for (int32_t i = 0; i < pool.GetCount(); ++i) maps.numberFormats[pool.At(i)->GetId()] = i;
    for (uint32_t i = 0; i < formats.Count(); ++i) {
        const auto* record = dynamic_cast<const XlFormat*>(formats.Record(i));
        if (!record) continue;
        const int32_t ifmt = record->formatIndex;
        if (maps.numberFormats.Contains(ifmt)) continue;
        const CsString code = record->FormatString() ? TextToString(record->FormatString()->Text()) : CsString();
        maps.numberFormats[ifmt] = pool.Add(new ExcelContentFormat(ifmt, code));
    }
}

void LoadCellFormats(const XlCellFormatTable& formats, CWorkbook& workbook, LoadMaps& maps) {
    TCellFormatList& list = workbook.GetCellFormats();
    for (uint32_t i = 0; i < formats.Count(); ++i) {
        const XlXf& xf = *formats.Get(i);
        TCellFormat format;
        int32_t mapped = -1;
        const int32_t parent = xf.parent;
        if (parent < int32_t(i) && Mapped(maps.cellFormats, parent, mapped)) list.GetFormat(mapped, format);
        if ((xf.fontUsed || parent > int32_t(i)) && Mapped(maps.fonts, xf.font, mapped)) format.m_nFont = mapped;
        if (Mapped(maps.numberFormats, xf.format, mapped)) format.m_nNumberFormat = mapped;
        format.m_horAlign = HorizontalAlignment(xf.horizontalAlignment);
        format.m_verAlign = VerticalAlignment(xf.verticalAlignment);
        if (xf.patternUsed) {
            format.m_nFillPattern = xf.fillPattern;
            if (xf.fillPattern != 0) {
                format.m_patternFore = MappedColour(maps.colours, xf.foreColor);
                format.m_patternBack = MappedColour(maps.colours, xf.backColor);
            }
        }
        format.m_bWrap = xf.wrap != 0;
        format.m_bBorderSet = xf.borderUsed != 0;
        format.m_startBorder = TCellFormat::kBorderNone;
        format.m_endBorder = TCellFormat::kBorderNone;
        format.m_leftBorder = BorderStyle(xf.borderStyle[0]);
        format.m_rightBorder = BorderStyle(xf.borderStyle[1]);
        format.m_bottomBorder = BorderStyle(xf.borderStyle[2]);
        format.m_topBorder = BorderStyle(xf.borderStyle[3]);
        format.m_diagonalBorder = BorderStyle(xf.borderStyle[4]);
        format.m_nDiagonalLines = xf.diagonalFlags;
        format.SetColours(TL_Color::Indexed(0), TL_Color::Indexed(0), TL_Color::Indexed(xf.borderColor[0]),
                          TL_Color::Indexed(xf.borderColor[1]), TL_Color::Indexed(xf.borderColor[2]),
                          TL_Color::Indexed(xf.borderColor[3]), TL_Color::Indexed(xf.borderColor[4]));
        format.m_bAlignmentSet = true;
        format.m_nRotation = xf.rotation;
        format.m_nParentStyle = int16_t(xf.parent);
        format.m_nIndent = xf.indent;
        format.m_nReadingOrder = xf.readingOrder;
        format.m_bLocked = xf.locked != 0;
        format.m_bHidden = xf.hidden != 0;
        format.m_bStyleFormat = xf.style != 0;
        format.m_bQuotePrefix = xf.lotusPrefix != 0;
        format.m_bJustifyLastLine = xf.justifyLast != 0;
        format.m_bShrinkToFit = xf.shrinkToFit != 0;
        format.m_bMergedCell = xf.mergeCell != 0;
        format.m_bProtectionSet = xf.protectionUsed != 0;
        format.m_bPivotButton = xf.pivotButton != 0;
        maps.cellFormats[int32_t(i)] = list.Append(format);
    }
}

}  // namespace VRN::XlsFilter
