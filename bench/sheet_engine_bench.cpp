// Spreadsheet engine benchmarks: a million numbers and a hundred thousand texts
// stored as one undoable edit and read back, with the heap the cells take set
// against the raw size of their data; undo and redo of a 10,000-cell edit.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "sheet/app/WorkbookStrings.h"
#include "sheet/engine/Commands.h"
#include "sheet/engine/DocumentRoot.h"
#include "sheet/engine/RowColumnEdits.h"
#include "sheet/engine/Workbook.h"
#include "sheet/formula/DependencyRecalcEngine.h"

// Heap accounting: every allocation carries its size in front, so the current
// and peak bytes in use are known without asking the system.
namespace heap {
std::atomic<int64_t> current{0};
std::atomic<int64_t> peak{0};
constexpr size_t kHeader = 16;

void* Allocate(size_t n) {
    void* p = std::malloc(n + kHeader);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    int64_t now = current += static_cast<int64_t>(n);
    int64_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(p) + kHeader;
}
void Release(void* q) {
    if (!q) return;
    void* p = static_cast<char*>(q) - kHeader;
    current -= static_cast<int64_t>(*static_cast<size_t*>(p));
    std::free(p);
}
}  // namespace heap

void* operator new(size_t n) { return heap::Allocate(n); }
void* operator new[](size_t n) { return heap::Allocate(n); }
void operator delete(void* p) noexcept { heap::Release(p); }
void operator delete[](void* p) noexcept { heap::Release(p); }
void operator delete(void* p, size_t) noexcept { heap::Release(p); }
void operator delete[](void* p, size_t) noexcept { heap::Release(p); }

namespace {

using namespace VRN::TL_Engine;

constexpr int32_t kNumberCells = 1000000;
constexpr int32_t kTextCells = 100000;
constexpr int32_t kColumns = 16;

// Numbers over rows x 16 columns, then texts in the next 16 columns.
class FillOperation : public TL_Operation {
public:
    FillOperation(int32_t numbers, int32_t texts) : m_nNumbers(numbers), m_nTexts(texts) {}
    void Apply(CWorkbook& wb, TL_CompoundCommand& cc) override {
        for (int32_t i = 0; i < m_nNumbers; ++i) {
            TCellData d(i / kColumns, i % kColumns);
            d.m_value = TCellValue::Number(i * 0.5);
            ExecuteCommand(wb, cc, new TL_Command_SetCell(0, d));
        }
        for (int32_t i = 0; i < m_nTexts; ++i) {
            TCellData d(i / kColumns, kColumns + i % kColumns);
            std::string text = "text " + std::to_string(i);
            d.m_value = TCellValue::String(addString(wb, cc, CsString(text.c_str())));
            ExecuteCommand(wb, cc, new TL_Command_SetCell(0, d));
        }
    }
    // The data itself: 8 bytes a number, the UTF-16 units of every text.
    int64_t RawBytes() const {
        int64_t bytes = int64_t(m_nNumbers) * 8;
        for (int32_t i = 0; i < m_nTexts; ++i) bytes += int64_t(("text " + std::to_string(i)).size()) * 2;
        return bytes;
    }

private:
    int32_t m_nNumbers;
    int32_t m_nTexts;
};

struct Document {
    VRN::TL_App::WorkbookStrings strings;
    TL_DependencyRecalcEngine engine;
    std::unique_ptr<Tallyra_DOM> dom;
    Document() : dom(new Tallyra_DOM(&strings, &engine)) { dom->NewWorkbook(); }
};

double ReadBack(CWorkbook& wb, int32_t numbers, int32_t texts) {
    ISpreadSheet& sheet = *wb.GetSheet(0);
    double sum = 0;
    for (int32_t i = 0; i < numbers; ++i) {
        TCellData d(i / kColumns, i % kColumns);
        if (sheet.GetCell(d)) sum += d.m_value.m_dNumber;
    }
    for (int32_t i = 0; i < texts; ++i) {
        TCellData d(i / kColumns, kColumns + i % kColumns);
        if (sheet.GetCell(d)) sum += wb.GetStringTable().GetString(d.m_value.m_nString)->GetLength();
    }
    return sum;
}

void BM_FillAndReadBack(benchmark::State& state) {
    int64_t heapPerCell = 0, raw = 0, cellsAlone = 0;
    for (auto _ : state) {
        int64_t before = heap::current.load();
        heap::peak = before;
        Document doc;
        FillOperation fill(kNumberCells, kTextCells);
        doc.dom->ExecuteOperation(fill, nullptr);
        benchmark::DoNotOptimize(ReadBack(*doc.dom->GetWorkbook(), kNumberCells, kTextCells));
        raw = fill.RawBytes();
        heapPerCell = heap::peak.load() - before;
        doc.dom->GetHistory().Clear();
        cellsAlone = heap::current.load() - before;
    }
    state.counters["raw_MB"] = double(raw) / 1e6;
    state.counters["peak_heap_MB"] = double(heapPerCell) / 1e6;
    state.counters["peak_over_raw"] = double(heapPerCell) / double(raw);
    // Without the history that keeps the fill undoable.
    state.counters["cells_heap_MB"] = double(cellsAlone) / 1e6;
}
BENCHMARK(BM_FillAndReadBack)->Unit(benchmark::kMillisecond)->Iterations(1);

// The stored cells alone, without the history that keeps the edit undoable.
void BM_ReadBackOnly(benchmark::State& state) {
    Document doc;
    FillOperation fill(kNumberCells, kTextCells);
    doc.dom->ExecuteOperation(fill, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(ReadBack(*doc.dom->GetWorkbook(), kNumberCells, kTextCells));
    state.SetItemsProcessed(state.iterations() * (kNumberCells + kTextCells));
}
BENCHMARK(BM_ReadBackOnly)->Unit(benchmark::kMillisecond);

void BM_UndoRedo10000Cells(benchmark::State& state) {
    Document doc;
    FillOperation fill(10000, 0);
    doc.dom->ExecuteOperation(fill, nullptr);
    for (auto _ : state) {
        doc.dom->Undo();
        doc.dom->Redo();
    }
    state.SetItemsProcessed(state.iterations() * 2 * 10000);
}
BENCHMARK(BM_UndoRedo10000Cells)->Unit(benchmark::kMillisecond);

// A row inserted at the top of 100,000 numbers moves every cell through commands.
void BM_InsertRowAbove100000Cells(benchmark::State& state) {
    Document doc;
    FillOperation fill(100000, 0);
    doc.dom->ExecuteOperation(fill, nullptr);
    ISpreadSheet* sheet = doc.dom->GetWorkbook()->GetSheet(0);
    for (auto _ : state) {
        TL_Operation_InsertRow insert(0, 1, 0, sheet, &doc.engine);
        doc.dom->ExecuteOperation(insert, nullptr);
        doc.dom->Undo();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_InsertRowAbove100000Cells)->Unit(benchmark::kMillisecond);

// Deleting the first column empties the last one cell by cell, top to bottom.
void BM_DeleteFirstColumnOf100000Cells(benchmark::State& state) {
    Document doc;
    FillOperation fill(100000, 0);
    doc.dom->ExecuteOperation(fill, nullptr);
    ISpreadSheet* sheet = doc.dom->GetWorkbook()->GetSheet(0);
    for (auto _ : state) {
        TL_Operation_DeleteColumn remove(0, 1, sheet, &doc.engine);
        doc.dom->ExecuteOperation(remove, nullptr);
        doc.dom->Undo();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DeleteFirstColumnOf100000Cells)->Unit(benchmark::kMillisecond);

}  // namespace
