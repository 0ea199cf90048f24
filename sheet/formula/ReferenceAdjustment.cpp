// Each rewrite keeps one output per token read (the token, a changed copy, or
// nothing), then serialises them. Attribute jumps count bytes between token
// boundaries, so when any output differs in length from its input every jump is
// mapped from the old boundaries to the new ones.
#include "sheet/formula/ReferenceAdjustment.h"

#include <algorithm>

#include "base/core/CsException.h"
#include "sheet/engine/FormatActions.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/SheetErrors.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaLinks.h"
#include "sheet/formula/FormulaStream.h"

namespace VRN::TL_Engine::FormulaEvaluation {

FormulaToken* SameSizeErrorReference(const FormulaToken& reference) {
    if (auto* r = dynamic_cast<const tRef*>(&reference)) return new tRefErr(static_cast<uint8_t>((r->m_code & 0x60) | 0x0A));
    if (auto* a = dynamic_cast<const tArea*>(&reference))
        return new tAreaErr(static_cast<uint8_t>((a->m_code & 0x60) | 0x0B));
    if (auto* r = dynamic_cast<const tRef3d*>(&reference))
        return new tRefErr3d(static_cast<uint8_t>((r->m_code & 0x60) | 0x1C), r->m_xti);
    if (auto* a = dynamic_cast<const tArea3d*>(&reference))
        return new tAreaErr3d(static_cast<uint8_t>((a->m_code & 0x60) | 0x1D), a->m_xti);
    return new tErr(kErrRef);
}

void RewritingVisitor::CommonAction(const FormulaToken& token) { Keep(token); }
void RewritingVisitor::Visit(const tMemArea& token) { Drop(token); }
void RewritingVisitor::Visit(const tRefList&) {}

void RewritingVisitor::Keep(const FormulaToken& in) {
    m_entries.push_back(Entry{in.GetSize(), std::unique_ptr<FormulaToken>(CloneToken(in))});
}
void RewritingVisitor::Replace(const FormulaToken& in, FormulaToken* out) {
    m_entries.push_back(Entry{in.GetSize(), std::unique_ptr<FormulaToken>(out)});
    m_changed = true;
}
void RewritingVisitor::Drop(const FormulaToken& in) {
    m_entries.push_back(Entry{in.GetSize(), nullptr});
    m_changed = true;
}

void RewritingVisitor::Write(ByteVector& tokens, ByteVector& extra) const {
    size_t n = m_entries.size();
    std::vector<int64_t> oldStart(n + 1, 0), newStart(n + 1, 0);
    bool lengthsChanged = false;
    for (size_t i = 0; i < n; ++i) {
        uint32_t outSize = m_entries[i].out ? m_entries[i].out->GetSize() : 0;
        lengthsChanged = lengthsChanged || outSize != m_entries[i].inSize;
        oldStart[i + 1] = oldStart[i] + m_entries[i].inSize;
        newStart[i + 1] = newStart[i] + outSize;
    }
    // An old byte position as a new one: token boundaries map exactly.
    auto map = [&](int64_t x) -> int64_t {
        auto it = std::upper_bound(oldStart.begin(), oldStart.end(), x);
        size_t i = static_cast<size_t>(std::max<ptrdiff_t>(0, (it - oldStart.begin()) - 1));
        if (i >= n) return newStart[n];
        int64_t within = x - oldStart[i];
        uint32_t outSize = m_entries[i].out ? m_entries[i].out->GetSize() : 0;
        return newStart[i] + std::min<int64_t>(within, outSize);
    };
    auto fit = [](int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); };
    for (size_t i = 0; i < n; ++i) {
        FormulaToken* out = m_entries[i].out.get();
        if (!out) continue;
        if (lengthsChanged) {
            int64_t oldEnd = oldStart[i + 1], newEnd = newStart[i] + out->GetSize();
            if (auto* jump = dynamic_cast<tAttrIf*>(out)) {
                jump->m_data = fit(map(oldEnd + jump->m_data) - newEnd);
            } else if (auto* skip = dynamic_cast<tAttrSkip*>(out)) {
                skip->m_data = fit(map(oldEnd + skip->m_data + 1) - newEnd - 1);
            } else if (auto* choose = dynamic_cast<tAttrChoose*>(out)) {
                int64_t oldBase = oldStart[i] + 4, newBase = newStart[i] + 4;
                for (uint16_t& o : choose->m_offsets) o = fit(map(oldBase + o) - newBase);
                choose->m_past = fit(map(oldBase + choose->m_past) - newBase);
            }
        }
        out->Serialize(tokens, extra);
    }
}

// ---- moving ----------------------------------------------------------------------

namespace {
template <class T, class F>
FormulaToken* Moved(const T& token, F move) {
    std::unique_ptr<T> copy(new T(token));
    try {
        move(*copy);
    } catch (...) {
        return SameSizeErrorReference(token);
    }
    return copy.release();
}
}  // namespace

void MoveFormulaVisitor::Visit(const tRef& t) {
    Replace(t, Moved(t, [&](tRef& c) { c.Offset(m_rows, m_columns, false); }));
}
void MoveFormulaVisitor::Visit(const tArea& t) { Replace(t, Moved(t, [&](tArea& c) { c.Offset(m_rows, m_columns); })); }
void MoveFormulaVisitor::Visit(const tRef3d& t) {
    Replace(t, Moved(t, [&](tRef3d& c) { c.Offset(m_rows, m_columns, false); }));
}
void MoveFormulaVisitor::Visit(const tArea3d& t) {
    Replace(t, Moved(t, [&](tArea3d& c) { c.Offset(m_rows, m_columns); }));
}

// ---- shifting --------------------------------------------------------------------

bool ShiftBase::OnEditedSheet(uint16_t xti) const {
    if (!m_pSheet || !m_pSheet->GetWorkbook()) return false;
    int32_t first = -1, last = -1;
    try {
        GetSheetRangeOfXti(*m_pSheet, xti, first, last);
    } catch (const CsException&) {
        return false;
    }
    int32_t at = m_pSheet->GetWorkbook()->GetSheetIndex(m_pSheet);
    return first == at && last == at && at >= 0;
}

namespace {

int32_t IndexOf(const tRef& r, bool rows) { return rows ? r.Row() : r.Column(); }

// Sets the row or column of a corner; false when it leaves the grid.
bool SetIndex(tRef& r, bool rows, int32_t v) {
    if (v < 0 || v > (rows ? kMaxTokenRow : kMaxTokenColumn)) return false;
    if (rows) r.m_row = static_cast<uint16_t>(v);
    else r.m_col = static_cast<uint16_t>((r.m_col & (kRowRelative | kColumnRelative)) | static_cast<uint16_t>(v));
    return true;
}

tRef& Corner(tRef& r, int) { return r; }
tRef& Corner(tArea& a, int which) { return which == 0 ? a.m_first : a.m_last; }
tRef& Corner(tArea3d& a, int which) { return which == 0 ? a.m_first : a.m_last; }

struct RefAccess3d {
    // tRef3d keeps row and column itself: view it as a tRef and write back.
    static tRef Get(const tRef3d& r) { return r.AsRef(); }
    static void Put(tRef3d& r, const tRef& v) {
        r.m_row = v.m_row;
        r.m_col = v.m_col;
    }
};

}  // namespace

template <class Ref>
FormulaToken* ShiftBase::ShiftRef(const Ref& token, bool& unchanged) {
    unchanged = false;
    tRef view;
    if constexpr (std::is_same_v<Ref, tRef3d>) view = RefAccess3d::Get(token);
    else view = token;
    int32_t idx = IndexOf(view, m_rows);
    int32_t target = idx;
    if (!m_deletion) {
        if (idx < m_first) return unchanged = true, nullptr;
        target = idx + m_count;
    } else {
        if (idx < m_first) return unchanged = true, nullptr;
        if (idx <= m_first + m_count - 1) return SameSizeErrorReference(token);
        target = idx - m_count;
    }
    if (!SetIndex(view, m_rows, target)) return SameSizeErrorReference(token);
    auto* out = new Ref(token);
    if constexpr (std::is_same_v<Ref, tRef3d>) RefAccess3d::Put(*out, view);
    else *out = view;
    return out;
}

template <class Area>
FormulaToken* ShiftBase::ShiftArea(const Area& token, bool& unchanged) {
    unchanged = false;
    std::unique_ptr<Area> out(new Area(token));
    tRef& a = Corner(*out, 0);
    tRef& b = Corner(*out, 1);
    int32_t f = IndexOf(a, m_rows), l = IndexOf(b, m_rows);
    int32_t newF = f, newL = l;
    if (!m_deletion) {
        if (f < m_first && l < m_first) return unchanged = true, nullptr;
        if (f >= m_first) newF = f + m_count;
        if (l >= m_first) newL = l + m_count;
    } else {
        int32_t d = m_first, e = m_first + m_count - 1;
        bool fIn = f >= d && f <= e, lIn = l >= d && l <= e;
        if (fIn && lIn) return SameSizeErrorReference(token);
        if (l < d) return unchanged = true, nullptr;
        newF = fIn ? d : f > e ? f - m_count : f;
        newL = lIn ? d - 1 : l > e ? l - m_count : l;
    }
    if (!SetIndex(a, m_rows, newF) || !SetIndex(b, m_rows, newL)) return SameSizeErrorReference(token);
    return out.release();
}

void ShiftBase::Visit(const tRef& t) {
    if (!FormulaOnEditedSheet()) return Keep(t);
    bool unchanged;
    FormulaToken* out = ShiftRef(t, unchanged);
    if (unchanged) Keep(t);
    else Replace(t, out);
}
void ShiftBase::Visit(const tArea& t) {
    if (!FormulaOnEditedSheet()) return Keep(t);
    bool unchanged;
    FormulaToken* out = ShiftArea(t, unchanged);
    if (unchanged) Keep(t);
    else Replace(t, out);
}
void ShiftBase::Visit(const tRef3d& t) {
    if (!OnEditedSheet(t.GetXti())) return Keep(t);
    bool unchanged;
    FormulaToken* out = ShiftRef(t, unchanged);
    if (unchanged) Keep(t);
    else Replace(t, out);
}
void ShiftBase::Visit(const tArea3d& t) {
    if (!OnEditedSheet(t.GetXti())) return Keep(t);
    bool unchanged;
    FormulaToken* out = ShiftArea(t, unchanged);
    if (unchanged) Keep(t);
    else Replace(t, out);
}

}  // namespace VRN::TL_Engine::FormulaEvaluation

namespace VRN::TL_Engine {

using namespace FormulaEvaluation;

TCellFormula* RebaseFormula(const TCellFormula& formula, const TCellRef& source, const TCellRef& destination,
                            const BuiltInFunctionRegistry* registry) {
    MoveFormulaVisitor move(destination.m_nRow - source.m_nRow, destination.m_nCol - source.m_nCol);
    ReadFormulaTokens(formula, move, registry);
    auto out = std::make_unique<TCellFormula>();
    move.Write(out->Tokens(), out->Extra());
    return out.release();
}

TCellFormula* TCellFormula::Moved(const TCellRef& from, const TCellRef& to, const BuiltInFunctionRegistry* registry) const {
    return RebaseFormula(*this, from, to, registry);
}

int AdjustCellFormula(TCellData& cell, ISpreadSheet& sheet, ShiftBase& visitor) {
    CWorkbook* wb = sheet.GetWorkbook();
    if (!wb || cell.m_nFormula < 0) return 0;
    const TCellFormula* formula = wb->GetFormulas().At(cell.m_nFormula);
    if (!formula) return 0;
    ReadFormulaTokens(*formula, visitor, wb->GetFunctionRegistry());
    if (!visitor.Changed()) return 0;
    auto out = std::make_unique<TCellFormula>();
    visitor.Write(out->Tokens(), out->Extra());
    out->SetArrayPlace(formula->ArrayPlace());
    cell.m_nFormula = wb->GetFormulas().Add(out.release());
    return 1;
}

bool ShiftFormulaReferences(ReferenceShift kind, int32_t first, int32_t count, ISpreadSheet* sheet,
                            const TCellFormula& formula, CWorkbook& workbook, TCellFormula& out,
                            ISpreadSheet* formulaSheet) {
    bool rows = kind == ReferenceShift::kRowsInserted || kind == ReferenceShift::kRowsDeleted;
    bool deletion = kind == ReferenceShift::kRowsDeleted || kind == ReferenceShift::kColumnsDeleted;
    ShiftBase visitor(rows, deletion, first, count, sheet, formulaSheet);
    ReadFormulaTokens(formula, visitor, workbook.GetFunctionRegistry());
    if (!visitor.Changed()) return false;
    ClearFormulaRecord(out);
    visitor.Write(out.Tokens(), out.Extra());
    out.SetArrayPlace(formula.ArrayPlace());
    return true;
}

}  // namespace VRN::TL_Engine
