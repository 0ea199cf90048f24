// Giving cells a complete format at once: a format described by font, number
// format code and cell format, resolved into the workbook's lists and set on
// every cell and run of a selection; the format inserted cells share with their
// two neighbours; and an action that replaces a cell's format outright.
#pragma once

#include "base/core/CsString.h"
#include "sheet/engine/CellFormat.h"
#include "sheet/engine/MultiCellOperations.h"

namespace VRN::TL_Engine {

class TL_CellFormatProvider {
public:
    TL_CellFormatProvider(const TCellFont& font, const CsString& numberFormatCode, const TCellFormat& format)
        : m_font(font), m_code(numberFormatCode), m_format(format) {}
    const TCellFont& GetFont() const { return m_font; }
    const CsString& GetNumberFormatCode() const { return m_code; }
    // Its font and number format indexes are replaced when resolved.
    const TCellFormat& GetFormat() const { return m_format; }

private:
    TCellFont m_font;
    CsString m_code;
    TCellFormat m_format;
};

// Finds or adds font, number format and cell format (in that order, each a kept
// command) and returns the cell format index.
int ResolveCellFormat(const TL_CellFormatProvider& provider, CWorkbook& workbook, TL_CompoundCommand& commands);

class TL_Operation_ApplyCellFormat : public TL_Operation_MultiCellsBase {
public:
    // The provider is not owned and must outlive Apply.
    TL_Operation_ApplyCellFormat(int sheetIndex, CellRangeCollection* ranges, const TL_CellFormatProvider* provider)
        : TL_Operation_MultiCellsBase(sheetIndex, ranges), m_pProvider(provider) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

protected:
    void ApplyToCell(CWorkbook& workbook, TL_CompoundCommand& commands, const TCellRef& cell) override;
    void ApplyToRowOrColumnRun(CWorkbook& workbook, TL_CompoundCommand& commands, bool isRow, const RunInfo& current,
                               RunInfo& result) override;
    bool CellHasOwnFormat(CWorkbook& workbook, const TCellRef& cell) override;

private:
    int m_nFormat = 0;
    const TL_CellFormatProvider* m_pProvider;
};

// The attributes two formats share, the fallback's where they differ.
TCellFormat CommonCellFormat(const TCellFormat& first, const TCellFormat& second, const TCellFormat& fallback);

// Gives inserted cells the format their neighbours before and after share; does
// nothing when either neighbour has no record.
void FormatInsertedCells(int sheetIndex, const TCellRef& before, const TCellRef& after, const TCellRangeEx& inserted,
                         const TCellFormat& fallback, CWorkbook& workbook, TL_CompoundCommand& commands);

// Replaces a cell's format by a fixed one.
class SimpleCellFormatAction final : public TL_Action_CellFormat {
public:
    SimpleCellFormatAction(int sheetIndex, const TCellRef& cell, const TCellFormat& format)
        : TL_Action_CellFormat(sheetIndex, cell), m_format(format) {}
    bool ModifyFormat(TCellFormat& format) override {
        if (format == m_format) return false;
        format = m_format;
        return true;
    }

private:
    TCellFormat m_format;
};

}  // namespace VRN::TL_Engine
