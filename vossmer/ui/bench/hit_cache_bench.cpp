// What a press costs on a view of N nodes (about 95 % plain rows of a label
// and three boxes, the rest inside memoised subtrees):
// - BM_HitCacheRebuild: a press right after a message, when the hit cache is
//   gone: the view built, mounted (recycling the dropped tree), laid out and
//   its memoised subtrees spliced. Goal at 2000 nodes: at most 3 ms.
// - BM_PointerLookup: the hover and any-press lookups of a pointer event on
//   the cached tree (the time is of the pair; items/s counts single lookups).
//   Goal at 2000 nodes: at most 20 µs a lookup.
// The runtime runs headless (the fake back end and the test GPU stack on the
// software adapter) for one frame, which leaves the state the benchmarks use.
#include "drawn.hpp"

#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/input/hit_cache.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <vossmer-compositor/hit.hpp>
#include <vossmer-compositor/view.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vossmer;
using namespace vossmer::ui;

struct Msg {
    std::uint64_t row = 0;
};
using BenchView = compositor::View<Msg>;

constexpr float kRowHeight = 10.0f;
constexpr std::size_t kNodesPerRow = 5;
constexpr std::size_t kMemoBlocks = 5;
constexpr std::size_t kRowsPerMemo = 4;

BenchView sized(float width, float height) {
    BenchView view;
    view.attrs.style.size = {layout::Dimension::length(width), layout::Dimension::length(height)};
    view.attrs.style.flex_shrink = 0.0f;
    return view;
}

// One row: a clickable container with a label and three boxes.
BenchView row(std::uint64_t index) {
    BenchView view = sized(1000, kRowHeight);
    view.click_message = Msg{index};
    view.attrs.hover_background = raster::Color{0.2f, 0.2f, 0.2f, 1.0f};
    BenchView label;
    label.attrs.text =
        compositor::text_aligned_spec("fila " + std::to_string(index), 8, {}, text::TextAlignment::Start);
    view.child_views.push_back(std::move(label));
    for (int i = 0; i < 3; ++i)
        view.child_views.push_back(sized(20, kRowHeight));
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
        const std::size_t memo_rows = kMemoBlocks * kRowsPerMemo;
        const std::size_t plain_rows =
            wanted / kNodesPerRow > memo_rows ? wanted / kNodesPerRow - memo_rows : 0;
        for (std::size_t i = 0; i < plain_rows; ++i)
            root.child_views.push_back(row(i));
        for (std::uint64_t block = 0; block < kMemoBlocks; ++block) {
            BenchView memo = sized(1000, kRowHeight * kRowsPerMemo);
            memo.rare_mut().memo = compositor::MemoNode<Msg>{
                block + 1, 7, compositor::make_handler<BenchView()>([block] {
                    BenchView content = sized(1000, kRowHeight * kRowsPerMemo);
                    content.attrs.style.flex_direction = layout::FlexDirection::column;
                    for (std::uint64_t r = 0; r < kRowsPerMemo; ++r)
                        content.child_views.push_back(row(100000 + block * kRowsPerMemo + r));
                    return content;
                })};
            root.child_views.push_back(std::move(memo));
        }
        return root;
    }
    static std::optional<BenchView> view_overlay(const Model&) { return std::nullopt; }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent&) { return std::nullopt; }
    static std::string title() { return "hit cache bench"; }
    static std::pair<double, double> window_size() { return {1000, 2000}; }
};

using Drawn = vossmer::ui::bench::Drawn<BenchApp>;

void BM_HitCacheRebuild(benchmark::State& bench) {
    Drawn drawn(static_cast<std::size_t>(bench.range(0)));
    RuntimeState<BenchApp>& state = drawn.state();
    for (auto _ : bench) {
        state.invalidar_render();
        build_hit_cache(state);
        benchmark::DoNotOptimize(state.render_cache);
    }
    bench.counters["nodes"] = static_cast<double>(state.render_cache->mounted.nodes.size());
}
BENCHMARK(BM_HitCacheRebuild)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PointerLookup(benchmark::State& bench) {
    Drawn drawn(static_cast<std::size_t>(bench.range(0)));
    RuntimeState<BenchApp>& state = drawn.state();
    const RenderCache<Msg>& cache = *state.render_cache;
    const TreeRef<Msg> top = top_tree(cache);
    // Rows spread over the list, the last one inside a memoised subtree.
    const std::size_t rows = BenchApp::nodes / kNodesPerRow;
    const float ys[] = {5.0f, kRowHeight * static_cast<float>(rows / 2) + 5,
                        kRowHeight * static_cast<float>(rows) - 5};
    std::size_t found = 0;
    std::size_t i = 0;
    for (auto _ : bench) {
        const float y = ys[i++ % 3];
        const auto hover = compositor::hit::hit_test_pred(top.mounted.nodes, top.layout,
                                                          compositor::hit::HitQuery::hover, 500, y);
        const auto press = lookup_click_hit(top.mounted, top.layout, 500, y);
        found += hover.has_value() + press.has_value();
        benchmark::DoNotOptimize(press);
    }
    if (found != 2 * static_cast<std::size_t>(bench.iterations()))
        bench.SkipWithError("a lookup found nothing");
}
BENCHMARK(BM_PointerLookup)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
