// Link detection over a megabyte of mixed text, and the price of the match limits
// on a pathological "/" run, measured against PCRE2's default limits.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/core/ChRegex.h"
#include "base/core/TextLinkDetection.h"

using namespace VRN::TextUtils;

namespace {

// About 1 MB (in UTF-16 units) of words, punctuation, accented and CJK letters,
// with a link of some kind every few dozen words. Fixed seed: the same text
// every run.
const lmstring& MixedText() {
    static const lmstring text = [] {
        const char16_t* words[] = {u"the", u"quarterly", u"report", u"résumé", u"naïve", u"東京", u"Straße",
                                   u"and", u"of", u"figures", u"12.5%", u"(see", u"above)", u"—", u"total:"};
        const char16_t* links[] = {u"www.lumora.com",        u"http://example.org/a/b?x=1",
                                   u"https://secure.example.com/path/to/page", u"ftp://files.example.net/pub",
                                   u"anna.berg@example.com", u"555-1234",   u"+1 415 555 2671",
                                   u"http://192.168.1.20/admin", u"mailto:team@example.org"};
        std::mt19937 rng(20261217);
        lmstring t;
        while (t.size() < 1'000'000) {
            if (rng() % 40 == 0)
                t += links[rng() % std::size(links)];
            else
                t += words[rng() % std::size(words)];
            t += rng() % 12 == 0 ? u", " : u" ";
        }
        return t;
    }();
    return text;
}

lmstring SlashRun(size_t n) { return u"see www.ab.cd" + lmstring(std::u16string(n, u'/')) + u"<"; }

void BM_DetectLinks_MixedText(benchmark::State& state) {
    const lmstring& text = MixedText();
    size_t found = 0;
    for (auto _ : state) {
        LinkItemList links;
        DetectLinks(text, links);
        found = links.size();
        benchmark::DoNotOptimize(links.data());
    }
    state.counters["links"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_DetectLinks_MixedText)->Unit(benchmark::kMillisecond);

// Cost grows with the run until the step limit ends the attempt; from then on it
// stays flat, whatever the length.
void BM_DetectLinks_SlashRun(benchmark::State& state) {
    const lmstring text = SlashRun(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        LinkItemList links;
        DetectLinks(text, links);
        benchmark::DoNotOptimize(links.data());
    }
}
BENCHMARK(BM_DetectLinks_SlashRun)->Arg(12)->Arg(16)->Arg(20)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// The peer: one search of the web pattern with our limits and with PCRE2's
// defaults (ten million steps, no practical depth or heap bound).
void BM_WebPattern_SlashRun(benchmark::State& state) {
    ChRegex::Limits limits;
    if (state.range(1)) limits = {10'000'000, 10'000'000, 20'000'000};
    ChRegex re(FullLinkPattern(LinkPatterns()[0]), ChRegex::kUtf8, limits);
    std::string subject = "see www.ab.cd" + std::string(static_cast<size_t>(state.range(0)), '/') + "<";
    ChRegexResult result = ChRegexResult::NoMatch;
    for (auto _ : state) {
        ChRegexMatch match;
        result = re.Match(subject, 0, match);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(result == ChRegexResult::LimitHit ? "limit hit" : "searched out");
}
BENCHMARK(BM_WebPattern_SlashRun)
    ->ArgNames({"slashes", "pcre2_defaults"})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Unit(benchmark::kMillisecond);

// The worst text: a megabyte of such runs. The per-kind budget of limit-bound
// attempts keeps the whole scan to a few of them.
void BM_DetectLinks_SlashRuns_1MB(benchmark::State& state) {
    lmstring text;
    while (text.size() < 1'000'000) text += SlashRun(40);
    for (auto _ : state) {
        LinkItemList links;
        DetectLinks(text, links);
        benchmark::DoNotOptimize(links.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_DetectLinks_SlashRuns_1MB)->Unit(benchmark::kMillisecond);

}  // namespace
