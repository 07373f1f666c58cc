#include <vossmer-text/measure.hpp>
#include <vossmer-text/typesetter.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace vossmer::text;

// The same fixed font folder as the tests, so figures do not depend on the machine.
const bool configured = [] {
    setenv("FONTCONFIG_FILE", FV_TEXT_TEST_FONTCONFIG, 1);
    return true;
}();

// A 60-character label.
constexpr std::string_view kLabel = "Población total: 1 234 agentes · Gini 0,31 · tribus 4 (k=6)";

Layout label(Typesetter& ts, std::string_view text) {
    return ts.layout(text, 13.0f, std::nullopt, TextAlignment::Start, 1.2f, false, std::nullopt, 400.0f,
                     false, false, 0.0f, 0.0f);
}

// Every iteration lays out a text the cache has not seen.
void BM_TextLayout_cold(benchmark::State& state) {
    Typesetter ts;
    std::string text(kLabel);
    std::uint64_t n = 0;
    for (auto _ : state) {
        text[text.size() - 2] = char('0' + n % 10);
        text[text.size() - 3] = char('A' + (n / 10) % 26);
        text[0] = char('A' + (n / 260) % 26);
        ++n;
        benchmark::DoNotOptimize(label(ts, text));
    }
}
BENCHMARK(BM_TextLayout_cold)->Name("BM_TextLayout/cold");

void BM_TextLayout_cached(benchmark::State& state) {
    Typesetter ts;
    label(ts, kLabel);
    for (auto _ : state)
        benchmark::DoNotOptimize(label(ts, kLabel));
}
BENCHMARK(BM_TextLayout_cached)->Name("BM_TextLayout/cached");

void BM_TextWidth(benchmark::State& state) {
    text_width(kLabel, 13.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(text_width(kLabel, 13.0f));
}
BENCHMARK(BM_TextWidth);

}  // namespace
