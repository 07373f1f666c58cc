#include <vossmer-text/measure.hpp>
#include <vossmer-text/typesetter.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace vossmer::text;

// A 60-character label.
constexpr std::string_view kLabel = "Población total: 1 234 agentes · Gini 0,31 · tribus 4 (k=16)";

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

// Every iteration lays out words never seen before, so the word shaping cache
// cannot help either: the cost of shaping the whole label.
void BM_TextLayout_cold_unseen_words(benchmark::State& state) {
    Typesetter ts;
    std::string text(kLabel);
    std::uint64_t n = 0;
    for (auto _ : state) {
        // Stamp a counter into the first letters of every word.
        std::uint64_t v = n++;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((i == 0 || text[i - 1] == ' ') && text[i] >= 'a' && text[i] <= 'z') {
                text[i] = char('a' + v % 26);
                if (i + 1 < text.size() && text[i + 1] >= 'a' && text[i + 1] <= 'z')
                    text[i + 1] = char('a' + (v / 26) % 26);
                if (i + 2 < text.size() && text[i + 2] >= 'a' && text[i + 2] <= 'z')
                    text[i + 2] = char('a' + (v / 676) % 26);
            }
        }
        benchmark::DoNotOptimize(label(ts, text));
    }
}
BENCHMARK(BM_TextLayout_cold_unseen_words)->Name("BM_TextLayout/cold_unseen_words");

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

// A paragraph wrapped at 300 px, never the same text twice.
void BM_TextLayout_paragraph(benchmark::State& state) {
    Typesetter ts;
    std::string text = "0000000000 ";
    for (int i = 0; i < 8; ++i)
        text += "La simulación avanza un tick cada noventa milisegundos y reparte energía. ";
    std::uint64_t n = 0;
    for (auto _ : state) {
        // A fresh number in the first word: never a hit in the shape cache.
        const std::string stamp = std::to_string(n++);
        text.replace(0, stamp.size(), stamp);
        benchmark::DoNotOptimize(ts.layout(text, 13.0f, 300.0f, TextAlignment::Justify, 1.2f, false,
                                           std::nullopt, 400.0f, false, false, 0.0f, 0.0f));
    }
    state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_TextLayout_paragraph)->Name("BM_TextLayout/paragraph");

// A list row's text clamped to one line with an ellipsis in a 200 px box: one
// that fits, a sentence cut at the end of its line, and one long word cut
// inside it. The shape cache is warm, as for a row laid out again every frame.
void BM_TextLayout_clamped(benchmark::State& state) {
    constexpr std::string_view kTexts[] = {
        "·  iglesia",
        "·  Consejo Supremo de la República Federal de los Valles",
        "·  ConsejoSupremoDeLaRepublicaFederalDeLosValles0123456789ABCDE",
    };
    const std::string_view text = kTexts[state.range(0)];
    Typesetter ts;
    const auto clamped = [&] {
        return ts.layout_clamped(text, 12.0f, 200.0f, TextAlignment::Start, 1.2f, false, std::nullopt, 400.0f,
                                 1, true, false, false, 0.0f, 0.0f, false, "", "", 200.0f);
    };
    state.SetLabel(std::string(clamped().text()));
    for (auto _ : state)
        benchmark::DoNotOptimize(clamped());
}
BENCHMARK(BM_TextLayout_clamped)->Name("BM_TextLayout/clamped")->DenseRange(0, 2);

// What a window or a measuring thread pays once for its typesetter.
void BM_TypesetterNew(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Typesetter{});
}
BENCHMARK(BM_TypesetterNew)->Unit(benchmark::kMicrosecond);

}  // namespace
