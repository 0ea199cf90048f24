// Moving, slicing and walking reference tokens, and the bridge from XTI indexes
// to the workbook's sheets through the installed link services.
#include "sheet/formula/FormulaReferences.h"

#include "base/core/CsException.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/functions/FunctionArguments.h"

namespace VRN::TL_Engine {
namespace {
const FormulaLinkServices* g_linkServices = nullptr;
}

void SetFormulaLinkServices(const FormulaLinkServices* services) { g_linkServices = services; }
const FormulaLinkServices* GetFormulaLinkServices() { return g_linkServices; }

void GetSheetRangeOfXti(const ISpreadSheet& sheet, int32_t xti, int32_t& first, int32_t& last) {
    const CWorkbook* wb = sheet.GetWorkbook();
    if (!wb || !g_linkServices || !g_linkServices->sheetRangeOfXti) throw CsException(SheetError::BadIndex);
    g_linkServices->sheetRangeOfXti(*wb, xti, first, last);
    if (first < 0 || last < 0 || first >= wb->GetSheetCount() || last >= wb->GetSheetCount()) {
        first = last = -1;
        return;
    }
    if (first > last) std::swap(first, last);
}

int32_t XtiForSheets(ISpreadSheet& sheet, int32_t firstPosition, int32_t lastPosition) {
    CWorkbook* wb = sheet.GetWorkbook();
    if (!wb || !g_linkServices || !g_linkServices->xtiForSheets || firstPosition < 0 || lastPosition < 0)
        throw CsException(SheetError::BadIndex);
    if (firstPosition > lastPosition) std::swap(firstPosition, lastPosition);
    return g_linkServices->xtiForSheets(*wb, firstPosition, lastPosition);
}

bool ExternalSheetResolves(int32_t xti, const ISpreadSheet& sheet) {
    int32_t first = -1, last = -1;
    GetSheetRangeOfXti(sheet, xti, first, last);
    return first >= 0 && last >= 0;
}

}  // namespace VRN::TL_Engine

namespace VRN::TL_Engine::FormulaEvaluation {
namespace {

uint16_t MoveField(uint16_t field, int32_t col) {
    return static_cast<uint16_t>((field & (kRowRelative | kColumnRelative)) | (static_cast<uint16_t>(col) & kColumnMask));
}

void OffsetFields(uint16_t& row, uint16_t& col, int32_t rows, int32_t cols, bool all) {
    int32_t r = row, c = col & kColumnMask;
    if (all || (col & kRowRelative)) r += rows;
    if (all || (col & kColumnRelative)) c += cols;
    if (r < 0 || r > kMaxTokenRow || c < 0 || c > kMaxTokenColumn) throw CsException(SheetError::Ref);
    row = static_cast<uint16_t>(r);
    col = MoveField(col, c);
}

constexpr uint16_t kBothRelative = kRowRelative | kColumnRelative;

}  // namespace

void tRef::Offset(int32_t rows, int32_t cols, bool all) { OffsetFields(m_row, m_col, rows, cols, all); }
void tRef3d::Offset(int32_t rows, int32_t cols, bool all) { OffsetFields(m_row, m_col, rows, cols, all); }

void tArea::Offset(int32_t rows, int32_t cols) {
    m_first.Offset(rows, cols, false);
    m_last.Offset(rows, cols, false);
}
void tArea3d::Offset(int32_t rows, int32_t cols) {
    m_first.Offset(rows, cols, false);
    m_last.Offset(rows, cols, false);
}

tRef* tArea::FirstCell(bool keepFlags) const {
    return new tRef(tRef::kCode, m_first.m_row,
                    keepFlags ? MoveField(m_first.m_col, FirstColumn()) : static_cast<uint16_t>(FirstColumn() | kBothRelative));
}
tRef* tArea::LastCell(bool keepFlags) const {
    return new tRef(tRef::kCode, m_last.m_row,
                    keepFlags ? MoveField(m_last.m_col, LastColumn()) : static_cast<uint16_t>(LastColumn() | kBothRelative));
}
tRef* tArea::CellAt(int32_t rowOffset, int32_t colOffset) const {
    return new tRef(tRef::kCode, static_cast<uint16_t>(FirstRow() + rowOffset),
                    static_cast<uint16_t>((FirstColumn() + colOffset) & kColumnMask));
}
tArea* tArea::ColumnSlice(int32_t colOffset) const {
    uint16_t c = static_cast<uint16_t>(((FirstColumn() + colOffset) & kColumnMask) | kBothRelative);
    return new tArea(m_first.m_row, c, m_last.m_row, c);
}
tArea* tArea::RowSlice(int32_t rowOffset) const {
    uint16_t r = static_cast<uint16_t>(FirstRow() + rowOffset);
    return new tArea(r, static_cast<uint16_t>(FirstColumn() | kBothRelative), r,
                     static_cast<uint16_t>(LastColumn() | kBothRelative));
}
bool tArea::Contains(const tRef& ref) const {
    return ref.Row() >= FirstRow() && ref.Row() <= LastRow() && ref.Column() >= FirstColumn() &&
           ref.Column() <= LastColumn();
}

tArea::const_iterator::const_iterator(const tArea* area, int32_t row, int32_t col)
    : m_row(row), m_col(col), m_area(area),
      m_current(tRef::kCode, static_cast<uint16_t>(row), static_cast<uint16_t>((col & kColumnMask) | kBothRelative)) {}

tArea::const_iterator& tArea::const_iterator::operator++() {
    if (m_row > m_area->LastRow() && m_col > m_area->LastColumn()) return *this;
    if (++m_col > m_area->LastColumn()) {
        ++m_row;
        if (m_row <= m_area->LastRow()) m_col = m_area->FirstColumn();
    }
    m_current.m_row = static_cast<uint16_t>(m_row);
    m_current.m_col = static_cast<uint16_t>((m_col & kColumnMask) | kBothRelative);
    return *this;
}

tRef3d* tArea3d::FirstCell(bool keepFlags) const {
    std::unique_ptr<tRef> r(AsArea().FirstCell(keepFlags));
    return new tRef3d(tRef3d::kCode, m_xti, r->m_row, r->m_col);
}
tRef3d* tArea3d::LastCell(bool keepFlags) const {
    std::unique_ptr<tRef> r(AsArea().LastCell(keepFlags));
    return new tRef3d(tRef3d::kCode, m_xti, r->m_row, r->m_col);
}
tRef3d* tArea3d::CellAt(int32_t rowOffset, int32_t colOffset) const {
    std::unique_ptr<tRef> r(AsArea().CellAt(rowOffset, colOffset));
    return new tRef3d(tRef3d::kCode, m_xti, r->m_row, r->m_col);
}
tArea3d* tArea3d::ColumnSlice(int32_t colOffset) const {
    std::unique_ptr<tArea> a(AsArea().ColumnSlice(colOffset));
    return new tArea3d(m_xti, a->m_first.m_row, a->m_first.m_col, a->m_last.m_row, a->m_last.m_col);
}
tArea3d* tArea3d::RowSlice(int32_t rowOffset) const {
    std::unique_ptr<tArea> a(AsArea().RowSlice(rowOffset));
    return new tArea3d(m_xti, a->m_first.m_row, a->m_first.m_col, a->m_last.m_row, a->m_last.m_col);
}

Iteratable_tArea3d* Iteratable_tArea3d::ColumnSlice(int32_t colOffset) const {
    std::unique_ptr<tArea3d> a(tArea3d::ColumnSlice(colOffset));
    return new Iteratable_tArea3d(*a, m_pContext);
}
Iteratable_tArea3d* Iteratable_tArea3d::RowSlice(int32_t rowOffset) const {
    std::unique_ptr<tArea3d> a(tArea3d::RowSlice(rowOffset));
    return new Iteratable_tArea3d(*a, m_pContext);
}

bool Iteratable_tArea3d::Contains(const tRef3d& ref) const {
    int32_t af, al, rf, rl;
    GetSheetRangeOfXti(*m_pContext->sheet, m_xti, af, al);
    GetSheetRangeOfXti(*m_pContext->sheet, ref.GetXti(), rf, rl);
    if (af < 0 || rf < 0) return false;
    return AsArea().Contains(ref.AsRef()) && rf >= af && rl <= al;
}

Iteratable_tArea3d::const_iterator Iteratable_tArea3d::begin() const {
    int32_t first, last;
    GetSheetRangeOfXti(*m_pContext->sheet, m_xti, first, last);
    if (first < 0 || last < 0) throw CsException(SheetError::Ref);
    const_iterator it;
    it.m_area = this;
    it.m_row = FirstRow();
    it.m_col = FirstColumn();
    it.m_sheet = first;
    it.m_lastSheet = last;
    it.Update();
    return it;
}

Iteratable_tArea3d::const_iterator Iteratable_tArea3d::end() const {
    int32_t first, last;
    GetSheetRangeOfXti(*m_pContext->sheet, m_xti, first, last);
    if (first < 0 || last < 0) throw CsException(SheetError::Ref);
    const_iterator it;
    it.m_area = this;
    it.m_row = LastRow() + 1;
    it.m_col = LastColumn() + 1;
    it.m_sheet = last + 1;
    it.m_lastSheet = last;
    return it;
}

void Iteratable_tArea3d::const_iterator::Update() {
    m_current.m_row = static_cast<uint16_t>(m_row);
    m_current.m_col = static_cast<uint16_t>((m_col & kColumnMask) | kBothRelative);
    if (m_sheet <= m_lastSheet) m_current.m_xti = static_cast<uint16_t>(XtiForSheets(*m_area->m_pContext->sheet, m_sheet, m_sheet));
}

Iteratable_tArea3d::const_iterator& Iteratable_tArea3d::const_iterator::operator++() {
    const Iteratable_tArea3d& a = *m_area;
    if (m_row > a.LastRow() && m_col > a.LastColumn() && m_sheet > m_lastSheet) return *this;
    if (++m_col > a.LastColumn()) {
        ++m_row;
        if (m_row <= a.LastRow()) {
            m_col = a.FirstColumn();
        } else {
            ++m_sheet;
            if (m_sheet <= m_lastSheet) {
                m_row = a.FirstRow();
                m_col = a.FirstColumn();
            }
        }
    }
    Update();
    return *this;
}

tRefList* MakeRefListFromRef(const tRef& ref, ISpreadSheet& sheet) {
    CWorkbook* wb = sheet.GetWorkbook();
    int32_t pos = wb ? wb->GetSheetIndex(&sheet) : -1;
    if (pos < 0) throw CsException(SheetError::BadIndex);
    tRef3d r(tRef3d::kCode, static_cast<uint16_t>(XtiForSheets(sheet, pos, pos)), ref.m_row,
             static_cast<uint16_t>(ref.m_col & (kColumnMask | kBothRelative)));
    return new tRefList(r);
}

tRefList* MakeRefListFromArea(const tArea& area, ISpreadSheet& sheet) {
    CWorkbook* wb = sheet.GetWorkbook();
    int32_t pos = wb ? wb->GetSheetIndex(&sheet) : -1;
    if (pos < 0) throw CsException(SheetError::BadIndex);
    tArea3d a(static_cast<uint16_t>(XtiForSheets(sheet, pos, pos)), area.m_first.m_row,
              static_cast<uint16_t>(area.m_first.m_col & (kColumnMask | kBothRelative)), area.m_last.m_row,
              static_cast<uint16_t>(area.m_last.m_col & (kColumnMask | kBothRelative)));
    return new tRefList(a);
}

namespace {

// The single sheet of an XTI index; null with the error value set otherwise.
ISpreadSheet* SingleSheet(uint16_t xti, EvaluationContext& context, uint8_t& error) {
    int32_t first = -1, last = -1;
    try {
        if (context.sheet) GetSheetRangeOfXti(*context.sheet, xti, first, last);
    } catch (const CsException& e) {
        // No link table, or an entry it does not hold: the reference is invalid.
        if (e.code != SheetError::BadIndex) throw;
        first = last = -1;
    }
    if (first < 0 || last < 0) {
        error = kErrRef;
        return nullptr;
    }
    if (first != last) {
        error = kErrValue;
        return nullptr;
    }
    return context.sheet->GetWorkbook()->GetSheet(first);
}

}  // namespace

OperandToken* Resolve3dCellReference(const tRef3d& ref, EvaluationContext& context) {
    uint8_t error = kErrRef;
    ISpreadSheet* sheet = SingleSheet(ref.GetXti(), context, error);
    if (!sheet) return new tErr(error);
    EvaluationContext there(context.cell, sheet);
    return EvaluateCell(ref.Row(), ref.Column(), there);
}

OperandToken* Resolve3dAreaReference(const tArea3d& area, EvaluationContext& context) {
    uint8_t error = kErrRef;
    ISpreadSheet* sheet = SingleSheet(area.GetXti(), context, error);
    if (!sheet) return new tErr(error);
    EvaluationContext there(context.cell, sheet);
    return EvaluateArea(area.AsArea(), there);
}

}  // namespace VRN::TL_Engine::FormulaEvaluation
