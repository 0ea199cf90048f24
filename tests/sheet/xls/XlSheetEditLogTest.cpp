// Addresses of a loaded sheet's source file moved through the rows and columns
// inserted and deleted since, as the document's structural events report them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlAnnotations.h"
#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/xls/XlSheetEditLog.h"

using namespace VRN::TL_Engine;
using namespace VRN::XlsFilter;

TEST(XlSheetEditLog, AreasFollowInsertsAndDeletes) {
    struct Case {
        const char* what;
        bool insert;
        int first, count;
        int top, bottom;  // rows of the area before
        bool kept;
        int newTop, newBottom;
    };
    const Case cases[] = {
        {"insert above", true, 2, 3, 5, 8, true, 8, 11},
        {"insert at the top row", true, 5, 1, 5, 8, true, 6, 9},
        {"insert inside", true, 6, 2, 5, 8, true, 5, 10},
        {"insert below", true, 9, 2, 5, 8, true, 5, 8},
        {"delete above", false, 0, 2, 5, 8, true, 3, 6},
        {"delete the top rows", false, 4, 3, 5, 8, true, 4, 5},
        {"delete the bottom rows", false, 7, 5, 5, 8, true, 5, 6},
        {"delete inside", false, 6, 2, 5, 8, true, 5, 6},
        {"delete all of it", false, 5, 4, 5, 8, false, 0, 0},
        {"pushed past the sheet", true, 0, 65530, 10, 12, false, 0, 0},
        {"whole columns keep their end", true, 0, 4, 0, 65535, true, 4, 65535},
        {"whole columns after a delete", false, 0, 4, 0, 65535, true, 0, 65535},
    };
    for (const Case& c : cases) {
        XlSheetEditLog log;
        if (c.insert) log.Insert(true, c.first, c.count);
        else log.Delete(true, c.first, c.count);
        int top = c.top, bottom = c.bottom, left = 1, right = 2;
        EXPECT_EQ(log.MapArea(top, left, bottom, right), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(top, c.newTop) << c.what;
            EXPECT_EQ(bottom, c.newBottom) << c.what;
            EXPECT_EQ(left, 1);
            EXPECT_EQ(right, 2);
        }
    }
    // An insert and its undo (a delete of the same rows) leave cells where they were.
    XlSheetEditLog log;
    log.Insert(false, 3, 2);
    log.Delete(false, 3, 2);
    int column = 7;
    EXPECT_TRUE(log.MapColumn(column));
    EXPECT_EQ(column, 7);
    int row = 4;
    EXPECT_TRUE(log.MapRow(row));
    EXPECT_EQ(row, 4);
}

TEST(XlSheetEditLog, ObserverLogsTheStructuralEventsOfEachSheet) {
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb(CreateWorkbook(&strings, nullptr));
    ISpreadSheet& sheet = *wb->GetSheet(0);
    EXPECT_EQ(XlSheetEditLog::Of(sheet), nullptr);
    XlSheetEditObserver observer;
    TL_DocEvent_RowInserted inserted(&sheet, 2, 1, nullptr);
    observer.OnDocEvent(inserted);
    TL_DocEvent_ColumnDeleted deleted(&sheet, 0, 1, nullptr);
    observer.OnDocEvent(deleted);
    const XlSheetEditLog* log = XlSheetEditLog::Of(sheet);
    ASSERT_NE(log, nullptr);
    int row = 2, column = 3;
    EXPECT_TRUE(log->MapRow(row));
    EXPECT_TRUE(log->MapColumn(column));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 2);
    int gone = 0;
    EXPECT_FALSE(log->MapColumn(gone));
}

TEST(XlSheetEditLog, ConditionalFormatsMoveOrGo) {
    XlConditionalFormatTable table;
    auto add = [&](int top, int bottom) {
        auto* format = new XlConditionalFormat();
        auto* head = new XlCondFmt(XlHeader(XlCondFmt::kRecordNumber, 0, 9));
        auto* ref = new XlRef();
        ref->firstRow = uint16_t(top);
        ref->lastRow = uint16_t(bottom);
        ref->firstColumn = 0;
        ref->lastColumn = 1;
        head->AddRef(ref);
        head->SetBoundingRange(new XlRef(*ref));
        format->SetCondFmt(head);
        table.AddFormat(format);
    };
    add(4, 6);
    add(10, 10);
    XlSheetEditLog log;
    log.Delete(true, 10, 1);
    log.Insert(true, 0, 2);
    MoveConditionalFormats(log, table, nullptr);
    XlCondFmt* moved = table.GetFormat(0)->CondFmt();
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->RefCount(), 1u);
    EXPECT_EQ(moved->GetRef(0)->firstRow, 6);
    EXPECT_EQ(moved->GetRef(0)->lastRow, 8);
    EXPECT_EQ(moved->BoundingRange()->firstRow, 6);
    EXPECT_EQ(table.GetFormat(1)->CondFmt(), nullptr);
}

TEST(XlSheetEditLog, RowInsertUndoAndRedoThroughTheDocument) {
    VRN::TL_App::WorkbookStrings strings;
    TL_DependencyRecalcEngine engine;
    Tallyra_DOM dom(&strings, &engine);
    dom.NewWorkbook();
    ISpreadSheet* sheet = dom.GetWorkbook()->GetSheet(0);
    TCellData cell(6, 0);
    cell.m_value = TCellValue::Number(1);
    sheet->SetCell(cell);
    engine.Build(*dom.GetWorkbook());
    XlSheetEditObserver observer;
    dom.AddDocumentObserver(&observer);
    auto insertRows = [&](int first, int count) {
        TL_Operation_InsertRow op(first, count, first, sheet, &engine);
        CellRangeCollectionPtr area(new CellRangeCollection);
        area->Add(AffectedRowArea(first, sheet));
        TL_EditContextPtr ctx(new TL_EditContext_InsertRow(sheet, first, count, area.get()));
        dom.ExecuteOperation(op, ctx.get());
    };
    insertRows(2, 3);
    int row = 4;
    ASSERT_NE(XlSheetEditLog::Of(*sheet), nullptr);
    EXPECT_TRUE(XlSheetEditLog::Of(*sheet)->MapRow(row));
    EXPECT_EQ(row, 7);
    dom.Undo();
    row = 4;
    EXPECT_TRUE(XlSheetEditLog::Of(*sheet)->MapRow(row));
    EXPECT_EQ(row, 4);
    dom.Redo();
    row = 4;
    EXPECT_TRUE(XlSheetEditLog::Of(*sheet)->MapRow(row));
    EXPECT_EQ(row, 7);
    dom.RemoveDocumentObserver(&observer);
}

TEST(XlSheetEditLog, FormulaReferencesFollowThroughTheEngine) {
    VRN::TL_App::WorkbookStrings strings;
    std::unique_ptr<CWorkbook> wb(CreateWorkbook(&strings, nullptr));
    ISpreadSheet& sheet = *wb->GetSheet(0);
    XlSheetEditLog::Ensure(sheet).Insert(true, 0, 2);
    // $A$5 as a reference token: row 4, column 0, both absolute.
    std::vector<uint8_t> tokens = {0x24, 0x04, 0x00, 0x00, 0x00};
    ASSERT_TRUE(ShiftFormulaTokens(*wb, sheet, tokens));
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[1], 6);

    // A rule's formula in a conditional format moves with its ranges.
    XlConditionalFormatTable table;
    auto* format = new XlConditionalFormat();
    auto* head = new XlCondFmt(XlHeader(XlCondFmt::kRecordNumber, 0, 9));
    auto* ref = new XlRef();
    ref->firstRow = ref->lastRow = 1;
    ref->firstColumn = ref->lastColumn = 1;
    head->AddRef(ref);
    format->SetCondFmt(head);
    auto* rule = new XlCf(XlHeader(XlCf::kRecordNumber, 0, 9));
    rule->SetFormula1(new uint8_t[5]{0x24, 0x04, 0x00, 0x00, 0x00});
    rule->formula1Size = 5;
    format->Add(rule);
    table.AddFormat(format);
    MoveConditionalFormats(*XlSheetEditLog::Of(sheet), table, [&](std::vector<uint8_t>& t) {
        return ShiftFormulaTokens(*wb, sheet, t);
    });
    ASSERT_NE(table.GetFormat(0)->CondFmt(), nullptr);
    EXPECT_EQ(table.GetFormat(0)->CondFmt()->GetRef(0)->firstRow, 3);
    EXPECT_EQ(rule->Formula1()[1], 6);
    // A rule whose formula cannot follow takes its format with it.
    MoveConditionalFormats(*XlSheetEditLog::Of(sheet), table, [](std::vector<uint8_t>&) { return false; });
    EXPECT_EQ(table.GetFormat(0)->CondFmt(), nullptr);
}

namespace {

XlRef* Rows(int top, int bottom, int left = 0, int right = 0) {
    auto* ref = new XlRef();
    ref->firstRow = uint16_t(top);
    ref->lastRow = uint16_t(bottom);
    ref->firstColumn = uint16_t(left);
    ref->lastColumn = uint16_t(right);
    return ref;
}

}  // namespace

// A link moves with its cells, its tip with it; a link whose cells went takes
// its tip along, and a tip whose link stays but whose own range went goes alone.
TEST(XlSheetEditLog, HyperlinksMoveOrGoWithTheirTips) {
    XlHyperlinkTable table;
    auto link = [&](int row) {
        auto* l = new XlHLink(XlHeader(XlHLink::kRecordNumber, 0, 9));
        l->SetRef(Rows(row, row));
        table.Add(l);
    };
    auto tip = [&](int row) {
        auto* t = new XlHLinkToolTip(XlHeader(XlHLinkToolTip::kRecordNumber, 0, 9));
        t->SetRef(Rows(row, row));
        table.Add(t);
    };
    link(1);
    tip(1);
    link(5);  // deleted
    tip(5);
    link(7);
    tip(5);  // a tip over the deleted row after a link that stays
    XlSheetEditLog log;
    log.Delete(true, 5, 1);
    log.Insert(true, 0, 3);
    MoveHyperlinks(log, table);
    ASSERT_EQ(table.Count(), 3u);
    EXPECT_EQ(table.Record(0)->RecordNumber(), XlHLink::kRecordNumber);
    EXPECT_EQ(static_cast<XlHLink*>(table.Record(0))->Ref()->firstRow, 4);
    EXPECT_EQ(table.Record(1)->RecordNumber(), XlHLinkToolTip::kRecordNumber);
    EXPECT_EQ(static_cast<XlHLinkToolTip*>(table.Record(1))->Ref()->lastRow, 4);
    EXPECT_EQ(table.Record(2)->RecordNumber(), XlHLink::kRecordNumber);
    EXPECT_EQ(static_cast<XlHLink*>(table.Record(2))->Ref()->firstRow, 9);
}

// Validations keep the ranges that are left, lose those that went, go when none
// is left or their formula cannot follow; the head counts what stays.
TEST(XlSheetEditLog, ValidationsMoveOrGoAndTheHeadCountsThem) {
    XlDataValidityTable table;
    auto* head = new XlDVal(XlHeader(XlDVal::kRecordNumber, 0, 9));
    head->dvCount = 3;
    table.SetDVal(head);
    auto add = [&](std::vector<XlRef*> ranges, uint8_t token) {
        auto* dv = new XlDV(XlHeader(XlDV::kRecordNumber, 0, 9));
        for (XlRef* r : ranges) dv->AddRef(r);
        std::unique_ptr<XlSxFmla> formula(dv->NewFormula());
        auto* bytes = new uint8_t[1]{token};
        formula->SetFormula(bytes, 1);
        dv->SetFormula1(formula.release());
        table.Add(dv);
    };
    add({Rows(2, 2), Rows(6, 6)}, 1);  // one range deleted
    add({Rows(6, 6)}, 1);              // nothing left
    add({Rows(8, 9)}, 2);              // its formula cannot follow
    add({Rows(0, 0, 1, 1)}, 1);
    XlSheetEditLog log;
    log.Delete(true, 6, 1);
    std::vector<uint8_t> seen;
    MoveDataValidations(log, table, [&](std::vector<uint8_t>& tokens) {
        seen.push_back(tokens.at(0));
        if (tokens[0] == 2) return false;
        tokens = {0x1E, 0x05, 0x00};  // rewritten
        return true;
    });
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_EQ(table.DVal()->dvCount, 2);
    auto* first = static_cast<XlDV*>(table.Record(0));
    ASSERT_EQ(first->RefCount(), 1u);
    EXPECT_EQ(first->GetRef(0)->firstRow, 2);
    ASSERT_EQ(first->Formula1()->FormulaLength(), 3u);
    EXPECT_EQ(first->Formula1()->Formula()[0], 0x1E);
    auto* second = static_cast<XlDV*>(table.Record(1));
    EXPECT_EQ(second->GetRef(0)->firstColumn, 1);
    EXPECT_EQ(seen.size(), 4u);
}
