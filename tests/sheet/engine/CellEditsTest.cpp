// Cell edits through the document root: typed text with its implied formats,
// formulas written from another cell, clearing, find and replace, refused input
// that leaves the workbook as it was, and the fifteen-step history's end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/core/CsException.h"
#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/CellEdits.h"
#include "sheet/engine/CellTextReader.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/FormatActions.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"

using namespace VRN::TL_Engine;

namespace {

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

class CellEdits : public ::testing::Test {
protected:
    void SetUp() override {
        dom.NewWorkbook();
        wb = dom.GetWorkbook();
        wb->InsertSheet(CsString("Two"), 1);
        sheet = wb->GetSheet(0);
    }
    void Type(const std::string& cell, const std::string& text, int sheetIndex = 0) {
        TL_Operation_SetCellValue op(sheetIndex, Ref(cell), CsString(text.c_str()));
        dom.ExecuteOperation(op, nullptr);
    }
    TCellData Record(const std::string& cell, int sheetIndex = 0) {
        TCellRef r = Ref(cell);
        TCellData d(r.m_nRow, r.m_nCol);
        wb->GetSheet(sheetIndex)->GetCell(d);
        return d;
    }
    std::string Text(const std::string& cell, int sheetIndex = 0) {
        std::unique_ptr<CsString> t(CellTextReader(wb->GetSheet(sheetIndex), Ref(cell)).GetEditText());
        return t ? Utf8(*t) : "";
    }
    int32_t NumberFormat(const std::string& cell) {
        TCellRef r = Ref(cell);
        TCellFormat f;
        wb->GetCellFormats().GetFormat(GetEffectiveFormatIndex(*sheet, r.m_nRow, r.m_nCol), f);
        return f.m_nNumberFormat;
    }
    void SetNumberFormat(const std::string& cell, const char* code) {
        struct Op : TL_Operation {
            TCellRef cell;
            CsString code;
            void Apply(CWorkbook& w, TL_CompoundCommand& cc) override {
                TL_Action_NumberFormat a(0, cell, code);
                RunCellAction(a, w, cc);
            }
        } op;
        op.cell = Ref(cell);
        op.code = CsString(code);
        dom.ExecuteOperation(op, nullptr);
    }
    int Replace(const char* find, const char* by, int operation, int target, int domain, const std::string& start,
                TL_Operation_Replace** out = nullptr) {
        TL_FindReplaceInfo req;
        req.m_pfind = CsString(find);
        req.m_preplace = CsString(by);
        req.m_operation = operation;
        req.m_target = target;
        req.m_domain = domain;
        VRN::Smart_ptr<TL_EditContext_Replace> ctx(new TL_EditContext_Replace());
        TCellRef s = Ref(start);
        TL_Operation_Replace op(ctx.get(), TCellRefEx(s.m_nRow, s.m_nCol, sheet), &req);
        dom.ExecuteOperation(op, ctx.get());
        return op.Replacements();
    }

    VRN::TL_App::WorkbookStrings strings;
    TL_DependencyRecalcEngine engine;
    Tallyra_DOM dom{&strings, &engine};
    CWorkbook* wb = nullptr;
    ISpreadSheet* sheet = nullptr;
};

TEST_F(CellEdits, TypedTextBecomesItsValue) {
    struct Case {
        const char* text;
        int type;
        const char* edit;
    } cases[] = {
        {"=", kValueString, "="},   {"true", kValueBoolean, "TRUE"}, {"TRUE", kValueBoolean, "TRUE"},
        {"2013", kValueNumber, "2013"}, {"abc", kValueString, "abc"},  {"12.5", kValueNumber, "12.5"},
    };
    for (const Case& c : cases) {
        Type("B2", c.text);
        EXPECT_EQ(Record("B2").m_value.m_nType, c.type) << c.text;
        EXPECT_EQ(Text("B2"), c.edit) << c.text;
        EXPECT_LT(Record("B2").m_nFormula, 0) << c.text;
    }
    Type("B2", "");
    EXPECT_EQ(Text("B2"), "");
}

TEST_F(CellEdits, DateFunctionsGiveTheCellADateFormat) {
    Type("A1", "=TODAY()");
    EXPECT_EQ(NumberFormat("A1"), 14);
    Type("A2", "=DATE(2020,1,2)+1");
    EXPECT_EQ(NumberFormat("A2"), 14);
    Type("A3", "=NOW()");
    EXPECT_EQ(NumberFormat("A3"), 0);
    SetNumberFormat("A4", "yyyy-mm-dd");
    int32_t dateFormat = NumberFormat("A4");
    Type("A4", "=TODAY()");
    EXPECT_EQ(NumberFormat("A4"), dateFormat);
}

TEST_F(CellEdits, TextFormattedCellsKeepTypedFormulasAsText) {
    SetNumberFormat("C1", "@");
    Type("C1", "=1+2");
    EXPECT_EQ(Record("C1").m_value.m_nType, kValueString);
    EXPECT_LT(Record("C1").m_nFormula, 0);
}

TEST_F(CellEdits, RefusedInputLeavesTheWorkbookAsItWas) {
    Type("A1", "5");
    size_t steps = dom.GetHistory().UndoCount();
    int32_t strings = wb->GetStringTable().GetCount();
    try {
        Type("A1", "=1+");
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 22538);
    }
    try {
        Type("A1", std::string(kMaxCellTextLength + 1, 'x'));
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, CsError::OutOfRange);
    }
    Type("A1", std::string(kMaxCellTextLength, 'x'));
    EXPECT_EQ(Text("A1").size(), kMaxCellTextLength);
    dom.Undo();
    EXPECT_EQ(Text("A1"), "5");
    // Cells outside the grid take nothing.
    TL_Operation_SetCellValue outside(0, TCellRef(70000, 3), CsString("x"));
    dom.ExecuteOperation(outside, nullptr);
    TL_Operation_SetCellValue column(0, TCellRef(1, 300), CsString("x"));
    dom.ExecuteOperation(column, nullptr);
    EXPECT_EQ(dom.GetHistory().UndoCount(), steps);
    EXPECT_EQ(sheet->GetCellCount(), 1u);
    EXPECT_GE(wb->GetStringTable().GetCount(), strings);
}

TEST_F(CellEdits, HistoryKeepsFifteenSteps) {
    for (int i = 1; i <= 17; ++i) Type("A1", std::to_string(i));
    EXPECT_EQ(dom.GetHistory().UndoCount(), 15u);
    for (int i = 0; i < 15; ++i) dom.Undo();
    EXPECT_EQ(Text("A1"), "2");
    EXPECT_FALSE(dom.CanUndo());
    dom.Undo();  // past the history's start: nothing
    EXPECT_EQ(Text("A1"), "2");
    try {
        dom.GetHistory().UndoBack();
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 22543);
    }
    for (int i = 0; i < 16; ++i) dom.Redo();
    EXPECT_EQ(Text("A1"), "17");
}

TEST_F(CellEdits, FormulasWrittenFromAnotherCellMove) {
    TCellFormula f;
    f.Parse(CsString("=A1+$B$1+SUM(A1:A3)"), sheet);
    std::vector<uint8_t> bytes = f.Tokens();
    bytes.insert(bytes.end(), f.Extra().begin(), f.Extra().end());
    char* owned = new char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), owned);
    TL_Operation_SetCellFormula op(0, Ref("D5"), Ref("C3"), static_cast<int>(f.GetTokenSize()),
                                   static_cast<int>(f.GetTotalSize()), owned);
    dom.ExecuteOperation(op, nullptr);
    EXPECT_EQ(Text("D5"), "=B3+$B$1+SUM(B3:B5)");
    dom.Undo();
    EXPECT_EQ(Text("D5"), "");

    TL_Operation_SetCellFormula none(0, Ref("A1"), Ref("A1"), 0, 0, nullptr);
    dom.ExecuteOperation(none, nullptr);
    EXPECT_EQ(sheet->GetCellCount(), 0u);
    TL_Operation_SetCellFormula bad(0, Ref("A1"), Ref("A1"), 5, 3, new char[5]());
    EXPECT_THROW(dom.ExecuteOperation(bad, nullptr), CsException);
    EXPECT_EQ(sheet->GetCellCount(), 0u);
}

TEST_F(CellEdits, ClearingCellsAndRuns) {
    Type("A1", "1");
    Type("B2", "2");
    Type("C3", "=A1");
    SetNumberFormat("B2", "0.00");
    CellRangeCollectionPtr columns(new CellRangeCollection);
    columns->Add(TCellRangeEx(TCellRange(0, 1, 65535, 2), sheet, sheet));
    TL_Operation_Clear clearColumns(0, columns.get(), true, true);
    dom.ExecuteOperation(clearColumns, nullptr);
    EXPECT_EQ(sheet->GetColumnRuns().FormatAt(1), 0);
    EXPECT_EQ(sheet->GetColumnRuns().FormatAt(2), 0);
    EXPECT_EQ(sheet->GetColumnRuns().FormatAt(3), -1);
    EXPECT_TRUE(sheet->IsCellEmpty(1, 1));
    EXPECT_TRUE(sheet->IsCellEmpty(2, 2));
    EXPECT_EQ(Text("A1"), "1");
    dom.Undo();
    EXPECT_EQ(Text("C3"), "=A1");
    EXPECT_EQ(sheet->GetColumnRuns().GetCount(), 0u);

    CellRangeCollectionPtr all(new CellRangeCollection);
    all->Add(TCellRangeEx(TCellRange(0, 0, 65535, 255), sheet, sheet));
    sheet->GetRowRuns().SetRange(4, 4, RunInfo(400, 3, 0, false));
    TL_Operation_Clear clearAll(0, all.get(), true, false);
    dom.ExecuteOperation(clearAll, nullptr);
    EXPECT_EQ(sheet->GetRowRuns().FormatAt(4), -1);
    EXPECT_EQ(sheet->GetRowRuns().SizeAt(4, 0), 400);  // size kept
    EXPECT_EQ(Text("B2"), "2");                         // contents kept
    EXPECT_EQ(Record("B2").m_nFormat, 0);

    size_t steps = dom.GetHistory().UndoCount();
    CellRangeCollectionPtr empty(new CellRangeCollection);
    empty->Add(TCellRangeEx(TCellRange(40, 40, 50, 50), sheet, sheet));
    TL_Operation_Clear nothing(0, empty.get(), false, true);
    dom.ExecuteOperation(nothing, nullptr);
    EXPECT_EQ(dom.GetHistory().UndoCount(), steps);
}

TEST_F(CellEdits, ReplaceAllReentersCells) {
    Type("A1", "1x");
    Type("B1", "axbx");
    Type("A2", "=1");
    // The whole workbook from the active cell: it comes last, after the wrap.
    EXPECT_EQ(Replace("x", "0", 3, 0, 3, "A1"), 3);
    EXPECT_EQ(Record("A1").m_value.m_nType, kValueNumber);
    EXPECT_EQ(Text("A1"), "10");
    EXPECT_EQ(Text("B1"), "a0b0");
    dom.Undo();
    EXPECT_EQ(Text("A1"), "1x");
    EXPECT_EQ(Text("B1"), "axbx");
    // The sheet's area after the active cell only.
    EXPECT_EQ(Replace("x", "0", 3, 0, 2, "A1"), 2);
    EXPECT_EQ(Text("A1"), "1x");
}

TEST_F(CellEdits, ReplaceWithTheFindTextInsideStops) {
    Type("A1", "x");
    Type("B2", "yx");
    Type("A1", "x", 1);
    EXPECT_EQ(Replace("x", "xx", 4, 0, 3, "A1"), 3);
    EXPECT_EQ(Text("B2"), "yxx");
    EXPECT_EQ(Text("A1", 1), "xx");
}

TEST_F(CellEdits, FormulaCellsAndTargets) {
    Type("A2", "=1+2");
    Type("A3", "1+2");
    // Replacing at the current match skips a formula cell unless formulas are the target.
    EXPECT_EQ(Replace("1", "5", 1, 0, 2, "A2"), 0);
    EXPECT_EQ(Text("A2"), "=1+2");
    EXPECT_EQ(Replace("1", "5", 1, 1, 2, "A2"), 1);
    EXPECT_EQ(Text("A2"), "=5+2");
    EXPECT_EQ(Replace("+", "-", 2, 0, 2, "A1"), 1);
    EXPECT_EQ(Text("A2"), "=5+2");
    EXPECT_EQ(Text("A3"), "1-2");
    EXPECT_EQ(Replace("5", "7", 2, 1, 2, "A1"), 1);
    EXPECT_EQ(Text("A2"), "=7+2");
    EXPECT_EQ(Replace("7", "8", 3, 0, 2, "A1"), 1);
    EXPECT_EQ(Text("A2"), "=8+2");
    size_t steps = dom.GetHistory().UndoCount();
    EXPECT_EQ(Replace("nothing", "x", 3, 0, 2, "A1"), 0);
    EXPECT_EQ(dom.GetHistory().UndoCount(), steps);
}

TEST_F(CellEdits, CyclicFormulasAreStoredAndUndone) {
    Type("A1", "=B1+1");
    Type("B1", "=A1+1");
    dom.Recalculate();
    EXPECT_EQ(Text("A1"), "=B1+1");
    EXPECT_EQ(Text("B1"), "=A1+1");
    Type("B1", "=B1");
    dom.Recalculate();
    dom.Undo();
    dom.Undo();
    EXPECT_EQ(Text("B1"), "");
    dom.Recalculate();
    EXPECT_EQ(Text("A1"), "=B1+1");
}

TEST(CellLiterals, TrueAndFalse) {
    VRN::TL_App::WorkbookStrings strings;
    EXPECT_TRUE(IsTrueLiteral(CsString("true"), &strings, false));
    EXPECT_FALSE(IsTrueLiteral(CsString("true"), &strings, true));
    EXPECT_TRUE(IsFalseLiteral(CsString("FALSE"), &strings, true));
    EXPECT_FALSE(IsFalseLiteral(CsString("FALS"), &strings, false));
    EXPECT_FALSE(IsTrueLiteral(CsString("TRUE"), nullptr, false));
}

}  // namespace
