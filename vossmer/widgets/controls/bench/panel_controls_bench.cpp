// The concepts tab at its largest: 30 buttons and 25 sliders in one panel,
// built, mounted and laid out (texts measured), and painted by the controls'
// own painters. The three steps are timed apart as counters (microseconds per
// frame); the goal for the whole frame is at most 1 ms on one core.

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <vossmer-compositor/medicion.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-text/typesetter.hpp>

#include "vossmer-controls/button.hpp"
#include "vossmer-controls/panel.hpp"
#include "vossmer-controls/slider.hpp"

namespace vossmer::controls {
namespace {

// Message a button sends when clicked; `index` is the button's loop counter, 0 to 29.
struct Pick {
    int index = 0;
};
// Message a slider's drag handler makes: `slot` is the slider's loop counter and `delta` the
// change of one drag event.
struct Bump {
    int slot = 0;
    float delta = 0.0f;
};
using Msg = std::variant<Pick, Bump>;
using V = compositor::View<Msg>;
using Clock = std::chrono::steady_clock;

// Eight labels reused by `i % 8`, so sliders 0, 8, 16 and 24 all show the first name.
const char* const kNames[] = {"Radio",  "Peso",        "Umbral", "Duración",
                              "Fuerza", "Estabilidad", "Sesgo",  "Ruido"};

// Buttons and sliders alternate while i < 25, then buttons 25 to 29 follow alone: 55 children in
// all. A slider's value is ((i × 37 + frame) mod 100) / 100, so i = 1 at frame 0 gives 0.37 and at
// frame 1 gives 0.38; the shown values change every frame.
V concepts_tab(int frame) {
    const ButtonPalette button{
        {0.16f, 0.19f, 0.25f, 1}, {0.22f, 0.26f, 0.34f, 1}, {0.88f, 0.9f, 0.93f, 1}, 5.0};
    SliderPalette slider;
    slider.label_width = 56;
    slider.value_width = 44;
    slider.track_width = 90;
    const PanelStyle panel{{0.1f, 0.12f, 0.16f, 1}, {1, 1, 1, 0.2f}, 8.0, 1.0f, 0.03f};

    std::vector<V> items;
    // 30 buttons plus 25 sliders.
    items.reserve(55);
    for (int i = 0; i < 30; ++i) {
        items.push_back(button_view<Msg>("Concepto " + std::to_string(i), button, Pick{i}));
        if (i < 25) {
            const float value = static_cast<float>((i * 37 + frame) % 100) / 100.0f;
            items.push_back(slider_view<Msg>(kNames[i % 8], value, 0.0f, 1.0f, slider, [i](float delta) {
                return Msg(Bump{i, delta});
            }));
        }
    }
    V column;
    // A fixed 320-wide column whose height follows its children, with 8 px padding on every side
    // and 4 px between rows.
    column.attrs.style.size = {layout::Dimension::length(320), layout::Dimension::automatic()};
    column.attrs.style.flex_direction = layout::FlexDirection::column;
    column.attrs.style.gap.height = layout::Dimension::length(4);
    column.attrs.style.padding = {layout::Dimension::length(8), layout::Dimension::length(8),
                                  layout::Dimension::length(8), layout::Dimension::length(8)};
    // The panel painter on the column draws the background behind every row.
    return std::move(column).children(std::move(items)).paint_with(panel_signature_painter(panel));
}

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The typesetter, the tree, the scene and the previous layout live across iterations, so each
// frame reuses them instead of starting from empty.
void BM_PanelControls(benchmark::State& state) {
    text::Typesetter ts;
    layout::LayoutTree tree;
    std::optional<compositor::ComputedLayout> layout;
    std::optional<compositor::Mounted<Msg>> mounted;
    raster::Scene scene;
    double build_us = 0, mount_layout_us = 0, paint_us = 0;
    int frame = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        V view = concepts_tab(frame++);
        const auto t1 = Clock::now();
        // The last frame's mount is dropped and the tree emptied, so every iteration times a full
        // mount of a fresh view.
        mounted.reset();
        tree.clear();
        mounted = compositor::mount(tree, std::move(view));
        // The previous frame's layout is moved in and replaced by the result.
        layout = compositor::compute_with_measure_reciclando(
            tree, mounted->root, 1280, 2000, compositor::LeafMeasure(ts, *mounted), std::move(layout));
        const auto t2 = Clock::now();
        scene.reset();
        // Only nodes that have a painter and a rectangle in the layout are painted.
        for (const auto& node : mounted->nodes)
            if (node.painter)
                if (const auto rect = layout->get(node.layout_node)) (*node.painter)(scene, ts, *rect);
        const auto t3 = Clock::now();
        // Reading the scene's draw tags keeps the painting from being optimised away.
        benchmark::DoNotOptimize(scene.encoding().draw_tags.size());
        build_us += micros(t1 - t0);
        mount_layout_us += micros(t2 - t1);
        paint_us += micros(t3 - t2);
    }
    // Each counter holds a sum over all iterations; `kAvgIterations` divides it by the iteration
    // count, giving microseconds per frame.
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["build_us"] = benchmark::Counter(build_us, avg);
    state.counters["mount_layout_us"] = benchmark::Counter(mount_layout_us, avg);
    state.counters["paint_us"] = benchmark::Counter(paint_us, avg);
    state.counters["nodes"] = static_cast<double>(mounted->nodes.size());
}
BENCHMARK(BM_PanelControls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vossmer::controls
