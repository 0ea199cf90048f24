// The rows and columns inserted and deleted in a sheet since it was loaded, kept
// with the sheet, so that saving can move what it carries over from the source
// file (kept at the source's cell addresses) to where those cells are now. The
// observer fills it from the document's structural events, undo included.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/ISpreadSheet.h"

namespace VRN::TL_Engine {
class CWorkbook;
}

class XlConditionalFormatTable;
class XlDataValidityTable;
class XlHyperlinkTable;
class XlRef;

namespace VRN::XlsFilter {

class XlSheetEditLog : public TL_Engine::OpaqueFilterData {
public:
    static constexpr int32_t kFilterId = 0x584C53;  // the sheet data of this filter

    struct Edit {
        bool rows;
        bool insert;
        int32_t first;
        int32_t count;
    };

    XlSheetEditLog() : OpaqueFilterData(kFilterId) {}

    void Insert(bool rows, int32_t first, int32_t count);
    void Delete(bool rows, int32_t first, int32_t count);
    bool IsEmpty() const { return m_edits.empty(); }
    void Clear() { m_edits.clear(); }

    // A row or column of the loaded file where it stands now; false when it was
    // deleted or pushed past the sheet's end.
    bool MapRow(int32_t& row) const { return MapIndex(true, row); }
    bool MapColumn(int32_t& column) const { return MapIndex(false, column); }
    // An area of the loaded file now: rows and columns inserted inside it widen
    // it, deleted ones narrow it; false when nothing of it is left.
    bool MapArea(int32_t& top, int32_t& left, int32_t& bottom, int32_t& right) const;
    // The same for a record range, whose last row or column at the sheet's end
    // (whole columns or rows) stays there.
    bool MapRef(XlRef& ref) const;
    // A drawing's anchor cells: moved like an area, but an anchor whose rows or
    // columns were all deleted shrinks onto the first one after them instead of
    // going, as the drawing stays.
    void MapAnchor(int32_t& top, int32_t& left, int32_t& bottom, int32_t& right) const;

    // The log of the sheet, or null when nothing was logged for it.
    static const XlSheetEditLog* Of(TL_Engine::ISpreadSheet& sheet);
    // The log of the sheet, made when it has none.
    static XlSheetEditLog& Ensure(TL_Engine::ISpreadSheet& sheet);

    const std::vector<Edit>& Edits() const { return m_edits; }

private:
    bool MapIndex(bool rows, int32_t& index) const;
    bool MapSpan(bool rows, int32_t& first, int32_t& last) const;
    void MapAnchorSpan(bool rows, int32_t& first, int32_t& last) const;

    std::vector<Edit> m_edits;
};

// Logs every row and column insertion and deletion the document reports into
// the log of its sheet. The document adds it as an observer (made by the filter)
// once a workbook has been loaded from a binary workbook file.
class XlSheetEditObserver : public TL_Engine::TL_IDocumentObserver {
public:
    void OnDocEvent(TL_Engine::TL_DocEvent& event) override;
};

// Rewrites formula tokens for the edits since loading; false when a reference
// cannot follow (it would leave the sheet).
using XlFormulaShift = std::function<bool(std::vector<uint8_t>& tokens)>;

// The references of a formula of owner rewritten through the engine's reference
// adjustment for every sheet's logged edits, in their order.
bool ShiftFormulaTokens(TL_Engine::CWorkbook& workbook, TL_Engine::ISpreadSheet& owner, std::vector<uint8_t>& tokens);

// Moves the ranges of the conditional formats read from the source to the
// sheet's present addresses and their formulas' references with shift; a
// format none of whose ranges is left, or one whose formula cannot follow, goes.
void MoveConditionalFormats(const XlSheetEditLog& log, XlConditionalFormatTable& table, const XlFormulaShift& shift);

// Hyperlinks read from the source moved with their cell ranges; a link nothing
// of whose range is left goes with its tip.
void MoveHyperlinks(const XlSheetEditLog& log, XlHyperlinkTable& table);

// Validations read from the source: their ranges moved (those that went are
// dropped) and their formulas' references rewritten with shift; a validation
// without a range left, or whose formula cannot follow, goes, and the head
// counts the ones that stay.
void MoveDataValidations(const XlSheetEditLog& log, XlDataValidityTable& table, const XlFormulaShift& shift);

}  // namespace VRN::XlsFilter
