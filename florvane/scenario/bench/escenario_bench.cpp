/*
 * Benchmarks writing an Escenario to JSON text and reading it back, reporting bytes processed per
 * second. Both build the same 40-concept scenario. The read benchmark writes its input text once,
 * outside the timed loop, so only parsing is measured.
 */
#include <florvane-scenario/escenario.hpp>

#include <benchmark/benchmark.h>

#include <florvane-core/start_params.hpp>

namespace florvane {
namespace {

// A scenario of the size the application saves: parameters, weights and a few
// dozen concepts with hacks and persuasions.
Escenario typical_escenario() {
    Escenario e;
    e.params = start_params();
    e.weights = ZWeights{1.0f, 0.25f, 0.0f, 0.5f, -0.3f};
    // Odd i gets a hack, 20 concepts in all. Multiples of 3 get a persuasion: 0, 3, …, 39, which
    // is 14 concepts.
    for (int i = 0; i < 40; ++i) {
        Concepto c;
        c.id = "concepto-" + std::to_string(i);
        c.sprite_id = static_cast<std::uint32_t>(i % 8);
        c.pos_x = 3.5f * static_cast<float>(i);
        c.pos_y = 240.0f - 1.25f * static_cast<float>(i);
        c.radius = 10.0f;
        c.mods = {-0.05f, 0.4f, 0.1f, 0.0f};
        if (i % 2) c.hack = BehaviorHack{trigger::EnergiaBajo{18.0f}, 2, 40};
        if (i % 3 == 0) c.persuasion = Persuasion{{0.9f, 0.1f, 0.5f, 0.2f}, 0.01f};
        e.conceptos.add(c);
    }
    return e;
}

void BM_WriteEscenario(benchmark::State& state) {
    const Escenario e = typical_escenario();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = to_json_text(e);
        // The text sizes are summed across iterations to give the throughput.
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteEscenario);

void BM_ReadEscenario(benchmark::State& state) {
    const std::string text = to_json_text(typical_escenario());
    for (auto _ : state) {
        auto e = from_json_text<Escenario>(text);
        benchmark::DoNotOptimize(e);
    }
    // Every iteration parses the same text, so the bytes processed are its size times the number
    // of iterations.
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_ReadEscenario);

}  // namespace
}  // namespace florvane
