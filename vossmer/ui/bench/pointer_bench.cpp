// What a pointer move costs on a view of N nodes: rows with a hover
// background and enter and leave messages, under a root whose pointer-move
// handler answers nothing.
// - BM_PointerMove: one move on the cached tree: the slops, the hover lookup,
//   the pointer-move lookup and its call. Every tenth move goes to another
//   row, so the hover changes: the cursor is set, the render cache dropped
//   and the leave and enter messages applied (the cache is built again
//   outside the timing, as the next frame would). Goal at 2000 nodes: at
//   most 30 µs a move.
// The runtime runs headless (the fake back end and the test GPU stack on the
// software adapter) for one frame, which leaves the state the benchmark uses.
#include "drawn.hpp"

#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/input/pointer_gestures.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <vossmer-compositor/view.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace vossmer;
using namespace vossmer::ui;

struct MoveMsg {
    std::uint64_t row = 0;
};
using MoveView = compositor::View<MoveMsg>;

constexpr float kRowHeight = 10.0f;
constexpr std::size_t kNodesPerRow = 4;

MoveView sized(float width, float height) {
    MoveView view;
    view.attrs.style.size = {layout::Dimension::length(width), layout::Dimension::length(height)};
    view.attrs.style.flex_shrink = 0.0f;
    return view;
}

// One hover row: a container with a label and two boxes.
MoveView hover_row(std::uint64_t index) {
    MoveView view = sized(1000, kRowHeight);
    view.attrs.hover_background = raster::Color{0.2f, 0.2f, 0.2f, 1.0f};
    view.rare_mut().input.on_pointer_enter = MoveMsg{index};
    view.rare_mut().input.on_pointer_leave = MoveMsg{index};
    view.rare_mut().cursor = compositor::Cursor::pointing_hand;
    MoveView label;
    label.attrs.text =
        compositor::text_aligned_spec("fila " + std::to_string(index), 8, {}, text::TextAlignment::Start);
    view.child_views.push_back(std::move(label));
    for (int i = 0; i < 2; ++i)
        view.child_views.push_back(sized(20, kRowHeight));
    return view;
}

struct MoveApp {
    using Model = std::size_t;  // the number of nodes wanted
    using Msg = MoveMsg;

    static inline std::size_t nodes = 2000;

    static Model init(const Handle<Msg>&) { return nodes; }
    static Model update(Model model, Msg, const Handle<Msg>&) { return model; }
    static MoveView view(const Model& wanted) {
        MoveView root = sized(1000, 100000);
        root.attrs.style.flex_direction = layout::FlexDirection::column;
        root.rare_mut().input.on_pointer_move =
            compositor::make_handler<std::optional<Msg>(float, float, float, float)>(
                [](float, float, float, float) { return std::optional<Msg>(); });
        for (std::size_t i = 0; i < wanted / kNodesPerRow; ++i)
            root.child_views.push_back(hover_row(i));
        return root;
    }
    static std::optional<MoveView> view_overlay(const Model&) { return std::nullopt; }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent&) { return std::nullopt; }
    static std::string title() { return "pointer bench"; }
    static std::pair<double, double> window_size() { return {1000, 2000}; }
};

using Drawn = vossmer::ui::bench::Drawn<MoveApp>;

void BM_PointerMove(benchmark::State& bench) {
    Drawn drawn(static_cast<std::size_t>(bench.range(0)));
    RuntimeState<MoveApp>& state = drawn.state();
    const Handle<MoveMsg>& handle = drawn.runtime.handle();
    const std::size_t rows = MoveApp::nodes / kNodesPerRow;
    const Instant now = drawn.fake.now();
    std::size_t move = 0;
    std::size_t changes = 0;
    for (auto _ : bench) {
        // Rows spread over the list; nine moves along a row, then the next row.
        const std::size_t row = (move / 10 * 97) % rows;
        const double x = 100.0 + static_cast<double>(move % 10) * 30.0;
        const double y = kRowHeight * static_cast<double>(row) + 5.0;
        handle_pointer_move(state, handle, x, y, now);
        ++move;
        if (!state.render_cache) {
            ++changes;
            bench.PauseTiming();
            build_hit_cache(state);
            bench.ResumeTiming();
        }
    }
    bench.counters["nodes"] = static_cast<double>(state.render_cache->mounted.nodes.size());
    bench.counters["hover_changes"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PointerMove)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
