// The value records every visible cell attribute comes from: the cell format,
// the font and the named style. They are copied in and out of the workbook's
// shared lists and compared by the rules find-or-add relies on.
#pragma once

#include <cstdint>

#include "base/core/CsString.h"
#include "sheet/functions/TL_Color.h"

namespace VRN::TL_Engine {

class TCellFormat {
public:
    enum THorAlign : int32_t {
        kHorGeneral = 0, kHorLeft = 1, kHorCentre = 2, kHorRight = 3, kHorJustify = 4, kHorFill = 5,
        kHorCentreAcross = 6, kHorDistributed = 7,
    };
    enum TVerAlign : int32_t { kVerBottom = 0, kVerCentre = 1, kVerTop = 2, kVerJustify = 3, kVerDistributed = 4 };
    enum TBorderStyles : int32_t {
        kBorderNone = 0, kBorderThin, kBorderMedium, kBorderDashed, kBorderDotted, kBorderThick, kBorderDouble,
        kBorderHair, kBorderMediumDashed, kBorderDashDot, kBorderMediumDashDot, kBorderDashDotDot,
        kBorderMediumDashDotDot, kBorderSlantedDashDot, kBorderNotSet = 14,
    };

    TCellFormat();
    // A built-in format: the defaults with these five members and alignment set.
    TCellFormat(int32_t font, int32_t numberFormat, int16_t parentStyle, bool styleFormat, bool protectionSet);
    // Copies leave out the start and end border colours and the second text.
    TCellFormat(const TCellFormat& o);
    TCellFormat& operator=(const TCellFormat& o);
    // Ignores the start and end border colours and the second text.
    bool operator==(const TCellFormat& o) const;
    bool operator!=(const TCellFormat& o) const { return !(*this == o); }

    void SetColours(const TL_Color& start, const TL_Color& end, const TL_Color& left, const TL_Color& right,
                    const TL_Color& bottom, const TL_Color& top, const TL_Color& diagonal);
    // The visible cell colour: foreground while the pattern is 0 or 1, else background.
    const TL_Color& CellColour() const { return m_nFillPattern <= 1 ? m_patternFore : m_patternBack; }

    int32_t m_nFont;
    int32_t m_nNumberFormat;
    THorAlign m_horAlign;
    TVerAlign m_verAlign;
    TL_Color m_patternFore;
    TL_Color m_patternBack;
    bool m_bWrap;
    bool m_bBorderSet;
    TBorderStyles m_startBorder;
    TBorderStyles m_endBorder;
    TBorderStyles m_leftBorder;
    TBorderStyles m_rightBorder;
    TBorderStyles m_bottomBorder;
    TBorderStyles m_topBorder;
    TBorderStyles m_diagonalBorder;
    int32_t m_nDiagonalLines;  // 1 top-left to bottom-right, 2 bottom-left to top-right
    TL_Color m_startBorderColour;  // outside the value
    TL_Color m_endBorderColour;    // outside the value
    TL_Color m_leftBorderColour;
    TL_Color m_rightBorderColour;
    TL_Color m_bottomBorderColour;
    TL_Color m_topBorderColour;
    TL_Color m_diagonalBorderColour;
    int32_t m_nFillPattern;
    bool m_bAlignmentSet;
    uint8_t m_nRotation;
    int16_t m_nParentStyle;
    uint8_t m_nIndent;
    int32_t m_nReadingOrder;
    bool m_bLocked;
    bool m_bHidden;
    bool m_bStyleFormat;
    bool m_bQuotePrefix;
    bool m_bJustifyLastLine;
    bool m_bShrinkToFit;
    bool m_bMergedCell;
    bool m_bProtectionSet;
    bool m_bPivotButton;
    CsString m_firstText;
    CsString m_secondText;  // outside the value

private:
    void CopyValue(const TCellFormat& o);
};

// Underline kinds in bits 0-2 of the font flags; the other flag bits.
enum TCellFontFlags : uint32_t {
    kUnderlineMask = 7, kUnderlineSingle = 1, kUnderlineDouble = 2, kUnderlineSingleAccounting = 5,
    kUnderlineDoubleAccounting = 6, kFontItalic = 1u << 3, kFontStrike = 1u << 4, kFontSubscript = 1u << 5,
    kFontSuperscript = 1u << 6, kFontOutline = 1u << 7, kFontShadow = 1u << 8,
};

struct TCellFont {
    uint32_t m_nName = 0;  // position in the font-name pool
    int16_t m_nHeight = 200;  // twentieths of a point
    int16_t m_nWeight = 400;
    TL_Color m_colour;  // automatic
    uint32_t m_nFlags = 0;
    int16_t m_nFamily = 0;
    int16_t m_nCharSet = 0;

    bool IsBold() const { return m_nWeight == 700; }
    bool operator==(const TCellFont& o) const {
        return m_nName == o.m_nName && m_nHeight == o.m_nHeight && m_nWeight == o.m_nWeight && m_colour == o.m_colour &&
               m_nFlags == o.m_nFlags && m_nFamily == o.m_nFamily && m_nCharSet == o.m_nCharSet;
    }
    bool operator!=(const TCellFont& o) const { return !(*this == o); }
};

struct TCellStyle {
    int32_t m_nName = 0;  // position in the style-name pool
    int32_t m_nFormat = 0;  // cell-format index
    bool operator==(const TCellStyle& o) const { return m_nName == o.m_nName && m_nFormat == o.m_nFormat; }
};

}  // namespace VRN::TL_Engine
