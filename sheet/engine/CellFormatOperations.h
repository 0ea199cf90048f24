// One operation per cell attribute the sheet editor sets on a selection, each
// the multi-cell walk bound to one cell action, one run action and one
// own-format test; two colour operations first add their colour to the palette.
#pragma once

#include "sheet/engine/MultiCellOperations.h"

namespace VRN::TL_Engine {

using OwnFormat = TL_Override_RowColumnSet_CellHasOwnFormat;
using OwnFont = TL_Override_RowColumnSet_CellHasOwnFont;

#define LUMORA_SHEET_OPERATION1(Name, Action, RunAction, Override, T)                        \
    class Name : public TL_Operation_MultiCells1<Action, RunAction, Override, T> {            \
    public:                                                                                    \
        Name(int sheetIndex, CellRangeCollection* ranges, T value)                            \
            : TL_Operation_MultiCells1<Action, RunAction, Override, T>(sheetIndex, ranges, value) {} \
    }

LUMORA_SHEET_OPERATION1(TL_Operation_WrapText, TL_Action_WrapText, TL_Action_RowOrColumnSet_WrapText, OwnFormat, bool);
LUMORA_SHEET_OPERATION1(TL_Operation_FontName, TL_Action_FontName, TL_Action_RowColumnSet_FontName, OwnFont, int);
LUMORA_SHEET_OPERATION1(TL_Operation_FontSize, TL_Action_FontSize, TL_Action_RowColumnSet_FontSize, OwnFont, unsigned int);
// The code is kept by reference: it must outlive Apply.
LUMORA_SHEET_OPERATION1(TL_Operation_NumberFormat, TL_Action_NumberFormat, TL_Action_RowOrColumnSet_NumberFormat,
                        OwnFormat, const CsString&);
LUMORA_SHEET_OPERATION1(TL_Operation_FontColor, TL_Action_FontColor, TL_Action_RowColumnSet_FontColor, OwnFont, TL_Color);
LUMORA_SHEET_OPERATION1(TL_Operation_CellColor, TL_Action_CellColor, TL_Action_RowOrColumnSet_CellColor, OwnFormat, TL_Color);
LUMORA_SHEET_OPERATION1(TL_Operation_HorAlign, TL_Action_HorAlign, TL_Action_RowOrColumnSet_HorAlign, OwnFormat,
                        TCellFormat::THorAlign);
LUMORA_SHEET_OPERATION1(TL_Operation_VerAlign, TL_Action_VerAlign, TL_Action_RowOrColumnSet_VerAlign, OwnFormat,
                        TCellFormat::TVerAlign);
LUMORA_SHEET_OPERATION1(TL_Operation_FontItalic, TL_Action_FontItalic, TL_Action_RowColumnSet_FontItalic, OwnFont, bool);
LUMORA_SHEET_OPERATION1(TL_Operation_FontWeight, TL_Action_FontWeight, TL_Action_RowColumnSet_FontWeight, OwnFont, short);

#undef LUMORA_SHEET_OPERATION1

template <class Action, class RunAction>
class TL_Operation_BorderStyle
    : public TL_Operation_MultiCells2<Action, RunAction, OwnFormat, TCellFormat::TBorderStyles, bool> {
public:
    TL_Operation_BorderStyle(int sheetIndex, CellRangeCollection* ranges, TCellFormat::TBorderStyles style, bool force)
        : TL_Operation_MultiCells2<Action, RunAction, OwnFormat, TCellFormat::TBorderStyles, bool>(sheetIndex, ranges, style,
                                                                                                  force) {}
};

class TL_Operation_LeftBorderStyle
    : public TL_Operation_BorderStyle<TL_Action_LeftBorderStyle, TL_Action_RowOrColumnSet_LeftBorderStyle> {
    using TL_Operation_BorderStyle::TL_Operation_BorderStyle;
};
class TL_Operation_RightBorderStyle
    : public TL_Operation_BorderStyle<TL_Action_RightBorderStyle, TL_Action_RowOrColumnSet_RightBorderStyle> {
    using TL_Operation_BorderStyle::TL_Operation_BorderStyle;
};
class TL_Operation_TopBorderStyle
    : public TL_Operation_BorderStyle<TL_Action_TopBorderStyle, TL_Action_RowOrColumnSet_TopBorderStyle> {
    using TL_Operation_BorderStyle::TL_Operation_BorderStyle;
};
class TL_Operation_BottomBorderStyle
    : public TL_Operation_BorderStyle<TL_Action_BottomBorderStyle, TL_Action_RowOrColumnSet_BottomBorderStyle> {
    using TL_Operation_BorderStyle::TL_Operation_BorderStyle;
};

// Adds the RGB colour to the palette (always a kept command), then applies it as
// the indexed colour found or added there.
class TL_Operation_AddAndApplyFontColor : public TL_Operation_FontColor {
public:
    TL_Operation_AddAndApplyFontColor(int sheetIndex, CellRangeCollection* ranges, int rgb)
        : TL_Operation_FontColor(sheetIndex, ranges, TL_Color::Indexed(0)), m_nRgb(rgb) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nRgb;
};

class TL_Operation_AddAndApplyCellColor : public TL_Operation_CellColor {
public:
    TL_Operation_AddAndApplyCellColor(int sheetIndex, CellRangeCollection* ranges, int rgb)
        : TL_Operation_CellColor(sheetIndex, ranges, TL_Color::Indexed(0)), m_nRgb(rgb) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nRgb;
};

}  // namespace VRN::TL_Engine
