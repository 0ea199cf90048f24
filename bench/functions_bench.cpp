// Worksheet functions and the number-format renderer: a million SUM and DATE
// calls through the registry, VLOOKUP down a 10,000-row table (exact and
// approximate), a million numbers formatted under one code, and date texts read
// under the locale's patterns.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/ISpreadSheet.h"
#include "sheet/engine/NewWorkbook.h"
#include "sheet/engine/Pools.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/FormulaTokens.h"
#include "sheet/functions/BuiltInFunction.h"
#include "sheet/functions/DateText.h"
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

// Ten thousand different date texts, read once each: ones the locale's short
// pattern reads, ones only the fixed forms read after every pattern has refused
// them, and ones that are no date; then one text read ten thousand times.
static std::vector<CsString> DateTexts(const char* form) {
    std::vector<CsString> texts;
    char buf[64];
    for (int i = 0; texts.size() < 10000; ++i) {
        std::snprintf(buf, sizeof buf, form, i % 12 + 1, i / 12 % 28 + 1, 2000 + i / 336);
        texts.emplace_back(buf);
    }
    return texts;
}
static void ReadDateTexts(benchmark::State& state, const std::vector<CsString>& texts) {
    for (auto _ : state) {
        for (const CsString& t : texts) {
            double serial = 0;
            benchmark::DoNotOptimize(TextToDateSerial(t, 1900, serial));
        }
    }
}
static void BM_DateTextLocalePattern(benchmark::State& state) { ReadDateTexts(state, DateTexts("%d/%d/%d")); }
BENCHMARK(BM_DateTextLocalePattern)->Unit(benchmark::kMillisecond);
static void BM_DateTextFixedForm(benchmark::State& state) { ReadDateTexts(state, DateTexts("%3$d-%1$02d-%2$02d")); }
BENCHMARK(BM_DateTextFixedForm)->Unit(benchmark::kMillisecond);
static void BM_DateTextRefused(benchmark::State& state) { ReadDateTexts(state, DateTexts("%d apples %d of %d")); }
BENCHMARK(BM_DateTextRefused)->Unit(benchmark::kMillisecond);
static void BM_DateTextRepeated(benchmark::State& state) {
    ReadDateTexts(state, std::vector<CsString>(10000, CsString("3/14/2024")));
}
BENCHMARK(BM_DateTextRepeated)->Unit(benchmark::kMillisecond);

// VLOOKUP in a table of 10,000 rows: ascending keys in A, values in B, the call
// in D1. The exact search finds the last key; the approximate one looks for a
// key between two rows, so it scans the column twice.
static void LookupInTenThousandRows(benchmark::State& state, double key, bool approximate) {
    VRN::TL_App::WorkbookStrings strings;
    BuiltInFunctionRegistry registry;
    std::unique_ptr<CWorkbook> book(CreateWorkbook(&strings, &registry));
    ISpreadSheet* sheet = book->GetSheet(0);
    constexpr int kRows = 10000;
    for (int r = 0; r < kRows; ++r) {
        TCellData key(r, 0), value(r, 1);
        key.m_value = TCellValue::Number(r * 2);
        value.m_value = TCellValue::Number(r * 0.5);
        sheet->SetCell(key);
        sheet->SetCell(value);
    }
    std::vector<OperandToken*> args = {new tNum(key), new tArea(0, 0, kRows - 1, 1), new tNum(2),
                                       new tBool(approximate)};
    TCellRef cell(0, 3);
    EvaluationContext context(&cell, sheet);
    BuiltInFunction& f = registry.GetFunction(102);
    for (auto _ : state) {
        std::unique_ptr<OperandToken> r(f.Evaluate(args.data(), args.data() + args.size(), context));
        benchmark::DoNotOptimize(r.get());
    }
    for (auto* a : args) delete a;
}

static void BM_VlookupExact(benchmark::State& state) { LookupInTenThousandRows(state, 19998, false); }
BENCHMARK(BM_VlookupExact)->Unit(benchmark::kMillisecond);

static void BM_VlookupApproximate(benchmark::State& state) { LookupInTenThousandRows(state, 19997, true); }
BENCHMARK(BM_VlookupApproximate)->Unit(benchmark::kMillisecond);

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
