// What one frame of the main window costs, headless at 1120 × 720 on the
// software adapter (the test GPU stack's scripted surface) with a 500-node
// view: the full path after `invalidar_render` with an unchanged model, the
// full path after a message that changes one label, and the fast path, each
// waiting for the GPU at the end of the frame. Goals: the fast path at most a
// fifth of the unchanged full path; the changed-label full path at most 8 ms.
//
// BM_FirstFrame starts the demo under the X server named by DISPLAY (with
// VOSSMER_TIMING) and reports the time from "run:entrada" to "primer-present";
// goal: at most 300 ms.
#include "suite-base/alloc_counter.hpp"

#include <vossmer-ui-testing/child_process.hpp>
#include <vossmer-ui-testing/screenshot.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <vossmer-compositor/view.hpp>

#include <benchmark/benchmark.h>

#include <suite-testing/temp_env.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace vossmer;
using namespace vossmer::ui;
using namespace std::chrono_literals;

struct BenchMsg {
    int changed = 0;
};

struct BenchModel {
    int changed = 0;
};

using View = compositor::View<BenchMsg>;

// A column of `rows` rows of 9 labels each (ten nodes a row, and the root):
// the first label shows the model's counter.
struct BenchApp {
    using Model = BenchModel;
    using Msg = BenchMsg;
    static inline std::size_t rows = 50;

    static Model init(const Handle<Msg>&) { return {}; }
    static Model update(Model model, Msg msg, const Handle<Msg>&) {
        model.changed = msg.changed;
        return model;
    }
    static View view(const Model& model) {
        const auto ink = raster::Color::rgba8(230, 232, 236);
        View root;
        root.attrs.style.size = {layout::Dimension::percent(1.0f), layout::Dimension::percent(1.0f)};
        root.attrs.style.flex_direction = layout::FlexDirection::column;
        root.attrs.background = raster::Color::rgba8(24, 26, 32);
        root.child_views.reserve(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            View row;
            row.attrs.style.size.height = layout::Dimension::length(14);
            row.attrs.background =
                (r % 2 == 0) ? raster::Color::rgba8(40, 44, 56) : raster::Color::rgba8(48, 52, 64);
            row.child_views.reserve(9);
            for (std::size_t c = 0; c < 9; ++c) {
                View label;
                label.attrs.style.size.width = layout::Dimension::length(120);
                const std::string text = (r == 0 && c == 0) ? "cuenta " + std::to_string(model.changed)
                                                            : "celda " + std::to_string(r * 9 + c);
                label.attrs.text =
                    compositor::text_aligned_spec(text, 11.0f, ink, text::TextAlignment::Start);
                row.child_views.push_back(std::move(label));
            }
            root.child_views.push_back(std::move(row));
        }
        return root;
    }
    static std::optional<View> view_overlay(const Model&) { return std::nullopt; }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent&) { return std::nullopt; }
    static std::string title() { return "bench"; }
    static std::pair<double, double> window_size() { return {1120, 720}; }
};

// The runtime resumed on the fake back end, with one full frame drawn.
struct Bench {
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    EventLoop<BenchMsg> loop{std::move(owned)};
    Runtime<BenchApp> runtime{loop.create_proxy(), gpu};

    Bench() {
        runtime.resumed(loop.active());
        frame();
    }
    RuntimeState<BenchApp>& state() { return *runtime.state(); }
    // One frame, until the GPU has done it.
    void frame() {
        handle_redraw(state(), runtime.handle(), fake.now());
        state().hal.device.wait_idle();
    }
};

enum class Mode { full_unchanged, full_changed_label, fast };

void BM_Frame(benchmark::State& bench_state, Mode mode) {
    BenchApp::rows = static_cast<std::size_t>(bench_state.range(0)) / 10;
    Bench bench;
    const std::size_t nodes = bench.state().render_cache->mounted.nodes.size();
    int counter = 0;
    const std::uint64_t retained = perf::RETENIDOS.load();
    const std::uint64_t before = suite::testing::thread_allocations();
    for (auto _ : bench_state) {
        if (mode == Mode::full_unchanged) bench.state().invalidar_render();
        if (mode == Mode::full_changed_label) bench.runtime.dispatch_model(BenchMsg{++counter});
        bench.frame();
    }
    const auto frames = static_cast<double>(bench_state.iterations());
    bench_state.counters["allocs_per_frame"] =
        static_cast<double>(suite::testing::thread_allocations() - before) / frames;
    bench_state.counters["nodes"] = static_cast<double>(nodes);
    bench_state.counters["fast_frames"] = static_cast<double>(perf::RETENIDOS.load() - retained) / frames;
}
BENCHMARK_CAPTURE(BM_Frame, full_unchanged, Mode::full_unchanged)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, full_changed_label, Mode::full_changed_label)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, fast, Mode::fast)->Arg(500)->Unit(benchmark::kMillisecond);

// The epoch milliseconds of a "[vossmer-timing] {name} epoch_ms={ms}" line.
std::optional<std::uint64_t> milestone(const std::string& out, std::string_view name) {
    const std::string prefix = "[vossmer-timing] " + std::string(name) + " epoch_ms=";
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) return std::stoull(line.substr(prefix.size()));
    return std::nullopt;
}

void BM_FirstFrame(benchmark::State& bench_state) {
    if (!std::getenv("DISPLAY")) {
        bench_state.SkipWithError("needs an X display (DISPLAY)");
        return;
    }
    auto x = testing::XConnection::open();
    if (!x) {
        bench_state.SkipWithError("the X server does not answer");
        return;
    }
    for (auto _ : bench_state) {
        suite::testing::TempDir dir;
        testing::ChildProcess demo(VOSSMER_DEMO_PATH, dir, {{"VOSSMER_TIMING", ""}});
        const auto end = std::chrono::steady_clock::now() + 60s;
        std::optional<std::uint64_t> start, presented;
        while (!presented && demo.running() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
            const std::string out = demo.out();
            start = milestone(out, "run:entrada");
            presented = milestone(out, "primer-present");
        }
        if (!start || !presented) {
            bench_state.SkipWithError("the demo wrote no first-present milestone");
            return;
        }
        bench_state.SetIterationTime(static_cast<double>(*presented - *start) / 1000.0);
        if (auto window = testing::wait_for_window(x->display(), "vossmer demo", demo.pid(), 10s))
            testing::send_close(x->display(), *window);
        demo.wait(std::chrono::seconds(30));
    }
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
