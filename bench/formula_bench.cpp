// Formula engine benchmarks: building the dependency graph and recalculating a
// column-long fill-down chain, many SUM over a whole column, and random formulas
// over a large block, fully and after one changed cell.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"
#include "sheet/formula/FormulaParser.h"
#include "sheet/functions/BuiltInFunction.h"

namespace {

using namespace VRN::TL_Engine;

struct Book {
    VRN::TL_App::WorkbookStrings strings;
    BuiltInFunctionRegistry registry;
    std::unique_ptr<CWorkbook> wb{CreateWorkbook(&strings, &registry)};
    ISpreadSheet* sheet = wb->GetSheet(0);
    TCellRef origin{0, 0};

    void Number(int32_t row, int32_t col, double v) {
        TCellData d(row, col);
        d.m_value = TCellValue::Number(v);
        sheet->SetCell(d);
    }
    void Formula(int32_t row, int32_t col, const std::string& text) {
        TCellRef cell(row, col);
        EvaluationContext ctx(&cell, sheet);
        auto* f = new TCellFormula();
        ParseFormulaInto(*f, CsString(text.c_str()), ctx, NumberTextForm::File);
        TCellData d(row, col);
        d.m_nFormula = wb->GetFormulas().Add(f);
        sheet->SetCell(d);
    }
};

std::string A1(int32_t row, int32_t col) {
    std::string s;
    int32_t c = col;
    do {
        s.insert(s.begin(), static_cast<char>('A' + c % 26));
        c = c / 26 - 1;
    } while (c >= 0);
    return s + std::to_string(row + 1);
}

void BuildChain(Book& b) {
    b.Number(0, 0, 1);
    for (int32_t r = 1; r < 65536; ++r) b.Formula(r, 0, "=" + A1(r - 1, 0) + "+1");
}

void BuildColumnSums(Book& b) {
    for (int32_t r = 0; r < 1000; ++r) b.Number(r, 0, r);
    for (int32_t r = 0; r < 1000; ++r) b.Formula(r, 1, "=SUM(A:A)+" + std::to_string(r));
}

// 100,000 cells: 1,000 rows by 100 columns; 50,000 of them random formulas over
// cells to their left, the rest numbers.
void BuildRandom(Book& b) {
    std::mt19937 rng(12345);
    for (int32_t r = 0; r < 1000; ++r)
        for (int32_t c = 0; c < 100; ++c) {
            if (c < 2 || (rng() & 1) == 0) {
                b.Number(r, c, static_cast<double>(rng() % 1000));
                continue;
            }
            auto pick = [&] { return A1(static_cast<int32_t>(rng() % 1000), static_cast<int32_t>(rng() % c)); };
            switch (rng() % 3) {
                case 0: b.Formula(r, c, "=" + pick() + "+" + pick() + "*2"); break;
                case 1: b.Formula(r, c, "=IF(" + pick() + ">500," + pick() + "," + pick() + ")"); break;
                default: b.Formula(r, c, "=SUM(" + pick() + "," + pick() + ")-1"); break;
            }
        }
}

template <void (*Fill)(Book&)>
void BM_BuildAndRecalculate(benchmark::State& state) {
    Book b;
    Fill(b);
    for (auto _ : state) {
        TL_DependencyRecalcEngine engine;
        engine.Build(*b.wb);
        engine.RecalculateAll(*b.wb);
        benchmark::DoNotOptimize(engine.NodeCount());
    }
}

template <void (*Fill)(Book&)>
void BM_OneCellChanged(benchmark::State& state) {
    Book b;
    Fill(b);
    TL_DependencyRecalcEngine engine;
    engine.Build(*b.wb);
    engine.RecalculateAll(*b.wb);
    double v = 0;
    for (auto _ : state) {
        b.Number(0, 0, ++v);
        benchmark::DoNotOptimize(engine.CellChanged(*b.wb, TCellRefEx(0, 0, b.sheet)));
    }
}

BENCHMARK(BM_BuildAndRecalculate<BuildChain>)->Name("Chain65536/BuildAndRecalculateAll")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCellChanged<BuildChain>)->Name("Chain65536/OneCellChanged")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndRecalculate<BuildColumnSums>)->Name("SumWholeColumn1000/BuildAndRecalculateAll")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCellChanged<BuildColumnSums>)->Name("SumWholeColumn1000/OneCellChanged")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndRecalculate<BuildRandom>)->Name("Random50000/BuildAndRecalculateAll")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCellChanged<BuildRandom>)->Name("Random50000/OneCellChanged")->Unit(benchmark::kMillisecond);

}  // namespace
