// Throughput of widening 8-bit text to UTF-16 (ChCodePageToUtf16) against
// glibc's iconv on the same bytes, for Windows-1252 and for plain widening.
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <random>
#include <vector>

#include "base/core/ChCodePage.h"

namespace {

// Western text: mostly letters and blanks, some upper-half bytes; only bytes
// that both converters map alike (iconv rejects the unassigned ones, and maps
// the later-edition euro and Z-caron that the engines leave unmapped).
std::vector<uint8_t> WesternText(size_t n) {
    std::vector<uint8_t> pool;
    for (int b = 0x20; b < 0x7F; ++b) pool.push_back(static_cast<uint8_t>(b));
    for (int i = 0; i < 20; ++i) pool.push_back(' ');
    for (int b : {0x82, 0x85, 0x91, 0x92, 0x93, 0x94, 0x96, 0x97, 0x99, 0xA9, 0xC4, 0xD6, 0xDC, 0xE4, 0xE9, 0xF6, 0xFC})
        pool.push_back(static_cast<uint8_t>(b));
    std::mt19937 rng(1252);
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = pool[rng() % pool.size()];
    return out;
}

constexpr size_t kSize = 1 << 20;

void Widen(benchmark::State& state, int32_t codePage) {
    const auto bytes = WesternText(kSize);
    std::vector<char16_t> units(kSize);
    for (auto _ : state) {
        const int32_t n = ChCodePageToUtf16(codePage, bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                                            static_cast<int32_t>(units.size()), 1);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(units.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void Iconv(benchmark::State& state, const char* from, int32_t codePage) {
    const auto bytes = WesternText(kSize);
    std::vector<char16_t> units(kSize);
    iconv_t cd = iconv_open("UTF-16LE", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv cannot convert from this code page");
        return;
    }
    auto convert = [&]() -> bool {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        size_t inLeft = bytes.size();
        char* out = reinterpret_cast<char*>(units.data());
        size_t outLeft = units.size() * sizeof(char16_t);
        return iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    };
    // Both converters must give the same units, or the race is not fair.
    std::vector<char16_t> ours(kSize);
    ChCodePageToUtf16(codePage, bytes.data(), static_cast<int32_t>(bytes.size()), ours.data(),
                      static_cast<int32_t>(ours.size()), 1);
    if (!convert() || std::memcmp(ours.data(), units.data(), kSize * sizeof(char16_t)) != 0) {
        state.SkipWithError("iconv's units differ from ChCodePageToUtf16's");
        iconv_close(cd);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert());
        benchmark::DoNotOptimize(units.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
    iconv_close(cd);
}

void BM_Widen_Cp1252(benchmark::State& state) { Widen(state, ChCodePage::Cp1252Ansi); }
void BM_Iconv_Cp1252(benchmark::State& state) { Iconv(state, "WINDOWS-1252", ChCodePage::Cp1252Ansi); }
// Code pages that are only widened, against iconv's Latin-1, which is the same mapping.
void BM_Widen_Plain(benchmark::State& state) { Widen(state, 1251); }
void BM_Iconv_Latin1(benchmark::State& state) { Iconv(state, "ISO-8859-1", 1251); }

}  // namespace

BENCHMARK(BM_Widen_Cp1252);
BENCHMARK(BM_Iconv_Cp1252);
BENCHMARK(BM_Widen_Plain);
BENCHMARK(BM_Iconv_Latin1);
