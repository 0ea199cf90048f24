// Operations that change what cells hold: typed text, a stored formula written
// into a cell, clearing contents and formats, and find and replace over a row,
// column, sheet or the whole workbook.
#pragma once

#include <cstdint>

#include "base/core/CsString.h"
#include "sheet/engine/CellRangeCollection.h"
#include "sheet/engine/CellRef.h"
#include "sheet/engine/DocEvents.h"
#include "sheet/engine/Transactions.h"

namespace VRN::TL_Engine {

class CWorkbook;
class IWorkbookStrings;

// The text of a cell is bounded as the file formats bound it.
constexpr uint32_t kMaxCellTextLength = 32767;

// A search request: m_operation 0 find, 1 replace the current match, 2 to 4
// replace every match; m_target 0 and 2 every cell by its edit text, 1 formula
// cells only; m_domain 0 the current row, 1 column, 2 sheet, 3 the workbook.
struct TL_FindReplaceInfo {
    CsString m_pfind;
    CsString m_preplace;
    int m_operation = 0;
    int m_target = 0;
    int m_domain = 0;
    void Reset() {
        m_pfind.Empty();
        m_preplace.Empty();
        m_operation = m_target = m_domain = 0;
    }
};

// The workbook's TRUE and FALSE texts, compared without case unless asked.
bool IsTrueLiteral(const CsString& text, IWorkbookStrings* strings, bool caseSensitive);
bool IsFalseLiteral(const CsString& text, IWorkbookStrings* strings, bool caseSensitive);

// Typed text: a number, date, boolean, formula or string, with the number
// format the notation implies, and a date format for a formula calling DATE or
// TODAY. A cell outside the grid changes nothing; a text longer than the cell
// limit fails with 1005.
class TL_Operation_SetCellValue : public TL_Operation {
public:
    TL_Operation_SetCellValue(int sheetIndex, const TCellRef& cell, const CsString& text)
        : m_nSheet(sheetIndex), m_cell(cell), m_text(text) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nSheet;
    TCellRef m_cell;
    CsString m_text;
};

// A stored formula written for the source cell, moved onto the target.
class TL_Operation_SetCellFormula : public TL_Operation {
public:
    // Takes ownership of bytes (array delete); lengths that do not fit the
    // bytes fail with 22541 when applied.
    TL_Operation_SetCellFormula(int sheetIndex, const TCellRef& target, const TCellRef& source, int tokenLength,
                                int totalLength, char* bytes)
        : m_nSheet(sheetIndex), m_target(target), m_source(source), m_nTokenLength(tokenLength),
          m_nTotalLength(totalLength), m_pBytes(bytes) {}
    ~TL_Operation_SetCellFormula() override { delete[] m_pBytes; }
    TL_Operation_SetCellFormula(const TL_Operation_SetCellFormula&) = delete;
    TL_Operation_SetCellFormula& operator=(const TL_Operation_SetCellFormula&) = delete;
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    int m_nSheet;
    TCellRef m_target;
    TCellRef m_source;
    int m_nTokenLength;
    int m_nTotalLength;
    char* m_pBytes;
};

class TL_Operation_Clear : public TL_Operation {
public:
    TL_Operation_Clear(int sheetIndex, CellRangeCollection* ranges, bool clearFormats, bool clearContents)
        : m_ranges(ranges), m_nSheet(sheetIndex), m_bFormats(clearFormats), m_bContents(clearContents) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

private:
    void ClearRunFormats(CWorkbook& workbook, TL_CompoundCommand& commands);

    CellRangeCollectionPtr m_ranges;
    int m_nSheet;
    bool m_bFormats;
    bool m_bContents;
};

// The moving position of a search.
struct ReplaceState {
    const TL_FindReplaceInfo* m_pRequest;
    CWorkbook* m_pWorkbook;
    TCellRefEx m_current;
    int m_nReplacements = 0;
    int m_nCellsChanged = 0;
};

// The cell has a record whose searched text (by the request's target) holds the find text.
bool Matches(const ReplaceState& state, ISpreadSheet& sheet, const TCellRef& cell);
// The next matching cell of the request's domain after the current position;
// the position moves there. {-1, -1, null} when there is none.
TCellRefEx FindNext(ReplaceState& state);

class TL_Operation_Replace : public TL_Operation {
public:
    TL_Operation_Replace(TL_EditContext_Replace* context, const TCellRefEx& start, const TL_FindReplaceInfo* request)
        : m_pContext(context), m_start(start), m_pRequest(request) {}
    void Apply(CWorkbook& workbook, TL_CompoundCommand& commands) override;

    const TCellRefEx& Found() const { return m_found; }
    int Replacements() const { return m_nReplacements; }
    int CellsChanged() const { return m_nCellsChanged; }

private:
    void ReplaceInCell(ReplaceState& state, const TCellRefEx& pos, TL_CompoundCommand& commands);

    TL_EditContext_Replace* m_pContext;
    TCellRefEx m_start;
    const TL_FindReplaceInfo* m_pRequest;
    TCellRefEx m_found;
    int m_nReplacements = 0;
    int m_nCellsChanged = 0;
};

}  // namespace VRN::TL_Engine
