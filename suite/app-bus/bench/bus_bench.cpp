/*
 * Measures publishing one event to 1, 8 or 64 subscribers. Each round publishes once, then every
 * subscription takes its copy without waiting, so the timed work is fan-out plus receipt.
 */
#include <app-bus/bus.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One publication fanned out to N subscribers that drain after each round.
void BM_PublishCommand(benchmark::State& state) {
    const appbus::Bus bus;
    // Held for the whole run; a dropped subscription would be forgotten at the next publication
    // and stop receiving.
    std::vector<appbus::Subscription> subs;
    for (int i = 0; i < state.range(0); ++i)
        subs.push_back(bus.subscribe());
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.publish(appbus::CommandChosen{"florvane", "sim.toggleplay"}));
        for (auto& sub : subs)
            benchmark::DoNotOptimize(sub.try_recv());
    }
    // One item per delivered copy: 1000 iterations with 8 subscribers report 8000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PublishCommand)->Arg(1)->Arg(8)->Arg(64);

// The menu event deep-copies a whole standard menu bar per subscriber.
void BM_PublishMenu(benchmark::State& state) {
    const appbus::Bus bus;
    std::vector<appbus::Subscription> subs;
    for (int i = 0; i < state.range(0); ++i)
        subs.push_back(bus.subscribe());
    // Built once outside the loop, so only its copies are timed.
    const appbus::AppMenu menu = appbus::AppMenu::standard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bus.publish(appbus::MenuPublished{"florvane", menu}));
        for (auto& sub : subs)
            benchmark::DoNotOptimize(sub.try_recv());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PublishMenu)->Arg(1)->Arg(8);

}  // namespace
