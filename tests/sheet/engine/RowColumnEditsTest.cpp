// Inserting and deleting rows and columns through the document root: cells and
// formulas move, references elsewhere follow, merged regions and run lists
// shift, insertions that would push cells off the grid are refused, and one
// undo restores everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/CellTextReader.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/CellInput.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/formula/FormulaLinks.h"

using namespace VRN::TL_Engine;

namespace {

constexpr int32_t kWholeColumnRow = 1048575;

std::string Utf8(const CsString& s) {
    std::string out;
    for (uint32_t i = 0; i < s.GetLength(); ++i) out += static_cast<char>(s.At(i));
    return out;
}

TCellRef Ref(const std::string& name) {
    int col = 0;
    size_t i = 0;
    while (i < name.size() && isalpha(static_cast<unsigned char>(name[i]))) col = col * 26 + (name[i++] - 'A' + 1);
    return TCellRef(std::stoi(name.substr(i)) - 1, col - 1);
}

// Everything an undo must put back: cells by edit text and format, merged
// regions and both run lists.
struct SheetState {
    std::map<std::string, std::string> cells;
    std::vector<TCellRange> regions;
    RowOrColumnRangeInfoList rows, columns;
    bool operator==(const SheetState& o) const {
        return cells == o.cells && regions == o.regions && rows == o.rows && columns == o.columns;
    }
};

struct Events : TL_IDocumentObserver, TL_DocEventVisitor {
    std::vector<std::string> seen;
    void OnDocEvent(TL_DocEvent& e) override { e.Accept(*this); }
    void Note(const char* what, TL_DocEvent_RowOrColumnEdit& e) {
        seen.push_back(std::string(what) + std::to_string(e.GetFirst()) + "+" + std::to_string(e.GetCount()));
    }
    void VisitRowInserted(TL_DocEvent_RowInserted& e) override { Note("rowins", e); }
    void VisitRowDeleted(TL_DocEvent_RowDeleted& e) override { Note("rowdel", e); }
    void VisitColumnInserted(TL_DocEvent_ColumnInserted& e) override { Note("colins", e); }
    void VisitColumnDeleted(TL_DocEvent_ColumnDeleted& e) override { Note("coldel", e); }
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
};

class RowColumnEdits : public ::testing::Test {
protected:
    void SetUp() override {
        dom.NewWorkbook();
        wb = dom.GetWorkbook();
        sheet = wb->GetSheet(0);
        dom.AddDocumentObserver(&events);
    }
    void Type(const std::string& cell, const std::string& text) {
        TL_CompoundCommand cc;
        TCellRef r = Ref(cell);
        ExecuteSetCellText(SetCellTextRequest(0, {r.m_nRow, r.m_nCol}, CsString(text.c_str())), *wb, cc);
    }
    std::string Text(const std::string& cell) {
        std::unique_ptr<CsString> t(CellTextReader(sheet, Ref(cell)).GetEditText());
        return t ? Utf8(*t) : "";
    }
    double Value(const std::string& cell) {
        TCellRef r = Ref(cell);
        TCellData d(r.m_nRow, r.m_nCol);
        sheet->GetCell(d);
        return d.m_value.m_nType == kValueNumber ? d.m_value.m_dNumber : -1;
    }
    SheetState State() {
        SheetState s;
        for (auto it = sheet->CellsBegin(); it != sheet->CellsEnd(); ++it) {
            TCellData d = it->second;
            std::unique_ptr<CsString> t(CellTextReader(sheet, TCellRef(d.Row(), d.Column())).GetEditText());
            s.cells[std::to_string(d.Row()) + ":" + std::to_string(d.Column())] =
                (t ? Utf8(*t) : "") + "/" + std::to_string(d.m_nFormat);
        }
        s.regions = sheet->GetMergedRegions().All();
        s.rows = sheet->GetRowRuns();
        s.columns = sheet->GetColumnRuns();
        return s;
    }
    void Ready() {
        engine.Build(*wb);
        engine.RecalculateAll(*wb);
    }
    void InsertRows(int first, int count, int templ = -1) {
        TL_Operation_InsertRow op(first, count, templ < 0 ? first : templ, sheet, &engine);
        CellRangeCollectionPtr area(new CellRangeCollection);
        area->Add(AffectedRowArea(first, sheet));
        TL_EditContextPtr ctx(new TL_EditContext_InsertRow(sheet, first, count, area.get()));
        dom.ExecuteOperation(op, ctx.get());
    }
    void DeleteRows(int first, int count) {
        TL_Operation_DeleteRow op(first, count, sheet, &engine);
        TL_EditContextPtr ctx(new TL_EditContext_DeleteRow(sheet, first, count, nullptr));
        dom.ExecuteOperation(op, ctx.get());
    }
    void InsertColumns(int first, int count) {
        TL_Operation_InsertColumn op(first, count, first, sheet, &engine);
        TL_EditContextPtr ctx(new TL_EditContext_InsertColumn(sheet, first, count, nullptr));
        dom.ExecuteOperation(op, ctx.get());
    }
    void DeleteColumns(int first, int count) {
        TL_Operation_DeleteColumn op(first, count, sheet, &engine);
        TL_EditContextPtr ctx(new TL_EditContext_DeleteColumn(sheet, first, count, nullptr));
        dom.ExecuteOperation(op, ctx.get());
    }

    VRN::TL_App::WorkbookStrings strings;
    TL_DependencyRecalcEngine engine;
    Tallyra_DOM dom{&strings, &engine};
    CWorkbook* wb = nullptr;
    ISpreadSheet* sheet = nullptr;
    Events events;
};

TEST_F(RowColumnEdits, InsertedRowsMoveCellsAndTheFormulasFollow) {
    Type("A5", "3");
    Type("A10", "=A5*2");
    Type("C1", "=A5+A10");
    Ready();
    SheetState before = State();
    InsertRows(2, 2);
    EXPECT_EQ(Text("A7"), "3");
    EXPECT_EQ(Text("A12"), "=A7*2");
    EXPECT_EQ(Text("C1"), "=A7+A12");
    EXPECT_EQ(Text("A5"), "");
    EXPECT_EQ(events.seen, std::vector<std::string>{"rowins2+2"});

    dom.Undo();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(events.seen.back(), "rowdel2+2");
    // The engine follows the restored formulas.
    Type("A5", "4");
    engine.CellChanged(*wb, TCellRefEx(4, 0, sheet));
    EXPECT_EQ(Value("A10"), 8);
    EXPECT_EQ(Value("C1"), 12);
    dom.Redo();
    EXPECT_EQ(Text("C1"), "=A7+A12");
}

TEST_F(RowColumnEdits, DeletedRowsBecomeReferenceErrors) {
    Type("A3", "1");
    Type("A6", "2");
    Type("B1", "=A3");
    Type("B2", "=A6+SUM(A1:A8)");
    Type("A8", "=A6");
    Ready();
    SheetState before = State();
    DeleteRows(2, 1);
    EXPECT_EQ(Text("B1"), "=#REF!");
    EXPECT_EQ(Text("B2"), "=A5+SUM(A1:A7)");
    EXPECT_EQ(Text("A7"), "=A5");
    EXPECT_EQ(Text("A3"), "");
    dom.Undo();
    EXPECT_EQ(State(), before);
}

TEST_F(RowColumnEdits, ColumnsInsertAndDelete) {
    Type("C1", "5");
    Type("A2", "=C1+D1");
    Type("D1", "=C1");
    Ready();
    SheetState before = State();
    InsertColumns(1, 2);
    EXPECT_EQ(Text("E1"), "5");
    EXPECT_EQ(Text("F1"), "=E1");
    EXPECT_EQ(Text("A2"), "=E1+F1");
    DeleteColumns(4, 1);
    EXPECT_EQ(Text("E1"), "=#REF!");
    EXPECT_EQ(Text("A2"), "=#REF!+E1");
    dom.Undo();
    dom.Undo();
    EXPECT_EQ(State(), before);
}

TEST_F(RowColumnEdits, NothingToShiftRecordsNothing) {
    Type("A1", "1");
    InsertRows(10, 3);  // below all data, no run at the template row
    EXPECT_FALSE(dom.CanUndo());
    DeleteRows(100, 2);  // wholly beyond the used area and the runs
    EXPECT_FALSE(dom.CanUndo());
    EXPECT_TRUE(events.seen.empty());
}

// The cell key has 8 bits of column and 16 of row: an insertion that would push
// cells past the last column or row is refused and changes nothing.
TEST_F(RowColumnEdits, InsertionsPastTheGridAreRefused) {
    struct Case {
        const char* cell;
        bool rows;
        int first, count;
        bool refused;
    } cases[] = {
        {"IQ1", false, 0, 10, true},    // column 250 + 10 > 255
        {"IQ1", false, 0, 5, false},    // lands on IV, the last column
        {"IV1", false, 0, 1, true},     // the last column holds data
        {"A65530", true, 0, 10, true},
        {"A65530", true, 0, 6, false},
        {"A10", true, 20, 65530, false},  // nothing at or past the insertion point moves
    };
    for (const Case& c : cases) {
        wb->DeleteSheet(0);
        wb->InsertSheet(CsString("Sheet1"), 0);
        sheet = wb->GetSheet(0);
        dom.GetHistory().Clear();
        Type("A1", "=1");
        Type(c.cell, "7");
        Type("B1", "8");
        Ready();
        SheetState before = State();
        if (c.rows)
            InsertRows(c.first, c.count);
        else
            InsertColumns(c.first, c.count);
        if (c.refused) {
            EXPECT_EQ(State(), before) << c.cell;
            EXPECT_FALSE(dom.CanUndo()) << c.cell;
        } else if (c.first == 0) {
            TCellRef r = Ref(c.cell);
            TCellData moved(r.m_nRow + (c.rows ? c.count : 0), r.m_nCol + (c.rows ? 0 : c.count));
            ASSERT_TRUE(sheet->GetCell(moved)) << c.cell;
            EXPECT_EQ(moved.m_value.m_dNumber, 7) << c.cell;
            EXPECT_EQ(sheet->GetCellCount(), 3u) << c.cell;
        }
    }
}

TEST_F(RowColumnEdits, MergedRegionsOnDelete) {
    MergedRegionList& regions = sheet->GetMergedRegions();
    regions.Add(TCellRange(2, 4, 6, 5));    // rows 2..6 → 2..4
    regions.Add(TCellRange(3, 7, 4, 8));    // inside the deleted rows: removed
    regions.Add(TCellRange(4, 0, 5, 2));    // rows 4..5, columns 0..2 → 3..3
    regions.Add(TCellRange(4, 10, 5, 10));  // rows 4..5 of one column: single cell, removed
    regions.Add(TCellRange(8, 0, 9, 1));    // after the block: up by two
    regions.Add(TCellRange(0, 12, kWholeColumnRow, 12));
    Type("A20", "1");
    SheetState before = State();
    DeleteRows(3, 2);
    std::vector<TCellRange> expected{TCellRange(3, 0, 3, 2), TCellRange(2, 4, 4, 5), TCellRange(6, 0, 7, 1),
                                     TCellRange(0, 12, kWholeColumnRow, 12)};
    std::vector<TCellRange> got = regions.All();
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.m_br < b.m_br; });
    EXPECT_EQ(got, expected);
    dom.Undo();
    EXPECT_EQ(State(), before);
}

TEST_F(RowColumnEdits, MergedRegionsOnInsert) {
    MergedRegionList& regions = sheet->GetMergedRegions();
    regions.Add(TCellRange(1, 0, 3, 1));   // reaches the insertion point: grows
    regions.Add(TCellRange(5, 0, 6, 1));   // after it: moves
    regions.Add(TCellRange(0, 3, 0, 4));   // before it: stays
    regions.Add(TCellRange(0, 6, kWholeColumnRow, 6));  // whole column: stays
    Type("A10", "1");
    InsertRows(2, 3);
    std::vector<TCellRange> got = regions.All();
    std::vector<TCellRange> expected{TCellRange(0, 3, 0, 4), TCellRange(1, 0, 6, 1), TCellRange(8, 0, 9, 1),
                                     TCellRange(0, 6, kWholeColumnRow, 6)};
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.m_br < b.m_br; });
    EXPECT_EQ(got, expected);
}

TEST_F(RowColumnEdits, RunsFollowAndTheTemplateRowGivesItsInfo) {
    sheet->GetRowRuns().SetRange(1, 1, RunInfo(500, -1, 0, false));
    sheet->GetRowRuns().SetRange(4, 6, RunInfo(700, -1, 1, true));
    Type("A3", "1");
    SheetState before = State();
    InsertRows(2, 2, 1);
    const RowOrColumnRangeInfoList& runs = sheet->GetRowRuns();
    EXPECT_EQ(runs.SizeAt(2, 0), 500);
    EXPECT_EQ(runs.SizeAt(3, 0), 500);
    EXPECT_EQ(runs.SizeAt(6, 0), 700);
    EXPECT_EQ(runs.SizeAt(8, 0), 700);
    EXPECT_EQ(runs.FindRange(9), -1);
    dom.Undo();
    EXPECT_EQ(State(), before);
    DeleteRows(0, 3);
    EXPECT_EQ(sheet->GetRowRuns().SizeAt(1, 0), 700);
    dom.Undo();
    EXPECT_EQ(State(), before);
}

TEST_F(RowColumnEdits, BadArgumentsChangeNothing) {
    Type("A1", "1");
    Type("A2", "=A1");
    SheetState before = State();
    InsertRows(-1, 2);
    InsertRows(0, 0);
    InsertRows(70000, 1);
    DeleteRows(-5, 1);
    DeleteColumns(300, 1);
    InsertColumns(0, -3);
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(dom.CanUndo());
    DeleteRows(0, 1000000);  // clamped to the sheet
    EXPECT_EQ(sheet->GetCellCount(), 0u);
    dom.Undo();
    EXPECT_EQ(State(), before);
}

// LibreOffice's formula text after the same edits (recorded by
// data/make_row_column_edit_peer.py). LibreOffice keeps the column or row of a
// reference it cut ("A#REF!", "#REF!1"); this engine stores the reference error
// itself ("#REF!"), so references holding "#REF!" are compared as "#REF!".
std::string Normalised(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\$?[A-Z]*\$?#REF!\$?[0-9]*)"), "#REF!");
    return std::regex_replace(text, std::regex("#REF!:#REF!"), "#REF!");
}

TEST_F(RowColumnEdits, FormulasFollowEditsAsLibreOfficeDoes) {
    std::ifstream in("sheet/engine/data/row_column_edit_peer.txt");
    ASSERT_TRUE(in) << "run from the tests folder";
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, ';');) f.push_back(part);
        ASSERT_EQ(f.size(), 7u) << line;
        wb->DeleteSheet(0);
        wb->InsertSheet(CsString("Sheet1"), 0);
        sheet = wb->GetSheet(0);
        dom.GetHistory().Clear();
        Type("Z100", "1");  // data past every edit, so nothing is refused for lack of it
        Type(f[0], f[1]);
        Ready();
        int first = std::stoi(f[3]), count = std::stoi(f[4]);
        if (f[2] == "rows+") InsertRows(first, count);
        if (f[2] == "rows-") DeleteRows(first, count);
        if (f[2] == "cols+") InsertColumns(first, count);
        if (f[2] == "cols-") DeleteColumns(first, count);
        EXPECT_EQ(Normalised(Text(f[5])), Normalised(f[6])) << line;
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

}  // namespace

// Plain references mean the sheet their formula lives on: an edit on Sheet1
// moves them only in Sheet1's formulas, and Sheet1!... references anywhere.
// The sheet-span table the record model would keep for 3-D references.
struct SheetSpans {
    static std::vector<std::pair<int32_t, int32_t>>& Table() {
        static std::vector<std::pair<int32_t, int32_t>> table;
        return table;
    }
    static void Range(const CWorkbook&, int32_t xti, int32_t& first, int32_t& last) {
        if (xti < 0 || xti >= static_cast<int32_t>(Table().size())) throw CsException(22541);
        first = Table()[static_cast<size_t>(xti)].first;
        last = Table()[static_cast<size_t>(xti)].second;
    }
    static int32_t For(CWorkbook&, int32_t first, int32_t last) {
        for (size_t i = 0; i < Table().size(); ++i)
            if (Table()[i] == std::make_pair(first, last)) return static_cast<int32_t>(i);
        Table().emplace_back(first, last);
        return static_cast<int32_t>(Table().size() - 1);
    }
    SheetSpans() {
        Table().clear();
        SetFormulaLinkServices(&services);
    }
    ~SheetSpans() { SetFormulaLinkServices(nullptr); }
    FormulaLinkServices services{&Range, &For};
};

TEST_F(RowColumnEdits, PlainReferencesOnOtherSheetsStayPut) {
    SheetSpans spans;
    wb->InsertSheet(CsString("Sheet2"), 1);
    ISpreadSheet* other = wb->GetSheet(1);
    const std::string first = Utf8(sheet->GetName());
    auto typeOn = [&](int s, const std::string& cell, const std::string& text) {
        TL_CompoundCommand cc;
        TCellRef r = Ref(cell);
        ExecuteSetCellText(SetCellTextRequest(s, {r.m_nRow, r.m_nCol}, CsString(text.c_str())), *wb, cc);
    };
    auto textOn = [&](int s, const std::string& cell) {
        std::unique_ptr<CsString> t(CellTextReader(wb->GetSheet(s), Ref(cell)).GetEditText());
        return t ? Utf8(*t) : std::string();
    };
    auto valueOn = [&](int s, const std::string& cell) {
        TCellRef r = Ref(cell);
        TCellData d(r.m_nRow, r.m_nCol);
        wb->GetSheet(s)->GetCell(d);
        return d.m_value.m_nType == kValueNumber ? d.m_value.m_dNumber : -1;
    };
    auto all = [&] {
        std::map<std::string, std::string> out;
        for (int s = 0; s < 2; ++s)
            for (auto it = wb->GetSheet(s)->CellsBegin(); it != wb->GetSheet(s)->CellsEnd(); ++it) {
                TCellData d = it->second;
                out[std::to_string(s) + ":" + std::to_string(d.Row()) + ":" + std::to_string(d.Column())] =
                    textOn(s, std::string(1, static_cast<char>('A' + d.Column())) + std::to_string(d.Row() + 1));
            }
        return out;
    };
    typeOn(0, "A5", "3");
    typeOn(0, "C1", "=A5*2");
    typeOn(0, "C2", "=Sheet2!A5+A5");
    typeOn(1, "A5", "10");
    typeOn(1, "C1", "=A5+1");
    typeOn(1, "C2", "=" + first + "!A5+A5");
    typeOn(1, "C3", "=SUM(A1:A8)+" + first + "!A5");
    ASSERT_EQ(other->GetName().GetLength(), 6u);
    Ready();
    const auto before = all();

    struct Case {
        const char* name;
        std::function<void()> edit;
        std::map<std::string, std::string> texts;  // "sheet:cell" -> edit text
        std::map<std::string, double> values;
    };
    const std::string f = first + "!";
    std::vector<Case> cases = {
        {"insert row 1", [&] { InsertRows(0, 1); },
         {{"0:A6", "3"}, {"0:C2", "=A6*2"}, {"0:C3", "=Sheet2!A5+A6"}, {"1:C1", "=A5+1"},
          {"1:C2", "=" + f + "A6+A5"}, {"1:C3", "=SUM(A1:A8)+" + f + "A6"}},
         {{"0:C2", 6}, {"0:C3", 13}, {"1:C1", 11}, {"1:C2", 13}, {"1:C3", 13}}},
        {"delete row 5", [&] { DeleteRows(4, 1); },
         {{"0:C1", "=#REF!*2"}, {"1:C1", "=A5+1"}, {"1:C3", "=SUM(A1:A8)+" + f + "#REF!"}},
         {{"1:C1", 11}}},
        {"delete row 1", [&] { DeleteRows(0, 1); },
         {{"0:A4", "3"}, {"0:C1", "=Sheet2!A5+A4"}, {"1:C1", "=A5+1"}, {"1:C2", "=" + f + "A4+A5"},
          {"1:C3", "=SUM(A1:A8)+" + f + "A4"}},
         {{"1:C2", 13}, {"1:C3", 13}}},
        {"insert column A", [&] { InsertColumns(0, 1); },
         {{"0:B5", "3"}, {"0:D1", "=B5*2"}, {"0:D2", "=Sheet2!A5+B5"}, {"1:C1", "=A5+1"},
          {"1:C2", "=" + f + "B5+A5"}, {"1:C3", "=SUM(A1:A8)+" + f + "B5"}},
         {{"0:D2", 13}, {"1:C2", 13}, {"1:C3", 13}}},
        {"delete column A", [&] { DeleteColumns(0, 1); },
         {{"0:B1", "=#REF!*2"}, {"0:B2", "=Sheet2!A5+#REF!"}, {"1:C1", "=A5+1"},
          {"1:C3", "=SUM(A1:A8)+" + f + "#REF!"}},
         {{"1:C1", 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        engine.RecalculateAll(*wb);
        for (const auto& [at, text] : c.texts)
            EXPECT_EQ(textOn(at[0] - '0', at.substr(2)), text) << at;
        for (const auto& [at, value] : c.values)
            EXPECT_EQ(valueOn(at[0] - '0', at.substr(2)), value) << at;
        dom.Undo();
        EXPECT_EQ(all(), before);
        engine.RecalculateAll(*wb);
        EXPECT_EQ(valueOn(1, "C2"), 13);
        EXPECT_EQ(valueOn(1, "C3"), 13);
    }
}
