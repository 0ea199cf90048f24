// Worksheet functions and the number-format renderer: a million SUM and DATE
// calls through the registry, and a million numbers formatted under one code.
#include <benchmark/benchmark.h>

#include <memory>

#include "sheet/engine/Pools.h"
#include "sheet/formula/FormulaTokens.h"
#include "sheet/functions/BuiltInFunction.h"
#include "sheet/numberformat/NumberFormatRenderer.h"

using namespace VRN::TL_Engine;
using namespace VRN::TL_Engine::FormulaEvaluation;

static void CallMillion(benchmark::State& state, int32_t biff, std::vector<OperandToken*> args) {
    BuiltInFunctionRegistry registry;
    BuiltInFunction& f = registry.GetFunction(biff);
    EvaluationContext context(nullptr, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i) {
            std::unique_ptr<OperandToken> r(f.Evaluate(args.data(), args.data() + args.size(), context));
            benchmark::DoNotOptimize(r.get());
        }
    }
    for (auto* a : args) delete a;
}

static void BM_Sum(benchmark::State& state) { CallMillion(state, 4, {new tNum(1.5), new tNum(2.5), new tBool(true)}); }
BENCHMARK(BM_Sum)->Unit(benchmark::kMillisecond);

static void BM_Date(benchmark::State& state) { CallMillion(state, 65, {new tNum(2023), new tNum(3), new tNum(15)}); }
BENCHMARK(BM_Date)->Unit(benchmark::kMillisecond);

static void BM_FormatNumbers(benchmark::State& state) {
    ExcelContentFormat format(200, CsString("#,##0.00;[Red]-#,##0.00"));
    FormatRenderContext context;
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i) {
            auto text = formatValueWithFormatCode(context, TCellValue::Number(i * 1.37 - 5000), format, false);
            benchmark::DoNotOptimize(text.get());
        }
    }
}
BENCHMARK(BM_FormatNumbers)->Unit(benchmark::kMillisecond);
