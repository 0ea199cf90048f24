// Format actions and their runners: an action changes one attribute of a copy of
// a cell format or font; the runners copy the effective format out, let the
// action change it, find or add the result in the workbook and point the cell or
// run at it through commands. Also clearing and moving cells, and the formula
// movement strategies that rewrite formulas of cells shifted by row and column
// edits.
#pragma once

#include <cstdint>

#include "base/core/CsString.h"
#include "sheet/engine/CellFormat.h"
#include "sheet/engine/CellRef.h"
#include "sheet/engine/Commands.h"
#include "sheet/engine/RowOrColumnRangeInfo.h"

namespace VRN::TL_Engine {

class CWorkbook;
class ISpreadSheet;

// The format index a cell without a record shows: its row run's format, else its
// column run's, else 0.
int32_t GetDefaultCellFormatIndex(ISpreadSheet& sheet, int32_t row, int32_t column);
// The cell's own format index when it has a record, else the default above.
int32_t GetEffectiveFormatIndex(ISpreadSheet& sheet, int32_t row, int32_t column);

class TL_Action_CellFormat {
public:
    TL_Action_CellFormat(int sheet, const TCellRef& cell) : m_nSheet(sheet), m_cell(cell) {}
    virtual bool ModifyFormat(TCellFormat& format) = 0;
    int m_nSheet;
    TCellRef m_cell;

protected:
    ~TL_Action_CellFormat() = default;
};

class TL_Action_RowOrColumnSet_CellFormat {
public:
    TL_Action_RowOrColumnSet_CellFormat(int sheet, bool isRow) : m_nSheet(sheet), m_bRow(isRow) {}
    virtual bool ModifyFormat(TCellFormat& format) = 0;
    int m_nSheet;
    bool m_bRow;

protected:
    ~TL_Action_RowOrColumnSet_CellFormat() = default;
};

class TL_Action_Font {
public:
    TL_Action_Font(int sheet, const TCellRef& cell) : m_nSheet(sheet), m_cell(cell) {}
    virtual bool ModifyFont(TCellFont& font) = 0;
    int m_nSheet;
    TCellRef m_cell;

protected:
    ~TL_Action_Font() = default;
};

class TL_Action_RowColumnSet_Font {
public:
    TL_Action_RowColumnSet_Font(int sheet, bool isRow) : m_nSheet(sheet), m_bRow(isRow) {}
    virtual bool ModifyFont(TCellFont& font) = 0;
    int m_nSheet;
    bool m_bRow;

protected:
    ~TL_Action_RowColumnSet_Font() = default;
};

// The rules by which an action changes its attribute; each returns whether
// anything changed.
namespace FormatRule {
template <class M, class V>
bool Plain(M& member, const V& value) {
    if (member == value) return false;
    member = value;
    return true;
}
bool Border(TCellFormat& f, TCellFormat::TBorderStyles TCellFormat::*side, TCellFormat::TBorderStyles style, bool force);
bool Fill(TCellFormat& f, const TL_Color& colour);
bool FontSize(TCellFont& font, int32_t height);
bool Italic(TCellFont& font, bool italic);
}  // namespace FormatRule

// A one-value action on a cell or a run, by the given rule.
template <class Base, class V, bool (*Rule)(TCellFormat&, const V&)>
class FormatValueAction final : public Base {
public:
    FormatValueAction(int sheet, const TCellRef& cell, V value) requires std::is_same_v<Base, TL_Action_CellFormat>
        : Base(sheet, cell), m_value(value) {}
    FormatValueAction(int sheet, bool isRow, V value) requires std::is_same_v<Base, TL_Action_RowOrColumnSet_CellFormat>
        : Base(sheet, isRow), m_value(value) {}
    bool ModifyFormat(TCellFormat& f) override { return Rule(f, m_value); }
    V m_value;
};

template <class Base, class V, bool (*Rule)(TCellFont&, const V&)>
class FontValueAction final : public Base {
public:
    FontValueAction(int sheet, const TCellRef& cell, V value) requires std::is_same_v<Base, TL_Action_Font>
        : Base(sheet, cell), m_value(value) {}
    FontValueAction(int sheet, bool isRow, V value) requires std::is_same_v<Base, TL_Action_RowColumnSet_Font>
        : Base(sheet, isRow), m_value(value) {}
    bool ModifyFont(TCellFont& f) override { return Rule(f, m_value); }
    V m_value;
};

namespace FormatRule {
inline bool HorAlign(TCellFormat& f, const TCellFormat::THorAlign& v) { return Plain(f.m_horAlign, v); }
inline bool VerAlign(TCellFormat& f, const TCellFormat::TVerAlign& v) { return Plain(f.m_verAlign, v); }
inline bool Wrap(TCellFormat& f, const bool& v) { return Plain(f.m_bWrap, v); }
inline bool CellColour(TCellFormat& f, const TL_Color& c) { return Fill(f, c); }
inline bool Weight(TCellFont& font, const int16_t& w) { return Plain(font.m_nWeight, w); }
inline bool ItalicFlag(TCellFont& font, const bool& on) { return Italic(font, on); }
inline bool Name(TCellFont& font, const int32_t& name) {
    if (static_cast<int64_t>(font.m_nName) == name) return false;
    font.m_nName = static_cast<uint32_t>(name);
    return true;
}
inline bool Size(TCellFont& font, const int32_t& h) { return FontSize(font, h); }
inline bool Colour(TCellFont& font, const TL_Color& c) { return Plain(font.m_colour, c); }
}  // namespace FormatRule

using TL_Action_HorAlign = FormatValueAction<TL_Action_CellFormat, TCellFormat::THorAlign, &FormatRule::HorAlign>;
using TL_Action_RowOrColumnSet_HorAlign =
    FormatValueAction<TL_Action_RowOrColumnSet_CellFormat, TCellFormat::THorAlign, &FormatRule::HorAlign>;
using TL_Action_VerAlign = FormatValueAction<TL_Action_CellFormat, TCellFormat::TVerAlign, &FormatRule::VerAlign>;
using TL_Action_RowOrColumnSet_VerAlign =
    FormatValueAction<TL_Action_RowOrColumnSet_CellFormat, TCellFormat::TVerAlign, &FormatRule::VerAlign>;
using TL_Action_WrapText = FormatValueAction<TL_Action_CellFormat, bool, &FormatRule::Wrap>;
using TL_Action_RowOrColumnSet_WrapText = FormatValueAction<TL_Action_RowOrColumnSet_CellFormat, bool, &FormatRule::Wrap>;
using TL_Action_CellColor = FormatValueAction<TL_Action_CellFormat, TL_Color, &FormatRule::CellColour>;
using TL_Action_RowOrColumnSet_CellColor =
    FormatValueAction<TL_Action_RowOrColumnSet_CellFormat, TL_Color, &FormatRule::CellColour>;
using TL_Action_FontWeight = FontValueAction<TL_Action_Font, int16_t, &FormatRule::Weight>;
using TL_Action_RowColumnSet_FontWeight = FontValueAction<TL_Action_RowColumnSet_Font, int16_t, &FormatRule::Weight>;
using TL_Action_FontItalic = FontValueAction<TL_Action_Font, bool, &FormatRule::ItalicFlag>;
using TL_Action_RowColumnSet_FontItalic = FontValueAction<TL_Action_RowColumnSet_Font, bool, &FormatRule::ItalicFlag>;
using TL_Action_FontName = FontValueAction<TL_Action_Font, int32_t, &FormatRule::Name>;
using TL_Action_RowColumnSet_FontName = FontValueAction<TL_Action_RowColumnSet_Font, int32_t, &FormatRule::Name>;
using TL_Action_FontSize = FontValueAction<TL_Action_Font, int32_t, &FormatRule::Size>;
using TL_Action_RowColumnSet_FontSize = FontValueAction<TL_Action_RowColumnSet_Font, int32_t, &FormatRule::Size>;
using TL_Action_FontColor = FontValueAction<TL_Action_Font, TL_Color, &FormatRule::Colour>;
using TL_Action_RowColumnSet_FontColor = FontValueAction<TL_Action_RowColumnSet_Font, TL_Color, &FormatRule::Colour>;

// Border actions: a style and a force flag; with force every call is a change.
template <class Base, TCellFormat::TBorderStyles TCellFormat::*Side>
class BorderStyleAction final : public Base {
public:
    BorderStyleAction(int sheet, const TCellRef& cell, TCellFormat::TBorderStyles style, bool force)
        requires std::is_same_v<Base, TL_Action_CellFormat>
        : Base(sheet, cell), m_style(style), m_bForce(force) {}
    BorderStyleAction(int sheet, bool isRow, TCellFormat::TBorderStyles style, bool force)
        requires std::is_same_v<Base, TL_Action_RowOrColumnSet_CellFormat>
        : Base(sheet, isRow), m_style(style), m_bForce(force) {}
    bool ModifyFormat(TCellFormat& f) override { return FormatRule::Border(f, Side, m_style, m_bForce); }
    TCellFormat::TBorderStyles m_style;
    bool m_bForce;
};

using TL_Action_LeftBorderStyle = BorderStyleAction<TL_Action_CellFormat, &TCellFormat::m_leftBorder>;
using TL_Action_RightBorderStyle = BorderStyleAction<TL_Action_CellFormat, &TCellFormat::m_rightBorder>;
using TL_Action_TopBorderStyle = BorderStyleAction<TL_Action_CellFormat, &TCellFormat::m_topBorder>;
using TL_Action_BottomBorderStyle = BorderStyleAction<TL_Action_CellFormat, &TCellFormat::m_bottomBorder>;
using TL_Action_RowOrColumnSet_LeftBorderStyle =
    BorderStyleAction<TL_Action_RowOrColumnSet_CellFormat, &TCellFormat::m_leftBorder>;
using TL_Action_RowOrColumnSet_RightBorderStyle =
    BorderStyleAction<TL_Action_RowOrColumnSet_CellFormat, &TCellFormat::m_rightBorder>;
using TL_Action_RowOrColumnSet_TopBorderStyle =
    BorderStyleAction<TL_Action_RowOrColumnSet_CellFormat, &TCellFormat::m_topBorder>;
using TL_Action_RowOrColumnSet_BottomBorderStyle =
    BorderStyleAction<TL_Action_RowOrColumnSet_CellFormat, &TCellFormat::m_bottomBorder>;

// Number-format actions: the code is resolved to a content-format index (found
// or added) when the action is run.
class TL_Action_NumberFormat final : public TL_Action_CellFormat {
public:
    TL_Action_NumberFormat(int sheet, const TCellRef& cell, const CsString& code)
        : TL_Action_CellFormat(sheet, cell), m_code(code) {}
    bool ModifyFormat(TCellFormat& f) override { return FormatRule::Plain(f.m_nNumberFormat, m_nIndex); }
    const CsString& m_code;
    int32_t m_nIndex = -1;
};

class TL_Action_RowOrColumnSet_NumberFormat final : public TL_Action_RowOrColumnSet_CellFormat {
public:
    TL_Action_RowOrColumnSet_NumberFormat(int sheet, bool isRow, const CsString& code)
        : TL_Action_RowOrColumnSet_CellFormat(sheet, isRow), m_code(code) {}
    bool ModifyFormat(TCellFormat& f) override { return FormatRule::Plain(f.m_nNumberFormat, m_nIndex); }
    const CsString& m_code;
    int32_t m_nIndex = -1;
};

// Runners.
void RunCellAction(TL_Action_CellFormat& action, CWorkbook& workbook, TL_CompoundCommand& commands);
void RunCellAction(TL_Action_NumberFormat& action, CWorkbook& workbook, TL_CompoundCommand& commands);
void RunCellAction(TL_Action_Font& action, CWorkbook& workbook, TL_CompoundCommand& commands);
void RunRowOrColumnAction(TL_Action_RowOrColumnSet_CellFormat& action, CWorkbook& workbook,
                          TL_CompoundCommand& commands, const RunInfo& current, RunInfo& result);
void RunRowOrColumnAction(TL_Action_RowOrColumnSet_NumberFormat& action, CWorkbook& workbook,
                          TL_CompoundCommand& commands, const RunInfo& current, RunInfo& result);
void RunRowOrColumnAction(TL_Action_RowColumnSet_Font& action, CWorkbook& workbook, TL_CompoundCommand& commands,
                          const RunInfo& current, RunInfo& result);

// Rewrites the formula of a cell that moves because rows or columns were
// inserted or deleted; true when the formula changed (the cell then names a new
// pool entry added through commands). cellSheet is the sheet holding the cell,
// null for the edited sheet itself.
class FormulaMovementStrategy {
public:
    virtual bool UpdateFormula(TCellData& cell, CWorkbook& workbook, TL_CompoundCommand& commands,
                               ISpreadSheet* cellSheet = nullptr) = 0;

protected:
    ~FormulaMovementStrategy() = default;
};

// The kinds of reference shift that follow a row or column edit.
enum class ReferenceShift { kRowsInserted, kRowsDeleted, kColumnsInserted, kColumnsDeleted };

// Runs the formula engine's shift visitor of that kind over a formula; true with
// the rewritten formula in out when a reference moved. References shifted past
// the grid fail with 22533. Plain references move only when the formula belongs
// to the edited sheet (formulaSheet null or equal to sheet).
bool ShiftFormulaReferences(ReferenceShift kind, int32_t first, int32_t count, ISpreadSheet* sheet,
                            const TCellFormula& formula, CWorkbook& workbook, TCellFormula& out,
                            ISpreadSheet* formulaSheet = nullptr);

template <ReferenceShift Kind>
class ShiftingFormulaStrategy final : public FormulaMovementStrategy {
public:
    ShiftingFormulaStrategy(int32_t first, int32_t count, ISpreadSheet* sheet) : m_nFirst(first), m_nCount(count), m_pSheet(sheet) {}
    bool UpdateFormula(TCellData& cell, CWorkbook& workbook, TL_CompoundCommand& commands,
                       ISpreadSheet* cellSheet = nullptr) override;

private:
    int32_t m_nFirst;
    int32_t m_nCount;
    ISpreadSheet* m_pSheet;
};

using UpdateFormulaReferencingRowShiftedCells = ShiftingFormulaStrategy<ReferenceShift::kRowsInserted>;
using UpdateFormulaReferencingDeletedRow = ShiftingFormulaStrategy<ReferenceShift::kRowsDeleted>;
using UpdateFormulaReferencingColumnShiftedCells = ShiftingFormulaStrategy<ReferenceShift::kColumnsInserted>;
using UpdateFormulaReferencingDeletedColumn = ShiftingFormulaStrategy<ReferenceShift::kColumnsDeleted>;

struct ClearCellArgs {
    int32_t m_nSheet;
    int32_t m_nRow;
    int32_t m_nCol;
    bool m_bClearFormat;
    bool m_bClearContents;
};
void ClearCell(const ClearCellArgs& args, CWorkbook& workbook, TL_CompoundCommand& commands);

struct MoveCellArgs {
    int32_t m_nSheet;
    int32_t m_nSourceRow;
    int32_t m_nSourceCol;
    int32_t m_nDestRow;
    int32_t m_nDestCol;
    FormulaMovementStrategy* m_pStrategy;  // not owned; may be null for cells without formulas
    bool m_bFormulaChanged;
};
void MoveCell(MoveCellArgs& args, CWorkbook& workbook, TL_CompoundCommand& commands);

}  // namespace VRN::TL_Engine
