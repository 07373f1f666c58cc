/*
 * Measures the localization code: parsing the first embedded catalog, a first lookup in a fresh
 * Localizer, and repeated lookups through the process-wide localizer with arguments, without them
 * and for an unknown id. The lookup benchmarks set "es-PE" before timing, and ThreadRange(1, 4)
 * runs them on 1, 2 and 4 threads sharing that one localizer.
 */
#include <benchmark/benchmark.h>

#include "tresk-localize/catalogs.hpp"
#include "tresk-localize/fluent.hpp"
#include "tresk-localize/localize.hpp"

namespace {

void BM_ParseCatalog(benchmark::State& state) {
    const std::string_view text = tresk::embedded_catalogs()[0].text;
    for (auto _ : state)
        benchmark::DoNotOptimize(tresk::fluent::parse(text));
    // Each iteration parses the whole catalog, so the reported rate is catalog bytes parsed per
    // second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseCatalog);

// The first lookup of a fresh state: builds the "es-PE" bundle.
void BM_FirstLookup(benchmark::State& state) {
    for (auto _ : state) {
        // A new Localizer per iteration starts with an empty cache, so every iteration pays for
        // building the bundle.
        tresk::Localizer localizer;
        benchmark::DoNotOptimize(localizer.t("florvane-btn-pause"));
    }
}
BENCHMARK(BM_FirstLookup);

void BM_Lookup(benchmark::State& state) {
    // The locale is set outside the timed loop, so iterations time only the lookup in an already
    // built bundle.
    if (!tresk::process_localizer().set_locale("es-PE")) state.SkipWithError("es-PE no carga");
    for (auto _ : state)
        benchmark::DoNotOptimize(tresk::t("florvane-stat-population"));
}
BENCHMARK(BM_Lookup)->ThreadRange(1, 4);

void BM_LookupWithArguments(benchmark::State& state) {
    if (!tresk::process_localizer().set_locale("es-PE")) state.SkipWithError("es-PE no carga");
    for (auto _ : state)
        benchmark::DoNotOptimize(tresk::t_args("florvane-status-line", {{"epoch", "2"}, {"tick", "5678"}}));
}
BENCHMARK(BM_LookupWithArguments)->ThreadRange(1, 4);

void BM_LookupUnknownId(benchmark::State& state) {
    if (!tresk::process_localizer().set_locale("es-PE")) state.SkipWithError("es-PE no carga");
    for (auto _ : state)
        benchmark::DoNotOptimize(tresk::t("no-such-message-id"));
}
BENCHMARK(BM_LookupUnknownId);

}  // namespace
