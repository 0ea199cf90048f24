// CsString against std::u16string on the same text: appending words to one
// string (CsString grows 64 units at a time, so long strings pay for it),
// building short cell-sized strings, unit-by-unit appends and equality tests.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/core/CsString.h"

namespace {

// Deterministic words of 1 to 24 units, Latin and a few non-ASCII units.
const std::vector<std::u16string>& Words() {
    static const std::vector<std::u16string> words = [] {
        std::mt19937 rng(42);
        std::vector<std::u16string> out;
        for (int i = 0; i < 4096; ++i) {
            std::u16string w;
            int len = 1 + static_cast<int>(rng() % 24);
            for (int j = 0; j < len; ++j) {
                unsigned r = rng() % 100;
                w += r < 90 ? static_cast<char16_t>(u'a' + rng() % 26) : static_cast<char16_t>(0x00C0 + rng() % 64);
            }
            out.push_back(w);
        }
        return out;
    }();
    return words;
}

// Words appended until the string holds state.range(0) units.
void BM_CsStringAppendWords(benchmark::State& state) {
    const auto& words = Words();
    const size_t target = static_cast<size_t>(state.range(0));
    size_t units = 0;
    for (auto _ : state) {
        CsString s;
        for (size_t i = 0; s.GetCount() < target; ++i) {
            const std::u16string& w = words[i % words.size()];
            s.Append(w.data(), static_cast<uint32_t>(w.size()));
        }
        units += s.GetCount();
        benchmark::DoNotOptimize(s.GetBuffer());
    }
    state.SetItemsProcessed(static_cast<int64_t>(units));
}
BENCHMARK(BM_CsStringAppendWords)->Arg(64)->Arg(1024)->Arg(16384)->Arg(262144);

void BM_U16StringAppendWords(benchmark::State& state) {
    const auto& words = Words();
    const size_t target = static_cast<size_t>(state.range(0));
    size_t units = 0;
    for (auto _ : state) {
        std::u16string s;
        for (size_t i = 0; s.size() < target; ++i) s.append(words[i % words.size()]);
        units += s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(units));
}
BENCHMARK(BM_U16StringAppendWords)->Arg(64)->Arg(1024)->Arg(16384)->Arg(262144);

// One short string per word, as cell texts and record names are made.
void BM_CsStringShortStrings(benchmark::State& state) {
    const auto& words = Words();
    for (auto _ : state) {
        for (const std::u16string& w : words) {
            CsString s;
            s.Append(w.data(), static_cast<uint32_t>(w.size()));
            benchmark::DoNotOptimize(s.GetBuffer());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_CsStringShortStrings);

void BM_U16StringShortStrings(benchmark::State& state) {
    const auto& words = Words();
    for (auto _ : state) {
        for (const std::u16string& w : words) {
            std::u16string s(w.data(), w.size());
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_U16StringShortStrings);

void BM_CsStringAppendUnit(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        CsString s;
        for (size_t i = 0; i < n; ++i) s.Append(static_cast<char16_t>(u'a' + i % 26));
        benchmark::DoNotOptimize(s.GetBuffer());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_CsStringAppendUnit)->Arg(256)->Arg(16384);

void BM_U16StringAppendUnit(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::u16string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'a' + i % 26));
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_U16StringAppendUnit)->Arg(256)->Arg(16384);

// Equality of every word with an equal copy and with its neighbour.
void BM_CsStringCompare(benchmark::State& state) {
    const auto& words = Words();
    std::vector<CsString> a, b;
    for (const auto& w : words) {
        a.emplace_back(w.data(), static_cast<uint32_t>(w.size()));
        b.emplace_back(w.data(), static_cast<uint32_t>(w.size()));
    }
    for (auto _ : state) {
        size_t equal = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            equal += a[i] == b[i];
            equal += a[i] == b[(i + 1) % b.size()];
        }
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * words.size()));
}
BENCHMARK(BM_CsStringCompare);

void BM_U16StringCompare(benchmark::State& state) {
    const auto& words = Words();
    std::vector<std::u16string> a(words), b(words);
    for (auto _ : state) {
        size_t equal = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            equal += a[i] == b[i];
            equal += a[i] == b[(i + 1) % b.size()];
        }
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * words.size()));
}
BENCHMARK(BM_U16StringCompare);

}  // namespace
