#include <benchmark/benchmark.h>
#include "vossmer-layout/tree.hpp"
static void BM_Layout(benchmark::State& state) {
    for (auto _ : state) {
    }
}
BENCHMARK(BM_Layout);
