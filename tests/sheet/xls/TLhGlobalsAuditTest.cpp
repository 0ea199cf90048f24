// The workbook-level tables a load builds, held against the raw records of the
// file: the palette, every font, the number formats, every cell format with what
// it inherits, the shared strings, the date system, the active sheet, the names,
// the external-reference entries and the sheet order. The records are decoded
// here from the stream's bytes, apart from the reader, and the conversion rules
// are applied to them independently; the colour pool is also held against the
// palette another reader builds. Hand-made workbooks add a short palette,
// unnamed and shared font names, indices the tables do not hold, and the text
// encodings of the record model.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "sheet/engine/IWorkbookStrings.h"
#include "sheet/xls/TLhFilterLoading.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/sheet/xls/TLhLoadTestSupport.h"
#include "tests/sheet/xls/XlsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace loadtest;
using namespace VRN::XlsFilter;
using xlstest::Biff8Bof;
using xlstest::Bytes;

namespace {

uint16_t U16(const std::vector<uint8_t>& p, size_t at) { return uint16_t(p.at(at) | p.at(at + 1) << 8); }
uint32_t U32(const std::vector<uint8_t>& p, size_t at) { return uint32_t(U16(p, at)) | uint32_t(U16(p, at + 2)) << 16; }

std::u16string Units(const CsString& s) { return std::u16string(s.GetBuffer() ? s.GetBuffer() : u"", s.GetLength()); }

// count characters after a flags byte at p[at]: one byte each, or UTF-16 when bit 0 is set.
std::u16string Characters(const std::vector<uint8_t>& p, size_t at, uint32_t count) {
    const uint8_t flags = p.at(at);
    size_t i = at + 1;
    if (flags & 0x08) i += 2;  // run count
    if (flags & 0x04) i += 4;  // phonetic size
    std::u16string out;
    for (uint32_t k = 0; k < count; ++k) {
        if (flags & 1) {
            out.push_back(char16_t(U16(p, i)));
            i += 2;
        } else {
            out.push_back(char16_t(p.at(i++)));
        }
    }
    return out;
}

// The workbook globals records that the load converts, as the file holds them.
struct RawGlobals {
    std::vector<std::vector<uint8_t>> fonts, xfs;
    std::vector<std::pair<uint16_t, std::u16string>> formats;
    bool hasPalette = false;
    std::vector<uint32_t> palette;
    std::vector<bool> internalBooks;  // per SUPBOOK: the workbook's own sheets
    std::vector<std::array<uint16_t, 3>> xtis;
    int activeSheet = -1;
    bool date1904 = false;
    int sheets = 0;
    int names = 0;
    std::vector<std::vector<uint8_t>> sstParts;  // the SST payload and its CONTINUE payloads
};

RawGlobals ReadGlobals(const std::vector<uint8_t>& stream) {
    RawGlobals g;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
    for (size_t at = 0; at + 4 <= stream.size();) {
        const uint16_t number = U16(stream, at), length = U16(stream, at + 2);
        std::vector<uint8_t> payload(stream.begin() + long(at + 4), stream.begin() + long(at + 4 + length));
        at += 4 + length;
        if (number == 0x003C && !records.empty() && records.back().first == 0x00FC) g.sstParts.push_back(payload);
        if (number == 0x00FC) g.sstParts.assign(1, payload);
        if (number == 0x003C && !records.empty()) {
            records.back().second.insert(records.back().second.end(), payload.begin(), payload.end());
            continue;
        }
        records.emplace_back(number, payload);
        if (number == 0x000A) break;
    }
    for (const auto& [number, p] : records) {
        switch (number) {
            case 0x0031: g.fonts.push_back(p); break;
            case 0x00E0: g.xfs.push_back(p); break;
            case 0x041E: g.formats.emplace_back(U16(p, 0), Characters(p, 4, U16(p, 2))); break;
            case 0x0092:
                g.hasPalette = true;
                for (uint16_t i = 0; i < U16(p, 0); ++i) g.palette.push_back(U32(p, 2 + 4u * i) & 0xFFFFFF);
                break;
            case 0x01AE: g.internalBooks.push_back(p.size() == 4 && U16(p, 2) == 0x0401); break;
            case 0x0017:
                for (uint16_t i = 0; i < U16(p, 0); ++i)
                    g.xtis.push_back({U16(p, 2 + 6u * i), U16(p, 4 + 6u * i), U16(p, 6 + 6u * i)});
                break;
            case 0x003D:
                if (g.activeSheet < 0) g.activeSheet = U16(p, 10);
                break;
            case 0x0022: g.date1904 = U16(p, 0) == 1; break;
            case 0x0085: ++g.sheets; break;
            case 0x0018: ++g.names; break;
            default: break;
        }
    }
    return g;
}

// One shared string: its characters and its runs as (first character, font) words.
struct RawString {
    std::u16string text;
    std::vector<uint32_t> runs;
    bool rich = false;
};

// The shared strings of the SST payload and its CONTINUE payloads: a string cut
// inside its characters goes on after a flags byte, cut elsewhere without one.
std::vector<RawString> ReadSharedStrings(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<RawString> out;
    if (parts.empty()) return out;
    size_t k = 0, at = 8;
    auto next = [&] {
        if (++k >= parts.size()) throw std::runtime_error("a string runs past the table");
        at = 0;
    };
    auto u8 = [&]() -> uint8_t {
        while (at >= parts[k].size()) next();
        return parts[k][at++];
    };
    auto u16 = [&]() -> uint16_t {
        const uint8_t low = u8();
        return uint16_t(low | u8() << 8);
    };
    const uint32_t unique = U32(parts[0], 4);
    for (uint32_t i = 0; i < unique; ++i) {
        RawString s;
        const uint16_t count = u16();
        const uint8_t flags = u8();
        const uint16_t runs = flags & 0x08 ? u16() : 0;
        uint32_t ext = 0;
        if (flags & 0x04) ext = uint32_t(u16()) | uint32_t(u16()) << 16;
        bool wide = flags & 1;
        for (uint16_t c = 0; c < count; ++c) {
            if (at >= parts[k].size()) {
                next();
                wide = parts[k].at(at++) & 1;
            }
            s.text.push_back(wide ? char16_t(u16()) : char16_t(u8()));
        }
        s.rich = runs != 0;
        for (uint16_t r = 0; r < runs; ++r) {
            s.runs.push_back(u16());
            s.runs.push_back(u16());
        }
        for (uint32_t e = 0; e < ext; ++e) u8();
        out.push_back(std::move(s));
    }
    return out;
}

// The engine font a FONT record becomes, its name aside.
TCellFont ExpectedFont(const std::vector<uint8_t>& p, uint32_t colourCount) {
    TCellFont f;
    f.m_nName = 0;
    f.m_nHeight = int16_t(U16(p, 0));
    const uint16_t grbit = U16(p, 2), icv = U16(p, 4), bls = U16(p, 6), sss = U16(p, 8);
    const uint8_t uls = p.at(10);
    f.m_nWeight = (grbit & 1) || bls > 400 ? 700 : 0;
    f.m_colour = icv != 0x7FFF && icv < colourCount ? TL_Color::Indexed(icv) : TL_Color();
    f.m_nFlags = 0;
    if (uls || (grbit & 4)) f.m_nFlags |= uls == 1 ? 1 : uls == 2 ? 2 : uls == 0x21 ? 5 : uls == 0x22 ? 6 : 0;
    if (grbit & 0x02) f.m_nFlags |= kFontItalic;
    if (grbit & 0x08) f.m_nFlags |= kFontStrike;
    if (grbit & 0x10) f.m_nFlags |= kFontOutline;
    if (grbit & 0x20) f.m_nFlags |= kFontShadow;
    if (sss == 2) f.m_nFlags |= kFontSubscript;
    if (sss == 1) f.m_nFlags |= kFontSuperscript;
    f.m_nFamily = p.at(11);
    f.m_nCharSet = p.at(12);
    return f;
}

std::u16string FontName(const std::vector<uint8_t>& p) {
    if (p.size() <= 14) return u"Arial";
    return Characters(p, 15, p.at(14));
}

TL_Color PaletteColour(uint32_t index, uint32_t colourCount) {
    return index < colourCount ? TL_Color::Indexed(int32_t(index)) : TL_Color::Indexed(-1);
}

// The engine cell formats the XF records become, each from the ones before it.
std::vector<TCellFormat> ExpectedFormats(const RawGlobals& g, const std::map<int, int>& fonts,
                                         const std::map<int, int>& numberFormats, uint32_t colourCount) {
    std::vector<TCellFormat> out;
    for (size_t i = 0; i < g.xfs.size(); ++i) {
        const std::vector<uint8_t>& p = g.xfs[i];
        const uint16_t protection = U16(p, 4), alignment = U16(p, 6), more = U16(p, 8), sides = U16(p, 10),
                       colours = U16(p, 12), fill = U16(p, 18);
        const uint32_t rest = U32(p, 14);
        const int parent = protection >> 4;
        TCellFormat f;
        if (parent < int(i)) f = out[size_t(parent)];
        if (((more >> 11) & 1) || parent > int(i)) {
            auto font = fonts.find(U16(p, 0));
            if (font != fonts.end()) f.m_nFont = font->second;
        }
        auto format = numberFormats.find(U16(p, 2));
        if (format != numberFormats.end()) f.m_nNumberFormat = format->second;
        static const TCellFormat::THorAlign kHorizontal[8] = {
            TCellFormat::kHorGeneral, TCellFormat::kHorLeft,    TCellFormat::kHorCentre,
            TCellFormat::kHorRight,   TCellFormat::kHorFill,    TCellFormat::kHorJustify,
            TCellFormat::kHorCentreAcross, TCellFormat::kHorDistributed};
        f.m_horAlign = kHorizontal[alignment & 7];
        const int alcV = (alignment >> 4) & 7;
        f.m_verAlign = alcV == 0   ? TCellFormat::kVerTop
                       : alcV == 2 ? TCellFormat::kVerBottom
                       : alcV == 3 ? TCellFormat::kVerJustify
                       : alcV == 4 ? TCellFormat::kVerDistributed
                                   : TCellFormat::kVerCentre;
        if ((more >> 14) & 1) {
            f.m_nFillPattern = int32_t(rest >> 26);
            if (f.m_nFillPattern != 0) {
                f.m_patternFore = PaletteColour(fill & 0x7F, colourCount);
                f.m_patternBack = PaletteColour((fill >> 7) & 0x7F, colourCount);
            }
        }
        f.m_bWrap = (alignment >> 3) & 1;
        f.m_bBorderSet = (more >> 13) & 1;
        f.m_startBorder = f.m_endBorder = TCellFormat::kBorderNone;
        f.m_leftBorder = TCellFormat::TBorderStyles(sides & 0xF);
        f.m_rightBorder = TCellFormat::TBorderStyles((sides >> 4) & 0xF);
        f.m_topBorder = TCellFormat::TBorderStyles((sides >> 8) & 0xF);
        f.m_bottomBorder = TCellFormat::TBorderStyles((sides >> 12) & 0xF);
        f.m_diagonalBorder = TCellFormat::TBorderStyles((rest >> 21) & 0xF);
        f.m_nDiagonalLines = colours >> 14;
        f.SetColours(TL_Color::Indexed(0), TL_Color::Indexed(0), TL_Color::Indexed(colours & 0x7F),
                     TL_Color::Indexed((colours >> 7) & 0x7F), TL_Color::Indexed((rest >> 7) & 0x7F),
                     TL_Color::Indexed(rest & 0x7F), TL_Color::Indexed((rest >> 14) & 0x7F));
        f.m_bAlignmentSet = true;
        f.m_nRotation = uint8_t(alignment >> 8);
        f.m_nParentStyle = int16_t(parent);
        f.m_nIndent = uint8_t(more & 0xF);
        f.m_nReadingOrder = (more >> 6) & 3;
        f.m_bLocked = protection & 1;
        f.m_bHidden = (protection >> 1) & 1;
        f.m_bStyleFormat = (protection >> 2) & 1;
        f.m_bQuotePrefix = (protection >> 3) & 1;
        f.m_bJustifyLastLine = (alignment >> 7) & 1;
        f.m_bShrinkToFit = (more >> 4) & 1;
        f.m_bMergedCell = (more >> 5) & 1;
        f.m_bProtectionSet = (more >> 15) & 1;
        f.m_bPivotButton = (fill >> 14) & 1;
        out.push_back(f);
    }
    return out;
}

// The members of two cell formats that differ, by name; empty when they agree.
std::string FormatDifferences(const TCellFormat& want, const TCellFormat& got) {
    std::string out;
    auto check = [&out](const char* what, bool same) {
        if (!same) out += std::string(what) + " ";
    };
    check("font", want.m_nFont == got.m_nFont);
    check("number format", want.m_nNumberFormat == got.m_nNumberFormat);
    check("horizontal", want.m_horAlign == got.m_horAlign);
    check("vertical", want.m_verAlign == got.m_verAlign);
    check("fill foreground", want.m_patternFore == got.m_patternFore);
    check("fill background", want.m_patternBack == got.m_patternBack);
    check("wrap", want.m_bWrap == got.m_bWrap);
    check("borders given", want.m_bBorderSet == got.m_bBorderSet);
    check("start border", want.m_startBorder == got.m_startBorder);
    check("end border", want.m_endBorder == got.m_endBorder);
    check("left border", want.m_leftBorder == got.m_leftBorder);
    check("right border", want.m_rightBorder == got.m_rightBorder);
    check("bottom border", want.m_bottomBorder == got.m_bottomBorder);
    check("top border", want.m_topBorder == got.m_topBorder);
    check("diagonal border", want.m_diagonalBorder == got.m_diagonalBorder);
    check("diagonal kind", want.m_nDiagonalLines == got.m_nDiagonalLines);
    check("start colour", want.m_startBorderColour == got.m_startBorderColour);
    check("end colour", want.m_endBorderColour == got.m_endBorderColour);
    check("left colour", want.m_leftBorderColour == got.m_leftBorderColour);
    check("right colour", want.m_rightBorderColour == got.m_rightBorderColour);
    check("bottom colour", want.m_bottomBorderColour == got.m_bottomBorderColour);
    check("top colour", want.m_topBorderColour == got.m_topBorderColour);
    check("diagonal colour", want.m_diagonalBorderColour == got.m_diagonalBorderColour);
    check("fill pattern", want.m_nFillPattern == got.m_nFillPattern);
    check("alignment given", want.m_bAlignmentSet == got.m_bAlignmentSet);
    check("rotation", want.m_nRotation == got.m_nRotation);
    check("parent", want.m_nParentStyle == got.m_nParentStyle);
    check("indent", want.m_nIndent == got.m_nIndent);
    check("reading order", want.m_nReadingOrder == got.m_nReadingOrder);
    check("locked", want.m_bLocked == got.m_bLocked);
    check("hidden", want.m_bHidden == got.m_bHidden);
    check("style", want.m_bStyleFormat == got.m_bStyleFormat);
    check("prefix", want.m_bQuotePrefix == got.m_bQuotePrefix);
    check("justify last", want.m_bJustifyLastLine == got.m_bJustifyLastLine);
    check("shrink", want.m_bShrinkToFit == got.m_bShrinkToFit);
    check("reserved bit", want.m_bMergedCell == got.m_bMergedCell);
    check("protection given", want.m_bProtectionSet == got.m_bProtectionSet);
    check("pivot button", want.m_bPivotButton == got.m_bPivotButton);
    return out;
}

std::string FontDifferences(const TCellFont& want, const TCellFont& got) {
    std::string out;
    if (want.m_nHeight != got.m_nHeight) out += "height ";
    if (want.m_nWeight != got.m_nWeight) out += "weight ";
    if (want.m_colour != got.m_colour) out += "colour ";
    if (want.m_nFlags != got.m_nFlags) out += "flags ";
    if (want.m_nFamily != got.m_nFamily) out += "family ";
    if (want.m_nCharSet != got.m_nCharSet) out += "character set ";
    return out;
}

// Checks the loaded workbook's globals against the raw records of its file.
// A 1900 file leaves the workbook's date system as it was before the load.
void CheckGlobals(const RawGlobals& g, const Book& book, int dateSystemBefore = 1900) {
    const CWorkbook& wb = *book.wb;

    // Palette: the eight fixed colours, then the file's own (or the default 56).
    const uint32_t colourCount = 8 + (g.hasPalette ? uint32_t(g.palette.size()) : 56u);
    ASSERT_EQ(wb.GetPalette().GetCount(), int32_t(colourCount));
    const uint32_t fixed[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(wb.GetPalette().At(i), fixed[i]) << i;
    for (size_t i = 0; i < g.palette.size(); ++i) EXPECT_EQ(wb.GetPalette().At(int32_t(8 + i)), g.palette[i]) << i;

    // Fonts: file index k is position k, with an empty record at position 4.
    const size_t n = g.fonts.size();
    const size_t indices = n > 4 ? n + 1 : n;
    ASSERT_EQ(size_t(wb.GetFonts().GetCount()), n == 4 ? 5 : indices);
    std::map<int, int> fonts;
    for (size_t k = 0; k < indices; ++k) {
        TCellFont got;
        wb.GetFonts().GetFont(int32_t(k), got);
        if (k == 4) {
            EXPECT_EQ(got, TCellFont({0, 0, 0, TL_Color(), 0, 0, 0}));
            continue;
        }
        fonts[int(k)] = int(k);
        const std::vector<uint8_t>& p = g.fonts[k < 4 ? k : k - 1];
        EXPECT_EQ(FontDifferences(ExpectedFont(p, colourCount), got), "") << "font " << k;
        EXPECT_EQ(Units(*wb.GetFontNames().At(int32_t(got.m_nName))), FontName(p)) << "font " << k;
    }
    if (n == 4) {
        TCellFont placeholder;
        wb.GetFonts().GetFont(4, placeholder);
        EXPECT_EQ(placeholder, TCellFont({0, 0, 0, TL_Color(), 0, 0, 0}));
    }

    // Number formats: the 36 built-in ones first, then the file's own in file
    // order; a record for an index already there is left out.
    std::map<int, int> numberFormats;
    const auto& pool = wb.GetContentFormats();
    IWorkbookStrings* strings = wb.GetWorkbookStrings();
    for (unsigned k = 0; k < kBuiltInNumberFormatCount; ++k) {
        ASSERT_GT(pool.GetCount(), int32_t(k));
        EXPECT_EQ(pool.At(int32_t(k))->GetId(), BuiltInNumberFormatId(k));
        std::unique_ptr<CsString> code(strings->GetNumberFormat(k));
        EXPECT_EQ(Units(pool.At(int32_t(k))->GetCode()), Units(*code)) << k;
        numberFormats[BuiltInNumberFormatId(k)] = int(k);
    }
    int position = int(kBuiltInNumberFormatCount);
    for (const auto& [ifmt, code] : g.formats) {
        if (numberFormats.count(ifmt)) continue;
        ASSERT_GT(pool.GetCount(), position);
        EXPECT_EQ(pool.At(position)->GetId(), ifmt);
        EXPECT_EQ(Units(pool.At(position)->GetCode()), code) << ifmt;
        numberFormats[ifmt] = position++;
    }
    EXPECT_EQ(pool.GetCount(), position);

    // Cell formats: XF i is engine format i.
    const std::vector<TCellFormat> want = ExpectedFormats(g, fonts, numberFormats, colourCount);
    ASSERT_EQ(size_t(wb.GetCellFormats().GetCount()), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(FormatDifferences(want[i], wb.GetCellFormats().At(int32_t(i))), "") << "XF " << i;

    EXPECT_EQ(wb.GetDateSystem(), g.date1904 ? 1904 : dateSystemBefore);
    ASSERT_EQ(wb.GetSheetCount(), g.sheets);
    if (g.activeSheet >= 0 && g.activeSheet < g.sheets) {
        EXPECT_EQ(wb.GetActiveSheet(), g.activeSheet);
    }
    for (int s = 0; s < g.sheets; ++s) EXPECT_EQ(wb.GetFileOrderIndex(wb.GetSheet(s)), s);

    // Names as read; the file's reference entries keep their positions, and
    // every sheet has an entry of its own after them.
    const XlNameTable* names = wb.GetNameTableHolder();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(int(names->Count()), g.names);
    const XlLinkTable* links = wb.GetLinkTableHolder();
    ASSERT_NE(links, nullptr);
    ASSERT_GE(links->Lookup().XtiCount(), g.xtis.size());
    for (size_t i = 0; i < g.xtis.size(); ++i) {
        const XlXti& x = *links->Lookup().GetXti(uint32_t(i));
        EXPECT_EQ((std::array<uint16_t, 3>{x.supBook, x.firstSheet, x.lastSheet}), g.xtis[i]) << i;
    }
    size_t missing = 0;
    for (int s = 0; s < g.sheets; ++s) {
        bool inFile = false;
        for (const auto& x : g.xtis)
            inFile |= x[0] < g.internalBooks.size() && g.internalBooks[x[0]] && x[1] == s && x[2] == s;
        missing += inFile ? 0 : 1;
        bool held = false;
        for (uint32_t i = 0; i < links->Lookup().XtiCount(); ++i) {
            const XlXti& x = *links->Lookup().GetXti(i);
            held |= x.firstSheet == s && x.lastSheet == s && x.supBook < links->LinkCount() &&
                    links->GetLink(x.supBook)->type == XlLinkType::Internal;
        }
        EXPECT_TRUE(held) << "sheet " << s;
    }
    EXPECT_EQ(links->Lookup().XtiCount(), g.xtis.size() + missing);
}

class GlobalsOfTheFile : public ::testing::TestWithParam<const char*> {};

TEST_P(GlobalsOfTheFile, EveryTableHoldsWhatTheRulesMakeOfTheRecords) {
    const std::string path = std::string("fixtures/sheet/") + GetParam();
    const RawGlobals g = ReadGlobals(xlstest::ReadCompoundStream(path));
    ASSERT_FALSE(g.fonts.empty());
    ASSERT_FALSE(g.xfs.empty());
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    CheckGlobals(g, book);

    // Shared strings: entry i is the file's string i with its runs as they
    // stand, equal texts included; the sheets may add the cached texts of
    // formulas after them.
    const std::vector<RawString> strings = ReadSharedStrings(g.sstParts);
    const TL_StringTable& table = book.wb->GetStringTable();
    ASSERT_GE(size_t(table.GetCount()), strings.size());
    for (size_t i = 0; i < strings.size(); ++i) {
        ASSERT_EQ(Units(*table.GetString(int32_t(i))), strings[i].text) << i;
        ASSERT_EQ(table.HasRuns(int32_t(i)), strings[i].rich) << i;
        if (strings[i].rich) {
            EXPECT_EQ(table.GetRuns(int32_t(i)), strings[i].runs) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GlobalsOfTheFile,
                         ::testing::Values("sheet_formatting.xls", "sheet_formatting.gnumeric.xls",
                                           "sheet_formulas.xls", "sheet_formulas.gnumeric.xls", "sheet_large.xls",
                                           "sheet_numfmt.xls", "sheet_numfmt.gnumeric.xls", "sheet_charts_images.xls",
                                           "sheet_pivot.xls", "sheet_pivot_options.xls", "sheet_views.gnumeric.xls",
                                           "sheet_formulas.xlt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return name;
                         });

// The palette every colour index resolves through, as another reader builds it:
// a file without a PALETTE record gets the default colours.
const char* kPalettePeer = R"PY(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for k in range(64):
    r, g, bl = b.colour_map[k]
    print(k, r | g << 8 | bl << 16)
)PY";

class PaletteAsAnotherReaderSeesIt : public ::testing::TestWithParam<const char*> {};

TEST_P(PaletteAsAnotherReaderSeesIt, EveryColourOfThePool) {
    const std::string path = std::string("fixtures/sheet/") + GetParam();
    const std::string peer = xlstest::RunPythonOn(kPalettePeer, path);
    if (peer.empty()) GTEST_SKIP() << "python3 with xlrd is not installed";
    Book book;
    ASSERT_EQ(Load(book, path), kLoaded);
    ASSERT_EQ(book.wb->GetPalette().GetCount(), 64);
    std::istringstream in(peer);
    int index = 0, seen = 0;
    uint32_t colour = 0;
    while (in >> index >> colour) {
        EXPECT_EQ(book.wb->GetPalette().At(index), colour) << index;
        ++seen;
    }
    EXPECT_EQ(seen, 64) << peer;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PaletteAsAnotherReaderSeesIt,
                         ::testing::Values("sheet_large.xls", "sheet_numfmt.xls", "sheet_pivot.xls",
                                           "sheet_formatting.xls", "sheet_views.gnumeric.xls"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return name;
                         });

// --- workbooks made by hand ------------------------------------------------------------------

struct FontSpec {
    int16_t height = 200;
    uint16_t grbit = 0, icv = 0x7FFF, bls = 400, sss = 0;
    uint8_t uls = 0, family = 0, charSet = 0;
    std::u16string name = u"Arial";
    bool named = true;
};

Bytes FontRecord(const FontSpec& f) {
    Bytes b;
    b.u16(uint16_t(f.height)).u16(f.grbit).u16(f.icv).u16(f.bls).u16(f.sss).u8(f.uls).u8(f.family).u8(f.charSet).u8(0);
    if (!f.named) return b;
    bool wide = false;
    for (char16_t c : f.name) wide |= c > 0xFF;
    b.u8(uint8_t(f.name.size())).u8(wide ? 1 : 0);
    for (char16_t c : f.name) wide ? b.u16(c) : b.u8(c);
    return b;
}

Bytes FormatRecord(uint16_t ifmt, const std::string& code) {
    return Bytes().u16(ifmt).u16(uint32_t(code.size())).u8(0).str8(code);
}

struct XfSpec {
    uint16_t font = 0, ifmt = 0, parent = 0xFFF;
    bool style = true, fontGiven = false, patternGiven = false;
    uint8_t pattern = 0, fore = 64, back = 65;
};

Bytes XfRecord(const XfSpec& x) {
    const uint16_t protection = uint16_t(1 | (x.style ? 4 : 0) | x.parent << 4);
    const uint16_t used = uint16_t((x.fontGiven ? 1 << 11 : 0) | (x.patternGiven ? 1 << 14 : 0));
    return Bytes()
        .u16(x.font)
        .u16(x.ifmt)
        .u16(protection)
        .u16(0x20)
        .u16(used)
        .u16(0)
        .u16(0)
        .u32(uint32_t(x.pattern) << 26)
        .u16(uint16_t(x.fore | x.back << 7));
}

// The globals (BOF, the given records, one directory entry per sheet, EOF),
// then an empty worksheet substream per sheet.
std::vector<uint8_t> EmptySheets(const Bytes& globals, const std::vector<std::string>& names) {
    std::vector<SheetSpec> sheets;
    for (const std::string& name : names) sheets.push_back({name, 0, Bytes()});
    return Workbook(globals, sheets);
}

class HandMadeGlobals : public HandMadeBooks {};

// A palette of three colours makes a pool of eleven: font and fill colours past
// it stay automatic; fonts share one name entry per name, a font without a name
// takes the default one; a repeated or built-in number format index keeps its
// first definition; a 1900 file keeps the workbook's date system.
TEST_F(HandMadeGlobals, AShortPaletteUnnamedFontsAndRepeatedFormats) {
    Bytes globals;
    globals.record(0x003D, Window1(1));
    std::vector<FontSpec> fonts(6);
    fonts[0].name = u"Alpha";
    fonts[1].name = u"Alpha";
    fonts[1].icv = 10;
    fonts[1].bls = 700;
    fonts[1].uls = 0x21;
    fonts[1].grbit = 0x02 | 0x10 | 0x20;
    fonts[1].family = 2;
    fonts[1].charSet = 161;
    fonts[2].name = u"Beta";
    fonts[2].icv = 11;
    fonts[2].sss = 1;
    fonts[3].name = u"Alpha";
    fonts[3].icv = 64;
    fonts[3].grbit = 0x08;
    fonts[4].named = false;  // file index 5
    fonts[5].name = u"\u03a9\u5b57";  // file index 6
    fonts[5].height = 320;
    for (const FontSpec& f : fonts) globals.record(0x0031, FontRecord(f));
    globals.record(0x041E, FormatRecord(14, "yyyy"))
        .record(0x041E, FormatRecord(164, "0.0%"))
        .record(0x041E, FormatRecord(164, "#"))
        .record(0x041E, FormatRecord(165, "@"));
    XfSpec style;
    style.patternGiven = true;
    style.pattern = 1;
    style.fore = 9;
    style.back = 12;
    XfSpec own;  // its own font and number format
    own.style = false;
    own.parent = 0;
    own.fontGiven = true;
    own.font = 6;
    own.ifmt = 164;
    XfSpec inherits;  // the style's font and fill
    inherits.style = false;
    inherits.parent = 0;
    inherits.font = 2;
    inherits.ifmt = 165;
    inherits.patternGiven = true;
    inherits.fore = 10;
    XfSpec unmapped;  // indices the tables do not hold
    unmapped.font = 9;
    unmapped.ifmt = 200;
    unmapped.patternGiven = true;
    unmapped.pattern = 2;
    unmapped.fore = 40;
    unmapped.back = 10;
    for (const XfSpec& x : {style, own, inherits, unmapped}) globals.record(0x00E0, XfRecord(x));
    globals.record(0x0092, Bytes().u16(3).u32(0x332211).u32(0x665544).u32(0x998877));
    const std::vector<uint8_t> stream = EmptySheets(globals, {"First", "Second"});
    const std::string path = Write(stream);

    Book book;
    book.wb->SetDateSystem(1904);
    ASSERT_EQ(Load(book, path), kLoaded);
    CheckGlobals(ReadGlobals(stream), book, 1904);

    const CWorkbook& wb = *book.wb;
    EXPECT_EQ(wb.GetPalette().GetCount(), 11);
    EXPECT_EQ(wb.GetPalette().At(9), 0x665544u);
    TCellFont f[7];
    ASSERT_EQ(wb.GetFonts().GetCount(), 7);
    for (int k = 0; k < 7; ++k) wb.GetFonts().GetFont(k, f[k]);
    EXPECT_EQ(f[1].m_colour, TL_Color::Indexed(10));
    EXPECT_EQ(f[1].m_nFlags, uint32_t(kUnderlineSingleAccounting) | kFontItalic | kFontOutline | kFontShadow);
    EXPECT_TRUE(f[1].IsBold());
    EXPECT_TRUE(f[2].m_colour.IsAutomatic());
    EXPECT_EQ(f[2].m_nFlags, uint32_t(kFontSuperscript));
    EXPECT_TRUE(f[3].m_colour.IsAutomatic());
    EXPECT_EQ(f[0].m_nName, f[1].m_nName);
    EXPECT_EQ(f[0].m_nName, f[3].m_nName);
    EXPECT_NE(f[0].m_nName, f[2].m_nName);
    EXPECT_EQ(Utf8(*wb.GetFontNames().At(int32_t(f[5].m_nName))), "Arial");
    EXPECT_EQ(Units(*wb.GetFontNames().At(int32_t(f[6].m_nName))), u"\u03a9\u5b57");
    EXPECT_EQ(f[6].m_nHeight, 320);

    const auto& pool = wb.GetContentFormats();
    ASSERT_EQ(pool.GetCount(), 38);
    EXPECT_NE(Utf8(pool.At(14)->GetCode()), "yyyy");
    EXPECT_EQ(Utf8(pool.At(36)->GetCode()), "0.0%");
    EXPECT_EQ(pool.At(37)->GetId(), 165);

    const TCellFormatList& formats = wb.GetCellFormats();
    ASSERT_EQ(formats.GetCount(), 4);
    EXPECT_EQ(formats.At(0).m_patternFore, TL_Color::Indexed(9));
    EXPECT_EQ(formats.At(0).m_patternBack, TL_Color::Indexed(-1));
    EXPECT_EQ(formats.At(1).m_nFont, 6);
    EXPECT_EQ(formats.At(1).m_nNumberFormat, 36);
    EXPECT_EQ(formats.At(1).m_nFillPattern, 1);  // the style's fill, its own not given
    EXPECT_EQ(formats.At(2).m_nFont, 0);
    EXPECT_EQ(formats.At(2).m_nNumberFormat, 37);
    EXPECT_EQ(formats.At(2).m_nFillPattern, 0);
    EXPECT_EQ(formats.At(2).m_patternFore, TL_Color::Indexed(9));
    EXPECT_EQ(formats.At(3).m_nFont, 0);
    EXPECT_EQ(formats.At(3).m_nNumberFormat, 0);
    EXPECT_EQ(formats.At(3).m_patternFore, TL_Color::Indexed(-1));
    EXPECT_EQ(formats.At(3).m_patternBack, TL_Color::Indexed(10));

    EXPECT_EQ(wb.GetDateSystem(), 1904);
    EXPECT_EQ(wb.GetActiveSheet(), 1);
}

// Globals a writer would not produce: the load takes them by the same rules,
// with no crash and no entry the rules do not give.
TEST_F(HandMadeGlobals, UnusualTablesLoadByTheSameRules) {
    auto fonts = [](int n) {
        Bytes b;
        for (int i = 0; i < n; ++i) {
            FontSpec f;
            f.height = int16_t(200 + 20 * i);
            f.icv = uint16_t(8 + i);
            b.record(0x0031, FontRecord(f));
        }
        return b;
    };
    auto xf = [](uint16_t font, uint16_t parent, bool fontGiven, uint8_t pattern = 0, uint8_t fore = 64) {
        XfSpec x;
        x.font = font;
        x.parent = parent;
        x.style = parent == 0xFFF;
        x.fontGiven = fontGiven;
        x.patternGiven = pattern != 0;
        x.pattern = pattern;
        x.fore = fore;
        return XfRecord(x);
    };
    struct Case {
        const char* what;
        Bytes globals;
    };
    std::vector<Case> cases;
    cases.push_back({"no formatting records at all", Bytes()});
    {
        Bytes b = fonts(4);
        b.record(0x00E0, xf(3, 0xFFF, true)).record(0x00E0, xf(4, 0, true)).record(0x00E0, xf(5, 0, true));
        cases.push_back({"four fonts and XFs naming the placeholder and past the end", b});
    }
    {
        Bytes b = fonts(2);
        b.record(0x0092, Bytes().u16(0));
        b.record(0x00E0, xf(1, 0xFFF, true, 1, 8)).record(0x00E0, xf(0, 0xFFF, true, 1, 7));
        cases.push_back({"an empty palette", b});
    }
    {
        Bytes b = fonts(6);
        // Each other's parent, its own parent, and a parent past the end.
        b.record(0x00E0, xf(1, 1, false, 2, 10))
            .record(0x00E0, xf(2, 0, false))
            .record(0x00E0, xf(3, 2, false, 1, 12))
            .record(0x00E0, xf(5, 0x800, false));
        cases.push_back({"parents out of order", b});
    }
    {
        Bytes b = fonts(1);
        b.record(0x041E, FormatRecord(0xFFFF, "0.0"))
            .record(0x041E, FormatRecord(0, "General!"))
            .record(0x041E, FormatRecord(0xFFFF, "#"));
        b.record(0x00E0, xf(0, 0xFFF, true));
        XfSpec own;
        own.ifmt = 0xFFFF;
        b.record(0x00E0, XfRecord(own));
        cases.push_back({"format indices at both ends", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> stream = EmptySheets(c.globals, {"Only"});
        const std::string path = Write(stream);
        Book book;
        ASSERT_EQ(Load(book, path), kLoaded);
        CheckGlobals(ReadGlobals(stream), book);
    }
}

// The font a cell format takes: its own when the XF gives it or names a style
// further on, otherwise the one it inherits; the number format is always its
// own when the table holds it.
TEST(GlobalsConversion, FontAndNumberFormatInheritance) {
    struct Case {
        uint16_t parent;
        bool style, fontGiven;
        uint16_t font, ifmt;
        int wantFont, wantFormat;
    };
    const Case cases[] = {
        {0xFFF, true, false, 1, 164, 10, 100},  // 0 a style: its own font, given or not
        {0, false, false, 2, 0xFFFF, 10, 100},  // 1 inherits font and number format
        {0, false, true, 2, 165, 20, 101},      // 2 its own font
        {5, false, false, 3, 164, 30, 100},     // 3 a parent further on: its own font
        {4, false, false, 3, 165, 0, 101},      // 4 itself as parent: nothing inherited
        {1, false, true, 7, 0xFFFF, 10, 100},   // 5 a font index the table lacks: inherited
        {0, false, false, 2, 165, 10, 101},     // 6 number format given without its flag
    };
    XlCellFormatTable table;
    for (const Case& c : cases) {
        auto* xf = new XlXf();
        xf->parent = c.parent;
        xf->style = c.style;
        xf->fontUsed = c.fontGiven;
        xf->numberUsed = 0;
        xf->font = c.font;
        xf->format = c.ifmt;
        table.Add(xf);
    }
    Book book;
    book.wb->GetCellFormats().Clear();
    LoadMaps maps;
    for (int k : {0, 1, 2, 3, 5}) maps.fonts[k] = 10 * k;
    maps.numberFormats[164] = 100;
    maps.numberFormats[165] = 101;
    LoadCellFormats(table, *book.wb, maps);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCellFormat& f = book.wb->GetCellFormats().At(int32_t(i));
        EXPECT_EQ(f.m_nFont, cases[i].wantFont) << i;
        EXPECT_EQ(f.m_nNumberFormat, cases[i].wantFormat) << i;
        EXPECT_EQ(f.m_nParentStyle, int16_t(cases[i].parent)) << i;
        EXPECT_EQ(f.m_bStyleFormat, cases[i].style) << i;
        // The start and end borders are none, not unset.
        EXPECT_EQ(f.m_startBorder, TCellFormat::kBorderNone) << i;
        EXPECT_EQ(f.m_endBorder, TCellFormat::kBorderNone) << i;
    }
}

// Record-model texts as UTF-16: one-byte texts widened as Latin-1, UTF-16 as it
// stands, a Windows code page converted.
TEST(GlobalsConversion, TextsOfEveryEncoding) {
    struct Case {
        int32_t codePage;
        std::vector<uint8_t> bytes;
        uint32_t length;
        std::u16string want;
    };
    const Case cases[] = {
        {XlEncoding::Compressed, {'c', 0xE9, 0xFF, 0}, 3, u"c\u00e9\u00ff"},
        {XlEncoding::Utf16, {0xA9, 0x03, 'x', 0, 0x57, 0x5B}, 3, u"\u03a9x\u5b57"},
        {1200, {0x3D, 0xD8, 0x00, 0xDE}, 2, u"\xd83d\xde00"},
        {1252, {0x85, 'a', 0x9C, 0}, 3, u"\u2026a\u0153"},
        {XlEncoding::Compressed, {}, 0, u""},
    };
    for (const Case& c : cases) {
        OcText text;
        if (!c.bytes.empty()) text.Assign(c.bytes.data(), uint32_t(c.bytes.size()));
        text.codePage = c.codePage;
        text.length = c.length;
        EXPECT_EQ(Units(TextToString(text)), c.want) << c.codePage;
    }
}

}  // namespace
