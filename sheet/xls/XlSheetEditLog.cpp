// Row and column edits of a loaded sheet replayed over addresses of its source
// file, the document observer that records them, and the filter's making and
// clearing of them.
#include "sheet/xls/XlSheetEditLog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "sheet/engine/CellRef.h"
#include "base/core/CsException.h"
#include "sheet/engine/CellFormula.h"
#include "sheet/engine/DocEvents.h"
#include "sheet/engine/FormatActions.h"
#include "sheet/engine/Workbook.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/xls/TLhFilter.h"

namespace VRN::XlsFilter {

using namespace VRN::TL_Engine;

namespace {

int32_t Limit(bool rows) { return rows ? kSheetRows : kSheetColumns; }

}  // namespace

void XlSheetEditLog::Insert(bool rows, int32_t first, int32_t count) {
    if (count > 0 && first >= 0) m_edits.push_back(Edit{rows, true, first, count});
}

void XlSheetEditLog::Delete(bool rows, int32_t first, int32_t count) {
    if (count > 0 && first >= 0) m_edits.push_back(Edit{rows, false, first, count});
}

bool XlSheetEditLog::MapIndex(bool rows, int32_t& index) const {
    for (const Edit& e : m_edits) {
        if (e.rows != rows || index < e.first) continue;
        if (e.insert) {
            index += e.count;
            if (index >= Limit(rows)) return false;
        } else if (index < e.first + e.count) {
            return false;
        } else {
            index -= e.count;
        }
    }
    return true;
}

bool XlSheetEditLog::MapSpan(bool rows, int32_t& first, int32_t& last) const {
    const int32_t end = Limit(rows) - 1;
    for (const Edit& e : m_edits) {
        if (e.rows != rows) continue;
        if (e.insert) {
            if (first >= e.first) first += e.count;
            if (last >= e.first && last < end) last = std::min(last + e.count, end);
            if (first > end) return false;
        } else {
            const int32_t after = e.first + e.count;  // first index past the deleted ones
            const bool toEnd = last == end;
            if (first >= after) first -= e.count;
            else if (first >= e.first) first = e.first;
            if (toEnd) continue;
            if (last >= after) last -= e.count;
            else if (last >= e.first) last = e.first - 1;
            if (last < first) return false;
        }
    }
    return true;
}

void XlSheetEditLog::MapAnchorSpan(bool rows, int32_t& first, int32_t& last) const {
    const int32_t end = Limit(rows) - 1;
    for (const Edit& e : m_edits) {
        if (e.rows != rows) continue;
        if (e.insert) {
            if (first >= e.first) first = std::min(first + e.count, end);
            if (last >= e.first) last = std::min(last + e.count, end);
        } else {
            const int32_t after = e.first + e.count;
            if (first >= after) first -= e.count;
            else if (first >= e.first) first = e.first;
            if (last >= after) last -= e.count;
            else if (last >= e.first) last = e.first;
        }
        first = std::min(first, end);
        last = std::max(std::min(last, end), first);
    }
}

void XlSheetEditLog::MapAnchor(int32_t& top, int32_t& left, int32_t& bottom, int32_t& right) const {
    MapAnchorSpan(true, top, bottom);
    MapAnchorSpan(false, left, right);
}

bool XlSheetEditLog::MapArea(int32_t& top, int32_t& left, int32_t& bottom, int32_t& right) const {
    return MapSpan(true, top, bottom) && MapSpan(false, left, right);
}

bool XlSheetEditLog::MapRef(XlRef& ref) const {
    int32_t top = ref.firstRow, left = ref.firstColumn, bottom = ref.lastRow, right = ref.lastColumn;
    if (top > XlRef::kLastRow || bottom > XlRef::kLastRow || top > bottom) return false;
    if (left > XlRef::kLastColumn) left = XlRef::kLastColumn;
    if (right > XlRef::kLastColumn) right = XlRef::kLastColumn;
    if (left > right || !MapArea(top, left, bottom, right)) return false;
    ref.firstRow = uint16_t(top);
    ref.lastRow = uint16_t(bottom);
    ref.firstColumn = uint16_t(left);
    ref.lastColumn = uint16_t(right);
    return true;
}

const XlSheetEditLog* XlSheetEditLog::Of(ISpreadSheet& sheet) {
    return static_cast<const XlSheetEditLog*>(sheet.GetOpaqueFilterData(kFilterId));
}

XlSheetEditLog& XlSheetEditLog::Ensure(ISpreadSheet& sheet) {
    if (auto* log = static_cast<XlSheetEditLog*>(sheet.GetOpaqueFilterData(kFilterId))) return *log;
    auto* log = new XlSheetEditLog();
    sheet.SetOpaqueFilterData(log);
    return *log;
}

namespace {

class EditVisitor : public TL_DocEventVisitor {
public:
    void VisitCellValueChanged(TL_DocEvent_CellValueChanged&) override {}
    void VisitFormatChanged(TL_DocEvent_FormatChanged&) override {}
    void VisitValuesChanged(TL_DocEvent_ValuesChanged&) override {}
    void VisitRangeValuesChanged(TL_DocEvent_RangeValuesChanged&) override {}
    void VisitReplace(TL_DocEvent_Replace&) override {}
    void VisitWorksheetRenamed(TL_DocEvent_WorksheetRenamed&) override {}
    void VisitWorksheetInserted(TL_DocEvent_WorksheetInserted&) override {}
    void VisitRecalc(TL_DocEvent_Recalc&) override {}
    void VisitRowOrColumnSizeChanged(TL_DocEvent_RowOrColumnSizeChanged&) override {}
    void VisitWorksheetAboutToBeDeleted(TL_DocEvent_WorksheetAboutToBeDeleted&) override {}
    void VisitWorksheetDeletionComplete(TL_DocEvent_WorksheetDeletionComplete&) override {}
    void VisitRowInserted(TL_DocEvent_RowInserted& e) override { Log(e, true, true); }
    void VisitRowDeleted(TL_DocEvent_RowDeleted& e) override { Log(e, true, false); }
    void VisitColumnInserted(TL_DocEvent_ColumnInserted& e) override { Log(e, false, true); }
    void VisitColumnDeleted(TL_DocEvent_ColumnDeleted& e) override { Log(e, false, false); }

private:
    static void Log(TL_DocEvent_RowOrColumnEdit& e, bool rows, bool insert) {
        if (!e.GetSheet()) return;
        XlSheetEditLog& log = XlSheetEditLog::Ensure(*e.GetSheet());
        if (insert) log.Insert(rows, e.GetFirst(), e.GetCount());
        else log.Delete(rows, e.GetFirst(), e.GetCount());
    }
};

}  // namespace

void XlSheetEditObserver::OnDocEvent(TL_DocEvent& event) {
    EditVisitor visitor;
    event.Accept(visitor);
}

TL_IDocumentObserver* TLhFilter::MakeEditObserver() { return new XlSheetEditObserver(); }

void TLhFilter::ForgetSourceEdits(CWorkbook& workbook) {
    // The saved file is the source of the next save: its sheets are in today's
    // order and its addresses already moved.
    workbook.SnapshotFileOrder();
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        if (ISpreadSheet* sheet = workbook.GetSheet(i))
            if (auto* log = static_cast<XlSheetEditLog*>(sheet->GetOpaqueFilterData(XlSheetEditLog::kFilterId)))
                log->Clear();
    }
}

bool ShiftFormulaTokens(CWorkbook& workbook, ISpreadSheet& owner, std::vector<uint8_t>& tokens) {
    if (tokens.empty()) return true;
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        ISpreadSheet* sheet = workbook.GetSheet(i);
        const XlSheetEditLog* log = XlSheetEditLog::Of(*sheet);
        if (!log) continue;
        for (const XlSheetEditLog::Edit& e : log->Edits()) {
            const ReferenceShift kind = e.rows ? (e.insert ? ReferenceShift::kRowsInserted : ReferenceShift::kRowsDeleted)
                                               : (e.insert ? ReferenceShift::kColumnsInserted
                                                           : ReferenceShift::kColumnsDeleted);
            const TCellFormula formula(tokens, {});
            TCellFormula shifted;
            try {
                if (ShiftFormulaReferences(kind, e.first, e.count, sheet, formula, workbook, shifted, &owner))
                    tokens = shifted.Tokens();
            } catch (const CsException&) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// One formula of a rule rewritten; false when it cannot follow.
bool ShiftRuleFormula(XlCf& rule, bool second, const XlFormulaShift& shift) {
    const uint8_t* bytes = second ? rule.Formula2() : rule.Formula1();
    const uint16_t size = second ? rule.formula2Size : rule.formula1Size;
    if (!bytes || size == 0) return true;
    std::vector<uint8_t> tokens(bytes, bytes + size);
    if (!shift(tokens)) return false;
    if (tokens.size() > 0xFFFF) return false;
    auto* copy = new uint8_t[tokens.empty() ? 1 : tokens.size()];
    std::copy(tokens.begin(), tokens.end(), copy);
    if (second) {
        rule.SetFormula2(copy);
        rule.formula2Size = uint16_t(tokens.size());
    } else {
        rule.SetFormula1(copy);
        rule.formula1Size = uint16_t(tokens.size());
    }
    return true;
}

}  // namespace

void MoveConditionalFormats(const XlSheetEditLog& log, XlConditionalFormatTable& table, const XlFormulaShift& shift) {
    if (log.IsEmpty() && !shift) return;
    for (uint32_t i = 0; i < table.FormatCount(); ++i) {
        XlConditionalFormat* format = table.GetFormat(i);
        XlCondFmt* head = format->CondFmt();
        if (!head) continue;
        bool follows = true;
        for (uint32_t k = 0; k < format->Count() && follows; ++k) {
            if (format->Record(k)->RecordNumber() != XlCf::kRecordNumber) continue;
            auto* rule = static_cast<XlCf*>(format->Record(k));
            follows = !shift || (ShiftRuleFormula(*rule, false, shift) && ShiftRuleFormula(*rule, true, shift));
        }
        if (!follows) {
            format->SetCondFmt(nullptr);
            continue;
        }
        std::vector<XlRef> kept;
        for (uint32_t k = 0; k < head->RefCount(); ++k) {
            XlRef ref = *head->GetRef(k);
            if (log.MapRef(ref)) kept.push_back(ref);
        }
        if (kept.empty()) {
            // Nothing of it is left: a format without its head is not written.
            format->SetCondFmt(nullptr);
            continue;
        }
        head->ClearRefs();
        XlRef bound = kept.front();
        for (const XlRef& r : kept) {
            head->AddRef(new XlRef(r));
            bound.firstRow = std::min(bound.firstRow, r.firstRow);
            bound.firstColumn = std::min(bound.firstColumn, r.firstColumn);
            bound.lastRow = std::max(bound.lastRow, r.lastRow);
            bound.lastColumn = std::max(bound.lastColumn, r.lastColumn);
        }
        head->SetBoundingRange(new XlRef(bound));
    }
}

void MoveHyperlinks(const XlSheetEditLog& log, XlHyperlinkTable& table) {
    CsSimpleHeapVector<XlRecord>& records = table.Records();
    bool linkKept = false;
    for (uint32_t i = 0; i < records.GetCount();) {
        XlRecord* record = records.At(i);
        bool keep = true;
        if (record->RecordNumber() == XlHLink::kRecordNumber) {
            XlRef* ref = static_cast<XlHLink*>(record)->Ref();
            keep = ref && log.MapRef(*ref);
            linkKept = keep;
        } else if (record->RecordNumber() == XlHLinkToolTip::kRecordNumber) {
            // A tip follows its link and goes with it.
            XlRef* ref = static_cast<XlHLinkToolTip*>(record)->Ref();
            keep = linkKept && ref && log.MapRef(*ref);
        }
        if (keep) ++i;
        else delete records.Detach(i);
    }
}

namespace {

bool ShiftValidationFormula(XlSxFmla* formula, const XlFormulaShift& shift) {
    if (!formula || !formula->Formula() || formula->FormulaLength() == 0 || !shift) return true;
    std::vector<uint8_t> tokens(formula->Formula(), formula->Formula() + formula->FormulaLength());
    if (!shift(tokens) || tokens.size() > 0xFFFF) return false;
    if (tokens.empty()) {
        formula->SetFormula(nullptr, 0);
        return true;
    }
    auto* copy = new uint8_t[tokens.size()];
    std::copy(tokens.begin(), tokens.end(), copy);
    formula->SetFormula(copy, uint16_t(tokens.size()));
    return true;
}

}  // namespace

void MoveDataValidations(const XlSheetEditLog& log, XlDataValidityTable& table, const XlFormulaShift& shift) {
    CsSimpleHeapVector<XlRecord>& records = table.Records();
    for (uint32_t i = records.GetCount(); i-- > 0;) {
        XlRecord* record = records.At(i);
        if (record->RecordNumber() != XlDV::kRecordNumber) continue;
        auto* validation = static_cast<XlDV*>(record);
        bool keep = ShiftValidationFormula(validation->Formula1(), shift) &&
                    ShiftValidationFormula(validation->Formula2(), shift);
        std::vector<XlRef> kept;
        for (uint32_t k = 0; keep && k < validation->RefCount(); ++k) {
            XlRef ref = *validation->GetRef(k);
            if (log.MapRef(ref)) kept.push_back(ref);
        }
        keep = keep && !kept.empty();
        if (!keep) {
            delete records.Detach(i);
            continue;
        }
        validation->ClearRefs();
        for (const XlRef& r : kept) validation->AddRef(new XlRef(r));
    }
    if (XlDVal* head = table.DVal()) head->dvCount = int32_t(records.GetCount());
}

}  // namespace VRN::XlsFilter
