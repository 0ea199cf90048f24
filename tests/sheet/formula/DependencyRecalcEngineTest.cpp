// Dependency recalculation: registration, levels, circles, change propagation,
// volatile cells, incremental formula changes, formulas kept with their file
// values, and chains as long as a column.
#include "FormulaTestSupport.h"

#include "sheet/engine/CellRangeCollection.h"
#include "sheet/formula/DependencyRecalcEngine.h"

namespace formula_test {
namespace {

class Recalc : public FormulaFixture {
protected:
    TL_DependencyRecalcEngine engine;
    TCellRefEx Key(const char* a1, int sheet = 0) {
        int32_t r, c;
        ParseCellRefText(CsString(a1), r, c);
        return TCellRefEx(r, c, Sheet(sheet));
    }
    int32_t Level(const char* a1) {
        const auto* n = engine.FindNode(Key(a1));
        return n ? n->level : -2;
    }
    double Num(const char* a1) { return CellValue(a1).m_dNumber; }
    // Stores a value and tells the engine, as the workbook's observer does.
    void Change(const char* a1, double v) {
        TCellRefEx k = Key(a1);
        TCellData d(k.m_nRow, k.m_nCol);
        Sheet()->GetCell(d);
        d.m_nFormula = -1;
        d.m_value = TCellValue::Number(v);
        Sheet()->SetCell(d);
        engine.FormulaCellChanged(Key(a1));
        engine.CellChanged(*wb, Key(a1));
    }
    void Enter(const char* a1, const std::string& formula) {
        SetFormula(a1, formula);
        engine.FormulaCellChanged(Key(a1));
        engine.CellChanged(*wb, Key(a1));
    }
};

TEST_F(Recalc, RegistersEachReferenceOnceAndLevelsByDepth) {
    SetNumber("A1", 1);
    SetFormula("B1", "=A1+A1");
    SetFormula("C1", "=B1*2");
    SetFormula("D1", "=C1+B1");
    SetFormula("E1", "=5");
    engine.Build(*wb);
    EXPECT_EQ(engine.FindNode(Key("A1"))->dependents.size(), 1u);
    EXPECT_EQ(Level("E1"), 0);
    EXPECT_EQ(Level("B1"), 0);
    EXPECT_EQ(Level("C1"), 1);
    EXPECT_EQ(Level("D1"), 2);
    engine.RecalculateAll(*wb);
    EXPECT_EQ(Num("D1"), 6);
    Change("A1", 2);
    EXPECT_EQ(Num("B1"), 4);
    EXPECT_EQ(Num("D1"), 12);
}

TEST_F(Recalc, ChangesInsideAnAreaReachItsFormula) {
    for (int r = 1; r <= 10; ++r) SetNumber(("A" + std::to_string(r)).c_str(), 1);
    SetFormula("B1", "=SUM(A1:A10)");
    SetFormula("B2", "=SUM(A:A)");
    engine.Build(*wb);
    engine.RecalculateAll(*wb);
    EXPECT_EQ(Num("B1"), 10);
    SetNumber("A5", 11);
    EXPECT_TRUE(engine.CellChanged(*wb, Key("A5")));
    EXPECT_EQ(Num("B1"), 20);
    EXPECT_EQ(Num("B2"), 20);
    // A cell no formula refers to changes nothing.
    SetNumber("H9", 1);
    EXPECT_FALSE(engine.CellChanged(*wb, Key("H9")));
}

TEST_F(Recalc, CirclesBecomeGroupsEvaluatedOnceInKeyOrder) {
    SetNumber("A1", 0);
    SetNumber("B1", 0);
    SetFormula("A1", "=B1+1");
    SetFormula("B1", "=A1+1");
    SetFormula("C1", "=B1*10");
    engine.Build(*wb);
    const auto* a = engine.FindNode(Key("A1"));
    const auto* b = engine.FindNode(Key("B1"));
    ASSERT_TRUE(a->group && b->group);
    EXPECT_EQ(a->group, b->group);
    EXPECT_EQ(a->group->front(), Key("A1"));
    engine.RecalculateAll(*wb);
    EXPECT_EQ(Num("A1"), 1);  // with the old B1
    EXPECT_EQ(Num("B1"), 2);  // with the new A1
    EXPECT_EQ(Num("C1"), 20);
}

TEST_F(Recalc, SelfReferenceIsACircleNotACrash) {
    SetFormula("A1", "=A1+1");
    engine.Build(*wb);
    ASSERT_TRUE(engine.FindNode(Key("A1"))->group);
    engine.RecalculateAll(*wb);
    EXPECT_EQ(Num("A1"), 1);
}

TEST_F(Recalc, VolatileCellsAndTheirDependents) {
    SetFormula("A1", "=NOW()");
    SetFormula("A2", "=A1*0+1");
    SetFormula("A3", "=RAND()*0+7");
    engine.Build(*wb);
    SetNumber("A1", -5);
    SetNumber("A2", -5);
    SetNumber("A3", -5);
    SetFormula("A1", "=NOW()");
    SetFormula("A2", "=A1*0+1");
    SetFormula("A3", "=RAND()*0+7");
    engine.Build(*wb);
    engine.RecalculateVolatile();
    EXPECT_GT(Num("A1"), 40000);
    EXPECT_EQ(Num("A2"), 1);
    EXPECT_EQ(Num("A3"), -5);  // RAND is not volatile here
}

TEST_F(Recalc, LargeChangedRegionsRecalculateEverything) {
    SetNumber("A1", 1);
    SetFormula("B1", "=A1+1");
    engine.Build(*wb);
    SetNumber("A1", 5);
    CellRangeCollection ranges;
    ranges.Add(TCellRangeEx(TCellRange(0, 0, 99, 9), Sheet(), Sheet()));
    EXPECT_TRUE(engine.RangesChanged(*wb, ranges));
    EXPECT_EQ(Num("B1"), 6);
}

TEST_F(Recalc, FormulaCellChangedKeepsTheGraphCurrent) {
    SetNumber("A1", 1);
    SetFormula("B1", "=A1+1");
    SetFormula("C1", "=SUM(D1:D5)");
    engine.Build(*wb);
    engine.RecalculateAll(*wb);
    // A formula entered after B1's precedent holds one: one level higher.
    Enter("A1", "=7");
    Enter("B2", "=B1+1");
    EXPECT_EQ(Level("B1"), 1);
    EXPECT_EQ(Level("B2"), 2);
    EXPECT_EQ(Num("B2"), 9);
    // A formula entered inside a summed area makes the SUM its dependent.
    Enter("D3", "=B2*2");
    EXPECT_EQ(Num("C1"), 18);
    Change("A1", 1);
    EXPECT_EQ(Num("C1"), 6);
    // Removing a formula keeps the node, without formula and level.
    SetNumber("B2", 0);
    TCellData d(1, 1);
    Sheet()->GetCell(d);
    d.m_nFormula = -1;
    Sheet()->SetCell(d);
    engine.FormulaCellChanged(Key("B2"));
    ASSERT_NE(engine.FindNode(Key("B2")), nullptr);
    EXPECT_FALSE(engine.FindNode(Key("B2"))->hasFormula);
    EXPECT_EQ(Level("B2"), -1);
    EXPECT_EQ(Level("D3"), 0);
}

TEST_F(Recalc, EnteringAFormulaThatClosesACircleGroupsIt) {
    SetFormula("A1", "=B1+1");
    engine.Build(*wb);
    Enter("B1", "=A1+1");
    ASSERT_TRUE(engine.FindNode(Key("A1"))->group);
    Enter("B1", "=1");
    EXPECT_FALSE(engine.FindNode(Key("A1"))->group);
    EXPECT_EQ(Num("A1"), 2);
}

TEST_F(Recalc, CallsWithoutAnImplementationKeepTheirFileValueUntilAPrecedentChanges) {
    SetNumber("A1", 3);
    SetFormula("B1", "=COUNTIF(A1:A3,\">2\")");
    SetValue("B1", TCellValue::Number(1));  // the value the file stored
    SetFormula("C1", "=B1*10");
    engine.Build(*wb);
    engine.RecalculateAll(*wb);
    EXPECT_EQ(Num("B1"), 1);
    EXPECT_EQ(Num("C1"), 10);
    Change("A2", 5);
    EXPECT_EQ(CellValue("B1").m_nType, kValueError);
    EXPECT_EQ(CellValue("B1").m_nError, kCellErrName);
}

TEST_F(Recalc, UnreadableFormulasDoNotStopTheBuild) {
    TCellFormula bad;
    bad.Tokens() = {0x24, 0x00};  // cut short
    PutFormula("A1", bad);
    TCellFormula unknown;
    unknown.Tokens() = {0x41, 0x5E, 0x01};  // function 350 without implementation
    PutFormula("A2", unknown);
    SetFormula("A3", "=1+1");
    engine.Build(*wb);
    engine.RecalculateAll(*wb);
    EXPECT_EQ(Num("A3"), 2);
    EXPECT_EQ(CellValue("A1").m_nError, kCellErrGeneric);
}

TEST_F(Recalc, AColumnLongChainLevelsAndEvaluatesWithoutDeepRecursion) {
    SetNumber("A1", 1);
    for (int r = 1; r < 65536; ++r) {
        TCellFormula f;
        f.Tokens() = {0x44, static_cast<uint8_t>((r - 1) & 0xFF), static_cast<uint8_t>((r - 1) >> 8), 0x00, 0xC0,
                      0x1E, 0x01, 0x00, 0x03};  // the cell above + 1
        int32_t index = wb->GetFormulas().Add(new TCellFormula(f));
        TCellData d(r, 0);
        d.m_nFormula = index;
        Sheet()->SetCell(d);
    }
    engine.Build(*wb);
    engine.RecalculateAll(*wb);
    TCellData last(65535, 0);
    Sheet()->GetCell(last);
    EXPECT_EQ(last.m_value.m_dNumber, 65536);
    EXPECT_EQ(engine.FindNode(TCellRefEx(65535, 0, Sheet()))->level, 65534);
    Change("A1", 2);
    Sheet()->GetCell(last);
    EXPECT_EQ(last.m_value.m_dNumber, 65537);
}

class CountingFunctor : public TL_RecalcEngine::CellFunctor {
public:
    void operator()(const TCellRefEx& cell) override { cells.push_back(cell); }
    std::vector<TCellRefEx> cells;
};

TEST_F(Recalc, ForEachDependentAndSheetRemoval) {
    SetFormula("B1", "=A1");
    SetFormula("B2", "=SUM(A1:A3)");
    SetFormula("A1", "=1", 1);
    SetFormula("B3", "=Data!A1+1");
    engine.Build(*wb);
    CellRangeCollection ranges;
    ranges.Add(TCellRangeEx(TCellRange(0, 0, 0, 0), Sheet(), Sheet()));
    CountingFunctor f;
    engine.ForEachDependent(ranges, f);
    EXPECT_EQ(f.cells.size(), 2u);
    engine.SheetRemoved(*wb, 1);
    EXPECT_EQ(engine.FindNode(Key("A1", 1)), nullptr);
    EXPECT_EQ(Level("B3"), -1);
    engine.ResolvePending(*wb);
    EXPECT_EQ(Level("B3"), 0);
}

}  // namespace
}  // namespace formula_test

namespace formula_test {
namespace {

// Replacing regions in place leaves the graph as a rebuild from the cells
// would: the same levels, every dependent a rebuild lists, and right values.
TEST_F(Recalc, CellsReplacedKeepsTheGraphAsARebuildWould) {
    SetNumber("A1", 1);
    SetFormula("A2", "=A1+1");
    SetFormula("B1", "=A2*2");
    SetFormula("C1", "=SUM(A1:B2)");
    SetFormula("C2", "=C1+B2");
    SetFormula("D1", "=B1+1");
    SetFormula("D2", "=C2+D1");
    engine.Build(*wb);
    engine.RecalculateAll(*wb);
    EXPECT_EQ(Num("D2"), 12);

    // A2 loses its formula, B2 gains one: A2:B2 replaced at once.
    TCellRefEx a2 = Key("A2");
    TCellData d(a2.m_nRow, a2.m_nCol);
    Sheet()->GetCell(d);
    d.m_nFormula = -1;
    d.m_value = TCellValue::Number(5);
    Sheet()->SetCell(d);
    SetFormula("B2", "=A1*3");
    CellRangeCollection ranges;
    ranges.Add(TCellRangeEx(TCellRange(1, 0, 1, 1), Sheet(), Sheet()));
    const size_t nodesBefore = engine.NodeCount();
    engine.CellsReplaced(ranges);
    EXPECT_GE(engine.NodeCount(), nodesBefore);  // no rebuild dropped a node

    TL_DependencyRecalcEngine rebuilt;
    rebuilt.Build(*wb);
    for (const char* a1 : {"A1", "A2", "B1", "B2", "C1", "C2", "D1", "D2"}) {
        SCOPED_TRACE(a1);
        const auto* fresh = rebuilt.FindNode(Key(a1));
        const auto* kept = engine.FindNode(Key(a1));
        if (!fresh) continue;
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->hasFormula, fresh->hasFormula);
        if (fresh->hasFormula) EXPECT_EQ(kept->level, fresh->level);
        for (const TCellRefEx& dep : fresh->dependents)
            EXPECT_NE(std::find(kept->dependents.begin(), kept->dependents.end(), dep), kept->dependents.end());
    }
    EXPECT_EQ(Level("B2"), 0);
    EXPECT_EQ(Level("C1"), 1);  // after B2, now a formula inside its area

    engine.RangesChanged(*wb, ranges);
    // A1 2, A2 5, B1 10, B2 6: C1 23, C2 29, D1 11, D2 40.
    Change("A1", 2);
    EXPECT_EQ(Num("B2"), 6);
    EXPECT_EQ(Num("C1"), 23);
    EXPECT_EQ(Num("C2"), 29);
    EXPECT_EQ(Num("D2"), 40);
}

TEST_F(Recalc, CellsReplacedOverMoreCellsThanNodesRebuilds) {
    SetNumber("A1", 1);
    SetFormula("B1", "=A1+1");
    engine.Build(*wb);
    SetFormula("A1", "=10");
    CellRangeCollection ranges;
    ranges.Add(TCellRangeEx(TCellRange(0, 0, 99, 9), Sheet(), Sheet()));
    engine.CellsReplaced(ranges);
    EXPECT_TRUE(engine.FindNode(Key("A1"))->hasFormula);
    EXPECT_EQ(Level("A1"), 0);
    EXPECT_EQ(Level("B1"), 1);
}

}  // namespace
}  // namespace formula_test
