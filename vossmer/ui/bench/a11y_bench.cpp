// BM_PushA11yTree/N/C: one push of the accessibility tree of a drawn view of
// N nodes (rows of a labelled button holding a text and three boxes), with an
// in-process client attached (C = 1; the tree is built and delivered into the
// client's inbox, which is emptied outside the timing) or without one (C = 0;
// one check). Goals at 2000 nodes: at most 1 ms with a client, at most 50 ns
// without. The runtime runs headless (the fake back end and the test GPU
// stack on the software adapter) for one frame, which leaves the render cache
// the push reads.
#include "drawn.hpp"

#include <vossmer-ui/a11y/a11y_tree.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <vossmer-access/adapter.hpp>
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

struct Msg {
    std::uint64_t row = 0;
};
using BenchView = compositor::View<Msg>;

constexpr std::size_t kNodesPerRow = 5;

BenchView sized(float width, float height) {
    BenchView view;
    view.attrs.style.size = {layout::Dimension::length(width), layout::Dimension::length(height)};
    view.attrs.style.flex_shrink = 0.0f;
    return view;
}

// One row: a focusable button labelled "fila N" with a text and three boxes.
BenchView row(std::uint64_t index) {
    BenchView view =
        sized(1000, 10).role(compositor::Role::button).aria_label("fila " + std::to_string(index));
    view.click_message = Msg{index};
    view.rare_mut().focus_id = index;
    BenchView label;
    label.attrs.text =
        compositor::text_aligned_spec("texto " + std::to_string(index), 8, {}, text::TextAlignment::Start);
    view.child_views.push_back(std::move(label));
    for (int i = 0; i < 3; ++i)
        view.child_views.push_back(sized(20, 10));
    return view;
}

struct BenchApp {
    using Model = std::size_t;  // the number of nodes wanted
    using Msg = ::Msg;

    static inline std::size_t nodes = 2000;

    static Model init(const Handle<Msg>&) { return nodes; }
    static Model update(Model model, Msg, const Handle<Msg>&) { return model; }
    static BenchView view(const Model& wanted) {
        BenchView root = sized(1000, 100000);
        root.attrs.style.flex_direction = layout::FlexDirection::column;
        for (std::size_t i = 0; i < wanted / kNodesPerRow; ++i)
            root.child_views.push_back(row(i));
        return root;
    }
    static std::optional<BenchView> view_overlay(const Model&) { return std::nullopt; }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent&) { return std::nullopt; }
    static std::string title() { return "a11y bench"; }
    static std::pair<double, double> window_size() { return {1000, 2000}; }
};

using Drawn = vossmer::ui::bench::Drawn<BenchApp>;

void BM_PushA11yTree(benchmark::State& bench) {
    Drawn drawn(static_cast<std::size_t>(bench.range(0)));
    RuntimeState<BenchApp>& state = drawn.state();
    if (!state.render_cache) std::abort();
    state.focus = 7;
    std::optional<access::Client> client;
    if (bench.range(1) != 0) client.emplace(state.adapter.endpoint());
    for (auto _ : bench) {
        push_a11y_tree(state);
        if (client) {
            bench.PauseTiming();
            benchmark::DoNotOptimize(client->take_updates());
            bench.ResumeTiming();
        }
    }
    bench.counters["nodes"] = static_cast<double>(state.render_cache->mounted.nodes.size());
}
BENCHMARK(BM_PushA11yTree)->Args({2000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PushA11yTree)->Args({2000, 0})->Unit(benchmark::kNanosecond);

}  // namespace
