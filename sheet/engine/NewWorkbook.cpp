// Builds a new workbook's default contents in a fixed order; the positions made
// here (cell format 0, font 0, styles over cell formats 1 to 9) are relied on.
#include "sheet/engine/NewWorkbook.h"

#include <memory>

#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/engine/Workbook.h"

namespace VRN::TL_Engine {
namespace {

constexpr uint32_t kDefaultPalette[64] = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
    0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x808080,
    0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC,
    0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000,
    0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x99FFFF, 0xFFCC99, 0xCC99FF, 0xFF99CC, 0x99CCFF,
    0xFF6633, 0xCCCC33, 0x00CC99, 0x00CCFF, 0x0099FF, 0x0066FF, 0x996666, 0x969696,
    0x663300, 0x669933, 0x003300, 0x003333, 0x003399, 0x663399, 0x993333, 0x333333,
};

struct BuiltInCellFormat {
    int32_t font;
    int32_t numberFormat;
    int16_t parentStyle;
    bool styleFormat;
    bool protectionSet;
};

constexpr BuiltInCellFormat kBuiltInCellFormats[21] = {
    {0, 0, 4095, true, false},  {1, 0, 4095, true, true},  {1, 0, 4095, true, true},  {2, 0, 4095, true, true},
    {2, 0, 4095, true, true},   {0, 0, 4095, true, true},  {0, 0, 4095, true, true},  {0, 0, 4095, true, true},
    {0, 0, 4095, true, true},   {0, 0, 4095, true, true},  {0, 0, 4095, true, true},  {0, 0, 4095, true, true},
    {0, 0, 4095, true, true},   {0, 0, 4095, true, true},  {0, 0, 4095, true, true},  {0, 0, 0, false, false},
    {1, 29, 4095, true, true},  {1, 27, 4095, true, true}, {1, 30, 4095, true, true}, {1, 28, 4095, true, true},
    {1, 9, 4095, true, true},
};

constexpr int kNamedStyleCount = 9;
constexpr int kDefaultFontCount = 5;

CsString* Text(IWorkbookStrings* strings, unsigned index, CsString* (IWorkbookStrings::*get)(unsigned)) {
    return strings ? (strings->*get)(index) : new CsString();
}

}  // namespace

CWorkbook* CreateWorkbook(IWorkbookStrings* strings, BuiltInFunctionRegistry* registry) {
    std::unique_ptr<CWorkbook> wb(CWorkbook::Create(strings, registry));

    wb->GetPalette().Clear();
    for (int i = 0; i < 64; ++i) wb->GetPalette().SetAt(i, kDefaultPalette[i]);

    int32_t arial = wb->AddFontName(Text(strings, kLiteralDefaultFont, &IWorkbookStrings::GetLiteral));
    TCellFont font;
    font.m_nName = static_cast<uint32_t>(arial);
    for (int i = 0; i < kDefaultFontCount; ++i) wb->GetFonts().Append(font);

    for (unsigned k = 0; k < kBuiltInNumberFormatCount; ++k) {
        std::unique_ptr<CsString> code(Text(strings, k, &IWorkbookStrings::GetNumberFormat));
        wb->GetContentFormats().Add(new ExcelContentFormat(BuiltInNumberFormatId(k), *code));
    }

    for (const BuiltInCellFormat& f : kBuiltInCellFormats)
        wb->GetCellFormats().Append(TCellFormat(f.font, f.numberFormat, f.parentStyle, f.styleFormat, f.protectionSet));

    for (int k = 0; k < kNamedStyleCount; ++k) {
        TCellStyle style;
        style.m_nName = wb->GetStyleNames().Add(Text(strings, kLiteralStyleFirst + k, &IWorkbookStrings::GetLiteral));
        style.m_nFormat = k + 1;
        wb->GetStyles().Add(style);
    }

    wb->AppendSheet(CreateNumberedSheet(wb.get(), 1, 0, kSheetRows, kSheetColumns));
    wb->ResetBookViews();
    return wb.release();
}

}  // namespace VRN::TL_Engine
