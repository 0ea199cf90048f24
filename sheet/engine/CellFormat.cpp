// Construction, copying and comparison of cell formats: the start and end border
// colours and the second text stay outside a format's value.
#include "sheet/engine/CellFormat.h"

namespace VRN::TL_Engine {

TCellFormat::TCellFormat()
    : m_nFont(0), m_nNumberFormat(0), m_horAlign(kHorGeneral), m_verAlign(kVerBottom), m_bWrap(false),
      m_bBorderSet(false), m_startBorder(kBorderNotSet), m_endBorder(kBorderNotSet), m_leftBorder(kBorderNone),
      m_rightBorder(kBorderNone), m_bottomBorder(kBorderNone), m_topBorder(kBorderNone),
      m_diagonalBorder(kBorderNone), m_nDiagonalLines(0), m_startBorderColour(TL_Color::Indexed(0)),
      m_endBorderColour(TL_Color::Indexed(0)), m_leftBorderColour(TL_Color::Indexed(0)),
      m_rightBorderColour(TL_Color::Indexed(0)), m_bottomBorderColour(TL_Color::Indexed(0)),
      m_topBorderColour(TL_Color::Indexed(0)), m_diagonalBorderColour(TL_Color::Indexed(0)), m_nFillPattern(0),
      m_bAlignmentSet(false), m_nRotation(0), m_nParentStyle(0), m_nIndent(0), m_nReadingOrder(0), m_bLocked(true),
      m_bHidden(false), m_bStyleFormat(false), m_bQuotePrefix(false), m_bJustifyLastLine(false),
      m_bShrinkToFit(false), m_bMergedCell(false), m_bProtectionSet(false), m_bPivotButton(false) {}

TCellFormat::TCellFormat(int32_t font, int32_t numberFormat, int16_t parentStyle, bool styleFormat, bool protectionSet)
    : TCellFormat() {
    m_nFont = font;
    m_nNumberFormat = numberFormat;
    m_nParentStyle = parentStyle;
    m_bStyleFormat = styleFormat;
    m_bProtectionSet = protectionSet;
    m_horAlign = kHorGeneral;
    m_verAlign = kVerBottom;
    m_bAlignmentSet = true;
}

TCellFormat::TCellFormat(const TCellFormat& o) : TCellFormat() { CopyValue(o); }

TCellFormat& TCellFormat::operator=(const TCellFormat& o) {
    if (this != &o) CopyValue(o);
    return *this;
}

void TCellFormat::CopyValue(const TCellFormat& o) {
    m_nFont = o.m_nFont;
    m_nNumberFormat = o.m_nNumberFormat;
    m_horAlign = o.m_horAlign;
    m_verAlign = o.m_verAlign;
    m_patternFore = o.m_patternFore;
    m_patternBack = o.m_patternBack;
    m_bWrap = o.m_bWrap;
    m_bBorderSet = o.m_bBorderSet;
    m_startBorder = o.m_startBorder;
    m_endBorder = o.m_endBorder;
    m_leftBorder = o.m_leftBorder;
    m_rightBorder = o.m_rightBorder;
    m_bottomBorder = o.m_bottomBorder;
    m_topBorder = o.m_topBorder;
    m_diagonalBorder = o.m_diagonalBorder;
    m_nDiagonalLines = o.m_nDiagonalLines;
    m_leftBorderColour = o.m_leftBorderColour;
    m_rightBorderColour = o.m_rightBorderColour;
    m_bottomBorderColour = o.m_bottomBorderColour;
    m_topBorderColour = o.m_topBorderColour;
    m_diagonalBorderColour = o.m_diagonalBorderColour;
    m_nFillPattern = o.m_nFillPattern;
    m_bAlignmentSet = o.m_bAlignmentSet;
    m_nRotation = o.m_nRotation;
    m_nParentStyle = o.m_nParentStyle;
    m_nIndent = o.m_nIndent;
    m_nReadingOrder = o.m_nReadingOrder;
    m_bLocked = o.m_bLocked;
    m_bHidden = o.m_bHidden;
    m_bStyleFormat = o.m_bStyleFormat;
    m_bQuotePrefix = o.m_bQuotePrefix;
    m_bJustifyLastLine = o.m_bJustifyLastLine;
    m_bShrinkToFit = o.m_bShrinkToFit;
    m_bMergedCell = o.m_bMergedCell;
    m_bProtectionSet = o.m_bProtectionSet;
    m_bPivotButton = o.m_bPivotButton;
    m_firstText = o.m_firstText;
}

bool TCellFormat::operator==(const TCellFormat& o) const {
    return m_nFont == o.m_nFont && m_nNumberFormat == o.m_nNumberFormat && m_horAlign == o.m_horAlign &&
           m_verAlign == o.m_verAlign && m_patternFore == o.m_patternFore && m_patternBack == o.m_patternBack &&
           m_bWrap == o.m_bWrap && m_bBorderSet == o.m_bBorderSet && m_startBorder == o.m_startBorder &&
           m_endBorder == o.m_endBorder && m_leftBorder == o.m_leftBorder && m_rightBorder == o.m_rightBorder &&
           m_bottomBorder == o.m_bottomBorder && m_topBorder == o.m_topBorder &&
           m_diagonalBorder == o.m_diagonalBorder && m_nDiagonalLines == o.m_nDiagonalLines &&
           m_leftBorderColour == o.m_leftBorderColour && m_rightBorderColour == o.m_rightBorderColour &&
           m_bottomBorderColour == o.m_bottomBorderColour && m_topBorderColour == o.m_topBorderColour &&
           m_diagonalBorderColour == o.m_diagonalBorderColour && m_nFillPattern == o.m_nFillPattern &&
           m_bAlignmentSet == o.m_bAlignmentSet && m_nRotation == o.m_nRotation &&
           m_nParentStyle == o.m_nParentStyle && m_nIndent == o.m_nIndent && m_nReadingOrder == o.m_nReadingOrder &&
           m_bLocked == o.m_bLocked && m_bHidden == o.m_bHidden && m_bStyleFormat == o.m_bStyleFormat &&
           m_bQuotePrefix == o.m_bQuotePrefix && m_bJustifyLastLine == o.m_bJustifyLastLine &&
           m_bShrinkToFit == o.m_bShrinkToFit && m_bMergedCell == o.m_bMergedCell &&
           m_bProtectionSet == o.m_bProtectionSet && m_bPivotButton == o.m_bPivotButton &&
           m_firstText == o.m_firstText;
}

void TCellFormat::SetColours(const TL_Color& start, const TL_Color& end, const TL_Color& left, const TL_Color& right,
                             const TL_Color& bottom, const TL_Color& top, const TL_Color& diagonal) {
    m_startBorderColour = start;
    m_endBorderColour = end;
    m_leftBorderColour = left;
    m_rightBorderColour = right;
    m_bottomBorderColour = bottom;
    m_topBorderColour = top;
    m_diagonalBorderColour = diagonal;
}

}  // namespace VRN::TL_Engine
